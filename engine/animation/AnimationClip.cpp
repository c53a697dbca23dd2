/*
 * Reads clips from JSON and samples them by time. Parsing stops at the first member at fault, so a
 * clip that is returned has at least one key per curve, key times that never decrease and events
 * sorted by time, which sampling and event lookup rely on. In playback, LocalTime turns a running
 * play time into a time within the clip, and Sample gives a curve's value there. Values of every
 * kind are held as four floats.
 */
#include "engine/animation/AnimationClip.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <limits>

namespace engine {
namespace {

using Json = nlohmann::json;

// A JSON number that a float holds (finite, within its range).
bool ToFloat(const Json& j, float& out) {
    if (!j.is_number()) return false;
    const double d = j.get<double>();
    // Tested before the cast, because converting a double outside float's range is undefined.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(d);
    return true;
}

// glm's constructor takes w first, while curves store it last.
glm::quat ToQuat(const glm::vec4& v) {
    return glm::quat(v.w, v.x, v.y, v.z);
}
glm::vec4 FromQuat(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}

// A key's value (or tangent): a number, a bool (1 or 0) or up to four numbers.
bool ReadVector(const Json& j, glm::vec4& out, bool& isBool) {
    // Components the JSON leaves out stay 0: 5 reads as (5, 0, 0, 0) and [1, 2] as (1, 2, 0, 0).
    out = glm::vec4(0.f);
    if (j.is_boolean()) {
        out.x = j.get<bool>() ? 1.f : 0.f;
        isBool = true;
        return true;
    }
    if (j.is_number()) return ToFloat(j, out.x);
    if (!j.is_array() || j.empty() || j.size() > 4) return false;
    for (std::size_t i = 0; i < j.size(); ++i)
        if (!ToFloat(j[i], out[static_cast<int>(i)])) return false;
    return true;
}

// Fills the curve as it goes, so on failure it is left half read; the caller drops it then.
Status ReadCurve(const Json& j, const std::string& where, AnimationCurve& curve) {
    auto fail = [&](const std::string& what) { return Status::Error(where + ": " + what); };
    if (!j.is_object()) return fail("not an object");
    // An absent optional member leaves `out` as it was, which is how the path stays empty and the
    // interpolation stays "linear".
    auto text = [&](const char* key, std::string& out, bool required) -> Status {
        auto it = j.find(key);
        if (it == j.end()) return required ? fail(fmt::format("no \"{}\"", key)) : Status{};
        if (!it->is_string()) return fail(fmt::format("\"{}\" is not a text", key));
        out = it->get<std::string>();
        return {};
    };
    if (Status s = text("path", curve.path, false); !s) return s;
    if (Status s = text("component", curve.component, true); !s) return s;
    if (Status s = text("property", curve.property, true); !s) return s;
    std::string interpolation = "linear";
    if (Status s = text("interpolation", interpolation, false); !s) return s;
    if (interpolation == "linear") {
        curve.interpolation = Interpolation::Linear;
    } else if (interpolation == "step") {
        curve.interpolation = Interpolation::Step;
    } else if (interpolation == "cubic") {
        curve.interpolation = Interpolation::Cubic;
    } else {
        return fail("unknown interpolation \"" + interpolation + "\"");
    }
    // Tells Sample to slerp, or to normalize a cubic result, rather than treat the four numbers as
    // independent.
    curve.rotation = curve.component == "Transform" && curve.property == "localRotation";
    auto keys = j.find("keys");
    if (keys == j.end() || !keys->is_array() || keys->empty())
        return fail("\"keys\" is not a list of keys");
    // Set by a bool value and not cleared by later keys, so one such key makes the whole curve
    // step.
    bool isBool = false;
    for (std::size_t i = 0; i < keys->size(); ++i) {
        const Json& k = (*keys)[i];
        const std::string at = fmt::format("key {}", i);
        float time = 0.f;
        if (!k.is_object() || !k.contains("time") || !ToFloat(k["time"], time))
            return fail(at + " has no time");
        // Equal times are allowed and make a jump: with keys at 0, 1, 1 and 2, sampling at 1 gives
        // the third key's value.
        if (time < 0.f || (!curve.times.empty() && time < curve.times.back()))
            return fail(at + "'s time is negative or before the previous key's");
        glm::vec4 value, in(0.f), out(0.f);
        if (!k.contains("value") || !ReadVector(k["value"], value, isBool))
            return fail(at + "'s value is not a number, a bool or up to four numbers");
        // A bool tangent reads as 1 or 0 but must not turn the curve into a stepping one, so its
        // flag goes here.
        bool ignored = false;
        if (k.contains("inTangent") && !ReadVector(k["inTangent"], in, ignored))
            return fail(at + "'s inTangent is not a number or up to four numbers");
        if (k.contains("outTangent") && !ReadVector(k["outTangent"], out, ignored))
            return fail(at + "'s outTangent is not a number or up to four numbers");
        // The four lists grow together, since Sample uses one index for all of them.
        curve.times.push_back(time);
        curve.values.push_back(value);
        curve.inTangents.push_back(in);
        curve.outTangents.push_back(out);
    }
    // Overrides whatever "interpolation" asked for, as there is nothing between false and true.
    if (isBool) curve.interpolation = Interpolation::Step;
    return {};
}

}  // namespace

glm::vec4 AnimationCurve::Sample(float time) const {
    if (times.empty()) return glm::vec4(0.f);
    if (time <= times.front()) return values.front();
    if (time >= times.back()) return values.back();
    // Finds the first key later than the time; the returns above keep both neighbours in range.
    // With keys at 0, 0.5 and 2, time 1 gives b = 2, a = 1, a span of 1.5 and s = 1/3.
    const auto next = std::upper_bound(times.begin(), times.end(), time);
    const std::size_t b = static_cast<std::size_t>(next - times.begin());
    const std::size_t a = b - 1;
    const float span = times[b] - times[a];
    const float s = span > 0.f ? (time - times[a]) / span : 1.f;
    switch (interpolation) {
        case Interpolation::Step:
            return values[a];
        case Interpolation::Linear:
            if (rotation) return FromQuat(glm::slerp(ToQuat(values[a]), ToQuat(values[b]), s));
            return values[a] + (values[b] - values[a]) * s;
        case Interpolation::Cubic: {
            // Hermite weights. Tangents are per second, so they are multiplied by the span to fit
            // s, which runs from 0 to 1. From 0 to 1 over 0.5 s with an out tangent of 2 and an in
            // tangent of 0, the middle is 0.125 * 0.5 * 2 + 0.5 * 1 = 0.625.
            const float s2 = s * s, s3 = s2 * s;
            const glm::vec4 v = (2 * s3 - 3 * s2 + 1) * values[a] +
                                (s3 - 2 * s2 + s) * span * outTangents[a] +
                                (-2 * s3 + 3 * s2) * values[b] + (s3 - s2) * span * inTangents[b];
            // Blending components does not keep the quaternion at unit length, which a rotation
            // needs.
            if (rotation) return FromQuat(glm::normalize(ToQuat(v)));
            return v;
        }
    }
    return values[a];
}

float AnimationClip::LocalTime(float playTime, WrapMode mode) const {
    // Also keeps fmod below from dividing by 0, which would give NaN.
    if (length <= 0.f) return 0.f;
    switch (mode) {
        case WrapMode::Loop:
            // With a length of 2, play time 5 shows 1, and exactly 2 is already 0 again. Negative
            // play times hold the start.
            return std::fmod(std::max(playTime, 0.f), length);
        case WrapMode::PingPong: {
            const float t = std::fmod(std::max(playTime, 0.f), 2 * length);
            // A full cycle is there and back: with a length of 2, play time 3 is on the way back
            // and shows 4 - 3 = 1.
            return t <= length ? t : 2 * length - t;
        }
        case WrapMode::Once:
        case WrapMode::ClampForever:
            break;
    }
    return std::clamp(playTime, 0.f, length);
}

Result<std::shared_ptr<AnimationClip>> ParseAnimationClip(const std::string& name,
                                                          std::string_view json) {
    const std::string where = "Animation clip \"" + name + "\"";
    // With exceptions turned off, bad JSON comes back as a discarded value, tested next.
    Json doc = Json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return Status::Error(where + " is not a JSON object");
    auto clip = std::make_shared<AnimationClip>(name);
    if (auto wrap = doc.find("wrap"); wrap != doc.end()) {
        static constexpr std::pair<const char*, WrapMode> kModes[] = {
            {"once", WrapMode::Once},
            {"loop", WrapMode::Loop},
            {"pingPong", WrapMode::PingPong},
            {"clampForever", WrapMode::ClampForever}};
        const auto* found = std::find_if(std::begin(kModes), std::end(kModes), [&](const auto& m) {
            // A "wrap" that is not a text matches no mode and so ends in the same error as an
            // unknown name.
            return wrap->is_string() && wrap->get<std::string>() == m.first;
        });
        if (found == std::end(kModes))
            return Status::Error(where + ": \"wrap\" is not once, loop, pingPong or clampForever");
        clip->wrap = found->second;
    }
    auto curves = doc.find("curves");
    if (curves == doc.end() || !curves->is_array())
        return Status::Error(where + ": \"curves\" is not a list");
    for (std::size_t i = 0; i < curves->size(); ++i) {
        AnimationCurve curve;
        if (Status s = ReadCurve((*curves)[i], fmt::format("{}, curve {}", where, i), curve); !s)
            return s;
        // back() needs a key, and ReadCurve has refused curves without one. Event times do not
        // lengthen the clip.
        clip->length = std::max(clip->length, curve.times.back());
        clip->curves.push_back(std::move(curve));
    }
    if (auto events = doc.find("events"); events != doc.end()) {
        if (!events->is_array()) return Status::Error(where + ": \"events\" is not a list");
        for (std::size_t i = 0; i < events->size(); ++i) {
            const Json& e = (*events)[i];
            const std::string at = fmt::format("{}, event {}", where, i);
            AnimationEvent event;
            if (!e.is_object() || !e.contains("time") || !ToFloat(e["time"], event.time) ||
                event.time < 0.f)
                return Status::Error(at + ": no time of at least 0");
            if (!e.contains("function") || !e["function"].is_string())
                return Status::Error(at + ": no \"function\"");
            event.function = e["function"].get<std::string>();
            if (auto arg = e.find("argument"); arg != e.end()) {
                float number = 0.f;
                if (arg->is_boolean()) {
                    event.argument = Value(arg->get<bool>());
                } else if (arg->is_string()) {
                    // Whole numbers below 1e9 in size fit an int and stay one; other numbers
                    // become floats. So 2 is passed as an int, 2.0 and 2.5 as floats.
                    event.argument = Value(arg->get<std::string>());
                } else if (arg->is_number_integer() && std::abs(arg->get<double>()) < 1e9) {
                    event.argument = Value(arg->get<int>());
                } else if (ToFloat(*arg, number)) {
                    event.argument = Value(number);
                } else {
                    return Status::Error(at + ": \"argument\" is not a number, a text or a bool");
                }
            }
            clip->events.push_back(std::move(event));
        }
        // Stable, so events at the same time fire in the order they were listed.
        std::stable_sort(clip->events.begin(), clip->events.end(),
                         [](const auto& a, const auto& b) { return a.time < b.time; });
    }
    // Read after the curves so that a given length replaces the last key's time, even with a
    // shorter one: keys up to 2 s with a length of 1 loop after 1 s.
    if (auto length = doc.find("length"); length != doc.end()) {
        if (!ToFloat(*length, clip->length) || clip->length < 0.f)
            return Status::Error(where + ": \"length\" is not a number of seconds");
    }
    return clip;
}

}  // namespace engine
