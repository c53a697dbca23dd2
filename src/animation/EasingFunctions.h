#pragma once
// The easing curves of every timed transition, chosen by a stored number (`EaseType`) and
// looked up once into a plain function (`Ease`) that callers then evaluate every frame.
//
//   using vireo::EasingFunctions;
//   EasingFunctions::Ease ease = EasingFunctions::EaseFunction[EaseType::QuadEaseOut];
//   float x = ease(0.25f, 10.f, 20.f, 1.f);   // time, start, change, duration
//
// The numbers of `EaseType` are stored in scenes and content: they never change. Every family
// lists Out, In, InOut, OutIn at consecutive numbers. Looking up a number that is no curve
// throws std::out_of_range.
#include <cstdint>
#include <string_view>

namespace vireo {

class EasingFunctions {
public:
    EasingFunctions() = delete;

    enum class EaseType : std::int32_t {
        Linear = 0,
        ExpoEaseOut = 1,
        ExpoEaseIn = 2,
        ExpoEaseInOut = 3,
        ExpoEaseOutIn = 4,
        CircEaseOut = 5,
        CircEaseIn = 6,
        CircEaseInOut = 7,
        CircEaseOutIn = 8,
        QuadEaseOut = 9,
        QuadEaseIn = 10,
        QuadEaseInOut = 11,
        QuadEaseOutIn = 12,
        SineEaseOut = 13,
        SineEaseIn = 14,
        SineEaseInOut = 15,
        SineEaseOutIn = 16,
        CubicEaseOut = 17,
        CubicEaseIn = 18,
        CubicEaseInOut = 19,
        CubicEaseOutIn = 20,
        QuartEaseOut = 21,
        QuartEaseIn = 22,
        QuartEaseInOut = 23,
        QuartEaseOutIn = 24,
        QuintEaseOut = 25,
        QuintEaseIn = 26,
        QuintEaseInOut = 27,
        QuintEaseOutIn = 28,
        ElasticEaseOut = 29,
        ElasticEaseIn = 30,
        ElasticEaseInOut = 31,
        ElasticEaseOutIn = 32,
        BounceEaseOut = 33,
        BounceEaseIn = 34,
        BounceEaseInOut = 35,
        BounceEaseOutIn = 36,
        BackEaseOut = 37,
        BackEaseIn = 38,
        BackEaseInOut = 39,
        BackEaseOutIn = 40,
        Invalid = 41,
    };
    static constexpr int kEaseTypeCount = 42;

    // t: seconds since the transition began, b: start value, c: change (end minus start),
    // d: duration in seconds. Returns the value at t.
    using Ease = float (*)(float t, float b, float c, float d);

    // The lookup from a curve's number to its equation. The map is built on first use and only
    // read afterwards.
    class EaseFunctionIndexer {
    public:
        // Throws std::out_of_range when `type` holds a number that is no curve.
        Ease operator[](EaseType type) const;

    private:
        struct Map;
        static const Map& easeFunctions();
    };

    static constexpr EaseFunctionIndexer EaseFunction{};

    // The curve's name as written in `EaseType` ("QuadEaseOut"); empty for a number that is no
    // curve. For logs and reports.
    static std::string_view TypeName(EaseType type);
};

using EaseType = EasingFunctions::EaseType;

}  // namespace vireo
