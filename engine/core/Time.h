#pragma once
// The frame clocks of a world: real time since start, the frame's duration in scaled and in
// real time, the time scale and the frame count. The world advances them once per frame;
// everything else only reads them.
//
//   float step = world.GetTime().DeltaTime();        // scaled seconds of this frame
//   double now = world.GetTime().RealtimeSinceStartup();
#include <cstdint>

namespace engine {

class Time {
public:
    // Seconds of real time since the world started (advanced at the start of each frame).
    double RealtimeSinceStartup() const { return realtime_; }
    // Seconds of scaled time since the world started.
    double ScaledTime() const { return scaled_; }
    // This frame's duration in scaled seconds (real duration times the time scale).
    float DeltaTime() const { return delta_; }
    // This frame's duration in real seconds.
    float UnscaledDeltaTime() const { return unscaledDelta_; }
    float TimeScale() const { return timeScale_; }
    // Scales later frames; negative values are taken as 0.
    void SetTimeScale(float scale) { timeScale_ = scale < 0.f ? 0.f : scale; }
    // Frames begun so far: 0 before the first frame, 1 during the first.
    std::int64_t FrameCount() const { return frameCount_; }

    // Called by the world at the start of a frame with the real seconds since the last one.
    void Advance(double realDelta);

private:
    double realtime_ = 0.0;
    double scaled_ = 0.0;
    float delta_ = 0.f;
    float unscaledDelta_ = 0.f;
    float timeScale_ = 1.f;
    std::int64_t frameCount_ = 0;
};

// Source of real time for a running program. The steady clock measures the machine's time;
// a manual clock advances only when told to, for tests and for simulated runs.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double Now() = 0;  // seconds, from an arbitrary origin
};

class SteadyClock final : public Clock {
public:
    double Now() override;
};

class ManualClock final : public Clock {
public:
    double Now() override { return now_; }
    void Advance(double seconds) { now_ += seconds; }

private:
    double now_ = 0.0;
};

}  // namespace engine
