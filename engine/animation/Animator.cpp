/*
 * Runs each layer of a controller as a state machine and blends the layers into one pose per
 * frame. Evaluate advances a layer, weighs its current clip against the one fading in, puts the
 * layer over those below, and after the last one applies the pose and sends the events passed.
 * Ready comes before any of this: it rebuilds parameter values, layer states and bindings when the
 * controller is replaced. Parameters and states are referred to by index, so values_ and layers_
 * must keep the controller's order.
 */
#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Messages.h"

namespace engine {

void Animator::Describe(TypeBuilder<Animator>& t) {
    t.Field("controller", &Animator::controller)
        .Field("speed", &Animator::speed)
        .Method("SetTrigger", &Animator::SetTrigger)
        .Method("ResetTrigger", &Animator::ResetTrigger)
        .Method("Play", static_cast<void (Animator::*)(const std::string&)>(&Animator::Play));
}

void Animator::OnEnable() {
    // The hook holds a Ref and looks the component up each time, so a call after its destruction
    // does nothing.
    hook_ = GetWorld().AddFrameHook(FrameStep::Animate, [self = Ref<Animator>(this)] {
        if (Animator* a = self.Get()) a->Evaluate(a->GetTime().DeltaTime());
    });
}

void Animator::OnDisable() {
    GetWorld().RemoveFrameHook(hook_);
    hook_ = 0;
}

// Compares pointers, so it is cheap to call before each use. A different controller drops all set
// parameters and running states and starts from the defaults; without one the lists stay empty and
// it returns false.
bool Animator::Ready() {
    if (bound_ == controller) return controller != nullptr;
    bound_ = controller;
    values_.clear();
    layers_.clear();
    if (!controller) return false;
    for (const AnimatorParameter& p : controller->parameters) values_.push_back(p.defaultValue);
    std::vector<const AnimationClip*> clips;
    for (const AnimatorLayer& l : controller->layers) {
        layers_.push_back({.state = l.defaultState, .weight = l.weight});
        for (const AnimatorState& s : l.states) {
            // States may share a clip, which needs binding only once.
            if (s.clip && std::find(clips.begin(), clips.end(), s.clip.get()) == clips.end())
                clips.push_back(s.clip.get());
        }
    }
    properties_.Bind(GetGameObject(), clips);
    return true;
}

float* Animator::Parameter(const std::string& name, ParameterType type) {
    // as_const picks the const overload, without which this would call itself; casting back is
    // fine because the object is not const here.
    return const_cast<float*>(std::as_const(*this).Parameter(name, type));
}

const float* Animator::Parameter(const std::string& name, ParameterType type) const {
    // Looks in the bound controller, as values_ follows its order. The const getters do not call
    // Ready, so before the first binding they log a warning and return false or 0.
    const int index = bound_ ? bound_->FindParameter(name) : -1;
    if (index < 0 || bound_->parameters[static_cast<std::size_t>(index)].type != type) {
        Log::Warning(this, "Animator: no parameter \"{0}\" of that type", name);
        return nullptr;
    }
    return &values_[static_cast<std::size_t>(index)];
}

void Animator::SetBool(const std::string& name, bool value) {
    Ready();
    if (float* p = Parameter(name, ParameterType::Bool)) *p = value ? 1.f : 0.f;
}
void Animator::SetInteger(const std::string& name, int value) {
    Ready();
    if (float* p = Parameter(name, ParameterType::Int)) *p = static_cast<float>(value);
}
void Animator::SetFloat(const std::string& name, float value) {
    Ready();
    if (float* p = Parameter(name, ParameterType::Float)) *p = value;
}
void Animator::SetTrigger(const std::string& name) {
    Ready();
    // Stays set until a transition that tests it begins or ResetTrigger clears it, however many
    // frames that takes.
    if (float* p = Parameter(name, ParameterType::Trigger)) *p = 1.f;
}
void Animator::ResetTrigger(const std::string& name) {
    Ready();
    if (float* p = Parameter(name, ParameterType::Trigger)) *p = 0.f;
}
bool Animator::GetBool(const std::string& name) const {
    const float* p = Parameter(name, ParameterType::Bool);
    return p && *p != 0.f;
}
int Animator::GetInteger(const std::string& name) const {
    const float* p = Parameter(name, ParameterType::Int);
    return p ? static_cast<int>(*p) : 0;
}
float Animator::GetFloat(const std::string& name) const {
    const float* p = Parameter(name, ParameterType::Float);
    return p ? *p : 0.f;
}

void Animator::Play(const std::string& state, int layer, float normalizedTime) {
    // Ready runs first, because layers_ has its proper size only after binding.
    if (!Ready() || layer < 0 || layer >= static_cast<int>(layers_.size())) {
        Log::Warning(this, "Animator: no layer {0} to play \"{1}\" in", layer, state);
        return;
    }
    const AnimatorLayer& def = controller->layers[static_cast<std::size_t>(layer)];
    const int index = def.FindState(state);
    if (index < 0) {
        Log::Warning(this, "Animator: no state \"{0}\" in layer {1}", state, layer);
        return;
    }
    Layer& l = layers_[static_cast<std::size_t>(layer)];
    l.state = index;
    // The start is given as a share of the state's length: 0.5 in a state of 2 s starts at 1 s.
    l.time = normalizedTime * def.states[static_cast<std::size_t>(index)].Length();
    // Drops a fade in progress, so the state shows at full weight at once.
    l.next = -1;
}

AnimatorStateInfo Animator::GetCurrentStateInfo(int layer) const {
    if (!bound_ || layer < 0 || layer >= static_cast<int>(layers_.size())) return {};
    const Layer& l = layers_[static_cast<std::size_t>(layer)];
    const AnimatorState& s =
        bound_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(l.state)];
    // During a fade this is still the state being left. The time is not wrapped, so 2.5 means
    // halfway through the third pass.
    return {s.name, l.time / s.Length(), s.Length()};
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < static_cast<int>(layers_.size()) &&
           layers_[static_cast<std::size_t>(layer)].next >= 0;
}

float Animator::GetLayerWeight(int layer) const {
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) return 0.f;
    return layers_[static_cast<std::size_t>(layer)].weight;
}

void Animator::SetLayerWeight(int layer, float weight) {
    if (!Ready() || layer < 0 || layer >= static_cast<int>(layers_.size())) return;
    layers_[static_cast<std::size_t>(layer)].weight = std::clamp(weight, 0.f, 1.f);
}

// True when the exit time, if there is one, and every condition are met. It changes nothing:
// triggers are cleared in Begin, so one whose transition fails on another condition stays set.
bool Animator::Holds(const AnimatorTransition& t, float before, float after) const {
    if (t.hasExitTime) {
        const float e = t.exitTime;
        // At or past an exit time of 1 or more; below 1, when a pass crosses it.
        const bool passed = e >= 1.f ? after >= e : std::floor(before - e) < std::floor(after - e);
        if (!passed) return false;
    }
    for (const AnimatorCondition& c : t.conditions) {
        const float v = values_[static_cast<std::size_t>(c.parameter)];
        bool ok = false;
        switch (c.mode) {
            case ConditionMode::If:
                ok = v != 0.f;
                break;
            case ConditionMode::IfNot:
                ok = v == 0.f;
                break;
            case ConditionMode::Greater:
                ok = v > c.threshold;
                break;
            case ConditionMode::Less:
                ok = v < c.threshold;
                break;
            case ConditionMode::Equals:
                // Parameters are stored as floats, so equality is tested on rounded numbers: 2.4
                // equals 2.
                ok = std::lround(v) == std::lround(c.threshold);
                break;
            case ConditionMode::NotEqual:
                ok = std::lround(v) != std::lround(c.threshold);
                break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::Begin(Layer& layer, const AnimatorTransition& t) {
    // Uses up the triggers tested by this transition, so that one SetTrigger does not start it
    // again later.
    for (const AnimatorCondition& c : t.conditions) {
        if (bound_->parameters[static_cast<std::size_t>(c.parameter)].type ==
            ParameterType::Trigger)
            values_[static_cast<std::size_t>(c.parameter)] = 0.f;
    }
    // Switches at once, which also keeps a fadeDuration of 0 out of the division in Evaluate.
    if (t.duration <= 0.f) {
        layer.state = t.to;
        layer.time = 0.f;
        layer.next = -1;
        return;
    }
    layer.next = t.to;
    layer.nextTime = 0.f;
    layer.fade = 0.f;
    layer.fadeDuration = t.duration;
}

// Moves the layer on by dt, then looks for a transition over the stretch just played. The first
// match begins and ends the search, so list order is priority.
void Animator::Advance(std::size_t index, float dt) {
    const AnimatorLayer& def = bound_->layers[index];
    Layer& l = layers_[index];
    const AnimatorState& current = def.states[static_cast<std::size_t>(l.state)];
    // Counted in passes of the state, the unit exit times are compared in.
    const float before = l.time / current.Length();
    // Called with the old time, before the next line moves it.
    Passed(current, l.time, l.time + dt * current.speed);
    l.time += dt * current.speed;
    const float after = l.time / current.Length();
    // While a fade runs, both states advance and no transition is tested; triggers set meanwhile
    // wait until it is over.
    if (l.next >= 0) {
        const AnimatorState& next = def.states[static_cast<std::size_t>(l.next)];
        Passed(next, l.nextTime, l.nextTime + dt * next.speed);
        l.nextTime += dt * next.speed;
        l.fade += dt;
        if (l.fade >= l.fadeDuration) {
            l.state = l.next;
            // The new state goes on from where the fade brought it; starting from 0 would make the
            // pose jump back.
            l.time = l.nextTime;
            l.next = -1;
        }
        return;
    }
    // Tested before the state's own transitions, so these win when both hold. Unless allowed, one
    // leading to the current state is passed over, or it could restart that state again and again.
    for (const AnimatorTransition& t : def.anyStateTransitions) {
        if ((t.canTransitionToSelf || t.to != l.state) && Holds(t, before, after))
            return Begin(l, t);
    }
    for (const AnimatorTransition& t : current.transitions) {
        if (Holds(t, before, after)) return Begin(l, t);
    }
}

void Animator::Passed(const AnimatorState& state, float from, float to) {
    if (!state.clip) return;
    // A state entered at time 0 also fires its events at 0, which the range would otherwise leave
    // out.
    state.clip->EventsBetween(from, to, from == 0.f, state.clip->wrap,
                              [this](const AnimationEvent& e) { events_.push_back(&e); });
}

void Animator::SendEvents() {
    if (events_.empty()) return;
    const std::shared_ptr<AnimatorController> keep = bound_;  // the events' clips
    const Ref<Animator> self(this);
    for (std::size_t i = 0; i < events_.size(); ++i) {
        SendMessage(GetGameObject(), events_[i]->function, events_[i]->argument);
        if (!self.Get()) return;  // destroyed by a receiver
    }
    events_.clear();
}

void Animator::Evaluate(float dt) {
    if (!Ready()) return;
    properties_.BeginFrame();
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        // The animator's speed scales fades as well as clips: at speed 2 a fade of 0.5 s takes
        // 0.25 s.
        Advance(i, dt * speed);
        const AnimatorLayer& def = bound_->layers[i];
        const Layer& l = layers_[i];
        // The share of the state fading in: 0.1 s into a fade of 0.4 s it is 0.25, leaving 0.75 to
        // the current one.
        const float w = l.next >= 0 ? std::clamp(l.fade / l.fadeDuration, 0.f, 1.f) : 0.f;
        properties_.BeginLayer();
        auto add = [&](int state, float time, float weight) {
            const AnimatorState& s = def.states[static_cast<std::size_t>(state)];
            // A state without a clip adds nothing, and its unused weight goes to the rest values,
            // so fading to it fades the animation out.
            if (s.clip) properties_.Add(*s.clip, s.clip->LocalTime(time, s.clip->wrap), weight);
        };
        add(l.state, l.time, 1.f - w);
        if (l.next >= 0) add(l.next, l.nextTime, w);
        // The bottom layer counts in full whatever its weight, as there is no layer below to show
        // through.
        properties_.EndLayer(i == 0 ? 1.f : l.weight);
    }
    properties_.Apply();
    // Sent after the loop, since a receiver may replace the controller or destroy this component,
    // and the loop holds references into both.
    SendEvents();
}

}  // namespace engine
