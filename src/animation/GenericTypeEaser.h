#pragma once
// The timing of every easer: animates one value of type T from a start to an end value along
// an easing curve, with a duration and an optional delay. The easer does not run by itself:
// its owner starts it, then asks for the value once per frame until it reports Finished.
//
//   vireo::FloatEaser alpha(vireo::EaseType::QuadEaseOut, GetTime());   // this world's clocks
//   alpha.Start(0.f, 1.f, 0.3f);                     // duration 0.3 s, no delay
//   do {
//       group.alpha = alpha.GetUnscaledTimeValue();  // real-time clock
//       co_await engine::NextFrame();
//   } while (!alpha.Finished());
//
// Two clocks: GetUnscaledTimeValue measures the real time since the world started (it runs on
// while the time scale is 0) and may be called any number of times; GetScaledTimeValue adds
// up the frame's scaled delta time on each call, so call it exactly once per frame. The start
// and end values are returned exactly; the curve only sees times strictly inside (0, duration).
//
// An easer reads the clocks of the world it was given (constructor or SetTime); without one it
// uses the clocks of engine::World::Current(). Concrete easers supply how values blend
// (GetValue, GetRange, CalculateCurrentValue); see Easers.h.
#include <algorithm>
#include <limits>

#include "engine/core/Time.h"
#include "src/animation/EasingFunctions.h"

namespace vireo {

// The clocks of engine::World::Current(); throws std::logic_error when no world is alive.
const engine::Time& CurrentWorldTime();

template <class T>
class GenericTypeEaser {
public:
    // Throws std::out_of_range when `eMethodType` is no curve.
    explicit GenericTypeEaser(EaseType eMethodType) {
        SetEasingMethodType(eMethodType);
        finished = false;
        animationStarted = false;
    }
    GenericTypeEaser(EaseType eMethodType, const engine::Time& time)
        : GenericTypeEaser(eMethodType) {
        time_ = &time;
    }
    virtual ~GenericTypeEaser() = default;
    GenericTypeEaser(const GenericTypeEaser&) = default;
    GenericTypeEaser& operator=(const GenericTypeEaser&) = default;

    // Reads the clocks of this world's time from now on.
    void SetTime(const engine::Time& time) { time_ = &time; }

    EaseType EasingMethodType() const { return easeMethodType; }
    // Stores the type and looks its equation up; throws std::out_of_range (and keeps the old
    // type) when `type` is no curve.
    void SetEasingMethodType(EaseType type) {
        easeMethod = EasingFunctions::EaseFunction[type];
        easeMethodType = type;
    }

    float AnimationDuration() const { return animationDuration; }
    float Delay() const { return delay; }
    // The real-time clock when the transition was started.
    double StartTime() const { return startTime; }
    // Time into the transition, never negative (0 while the delay runs).
    float ElapsedTime() const {
        return std::clamp(elapsedTime, 0.f, std::numeric_limits<float>::max());
    }
    // 0 before the start, 1 after the end, elapsed / duration between.
    float NormalizedElapsedTime() const { return normalizedElapsedTime; }
    bool Finished() const { return finished; }
    // True while the value is strictly between start and end.
    bool AnimationStarted() const { return animationStarted; }

    // Begins a new transition with the current easing type; forgets any running one. A
    // negative delay starts the transition part-way through.
    void Start(const T& start, const T& end, float animDuration, float delayStart = 0.f) {
        const engine::Time& clock = Clock();
        startValue = start;
        endValue = end;
        animationDuration = animDuration;
        delay = delayStart;
        startTime = clock.RealtimeSinceStartup();
        // The first scaled query of this frame adds the frame time back: it starts at -delay.
        elapsedTime = -delay - clock.DeltaTime();
        rangeValue = GetRange(startValue, end);
        finished = false;
        animationStarted = false;
    }
    // Sets the easing type (throws std::out_of_range when it is no curve), then starts.
    void Start(const T& start, const T& end, float animDuration, float delayStart,
               EaseType eMethodType) {
        SetEasingMethodType(eMethodType);
        Start(start, end, animDuration, delayStart);
    }

    // The current value on the real-time clock.
    T GetUnscaledTimeValue() {
        if (finished) return endValue;
        const double now = Clock().RealtimeSinceStartup();
        return ValueAt(static_cast<float>(now - startTime - static_cast<double>(delay)));
    }
    // The current value after adding this frame's scaled time; once per frame.
    T GetScaledTimeValue() {
        if (finished) return endValue;
        return ValueAt(elapsedTime + Clock().DeltaTime());
    }

    // From now on both queries return the end value; nothing else changes.
    void ForceFinished() { finished = true; }

    // How a value type blends: the value at `timePassed` on the curve from `start` over
    // `rangeToEnd`, and the range from start to end.
    virtual T GetValue(const T& start, const T& rangeToEnd, float timePassed,
                       float animDuration) = 0;
    virtual T GetRange(const T& start, const T& end) const = 0;

protected:
    virtual T CalculateCurrentValue(float timePassed) = 0;

    EaseType easeMethodType = EaseType::Invalid;
    EasingFunctions::Ease easeMethod = nullptr;
    float animationDuration = 0.f;
    float delay = 0.f;
    double startTime = 0.0;
    float elapsedTime = 0.f;
    float normalizedElapsedTime = 0.f;
    bool finished = false;
    bool animationStarted = false;
    T startValue{};
    T endValue{};
    T rangeValue{};

private:
    const engine::Time& Clock() const { return time_ ? *time_ : CurrentWorldTime(); }

    T ValueAt(float elapsed) {
        elapsedTime = elapsed;
        if (elapsed <= 0.f) {
            normalizedElapsedTime = 0.f;
            return startValue;
        }
        if (elapsed >= animationDuration) {
            normalizedElapsedTime = 1.f;
            finished = true;
            animationStarted = false;
            return endValue;
        }
        animationStarted = true;
        normalizedElapsedTime = elapsed / animationDuration;
        return CalculateCurrentValue(elapsed);
    }

    const engine::Time* time_ = nullptr;
};

}  // namespace vireo
