#pragma once
// Plays one clip on its object's tree, at the frame's Animate step (FrameOrder.h).
//
//   auto* a = object->AddComponent<engine::Animation>();
//   a->clip = bundle->LoadAsset<engine::AnimationClip>("Bounce").value();
//   a->loop = true;        // else the clip's own wrap mode
//   a->Play();             // from the start; playAutomatically plays it when enabled
//   a->IsPlaying();        // false once a clip that does not loop or clamp has ended
//
// A clip that ends leaves its last pose; Stop leaves the pose where it is. A disabled
// component does not advance.
#include <memory>
#include <vector>

#include "engine/animation/AnimatedProperties.h"
#include "engine/animation/AnimationClip.h"
#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"
#include "engine/core/World.h"

namespace engine {

class Animation final : public Component {
public:
    std::shared_ptr<AnimationClip> clip;
    bool playAutomatically = true;
    bool loop = false;
    float speed = 1.f;

    void Play();
    void Stop();
    bool IsPlaying() const { return playing_; }
    float Time() const { return time_; }  // seconds since the clip started (times speed)
    void SetTime(float seconds) { time_ = seconds; }

    // One step of dt seconds (what the Animate step runs).
    void Evaluate(float dt);

    static void Describe(TypeBuilder<Animation>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void SendEvents();

    AnimatedProperties properties_;
    std::vector<const AnimationEvent*> events_;  // passed in this step, sent after the pose
    std::shared_ptr<AnimationClip> bound_;       // the clip the properties are bound for
    World::HookId hook_ = 0;
    float time_ = 0.f;
    bool playing_ = false;
    bool started_ = false;
};

}  // namespace engine
