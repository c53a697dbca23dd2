#pragma once
// Runs an animator controller (AnimatorController.h) on its object's tree, at the frame's
// Animate step (FrameOrder.h): after Update and the routines, before LateUpdate, so scripts
// set parameters in Update and see the pose in LateUpdate.
//
//   auto* animator = panel->AddComponent<engine::Animator>();
//   animator->controller = bundle->LoadAsset<engine::AnimatorController>("Panel").value();
//   animator->SetBool("open", true);           // transitions are checked at the next step
//   animator->SetTrigger("hide");              // consumed by the transition it fires
//   animator->Play("Open", 0, 1.f);            // jump to the end of a state
//   if (animator->GetCurrentStateInfo(0).IsName("Open")) ...
//
// Each layer has a current state whose time advances by the frame's scaled time times the
// state's and the animator's speed; a transition cross-fades from it to the next state (no
// other transition starts during the fade). A disabled animator does not advance and leaves
// the pose as it was; its parameters can still be set. Unknown parameter, state or layer
// names are logged as warnings and change nothing.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimatedProperties.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"
#include "engine/core/World.h"

namespace engine {

struct AnimatorStateInfo {
    std::string name;            // the current state's (empty without a controller)
    float normalizedTime = 0.f;  // passes through the state: 1.5 is halfway through the second
    float length = 0.f;          // seconds of one pass
    bool IsName(std::string_view n) const { return !name.empty() && name == n; }
};

class Animator final : public Component {
public:
    std::shared_ptr<AnimatorController> controller;
    float speed = 1.f;

    void SetBool(const std::string& name, bool value);
    void SetInteger(const std::string& name, int value);
    void SetFloat(const std::string& name, float value);
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool GetBool(const std::string& name) const;
    int GetInteger(const std::string& name) const;
    float GetFloat(const std::string& name) const;

    // Makes `state` the layer's current state at a normalised time (0: its start, 1: its
    // end), ending any cross-fade; the pose follows at the next Animate step.
    void Play(const std::string& state, int layer, float normalizedTime = 0.f);
    void Play(const std::string& state) { Play(state, 0, 0.f); }  // bindable: layer 0, from 0
    AnimatorStateInfo GetCurrentStateInfo(int layer) const;
    bool IsInTransition(int layer) const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);

    // One step of dt seconds (what the Animate step runs).
    void Evaluate(float dt);

    static void Describe(TypeBuilder<Animator>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Layer {
        int state = 0;
        float time = 0.f;  // seconds into the current state
        int next = -1;     // the state faded to, or -1
        float nextTime = 0.f;
        float fade = 0.f, fadeDuration = 0.f;
        float weight = 1.f;
    };
    bool Ready();  // binds the controller when it changed; false without one
    float* Parameter(const std::string& name, ParameterType type);
    const float* Parameter(const std::string& name, ParameterType type) const;
    bool Holds(const AnimatorTransition& t, float before, float after) const;
    void Begin(Layer& layer, const AnimatorTransition& t);
    void Advance(std::size_t index, float dt);
    void Passed(const AnimatorState& state, float from, float to);
    void SendEvents();

    AnimatedProperties properties_;
    std::shared_ptr<AnimatorController> bound_;
    std::vector<float> values_;  // parameter values, bools and triggers as 0 or 1
    std::vector<Layer> layers_;
    std::vector<const AnimationEvent*> events_;  // passed in this step, sent after the pose
    World::HookId hook_ = 0;
};

}  // namespace engine
