/*
 * Computes eased values as pure functions of elapsed time, start, change and duration, with no
 * state kept between calls. Most curves first turn t into a fraction of the duration, shape it so
 * that it runs from 0 to 1, then scale by c and add b. InOut forms count time in half durations
 * and switch formula at 1, while OutIn forms delegate to their family's Out and In functions
 * through one shared template.
 */
#include "src/animation/EaseCore.h"

#include <cmath>

namespace vireo {

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kHalfPi = kPi / 2.f;
constexpr float kTwoPi = 2.f * kPi;
constexpr float kBackOvershoot = 1.70158f;
// The larger factor makes up for each InOut half covering only c/2: the dip below the start stays
// near a tenth of the whole change, as in BackEaseIn.
constexpr float kBackOvershootInOut = kBackOvershoot * 1.525f;  // 2.5949095
constexpr float kElasticPeriod = 0.3f;                          // of the duration
// ElasticEaseInOut counts t in half durations, so this period of 0.45 there spans 0.225 of the
// real duration.
constexpr float kElasticPeriodInOut = 0.3f * 1.5f;

float Pow2(float x) {
    return std::exp2(x);
}

using Equation = float (*)(float, float, float, float);

// The family's Out curve over the first half and its In curve over the second, each half with
// the full duration as its time base.
template <Equation Out, Equation In>
float OutIn(float t, float b, float c, float d) {
    // Each half gets half the change and doubled time. With Quad, b = 0, c = 10, d = 1: t = 0.25
    // gives Out(0.5, 0, 5, 1) = 3.75, and t = 0.75 gives In(0.5, 5, 5, 1) = 6.25.
    if (t < d / 2.f) return Out(t * 2.f, b, c / 2.f, d);
    return In(t * 2.f - d, b + c / 2.f, c / 2.f, d);
}

}  // namespace

float EaseCore::Linear(float t, float b, float c, float d) {
    return c * t / d + b;
}

// Expo

float EaseCore::ExpoEaseOut(float t, float b, float c, float d) {
    // The formula alone would end at b + c * 1023/1024, because 2^-10 is not zero. The comparison
    // is exact, so a time slightly past d still gets the formula's value.
    if (t == d) return b + c;
    return c * (1.f - Pow2(-10.f * t / d)) + b;
}

float EaseCore::ExpoEaseIn(float t, float b, float c, float d) {
    // Without this the curve would start at b + c/1024.
    if (t == 0.f) return b;
    return c * Pow2(10.f * (t / d - 1.f)) + b;
}

float EaseCore::ExpoEaseInOut(float t, float b, float c, float d) {
    if (t == 0.f) return b;
    if (t == d) return b + c;
    // t now runs from 0 to 2; both branches give b + c/2 at t = 1, so the halves join there.
    t /= d / 2.f;
    if (t < 1.f) return c / 2.f * Pow2(10.f * (t - 1.f)) + b;
    return c / 2.f * (2.f - Pow2(-10.f * (t - 1.f))) + b;
}

float EaseCore::ExpoEaseOutIn(float t, float b, float c, float d) {
    return OutIn<ExpoEaseOut, ExpoEaseIn>(t, b, c, d);
}

// Circ

float EaseCore::CircEaseOut(float t, float b, float c, float d) {
    // Shifted to run from -1 to 0, the rising quarter of a circle. A time below 0 or above 2d
    // makes the root's argument negative and the result NaN.
    t = t / d - 1.f;
    return c * std::sqrt(1.f - t * t) + b;
}

float EaseCore::CircEaseIn(float t, float b, float c, float d) {
    t /= d;
    return -c * (std::sqrt(1.f - t * t) - 1.f) + b;
}

float EaseCore::CircEaseInOut(float t, float b, float c, float d) {
    t /= d / 2.f;
    if (t < 1.f) return -c / 2.f * (std::sqrt(1.f - t * t) - 1.f) + b;
    // Maps the second half to -1..0: the root is 0 at the midpoint, giving c/2, and 1 at the end,
    // giving c.
    t -= 2.f;
    return c / 2.f * (std::sqrt(1.f - t * t) + 1.f) + b;
}

float EaseCore::CircEaseOutIn(float t, float b, float c, float d) {
    return OutIn<CircEaseOut, CircEaseIn>(t, b, c, d);
}

// Quad

float EaseCore::QuadEaseOut(float t, float b, float c, float d) {
    t /= d;
    // The parabola peaks at t = 1, so motion slows to a stop there; t = 0.5 already gives 0.75 of
    // the change.
    return -c * t * (t - 2.f) + b;
}

float EaseCore::QuadEaseIn(float t, float b, float c, float d) {
    t /= d;
    return c * t * t + b;
}

float EaseCore::QuadEaseInOut(float t, float b, float c, float d) {
    t /= d / 2.f;
    if (t < 1.f) return c / 2.f * t * t + b;
    // Restarts the second half at 0: the bracket goes from -1 to -2, so the result goes from b +
    // c/2 to b + c.
    t -= 1.f;
    return -c / 2.f * (t * (t - 2.f) - 1.f) + b;
}

float EaseCore::QuadEaseOutIn(float t, float b, float c, float d) {
    return OutIn<QuadEaseOut, QuadEaseIn>(t, b, c, d);
}

// Sine. The InOut form is the system's own: a sine over the first half and a cosine over the
// second, so it leaves and enters the midpoint fastest (the same shape as SineEaseOutIn).

float EaseCore::SineEaseOut(float t, float b, float c, float d) {
    return c * std::sin(t / d * kHalfPi) + b;
}

float EaseCore::SineEaseIn(float t, float b, float c, float d) {
    return -c * std::cos(t / d * kHalfPi) + c + b;
}

float EaseCore::SineEaseInOut(float t, float b, float c, float d) {
    // At a quarter of the duration t becomes 0.5 and the result is about 0.354 of the change, well
    // ahead of the 0.125 that QuadEaseInOut gives.
    t /= d / 2.f;
    if (t < 1.f) return c / 2.f * std::sin(kPi * t / 2.f) + b;
    t -= 1.f;
    return -c / 2.f * (std::cos(kPi * t / 2.f) - 2.f) + b;
}

float EaseCore::SineEaseOutIn(float t, float b, float c, float d) {
    return OutIn<SineEaseOut, SineEaseIn>(t, b, c, d);
}

// Cubic

float EaseCore::CubicEaseOut(float t, float b, float c, float d) {
    t = t / d - 1.f;
    // t is negative here and an odd power keeps the sign, so adding 1 lifts the curve to 0..1;
    // halfway gives -0.125 + 1 = 0.875.
    return c * (t * t * t + 1.f) + b;
}

float EaseCore::CubicEaseIn(float t, float b, float c, float d) {
    t /= d;
    return c * t * t * t + b;
}

float EaseCore::CubicEaseInOut(float t, float b, float c, float d) {
    t /= d / 2.f;
    if (t < 1.f) return c / 2.f * t * t * t + b;
    // Shifting by 2, not 1, makes the second half end at 0, where the cube vanishes and the result
    // is exactly the full change.
    t -= 2.f;
    return c / 2.f * (t * t * t + 2.f) + b;
}

float EaseCore::CubicEaseOutIn(float t, float b, float c, float d) {
    return OutIn<CubicEaseOut, CubicEaseIn>(t, b, c, d);
}

// Quart

float EaseCore::QuartEaseOut(float t, float b, float c, float d) {
    t = t / d - 1.f;
    // The fourth power is positive for negative t, hence the negated form where Cubic and Quint
    // add 1; halfway gives 1 - 0.0625 = 0.9375.
    return -c * (t * t * t * t - 1.f) + b;
}

float EaseCore::QuartEaseIn(float t, float b, float c, float d) {
    t /= d;
    return c * t * t * t * t + b;
}

float EaseCore::QuartEaseInOut(float t, float b, float c, float d) {
    t /= d / 2.f;
    if (t < 1.f) return c / 2.f * t * t * t * t + b;
    t -= 2.f;
    return -c / 2.f * (t * t * t * t - 2.f) + b;
}

float EaseCore::QuartEaseOutIn(float t, float b, float c, float d) {
    return OutIn<QuartEaseOut, QuartEaseIn>(t, b, c, d);
}

// Quint

float EaseCore::QuintEaseOut(float t, float b, float c, float d) {
    t = t / d - 1.f;
    return c * (t * t * t * t * t + 1.f) + b;
}

float EaseCore::QuintEaseIn(float t, float b, float c, float d) {
    t /= d;
    return c * t * t * t * t * t + b;
}

float EaseCore::QuintEaseInOut(float t, float b, float c, float d) {
    t /= d / 2.f;
    if (t < 1.f) return c / 2.f * t * t * t * t * t + b;
    t -= 2.f;
    return c / 2.f * (t * t * t * t * t + 2.f) + b;
}

float EaseCore::QuintEaseOutIn(float t, float b, float c, float d) {
    return OutIn<QuintEaseOut, QuintEaseIn>(t, b, c, d);
}

// Elastic: amplitude c, phase shift a quarter period.

float EaseCore::ElasticEaseOut(float t, float b, float c, float d) {
    t /= d;
    // Skips the small oscillation left at the end, which would add c/2048.
    if (t == 1.f) return b + c;
    const float p = d * kElasticPeriod;
    const float s = p / 4.f;
    // At t = 0 the quarter-period shift makes the sine -1, so the first term cancels c and the
    // curve starts at b.
    return c * Pow2(-10.f * t) * std::sin((t * d - s) * kTwoPi / p) + c + b;
}

float EaseCore::ElasticEaseIn(float t, float b, float c, float d) {
    t /= d;
    if (t == 1.f) return b + c;
    const float p = d * kElasticPeriod;
    const float s = p / 4.f;
    t -= 1.f;
    return -(c * Pow2(10.f * t) * std::sin((t * d - s) * kTwoPi / p)) + b;
}

float EaseCore::ElasticEaseInOut(float t, float b, float c, float d) {
    t /= d / 2.f;
    if (t == 2.f) return b + c;
    const float p = d * kElasticPeriodInOut;
    const float s = p / 4.f;
    if (t < 1.f) {
        t -= 1.f;
        return -0.5f * (c * Pow2(10.f * t) * std::sin((t * d - s) * kTwoPi / p)) + b;
    }
    // At the midpoint t is 0 and the sine is -1, so this gives b + c/2, the value the first branch
    // approaches.
    t -= 1.f;
    return c * Pow2(-10.f * t) * std::sin((t * d - s) * kTwoPi / p) * 0.5f + c + b;
}

float EaseCore::ElasticEaseOutIn(float t, float b, float c, float d) {
    return OutIn<ElasticEaseOut, ElasticEaseIn>(t, b, c, d);
}

// Bounce

float EaseCore::BounceEaseOut(float t, float b, float c, float d) {
    // Four parabolas share the factor 7.5625, which is 2.75 squared. The first reaches the full
    // change at t = 1/2.75; the later ones are centred on their lowest points, 0.75, 0.9375 and
    // 0.984375, and return to 1 at their edges.
    t /= d;
    if (t < 1.f / 2.75f) return c * (7.5625f * t * t) + b;
    if (t < 2.f / 2.75f) {
        t -= 1.5f / 2.75f;
        return c * (7.5625f * t * t + 0.75f) + b;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return c * (7.5625f * t * t + 0.9375f) + b;
    }
    t -= 2.625f / 2.75f;
    return c * (7.5625f * t * t + 0.984375f) + b;
}

float EaseCore::BounceEaseIn(float t, float b, float c, float d) {
    // Runs the Out curve backwards and flips it. The inner start is 0 so that b is added just
    // once.
    return c - BounceEaseOut(d - t, 0.f, c, d) + b;
}

float EaseCore::BounceEaseInOut(float t, float b, float c, float d) {
    // Halves the result instead of c: with b = 0, c = 1, d = 1, t = 0.25 gives BounceEaseIn(0.5) =
    // 0.234375, halved to 0.1171875.
    if (t < d / 2.f) return BounceEaseIn(t * 2.f, 0.f, c, d) * 0.5f + b;
    return BounceEaseOut(t * 2.f - d, 0.f, c, d) * 0.5f + c * 0.5f + b;
}

float EaseCore::BounceEaseOutIn(float t, float b, float c, float d) {
    return OutIn<BounceEaseOut, BounceEaseIn>(t, b, c, d);
}

// Back

float EaseCore::BackEaseOut(float t, float b, float c, float d) {
    t = t / d - 1.f;
    // Passes the target before settling: halfway the result is already about 1.088 of the change.
    return c * (t * t * ((kBackOvershoot + 1.f) * t + kBackOvershoot) + 1.f) + b;
}

float EaseCore::BackEaseIn(float t, float b, float c, float d) {
    // Below t of about 0.63 the bracket is negative, so the value moves away from the target
    // first, lowest at about -0.1 of the change near t = 0.42.
    t /= d;
    return c * t * t * ((kBackOvershoot + 1.f) * t - kBackOvershoot) + b;
}

float EaseCore::BackEaseInOut(float t, float b, float c, float d) {
    constexpr float s = kBackOvershootInOut;
    t /= d / 2.f;
    if (t < 1.f) return c / 2.f * (t * t * ((s + 1.f) * t - s)) + b;
    t -= 2.f;
    return c / 2.f * (t * t * ((s + 1.f) * t + s) + 2.f) + b;
}

float EaseCore::BackEaseOutIn(float t, float b, float c, float d) {
    return OutIn<BackEaseOut, BackEaseIn>(t, b, c, d);
}

// Reads neither t nor d, so it jumps to the end value at once and stays finite even for a zero
// duration.
float EaseCore::Invalid(float /*t*/, float b, float c, float /*d*/) {
    return b + c;
}

}  // namespace vireo
