/*
 * Turns the JSON text of an animator controller into an AnimatorController whose transitions and
 * conditions refer to states and parameters by index instead of by name. The parse goes parameters
 * first, then layer by layer through states, transitions and default state, since each later part
 * looks up names in the earlier ones. The small readers at the top leave their output alone when
 * an optional key is absent, so the defaults in the structs stand. The first failure ends the
 * parse and travels up as a Status naming the place, and the half-built controller is dropped.
 */
#include "engine/animation/AnimatorController.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

using Json = nlohmann::json;

// Holds the start of each error text, so a failure reads like: Animator controller "Panel", layer
// 0, state 1: not an object.
struct Context {
    std::string where;
    Status Fail(const std::string& at, const std::string& what) const {
        return Status::Error(fmt::format("{}, {}: {}", where, at, what));
    }
};

// Gives a pointer into the document, valid only while that document lives. A key set to JSON null
// is still found, so it fails the readers' type checks instead of counting as absent.
const Json* Member(const Json& j, const char* key) {
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

// `required` demands only that the key is there; an empty text passes.
Status Text(const Context& c, const std::string& at, const Json& j, const char* key,
            std::string& out, bool required) {
    const Json* v = Member(j, key);
    if (!v) return required ? c.Fail(at, fmt::format("no \"{}\"", key)) : Status{};
    if (!v->is_string()) return c.Fail(at, fmt::format("\"{}\" is not a text", key));
    out = v->get<std::string>();
    return {};
}

// True and false are read as 1 and 0, which lets a bool parameter write "default": true. The same
// limits hold for every numeric key, among them weights, speeds and thresholds.
Status Number(const Context& c, const std::string& at, const Json& j, const char* key, float& out) {
    const Json* v = Member(j, key);
    if (!v) return {};
    if (v->is_boolean()) {
        out = v->get<bool>() ? 1.f : 0.f;
        return {};
    }
    // Within a billion either way, so whole numbers stay whole numbers of an int.
    if (!v->is_number() || !(std::fabs(v->get<double>()) <= 1e9))
        return c.Fail(at, fmt::format("\"{}\" is not a number (of at most a billion)", key));
    // The range was checked on the double, so narrowing to float may round but cannot overflow.
    out = static_cast<float>(v->get<double>());
    return {};
}

Status Flag(const Context& c, const std::string& at, const Json& j, const char* key, bool& out) {
    const Json* v = Member(j, key);
    if (!v) return {};
    if (!v->is_boolean()) return c.Fail(at, fmt::format("\"{}\" is not true or false", key));
    out = v->get<bool>();
    return {};
}

// Needs the controller's parameters to be complete, as it stores the index of the one named. On
// failure `out` may be partly filled; the caller then discards it.
Status ReadCondition(const Context& c, const std::string& at, const Json& j,
                     const AnimatorController& controller, AnimatorCondition& out) {
    if (!j.is_object()) return c.Fail(at, "not an object");
    std::string parameter, mode;
    if (Status s = Text(c, at, j, "parameter", parameter, true); !s) return s;
    if (Status s = Text(c, at, j, "mode", mode, true); !s) return s;
    out.parameter = controller.FindParameter(parameter);
    if (out.parameter < 0) return c.Fail(at, "no parameter \"" + parameter + "\"");
    static constexpr std::pair<const char*, ConditionMode> kModes[] = {
        {"if", ConditionMode::If},           {"ifNot", ConditionMode::IfNot},
        {"greater", ConditionMode::Greater}, {"less", ConditionMode::Less},
        {"equals", ConditionMode::Equals},   {"notEqual", ConditionMode::NotEqual}};
    const auto* found = std::find_if(std::begin(kModes), std::end(kModes),
                                     [&](const auto& m) { return mode == m.first; });
    if (found == std::end(kModes)) return c.Fail(at, "unknown mode \"" + mode + "\"");
    out.mode = found->second;
    const ParameterType type = controller.parameters[static_cast<std::size_t>(out.parameter)].type;
    const bool flag = type == ParameterType::Bool || type == ParameterType::Trigger;
    // Each mode accepts only some parameter types: if and ifNot take flags, equals and notEqual
    // take ints, greater and less take ints or floats. For example, "equals" on a float gives
    // false here and the load fails, as does "greater" on a bool, where `flag` is true.
    const bool fits =
        out.mode == ConditionMode::If || out.mode == ConditionMode::IfNot
            ? flag
            : (out.mode == ConditionMode::Equals || out.mode == ConditionMode::NotEqual
                   ? type == ParameterType::Int
                   : !flag);
    if (!fits)
        return c.Fail(at, "mode \"" + mode + "\" does not fit parameter \"" + parameter + "\"");
    // Without a "threshold" the comparison is against 0. One given with if or ifNot is still read,
    // so a malformed value fails there too.
    return Number(c, at, j, "threshold", out.threshold);
}

// Reads both a state's own list and a layer's any-state list. All the layer's states must already
// be in `layer`, and transitions are appended to `out` in the order they are listed. An absent
// list is fine and adds nothing.
Status ReadTransitions(const Context& c, const std::string& at, const Json& owner, const char* key,
                       const AnimatorController& controller, const AnimatorLayer& layer,
                       std::vector<AnimatorTransition>& out) {
    const Json* list = Member(owner, key);
    if (!list) return {};
    if (!list->is_array()) return c.Fail(at, fmt::format("\"{}\" is not a list", key));
    for (std::size_t i = 0; i < list->size(); ++i) {
        const Json& j = (*list)[i];
        const std::string here = fmt::format("{}, transition {}", at, i);
        if (!j.is_object()) return c.Fail(here, "not an object");
        AnimatorTransition t;
        std::string to;
        if (Status s = Text(c, here, j, "to", to, true); !s) return s;
        // The lookup covers this layer alone, so a transition cannot lead into another layer.
        t.to = layer.FindState(to);
        if (t.to < 0) return c.Fail(here, "no state \"" + to + "\"");
        if (Status s = Flag(c, here, j, "hasExitTime", t.hasExitTime); !s) return s;
        if (Status s = Number(c, here, j, "exitTime", t.exitTime); !s) return s;
        if (Status s = Number(c, here, j, "duration", t.duration); !s) return s;
        if (Status s = Flag(c, here, j, "canTransitionToSelf", t.canTransitionToSelf); !s) return s;
        // Exit times above 1 are allowed: 2.5 means halfway through the third pass.
        if (t.duration < 0.f || t.exitTime < 0.f)
            return c.Fail(here, "a negative duration or exit time");
        if (const Json* conditions = Member(j, "conditions")) {
            if (!conditions->is_array()) return c.Fail(here, "\"conditions\" is not a list");
            for (std::size_t k = 0; k < conditions->size(); ++k) {
                AnimatorCondition cond;
                if (Status s = ReadCondition(c, fmt::format("{}, condition {}", here, k),
                                             (*conditions)[k], controller, cond);
                    !s)
                    return s;
                t.conditions.push_back(cond);
            }
        }
        // An "exitTime" without "hasExitTime": true does not count, so a transition with only "to"
        // and "exitTime" is refused. Otherwise it would have nothing to wait for.
        if (t.conditions.empty() && !t.hasExitTime)
            return c.Fail(here, "neither conditions nor an exit time");
        out.push_back(std::move(t));
    }
    return {};
}

}  // namespace

// Compares exactly, including case, and returns -1 when nothing matches. The index is a position
// in `states`, so reordering that list would break the transitions that store it.
int AnimatorLayer::FindState(std::string_view n) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return static_cast<int>(i);
    return -1;
}

// Works like FindState. Conditions store the result, so the order of `parameters` must stay as it
// was when they were read.
int AnimatorController::FindParameter(std::string_view n) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == n) return static_cast<int>(i);
    return -1;
}

Result<std::shared_ptr<AnimatorController>> ParseAnimatorController(const std::string& name,
                                                                    std::string_view json,
                                                                    AssetSource& clips) {
    const Context c{"Animator controller \"" + name + "\""};
    // The last argument turns off exceptions: malformed text yields a discarded value, which the
    // next check turns into an error.
    Json doc = Json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return Status::Error(c.where + " is not a JSON object");
    auto controller = std::make_shared<AnimatorController>(name);
    if (const Json* params = Member(doc, "parameters")) {
        if (!params->is_array()) return c.Fail("parameters", "not a list");
        for (std::size_t i = 0; i < params->size(); ++i) {
            const Json& j = (*params)[i];
            const std::string at = fmt::format("parameter {}", i);
            if (!j.is_object()) return c.Fail(at, "not an object");
            AnimatorParameter p;
            std::string type;
            if (Status s = Text(c, at, j, "name", p.name, true); !s) return s;
            if (Status s = Text(c, at, j, "type", type, true); !s) return s;
            if (type == "bool") {
                p.type = ParameterType::Bool;
            } else if (type == "int") {
                p.type = ParameterType::Int;
            } else if (type == "float") {
                p.type = ParameterType::Float;
            } else if (type == "trigger") {
                p.type = ParameterType::Trigger;
            } else {
                return c.Fail(at, "unknown type \"" + type + "\"");
            }
            if (Status s = Number(c, at, j, "default", p.defaultValue); !s) return s;
            // Checked before the parameter is added, so it cannot match itself. Lookups stop at
            // the first match, so a second one of the same name could never be reached.
            if (controller->FindParameter(p.name) >= 0)
                return c.Fail(at, "a second \"" + p.name + "\"");
            controller->parameters.push_back(std::move(p));
        }
    }
    // Parameters may be left out, but at least one layer is needed.
    const Json* layers = Member(doc, "layers");
    if (!layers || !layers->is_array() || layers->empty())
        return c.Fail("layers", "not a list of layers");
    for (std::size_t l = 0; l < layers->size(); ++l) {
        const Json& lj = (*layers)[l];
        const std::string at = fmt::format("layer {}", l);
        if (!lj.is_object()) return c.Fail(at, "not an object");
        AnimatorLayer layer;
        if (Status s = Text(c, at, lj, "name", layer.name, false); !s) return s;
        if (Status s = Number(c, at, lj, "weight", layer.weight); !s) return s;
        const Json* states = Member(lj, "states");
        // Requiring one state keeps the initial default index of 0 valid.
        if (!states || !states->is_array() || states->empty())
            return c.Fail(at, "\"states\" is not a list of states");
        // Names first, so transitions may lead to states listed after them.
        for (std::size_t s = 0; s < states->size(); ++s) {
            const Json& sj = (*states)[s];
            const std::string here = fmt::format("{}, state {}", at, s);
            if (!sj.is_object()) return c.Fail(here, "not an object");
            AnimatorState state;
            if (Status st = Text(c, here, sj, "name", state.name, true); !st) return st;
            if (layer.FindState(state.name) >= 0)
                return c.Fail(here, "a second \"" + state.name + "\"");
            if (Status st = Number(c, here, sj, "speed", state.speed); !st) return st;
            std::string clip;
            if (Status st = Text(c, here, sj, "clip", clip, false); !st) return st;
            // A missing clip and an empty one are treated alike: the state keeps a null clip.
            if (!clip.empty()) {
                state.clip = clips.Find<AnimationClip>(clip);
                if (!state.clip) return c.Fail(here, "no animation clip \"" + clip + "\"");
            }
            layer.states.push_back(std::move(state));
        }
        // The first pass added one state per entry or returned, so index `s` means the same state
        // in the JSON and in `layer.states`. This pass grows only the transition lists, never
        // `states` itself, so the references handed over stay valid.
        for (std::size_t s = 0; s < states->size(); ++s) {
            if (Status st = ReadTransitions(
                    c, fmt::format("{}, state \"{}\"", at, layer.states[s].name), (*states)[s],
                    "transitions", *controller, layer, layer.states[s].transitions);
                !st)
                return st;
        }
        if (Status st = ReadTransitions(c, at + ", any state", lj, "anyStateTransitions",
                                        *controller, layer, layer.anyStateTransitions);
            !st)
            return st;
        // If no default is named, the layer starts in its first listed state. With states Closed
        // and Open, "defaultState": "Open" gives index 1.
        std::string defaultState;
        if (Status st = Text(c, at, lj, "defaultState", defaultState, false); !st) return st;
        if (!defaultState.empty()) {
            layer.defaultState = layer.FindState(defaultState);
            if (layer.defaultState < 0)
                return c.Fail(at, "no default state \"" + defaultState + "\"");
        }
        controller->layers.push_back(std::move(layer));
    }
    return controller;
}

}  // namespace engine
