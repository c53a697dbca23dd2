#pragma once
// Animation clips: curves over time for an object tree's transforms, active flags and
// described component fields, with a length and a wrap mode. Clips are assets (bundles'
// "animationClip" entries, built-in resources under Animations/), read from JSON:
//
//   {"length": 0.5, "wrap": "once",
//    "curves": [
//      {"component": "CanvasGroup", "property": "alpha",
//       "keys": [{"time": 0, "value": 0}, {"time": 0.5, "value": 1}]},
//      {"path": "Panel/Icon", "component": "Transform", "property": "localPosition",
//       "interpolation": "cubic",
//       "keys": [{"time": 0, "value": [0, 0, 0], "outTangent": [2, 0, 0]},
//                {"time": 0.5, "value": [1, 0, 0], "inTangent": [0, 0, 0]}]},
//      {"path": "Panel", "component": "GameObject", "property": "active",
//       "keys": [{"time": 0, "value": false}, {"time": 0.25, "value": true}]}]}
//
// path: the animated object below the animating one ("" or absent: itself), by child names.
// component: a registered component type whose description has the field (its number,
// bool, colour, vec2, vec3 or quat), "Transform" (localPosition, localRotation as
// [x, y, z, w], localScale) or "GameObject" (active). interpolation: linear (rotations
// spherically), step, cubic (Hermite, tangents in units per second). A key's value is a
// number, true or false (such curves step), or a list of up to four numbers. length: the
// last key's time when absent. wrap: once, loop, pingPong or clampForever.
//
// Events call a bindable method on the animating object's components (by message, as
// SendMessage does) when the play passes their time: "events": [{"time": 0.5, "function":
// "OnHalf", "argument": 2}] (argument: a number, a text or a bool; none when absent). They
// fire once per pass of a looping clip, never in pingPong.

#include <memory>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/core/Asset.h"
#include "engine/core/Status.h"
#include "engine/core/Value.h"

namespace engine {

enum class WrapMode { Once, Loop, PingPong, ClampForever };
enum class Interpolation { Linear, Step, Cubic };

struct AnimationCurve {
    std::string path;
    std::string component;
    std::string property;
    Interpolation interpolation = Interpolation::Linear;
    bool rotation = false;  // a Transform's localRotation: interpolated on the unit sphere
    std::vector<float> times;
    std::vector<glm::vec4> values, inTangents, outTangents;  // quaternions as (x, y, z, w)

    // The curve's value at a time in seconds (held before the first key and after the last).
    glm::vec4 Sample(float time) const;
};

struct AnimationEvent {
    float time = 0.f;
    std::string function;
    Value argument;
};

class AnimationClip final : public Asset {
public:
    static constexpr AssetType kType = AssetType::AnimationClip;
    explicit AnimationClip(std::string name) : Asset(std::move(name)) {}
    AssetType Type() const override { return kType; }

    float length = 0.f;
    WrapMode wrap = WrapMode::Once;
    std::vector<AnimationCurve> curves;
    std::vector<AnimationEvent> events;  // in time order

    // The time within the clip that a play time (seconds since it started) shows.
    float LocalTime(float playTime, WrapMode mode) const;
    // Calls `fire` for each event the play passes going from one play time to a later one
    // (`to` included; `from` too when `fromStart`), in order.
    template <class F>
    void EventsBetween(float from, float to, bool fromStart, WrapMode mode, F&& fire) const;
};

template <class F>
void AnimationClip::EventsBetween(float from, float to, bool fromStart, WrapMode mode,
                                  F&& fire) const {
    if (events.empty() || !(to >= from) || mode == WrapMode::PingPong) return;
    const bool loops = mode == WrapMode::Loop && length > 0.f;
    const float first = loops ? static_cast<float>(static_cast<long>(from / length)) : 0.f;
    // A frame passes a few loops at most; more than that would only repeat them.
    for (float pass = first; pass <= first + 8.f; pass += 1.f) {
        const float base = loops ? pass * length : 0.f;
        if (base > to) break;
        for (const AnimationEvent& e : events) {
            const float at = base + e.time;
            if ((at > from || (fromStart && at == from)) && at <= to) fire(e);
        }
        if (!loops) break;
    }
}

// Reads a clip; fails with a sentence naming the clip and the member at fault.
Result<std::shared_ptr<AnimationClip>> ParseAnimationClip(const std::string& name,
                                                          std::string_view json);

}  // namespace engine
