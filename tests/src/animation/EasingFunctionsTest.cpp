// The easing curves: known values, ends, the OutIn halves, InOut symmetry, and the lookup from
// a stored number to the equation of the same name.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "src/animation/EaseCore.h"
#include "src/animation/EasingFunctions.h"

namespace vireo {
namespace {

using Ease = EasingFunctions::Ease;

// Checks the easing equations against one hand-written table that pairs each enum value with its
// number, function, name and expected offset at t = 0. The lookup tests compare EaseFunction and
// TypeName with that table; the equation tests call the functions as (t, b, c, d), with t the
// elapsed time, and compare values, ends, halves and symmetry. Rows are picked by name, so the
// smaller tables further down depend on exact spelling. Checks that run over kRanges scale their
// error bound with the size of the numbers.
struct Curve {
    EaseType type;
    std::int32_t number;
    Ease function;
    std::string_view name;
    // The value at t = 0 minus b, in units of c (only the Elastic curves are off).
    double startOffset = 0.0;
};

// Written out by hand: the stored numbers are a format.
const std::vector<Curve>& AllCurves() {
    // Built on first use and kept until exit, so the references that CurveNamed returns stay
    // valid. Invalid is a real row with number 41, which is why the table has 42 rows and not 41.
    static const std::vector<Curve> curves{
        {EaseType::Linear, 0, &EaseCore::Linear, "Linear"},
        {EaseType::ExpoEaseOut, 1, &EaseCore::ExpoEaseOut, "ExpoEaseOut"},
        {EaseType::ExpoEaseIn, 2, &EaseCore::ExpoEaseIn, "ExpoEaseIn"},
        {EaseType::ExpoEaseInOut, 3, &EaseCore::ExpoEaseInOut, "ExpoEaseInOut"},
        {EaseType::ExpoEaseOutIn, 4, &EaseCore::ExpoEaseOutIn, "ExpoEaseOutIn"},
        {EaseType::CircEaseOut, 5, &EaseCore::CircEaseOut, "CircEaseOut"},
        {EaseType::CircEaseIn, 6, &EaseCore::CircEaseIn, "CircEaseIn"},
        {EaseType::CircEaseInOut, 7, &EaseCore::CircEaseInOut, "CircEaseInOut"},
        {EaseType::CircEaseOutIn, 8, &EaseCore::CircEaseOutIn, "CircEaseOutIn"},
        {EaseType::QuadEaseOut, 9, &EaseCore::QuadEaseOut, "QuadEaseOut"},
        {EaseType::QuadEaseIn, 10, &EaseCore::QuadEaseIn, "QuadEaseIn"},
        {EaseType::QuadEaseInOut, 11, &EaseCore::QuadEaseInOut, "QuadEaseInOut"},
        {EaseType::QuadEaseOutIn, 12, &EaseCore::QuadEaseOutIn, "QuadEaseOutIn"},
        {EaseType::SineEaseOut, 13, &EaseCore::SineEaseOut, "SineEaseOut"},
        {EaseType::SineEaseIn, 14, &EaseCore::SineEaseIn, "SineEaseIn"},
        {EaseType::SineEaseInOut, 15, &EaseCore::SineEaseInOut, "SineEaseInOut"},
        {EaseType::SineEaseOutIn, 16, &EaseCore::SineEaseOutIn, "SineEaseOutIn"},
        {EaseType::CubicEaseOut, 17, &EaseCore::CubicEaseOut, "CubicEaseOut"},
        {EaseType::CubicEaseIn, 18, &EaseCore::CubicEaseIn, "CubicEaseIn"},
        {EaseType::CubicEaseInOut, 19, &EaseCore::CubicEaseInOut, "CubicEaseInOut"},
        {EaseType::CubicEaseOutIn, 20, &EaseCore::CubicEaseOutIn, "CubicEaseOutIn"},
        {EaseType::QuartEaseOut, 21, &EaseCore::QuartEaseOut, "QuartEaseOut"},
        {EaseType::QuartEaseIn, 22, &EaseCore::QuartEaseIn, "QuartEaseIn"},
        {EaseType::QuartEaseInOut, 23, &EaseCore::QuartEaseInOut, "QuartEaseInOut"},
        {EaseType::QuartEaseOutIn, 24, &EaseCore::QuartEaseOutIn, "QuartEaseOutIn"},
        {EaseType::QuintEaseOut, 25, &EaseCore::QuintEaseOut, "QuintEaseOut"},
        {EaseType::QuintEaseIn, 26, &EaseCore::QuintEaseIn, "QuintEaseIn"},
        {EaseType::QuintEaseInOut, 27, &EaseCore::QuintEaseInOut, "QuintEaseInOut"},
        {EaseType::QuintEaseOutIn, 28, &EaseCore::QuintEaseOutIn, "QuintEaseOutIn"},
        {EaseType::ElasticEaseOut, 29, &EaseCore::ElasticEaseOut, "ElasticEaseOut"},
        {EaseType::ElasticEaseIn, 30, &EaseCore::ElasticEaseIn, "ElasticEaseIn", -1.0 / 2048},
        {EaseType::ElasticEaseInOut, 31, &EaseCore::ElasticEaseInOut, "ElasticEaseInOut",
         8.4789149e-05},
        {EaseType::ElasticEaseOutIn, 32, &EaseCore::ElasticEaseOutIn, "ElasticEaseOutIn"},
        {EaseType::BounceEaseOut, 33, &EaseCore::BounceEaseOut, "BounceEaseOut"},
        {EaseType::BounceEaseIn, 34, &EaseCore::BounceEaseIn, "BounceEaseIn"},
        {EaseType::BounceEaseInOut, 35, &EaseCore::BounceEaseInOut, "BounceEaseInOut"},
        {EaseType::BounceEaseOutIn, 36, &EaseCore::BounceEaseOutIn, "BounceEaseOutIn"},
        {EaseType::BackEaseOut, 37, &EaseCore::BackEaseOut, "BackEaseOut"},
        {EaseType::BackEaseIn, 38, &EaseCore::BackEaseIn, "BackEaseIn"},
        {EaseType::BackEaseInOut, 39, &EaseCore::BackEaseInOut, "BackEaseInOut"},
        {EaseType::BackEaseOutIn, 40, &EaseCore::BackEaseOutIn, "BackEaseOutIn"},
        {EaseType::Invalid, 41, &EaseCore::Invalid, "Invalid"},
    };
    return curves;
}

// Pass "InOut" or "OutIn" in full: plain "Out" would also pick up the InOut curves. Linear and
// Invalid match neither suffix.
std::vector<Curve> CurvesEndingWith(std::string_view suffix) {
    std::vector<Curve> out;
    for (const Curve& c : AllCurves()) {
        if (c.name.ends_with(suffix)) out.push_back(c);
    }
    return out;
}

// A name missing from the table throws instead of falling back to some curve, so a typo in a test
// table fails the test that uses it. Matching is exact and case-sensitive.
const Curve& CurveNamed(std::string_view name) {
    for (const Curve& c : AllCurves()) {
        if (c.name == name) return c;
    }
    throw std::logic_error("no such curve in the test table");
}

// Start, change and duration triples the curve-wide checks run over.
struct Range {
    float b, c, d;
};
// c is a change, not an end value: the third range runs from -2 to -8 and the fourth falls from
// 100 to 60. Durations other than 1 expose an equation that uses t where it needs t/d.
constexpr Range kRanges[] = {
    {0.f, 1.f, 1.f}, {10.f, 20.f, 1.f}, {-2.f, -6.f, 0.5f}, {100.f, -40.f, 3.f}};

// Float spacing grows with magnitude, so a fixed bound would not fit both ends of kRanges. For {0,
// 1, 1} this gives 8e-6, for {100, -40, 3} it gives 5.64e-4.
double Tolerance(const Range& r) {
    return 4e-6 * (std::fabs(r.b) + std::fabs(r.c) + 1.0);
}

TEST(EasingLookup, EveryValueKeepsItsNumberAndMapsToTheFunctionOfItsName) {
    // Both counts are needed: a curve added to the enum but not to this table would otherwise go
    // unchecked by the loops. Numbers 0 to 41 make 42.
    ASSERT_EQ(AllCurves().size(), 42u);
    ASSERT_EQ(EasingFunctions::kEaseTypeCount, 42);
    for (const Curve& c : AllCurves()) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(static_cast<std::int32_t>(c.type), c.number);
        // Comparing pointers proves that the very same function is mapped, which equal results at
        // a few points would not.
        EXPECT_EQ(EasingFunctions::EaseFunction[c.type], c.function);
        EXPECT_EQ(EasingFunctions::TypeName(c.type), c.name);
    }
    static_assert(sizeof(EaseType) == 4, "stored as a 32-bit number");
}

TEST(EasingLookup, ANumberThatIsNoCurveIsAnError) {
    // -1 lies just below the first number and 42 just past the last. The two lookups differ on
    // purpose: EaseFunction throws, while TypeName answers with an empty string.
    for (std::int32_t number : {-1, 42, 1000}) {
        const auto type = static_cast<EaseType>(number);
        EXPECT_THROW((void)EasingFunctions::EaseFunction[type], std::out_of_range) << number;
        EXPECT_EQ(EasingFunctions::TypeName(type), "");
    }
    // The loop above already requires the throw for 42; this block pins the wording of the
    // message, which has to contain the offending number.
    try {
        (void)EasingFunctions::EaseFunction[static_cast<EaseType>(42)];
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "no easing curve has the number 42");
    }
}

TEST(EasingEquations, DocumentedExamples) {
    // Halfway through, b + c/2 = 10 + 20/2 = 20.
    EXPECT_FLOAT_EQ(EaseCore::Linear(0.5f, 10.f, 20.f, 1.f), 20.f);
    EXPECT_EQ(EaseCore::QuadEaseOutIn(1.5f, 4.f, 10.f, 3.f), 9.f);  // exactly b + c/2
    EXPECT_EQ(EaseCore::ExpoEaseOutIn(1.f, 4.f, 10.f, 2.f), 9.f);
    // Halfway through, the curve is still below its start: 3 - 0.175395 = 2.824605.
    EXPECT_NEAR(EaseCore::BackEaseIn(1.f, 3.f, 2.f, 2.f), 3.f - 0.0876975f * 2.f, 1e-6);
    EXPECT_LT(EaseCore::BackEaseIn(0.1f, 3.f, 2.f, 2.f), 3.f);  // dips below the start early
    // Invalid ignores t and gives the end value b + c = 3 + 2 = 5, even for a negative time.
    EXPECT_EQ(EaseCore::Invalid(0.f, 3.f, 2.f, 1.f), 5.f);
    EXPECT_EQ(EaseCore::Invalid(-7.f, 3.f, 2.f, 1.f), 5.f);
    EXPECT_NEAR(EaseCore::ElasticEaseIn(0.f, 1.f, 2.f, 1.f), 1.f - 2.f / 2048.f, 1e-6);
    // The start is 1 - 2/2048, about 0.99902. Adding an exact case for t = 0 to ElasticEaseIn
    // would break this line.
    EXPECT_NE(EaseCore::ElasticEaseIn(0.f, 1.f, 2.f, 1.f), 1.f);
    // The exact ends the Expo and Elastic equations special-case.
    EXPECT_EQ(EaseCore::ExpoEaseIn(0.f, 7.f, 3.f, 2.f), 7.f);
    // Without the exact case at t == d the exponential would stop at 7 + 3·(1 - 2^-10), about
    // 9.99707, so this is an exact comparison and not a near one.
    EXPECT_EQ(EaseCore::ExpoEaseOut(2.f, 7.f, 3.f, 2.f), 10.f);
    EXPECT_EQ(EaseCore::ExpoEaseInOut(0.f, 7.f, 3.f, 2.f), 7.f);
    EXPECT_EQ(EaseCore::ExpoEaseInOut(2.f, 7.f, 3.f, 2.f), 10.f);
    EXPECT_EQ(EaseCore::ElasticEaseOut(2.f, 7.f, 3.f, 2.f), 10.f);
    EXPECT_EQ(EaseCore::ElasticEaseIn(2.f, 7.f, 3.f, 2.f), 10.f);
    EXPECT_EQ(EaseCore::ElasticEaseInOut(2.f, 7.f, 3.f, 2.f), 10.f);
    // Outside [0, d] the formulas extrapolate: no clamping.
    EXPECT_FLOAT_EQ(EaseCore::Linear(2.f, 0.f, 1.f, 1.f), 2.f);
    EXPECT_FLOAT_EQ(EaseCore::QuadEaseIn(-1.f, 0.f, 1.f, 1.f), 1.f);
    // A zero duration makes this 0/0, which is not finite. Callers have to keep d away from zero
    // themselves.
    EXPECT_FALSE(std::isfinite(EaseCore::Linear(0.f, 0.f, 1.f, 0.f)));
}

// Values of the published equations (computed independently, in double precision), for b = 0,
// c = 1, d = 1: Out and In at 0.3 and 0.7, InOut at 0.2 (first half) and 0.8 (second half).
struct KnownValue {
    std::string_view name;
    float t;
    double value;
};
// Many rows can be cross-checked by hand. CubicEaseOut at 0.3 is 1 - 0.7³ = 0.657, BounceEaseIn at
// 0.3 is 1 minus BounceEaseOut at 0.7, or 1 - 0.930625 = 0.069375, and QuadEaseInOut at 0.2 is
// half of 0.4², or 0.08.
constexpr KnownValue kKnownValues[] = {
    {"QuadEaseOut", 0.3f, 0.51},
    {"QuadEaseIn", 0.3f, 0.09},
    {"QuadEaseOut", 0.7f, 0.91},
    {"QuadEaseIn", 0.7f, 0.49},
    {"CubicEaseOut", 0.3f, 0.657},
    {"CubicEaseIn", 0.7f, 0.343},
    {"QuartEaseOut", 0.3f, 0.7599},
    {"QuartEaseIn", 0.7f, 0.2401},
    {"QuintEaseOut", 0.3f, 0.83193},
    {"QuintEaseIn", 0.7f, 0.16807},
    {"SineEaseOut", 0.3f, 0.4539905},
    {"SineEaseIn", 0.3f, 0.1089935},
    {"CircEaseOut", 0.3f, 0.7141428},
    {"CircEaseIn", 0.7f, 0.2858572},
    {"ExpoEaseOut", 0.3f, 0.875},
    {"ExpoEaseIn", 0.7f, 0.125},
    {"BackEaseOut", 0.7f, 1.0802},
    {"BackEaseIn", 0.3f, -0.08019954},
    {"BounceEaseOut", 0.3f, 0.680625},
    {"BounceEaseIn", 0.3f, 0.069375},
    {"BounceEaseOut", 0.7f, 0.930625},
    {"BounceEaseOut", 0.95f, 0.98453125},
    {"ElasticEaseOut", 0.3f, 0.875},
    {"ElasticEaseIn", 0.3f, -0.00390625},
    {"ElasticEaseOut", 0.7f, 1.00390625},
    {"ElasticEaseIn", 0.7f, 0.125},
    {"QuadEaseInOut", 0.2f, 0.08},
    {"CubicEaseInOut", 0.2f, 0.032},
    {"QuartEaseInOut", 0.2f, 0.0128},
    {"QuintEaseInOut", 0.2f, 0.00512},
    {"CircEaseInOut", 0.2f, 0.04174243},
    {"ExpoEaseInOut", 0.2f, 0.0078125},
    {"BounceEaseInOut", 0.2f, 0.11375},
    {"BackEaseInOut", 0.2f, -0.092555656},
    {"ElasticEaseInOut", 0.2f, -0.00390625},
    {"QuadEaseInOut", 0.8f, 0.92},
    {"BackEaseInOut", 0.8f, 1.092555656},
    // Sine's InOut form: a sine over the first half, a cosine over the second.
    {"SineEaseInOut", 0.2f, 0.29389263},
    {"SineEaseInOut", 0.8f, 0.70610737},
};

// A curve depends on time through t/d and is linear in c, so a unit value v must become -3 + 4v on
// the second range. QuadEaseOut at 0.3 gives 0.51, hence -0.96 at t = 0.75. The bound is wider
// there because the error scales with c too.
TEST(EasingEquations, PublishedValuesAndTheirScaling) {
    for (const KnownValue& k : kKnownValues) {
        const Curve& c = CurveNamed(k.name);
        SCOPED_TRACE(std::string(k.name) + " at " + std::to_string(k.t));
        EXPECT_NEAR(c.function(k.t, 0.f, 1.f, 1.f), k.value, 2e-6);
        // The same point on another start, change and duration.
        EXPECT_NEAR(c.function(k.t * 2.5f, -3.f, 4.f, 2.5f), -3.0 + 4.0 * k.value, 1e-5);
    }
}

TEST(EasingEquations, EveryCurveStartsAtBAndEndsAtBPlusC) {
    for (const Curve& curve : AllCurves()) {
        // Invalid already returns b + c at t = 0, so it cannot meet the start check.
        if (curve.type == EaseType::Invalid) continue;
        for (const Range& r : kRanges) {
            SCOPED_TRACE(std::string(curve.name) + " b=" + std::to_string(r.b) +
                         " c=" + std::to_string(r.c) + " d=" + std::to_string(r.d));
            // startOffset is a fraction of c and changes sign with it: ElasticEaseIn on {100, -40,
            // 3} starts at 100 + 40/2048, about 100.0195, slightly above b.
            EXPECT_NEAR(curve.function(0.f, r.b, r.c, r.d), r.b + curve.startOffset * r.c,
                        Tolerance(r));
            EXPECT_NEAR(curve.function(r.d, r.b, r.c, r.d), r.b + r.c, Tolerance(r));
        }
    }
}

// The limits sit just under the real offsets, 8.48e-5 for InOut and 4.88e-4 for In, so a curve
// corrected to start at b fails here.
TEST(EasingEquations, ElasticCurvesThatDoNotStartExactlyAtB) {
    // Pinned so that the tolerance above cannot hide the offset.
    EXPECT_GT(std::fabs(EaseCore::ElasticEaseInOut(0.f, 0.f, 1.f, 1.f)), 5e-5f);
    EXPECT_GT(std::fabs(EaseCore::ElasticEaseIn(0.f, 0.f, 1.f, 1.f)), 4e-4f);
}

struct OutInParts {
    std::string_view outIn, out, in;
    // How far the Out half may stop short of b + c/2 just before halfway, in units of c: the
    // Expo and Elastic Out curves reach their end only through the exact case at t == d.
    double gapBeforeHalfway = 0.0;
};
constexpr double kExpoTail = 1.0 / 2048;  // (c/2)·2^-10
constexpr OutInParts kOutInParts[] = {
    {"ExpoEaseOutIn", "ExpoEaseOut", "ExpoEaseIn", kExpoTail},
    {"CircEaseOutIn", "CircEaseOut", "CircEaseIn"},
    {"QuadEaseOutIn", "QuadEaseOut", "QuadEaseIn"},
    {"SineEaseOutIn", "SineEaseOut", "SineEaseIn"},
    {"CubicEaseOutIn", "CubicEaseOut", "CubicEaseIn"},
    {"QuartEaseOutIn", "QuartEaseOut", "QuartEaseIn"},
    {"QuintEaseOutIn", "QuintEaseOut", "QuintEaseIn"},
    {"ElasticEaseOutIn", "ElasticEaseOut", "ElasticEaseIn", kExpoTail},
    {"BounceEaseOutIn", "BounceEaseOut", "BounceEaseIn"},
    {"BackEaseOutIn", "BackEaseOut", "BackEaseIn"},
};

TEST(EasingEquations, OutInRunsOutThenInAndTheHalvesMeetHalfway) {
    // An OutIn curve added to the main table without its parts listed in kOutInParts stops the
    // test here.
    ASSERT_EQ(CurvesEndingWith("OutIn").size(), std::size(kOutInParts));
    for (const OutInParts& parts : kOutInParts) {
        const Curve& outIn = CurveNamed(parts.outIn);
        const Curve& out = CurveNamed(parts.out);
        const Curve& in = CurveNamed(parts.in);
        for (const Range& r : kRanges) {
            SCOPED_TRACE(std::string(parts.outIn) + " d=" + std::to_string(r.d));
            const float half = r.d / 2.f;
            const double mid = r.b + r.c / 2.0;
            // The Out half ends at b + c/2, the In half starts there (Elastic In: just below).
            EXPECT_NEAR(out.function(r.d, r.b, r.c / 2.f, r.d), mid, Tolerance(r));
            // At exactly d/2 the In half is already running, so its start offset applies, scaled
            // by c/2. For ElasticEaseOutIn on {10, 20, 1} that gives 20 - 10/2048, about 19.9951.
            EXPECT_NEAR(outIn.function(half, r.b, r.c, r.d), mid + in.startOffset * r.c / 2.0,
                        Tolerance(r));
            // nextafter gives the largest float below d/2, the last moment of the Out half. With c
            // = 20 the Expo gap allowed here is 20/2048, about 0.0098.
            EXPECT_NEAR(outIn.function(std::nextafter(half, 0.f), r.b, r.c, r.d), mid,
                        (parts.gapBeforeHalfway + 1e-4) * std::fabs(r.c) + Tolerance(r));
            // Each half is its family's curve on the full duration.
            const float early = 0.3f * r.d;
            // Both samples land at 0.6 of a half. On {10, 20, 1}, QuadEaseOutIn gives 10 + 10·0.84
            // = 18.4 early and 20 + 10·0.36 = 23.6 late, the second half starting from b + c/2
            // with its clock back at zero.
            const float late = 0.8f * r.d;
            EXPECT_FLOAT_EQ(outIn.function(early, r.b, r.c, r.d),
                            out.function(2.f * early, r.b, r.c / 2.f, r.d));
            EXPECT_FLOAT_EQ(outIn.function(late, r.b, r.c, r.d),
                            in.function(2.f * late - r.d, r.b + r.c / 2.f, r.c / 2.f, r.d));
        }
    }
}

// Symmetry means that the values at t and d - t, each measured from b, add up to c. QuadEaseInOut
// on the unit range gives 0.08 at 0.2 and 0.92 at 0.8, which sum to 1.
TEST(EasingEquations, EveryInOutCurveIsSymmetricAboutItsMidpoint) {
    const std::vector<Curve> inOut = CurvesEndingWith("InOut");
    ASSERT_EQ(inOut.size(), 10u);
    for (const Curve& curve : inOut) {
        for (const Range& r : kRanges) {
            SCOPED_TRACE(std::string(curve.name) + " d=" + std::to_string(r.d));
            EXPECT_NEAR(curve.function(r.d / 2.f, r.b, r.c, r.d), r.b + r.c / 2.0, Tolerance(r));
            // The samples stay in the first half, so their mirror points test the second half's
            // formula against the first's.
            for (float u : {0.05f, 0.2f, 0.37f, 0.45f}) {
                const float t = u * r.d;
                const double rise = curve.function(t, r.b, r.c, r.d) - r.b;
                const double fall = curve.function(r.d - t, r.b, r.c, r.d) - r.b;
                // Two rounded results are added, and t and d - t are rounded as well, hence the
                // wider bound.
                EXPECT_NEAR(rise + fall, r.c, 4.0 * Tolerance(r)) << "u=" << u;
            }
        }
    }
}

}  // namespace
}  // namespace vireo
