/*
 * Moves the frame clocks forward and reads the steady clock as seconds.
 */
#include "engine/core/Time.h"

#include <chrono>

namespace engine {

void Time::Advance(double realDelta) {
    // A negative step counts as a frame of no length; the frame count still rises.
    if (realDelta < 0.0) realDelta = 0.0;
    ++frameCount_;
    unscaledDelta_ = static_cast<float>(realDelta);
    delta_ = static_cast<float>(realDelta * timeScale_);
    realtime_ += realDelta;
    scaled_ += realDelta * timeScale_;
}

double SteadyClock::Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace engine
