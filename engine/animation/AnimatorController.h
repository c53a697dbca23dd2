#pragma once
// Animator controllers: parameters, and layers of states joined by transitions, read from
// JSON (bundles' "animatorController" entries, built-in resources under Animators/):
//
//   {"parameters": [{"name": "open", "type": "bool"}, {"name": "hide", "type": "trigger"},
//                   {"name": "speed", "type": "float", "default": 1}],
//    "layers": [{"name": "Base", "defaultState": "Closed",
//      "states": [
//        {"name": "Closed", "clip": "PanelClosed",
//         "transitions": [{"to": "Open", "duration": 0.25,
//                          "conditions": [{"parameter": "open", "mode": "if"}]}]},
//        {"name": "Open", "clip": "PanelOpen", "speed": 1,
//         "transitions": [{"to": "Closed", "hasExitTime": true, "exitTime": 1}]}],
//      "anyStateTransitions": [{"to": "Closed", "conditions": [{"parameter": "hide", "mode":
//      "if"}]}]},
//     {"name": "Glow", "weight": 0.5, "states": [...]}]}
//
// Parameter types: bool, int, float, trigger. Condition modes: if and ifNot (bool, trigger),
// greater and less (int, float; against "threshold"), equals and notEqual (int). A
// transition fires when all its conditions hold and, with hasExitTime, once the state's
// normalised time passes exitTime (in every loop, for exitTime below 1); it cross-fades over
// "duration" seconds. A state without "clip" animates nothing and lasts one second. Layers
// after the first override those below at their weight. Any-state transitions are checked
// first and skip their own destination unless "canTransitionToSelf" is true. States,
// parameters and clips that a controller names must exist: a controller naming one that
// does not fails to load.
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/core/Asset.h"
#include "engine/core/Status.h"

namespace engine {

enum class ParameterType { Bool, Int, Float, Trigger };
enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorParameter {
    std::string name;
    ParameterType type = ParameterType::Bool;
    float defaultValue = 0.f;  // bools and triggers as 0 or 1
};

struct AnimatorCondition {
    int parameter = 0;  // index into the controller's parameters
    ConditionMode mode = ConditionMode::If;
    float threshold = 0.f;
};

struct AnimatorTransition {
    int to = 0;  // index into the layer's states
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.f;
    float duration = 0.f;  // seconds
    bool canTransitionToSelf = false;
};

struct AnimatorState {
    std::string name;
    std::shared_ptr<AnimationClip> clip;  // null: animates nothing
    float speed = 1.f;
    std::vector<AnimatorTransition> transitions;
    // The length of one pass in seconds (one second without a clip).
    float Length() const { return clip && clip->length > 0.f ? clip->length : 1.f; }
};

struct AnimatorLayer {
    std::string name;
    float weight = 1.f;
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyStateTransitions;
    int FindState(std::string_view name) const;
};

class AnimatorController final : public Asset {
public:
    static constexpr AssetType kType = AssetType::AnimatorController;
    explicit AnimatorController(std::string name) : Asset(std::move(name)) {}
    AssetType Type() const override { return kType; }

    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;
    int FindParameter(std::string_view name) const;
};

// Reads a controller, finding its clips in `clips` (a bundle, the built-in resources).
Result<std::shared_ptr<AnimatorController>> ParseAnimatorController(const std::string& name,
                                                                    std::string_view json,
                                                                    AssetSource& clips);

}  // namespace engine
