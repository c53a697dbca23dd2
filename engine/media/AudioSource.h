#pragma once
// An audio source: holds a clip and plays it on its object. Runs are headless: playing moves
// the play position on the scaled frame time and ends at the clip's length (or wraps when
// looping); nothing is heard.
//
//   auto* voice = guide->AddComponent<engine::AudioSource>();
//   voice->clip = clip;
//   voice->Play();                 // IsPlaying() until the clip's length has passed
//   voice->Stop();
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"
#include "engine/media/AudioClip.h"

namespace engine {

class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1.f;
    bool loop = false;
    bool playOnAwake = false;

    // Plays the clip from its start; without a clip nothing plays.
    void Play();
    // Stops and rewinds.
    void Stop();
    // Stops where it is; Play starts again from the start, UnPause from here.
    void Pause();
    void UnPause();
    bool IsPlaying() const { return playing_; }
    // The play position in seconds.
    float PlayTime() const { return time_; }

    static void Describe(TypeBuilder<AudioSource>& t);

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    bool playing_ = false;
    bool paused_ = false;
    float time_ = 0.f;
};

}  // namespace engine
