/*
 * Each frame step advances the play time, collects the events passed on the way, applies the pose
 * and only then sends the events. The frame hook exists from OnEnable to OnDisable, so a disabled
 * component keeps its time and pose. Properties are bound inside Evaluate, when the clip or the
 * object differs from what was bound last.
 */
#include "engine/animation/Animation.h"

#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"
#include "engine/core/Messages.h"

namespace engine {

void Animation::Describe(TypeBuilder<Animation>& t) {
    t.Field("clip", &Animation::clip)
        .Field("playAutomatically", &Animation::playAutomatically)
        .Field("loop", &Animation::loop)
        .Field("speed", &Animation::speed)
        .Method("Play", &Animation::Play)
        .Method("Stop", &Animation::Stop);
}

void Animation::Play() {
    time_ = 0.f;
    playing_ = true;
    started_ = true;
}

void Animation::Stop() {
    playing_ = false;
}

void Animation::OnEnable() {
    // started_ stays true after the first Play, so enabling again resumes at the kept time instead
    // of restarting.
    if (playAutomatically && !started_) Play();
    hook_ = GetWorld().AddFrameHook(FrameStep::Animate, [self = Ref<Animation>(this)] {
        if (Animation* a = self.Get()) a->Evaluate(a->GetTime().DeltaTime());
    });
}

void Animation::OnDisable() {
    GetWorld().RemoveFrameHook(hook_);
    hook_ = 0;
}

void Animation::Evaluate(float dt) {
    if (!playing_ || !clip) return;
    if (bound_ != clip || !properties_.BoundTo(GetGameObject())) {
        properties_.Bind(GetGameObject(), {clip.get()});
        bound_ = clip;
    }
    const float from = time_;
    time_ += dt * speed;
    const WrapMode mode = loop ? WrapMode::Loop : clip->wrap;
    // Events exactly at `from` were sent by the previous step; only a step starting at 0 takes
    // them in.
    clip->EventsBetween(from, time_, from == 0.f, mode,
                        [this](const AnimationEvent& e) { events_.push_back(&e); });
    // The code below still runs in this step, so the pose at the clip's end is applied.
    if (mode == WrapMode::Once && (time_ >= clip->length || time_ < 0.f)) playing_ = false;
    properties_.BeginFrame();
    properties_.BeginLayer();
    properties_.Add(*clip, clip->LocalTime(time_, mode), 1.f);
    properties_.EndLayer(1.f);
    properties_.Apply();
    SendEvents();
}

void Animation::SendEvents() {
    if (events_.empty()) return;
    const std::shared_ptr<AnimationClip> keep = clip;  // the events' clip, while they are sent
    const Ref<Animation> self(this);
    for (std::size_t i = 0; i < events_.size(); ++i) {
        SendMessage(GetGameObject(), events_[i]->function, events_[i]->argument);
        if (!self.Get()) return;  // destroyed by a receiver
    }
    events_.clear();
}

}  // namespace engine
