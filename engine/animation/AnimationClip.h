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
#include <memory>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/core/Asset.h"
#include "engine/core/Status.h"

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

class AnimationClip final : public Asset {
public:
    static constexpr AssetType kType = AssetType::AnimationClip;
    explicit AnimationClip(std::string name) : Asset(std::move(name)) {}
    AssetType Type() const override { return kType; }

    float length = 0.f;
    WrapMode wrap = WrapMode::Once;
    std::vector<AnimationCurve> curves;

    // The time within the clip that a play time (seconds since it started) shows.
    float LocalTime(float playTime, WrapMode mode) const;
};

// Reads a clip; fails with a sentence naming the clip and the member at fault.
Result<std::shared_ptr<AnimationClip>> ParseAnimationClip(const std::string& name,
                                                          std::string_view json);

}  // namespace engine
