/*
 * Turns a curve number into its equation or its name. One compile-time table holds number,
 * function and name together, and a static check ties each entry's position to its number, so
 * lookups index directly instead of searching. Equations go through a second array, filled from
 * that table on first use. The two lookups treat an unknown number differently: asking for the
 * function throws, asking for the name gives an empty view.
 */
#include "src/animation/EasingFunctions.h"

#include <array>
#include <stdexcept>
#include <string>

#include "src/animation/EaseCore.h"

namespace vireo {

namespace {

// The name points at a string literal made by the macro, so views handed out by TypeName stay
// valid for the whole run.
struct NamedCurve {
    EaseType type;
    EasingFunctions::Ease function;
    std::string_view name;
};

// Each entry pairs a value with the function of the same name: one token names both.
// clang-format off
#define VIREO_CURVE(name) NamedCurve{EaseType::name, &EaseCore::name, #name}
// clang-format on
constexpr std::array<NamedCurve, EasingFunctions::kEaseTypeCount> kCurves{{
    VIREO_CURVE(Linear),          VIREO_CURVE(ExpoEaseOut),      VIREO_CURVE(ExpoEaseIn),
    VIREO_CURVE(ExpoEaseInOut),   VIREO_CURVE(ExpoEaseOutIn),    VIREO_CURVE(CircEaseOut),
    VIREO_CURVE(CircEaseIn),      VIREO_CURVE(CircEaseInOut),    VIREO_CURVE(CircEaseOutIn),
    VIREO_CURVE(QuadEaseOut),     VIREO_CURVE(QuadEaseIn),       VIREO_CURVE(QuadEaseInOut),
    VIREO_CURVE(QuadEaseOutIn),   VIREO_CURVE(SineEaseOut),      VIREO_CURVE(SineEaseIn),
    VIREO_CURVE(SineEaseInOut),   VIREO_CURVE(SineEaseOutIn),    VIREO_CURVE(CubicEaseOut),
    VIREO_CURVE(CubicEaseIn),     VIREO_CURVE(CubicEaseInOut),   VIREO_CURVE(CubicEaseOutIn),
    VIREO_CURVE(QuartEaseOut),    VIREO_CURVE(QuartEaseIn),      VIREO_CURVE(QuartEaseInOut),
    VIREO_CURVE(QuartEaseOutIn),  VIREO_CURVE(QuintEaseOut),     VIREO_CURVE(QuintEaseIn),
    VIREO_CURVE(QuintEaseInOut),  VIREO_CURVE(QuintEaseOutIn),   VIREO_CURVE(ElasticEaseOut),
    VIREO_CURVE(ElasticEaseIn),   VIREO_CURVE(ElasticEaseInOut), VIREO_CURVE(ElasticEaseOutIn),
    VIREO_CURVE(BounceEaseOut),   VIREO_CURVE(BounceEaseIn),     VIREO_CURVE(BounceEaseInOut),
    VIREO_CURVE(BounceEaseOutIn), VIREO_CURVE(BackEaseOut),      VIREO_CURVE(BackEaseIn),
    VIREO_CURVE(BackEaseInOut),   VIREO_CURVE(BackEaseOutIn),    VIREO_CURVE(Invalid),
}};
#undef VIREO_CURVE

// Every number from 0 to 41 is named exactly once, in order.
constexpr bool CoversEveryNumberInOrder() {
    // Also catches a forgotten entry: the array's size is fixed, so missing entries at the end are
    // zero-filled and carry number 0, which is accepted only at index 0.
    for (std::size_t i = 0; i < kCurves.size(); ++i) {
        if (static_cast<std::size_t>(kCurves[i].type) != i) return false;
    }
    return true;
}
static_assert(CoversEveryNumberInOrder(), "kCurves must list every EaseType once, by number");

const NamedCurve* Find(EaseType type) {
    const auto number = static_cast<std::int32_t>(type);
    // The enum has a fixed 32-bit base and can hold a number such as -1 or 42 that names no curve,
    // so the range is tested before indexing.
    if (number < 0 || number >= EasingFunctions::kEaseTypeCount) return nullptr;
    return &kCurves[static_cast<std::size_t>(number)];
}

}  // namespace

struct EasingFunctions::EaseFunctionIndexer::Map {
    std::array<Ease, kEaseTypeCount> byNumber{};
};

const EasingFunctions::EaseFunctionIndexer::Map&
EasingFunctions::EaseFunctionIndexer::easeFunctions() {
    // A function-local static is initialised once even when threads race to the first call, and
    // the returned reference stays valid afterwards.
    static const Map map = [] {
        Map m;
        for (const NamedCurve& curve : kCurves) {
            m.byNumber[static_cast<std::size_t>(curve.type)] = curve.function;
        }
        return m;
    }();
    return map;
}

EasingFunctions::Ease EasingFunctions::EaseFunctionIndexer::operator[](EaseType type) const {
    const auto number = static_cast<std::int32_t>(type);
    // Number 41 passes, as Invalid is a table entry with a function of its own; 42 and negative
    // numbers throw.
    if (number < 0 || number >= kEaseTypeCount) {
        throw std::out_of_range("no easing curve has the number " + std::to_string(number));
    }
    return easeFunctions().byNumber[static_cast<std::size_t>(number)];
}

std::string_view EasingFunctions::TypeName(EaseType type) {
    // Unlike the function lookup this does not throw, so a log line can be written for a bad
    // number too.
    const NamedCurve* curve = Find(type);
    return curve ? curve->name : std::string_view{};
}

}  // namespace vireo
