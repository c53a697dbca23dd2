/*
 * Simulates playback as a clock. Update adds the frame's delta time until the clip's length is
 * reached, then wraps or stops. The playing and paused flags are never both set, and UnPause works
 * only after a Pause that nothing has cancelled.
 */
#include "engine/media/AudioSource.h"

#include <cmath>

#include "engine/core/Describe.h"
#include "engine/core/Time.h"

namespace engine {

void AudioSource::Play() {
    time_ = 0.f;
    paused_ = false;
    playing_ = clip != nullptr;
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    time_ = 0.f;
}

void AudioSource::Pause() {
    if (!playing_) return;
    playing_ = false;
    paused_ = true;
}

void AudioSource::UnPause() {
    if (!paused_ || !clip) return;
    paused_ = false;
    playing_ = true;
}

void AudioSource::Awake() {
    if (playOnAwake) Play();
}

void AudioSource::Update() {
    if (!playing_) return;
    // The clip is a public field and may be cleared during play.
    if (!clip) {
        Stop();
        return;
    }
    time_ += GetTime().DeltaTime();
    const float length = clip->Length();
    if (time_ < length) return;
    if (loop && length > 0.f) {
        // Wrapping keeps the overshoot: 2.6 in a 2.5 second clip continues near 0.1. A zero length
        // stops instead, even when looping.
        time_ = std::fmod(time_, length);
    } else {
        Stop();
    }
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::Describe(TypeBuilder<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop)
        .Method("Pause", &AudioSource::Pause)
        .Method("UnPause", &AudioSource::UnPause);
}

}  // namespace engine
