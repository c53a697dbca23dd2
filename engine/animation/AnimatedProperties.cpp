/*
 * Blends animation clips into properties of objects and components. Bind resolves each curve to a
 * target, shared by the clips that animate the same property, and keeps the value found there as
 * its rest value. A frame then goes through BeginFrame, for each layer BeginLayer, an Add per
 * playing clip and EndLayer, and finally Apply; the objects are not written before that last step.
 * All values travel as four floats, whatever the type of the property.
 */
#include "engine/animation/AnimatedProperties.h"

#include <glm/geometric.hpp>

#include "engine/animation/AnimationClip.h"
#include "engine/core/Describe.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

// A quaternion and its negative are the same rotation, so b is negated when it lies on the far
// side; the blend then takes the shorter way. Halfway between (0, 0, 0, 1) and (0, 0, 0, -1) the
// sum would otherwise be zero.
glm::vec4 Nlerp(const glm::vec4& a, glm::vec4 b, float s) {
    if (glm::dot(a, b) < 0.f) b = -b;
    const glm::vec4 v = a + (b - a) * s;
    const float len = glm::length(v);
    return len > 0.f ? v / len : a;
}

}  // namespace

// Returns the index of the target for one curve, or -1 after a warning, in which case the rest of
// the clip still plays. An empty path means the root itself.
int AnimatedProperties::FindOrAdd(GameObject& root, const std::string& path,
                                  const std::string& component, const std::string& property,
                                  const std::string& clipName) {
    auto fail = [&](const char* why) {
        Log::Warning(&root, "Clip {0}: \"{1}\" {2}.{3} is not animated: {4}", clipName, path,
                     component, property, why);
        return -1;
    };
    Transform* at = path.empty() ? &root.GetTransform() : root.GetTransform().Find(path);
    if (!at) return fail("no object");
    GameObject& object = at->GetGameObject();
    Target t;
    t.object = &object;
    if (component == "GameObject") {
        if (property != "active") return fail("no such property");
        t.kind = Kind::Active;
    } else if (component == "Transform") {
        t.component = at;
        if (property == "localPosition") {
            t.kind = Kind::Position;
        } else if (property == "localRotation") {
            t.kind = Kind::Rotation;
        } else if (property == "localScale") {
            t.kind = Kind::Scale;
        } else {
            return fail("no such property");
        }
    } else {
        const TypeInfo* type = TypeRegistry::Find(component);
        if (!type) return fail("no registered component type");
        // The first matching component is taken, so with several of one type on an object only
        // that one is animated.
        Component* found = nullptr;
        for (const auto& c : object.Components()) {
            if (type->isInstance(*c)) {
                found = c.get();
                break;
            }
        }
        if (!found) return fail("no such component on the object");
        const FieldInfo* field = type->FindField(property);
        if (!field) return fail("no such field");
        // Only kinds that fit into four floats are let through; Write relies on this when it
        // ignores the result of the setter.
        switch (field->type.kind) {
            case FieldKind::Float:
                t.kind = Kind::Float;
                break;
            case FieldKind::Int:
                t.kind = Kind::Int;
                break;
            case FieldKind::Bool:
                t.kind = Kind::Bool;
                break;
            case FieldKind::Color:
                t.kind = Kind::Color;
                break;
            case FieldKind::Vec2:
                t.kind = Kind::Vec2;
                break;
            case FieldKind::Vec3:
                t.kind = Kind::Vec3;
                break;
            case FieldKind::Quat:
                t.kind = Kind::Quat;
                break;
            default:
                return fail("a field that is not a number, bool, colour or vector");
        }
        t.component = found;
        t.field = field;
    }
    // Curves for the same property have to share one target so that their weights add up; with
    // two, the later write would replace the earlier. The kind is compared too, because position,
    // rotation and scale of a Transform have the same component and no field.
    for (std::size_t i = 0; i < targets_.size(); ++i) {
        const Target& o = targets_[i];
        if (o.object == t.object && o.component == t.component && o.field == t.field &&
            o.kind == t.kind)
            return static_cast<int>(i);
    }
    // Read once, at binding: binding again while an animation is applied takes the animated values
    // as the new rest.
    t.rest = Read(t);
    targets_.push_back(t);
    return static_cast<int>(targets_.size() - 1);
}

// Drops earlier bindings. Each index list runs parallel to the clip's curves, with -1 holding the
// place of one that was not found. Clips are kept by pointer, so they have to outlive the binding
// with their curves unchanged.
void AnimatedProperties::Bind(GameObject& root, const std::vector<const AnimationClip*>& clips) {
    root_ = &root;
    targets_.clear();
    clips_.clear();
    for (const AnimationClip* clip : clips) {
        std::vector<int> indices;
        for (const AnimationCurve& c : clip->curves)
            indices.push_back(FindOrAdd(root, c.path, c.component, c.property, clip->Name()));
        clips_.emplace_back(clip, std::move(indices));
    }
}

// Packs a property into four floats: numbers and bools in x, vectors from x on, quaternions as x,
// y, z, w. A component that is gone gives the rest value.
glm::vec4 AnimatedProperties::Read(const Target& t) const {
    if (t.kind == Kind::Active) {
        const GameObject* o = t.object.Get();
        return glm::vec4(o && o->ActiveSelf() ? 1.f : 0.f);
    }
    Component* c = t.component.Get();
    if (!c) return t.rest;
    if (auto* tr = dynamic_cast<Transform*>(c); tr && !t.field) {
        if (t.kind == Kind::Position) return glm::vec4(tr->LocalPosition(), 0.f);
        if (t.kind == Kind::Scale) return glm::vec4(tr->LocalScale(), 0.f);
        const glm::quat q = tr->LocalRotation();
        return {q.x, q.y, q.z, q.w};
    }
    const Value v = t.field->get(*c);
    if (const float* f = v.As<float>()) return glm::vec4(*f, 0, 0, 0);
    if (const int* i = v.As<int>()) return glm::vec4(static_cast<float>(*i), 0, 0, 0);
    if (const bool* b = v.As<bool>()) return glm::vec4(*b ? 1.f : 0.f, 0, 0, 0);
    if (const Color* col = v.As<Color>()) return {col->r, col->g, col->b, col->a};
    if (const glm::vec2* v2 = v.As<glm::vec2>()) return {*v2, 0, 0};
    if (const glm::vec3* v3 = v.As<glm::vec3>()) return {*v3, 0};
    if (const glm::quat* q = v.As<glm::quat>()) return {q->x, q->y, q->z, q->w};
    return t.rest;
}

void AnimatedProperties::Write(Target& t) {
    const glm::vec4& v = t.value;
    if (t.kind == Kind::Active) {
        GameObject* o = t.object.Get();
        const bool active = v.x > 0.5f;
        // Activity switches at one half, so a blend of 0.4 is inactive. SetActive is called only
        // on a change, unlike the setters below, which run on each Apply.
        if (o && o->ActiveSelf() != active) o->SetActive(active);
        return;
    }
    Component* c = t.component.Get();
    if (!c) return;
    switch (t.kind) {
        case Kind::Position:
            static_cast<Transform*>(c)->SetLocalPosition(glm::vec3(v));
            return;
        case Kind::Scale:
            static_cast<Transform*>(c)->SetLocalScale(glm::vec3(v));
            return;
        case Kind::Rotation:
            // The constructor takes w first, while the four floats hold it last.
            static_cast<Transform*>(c)->SetLocalRotation(glm::quat(v.w, v.x, v.y, v.z));
            return;
        default:
            break;
    }
    Value value;
    switch (t.kind) {
        case Kind::Float:
            value = Value(v.x);
            break;
        case Kind::Int:
            // Rounds to the nearest whole number, halves away from zero: 2.5 becomes 3.
            value = Value(static_cast<int>(std::lround(v.x)));
            break;
        case Kind::Bool:
            value = Value(v.x > 0.5f);
            break;
        case Kind::Color:
            value = Value(Color{v.x, v.y, v.z, v.w});
            break;
        case Kind::Vec2:
            value = Value(glm::vec2(v));
            break;
        case Kind::Vec3:
            value = Value(glm::vec3(v));
            break;
        case Kind::Quat:
            value = Value(glm::quat(v.w, v.x, v.y, v.z));
            break;
        default:
            return;
    }
    t.field->set(*c, value).IgnoreError();  // the kind was checked when bound
}

void AnimatedProperties::BeginFrame() {
    // Starting from rest keeps the last frame's result out of this one, and a property that no
    // clip touches now returns to its rest value.
    for (Target& t : targets_) t.value = t.rest;
}

void AnimatedProperties::BeginLayer() {
    for (Target& t : targets_) {
        t.layerSum = glm::vec4(0.f);
        t.layerWeight = 0.f;
    }
}

// Adds one clip's sample to the current layer. A clip that was not bound, or has no positive
// weight, changes nothing.
void AnimatedProperties::Add(const AnimationClip& clip, float clipTime, float weight) {
    if (weight <= 0.f) return;
    for (const auto& [bound, indices] : clips_) {
        if (bound != &clip) continue;
        for (std::size_t i = 0; i < indices.size(); ++i) {
            if (indices[i] < 0) continue;
            Target& t = targets_[static_cast<std::size_t>(indices[i])];
            glm::vec4 v = clip.curves[i].Sample(clipTime);
            // Quaternions add up in one hemisphere (the rest value's).
            if (IsRotation(t) && glm::dot(v, t.rest) < 0.f) v = -v;
            t.layerSum += v * weight;
            t.layerWeight += weight;
        }
        return;
    }
}

void AnimatedProperties::EndLayer(float layerWeight) {
    for (Target& t : targets_) {
        // Without a contribution in this layer the result of the layers below stays.
        if (t.layerWeight <= 0.f) continue;
        // Weight missing up to 1 is filled with the rest value: rest 10 and a clip value of 20 at
        // weight 0.25 give 5 + 7.5 = 12.5. Weights above 1 are not scaled down here; only
        // rotations are normalized below.
        glm::vec4 layer = t.layerSum + t.rest * std::max(0.f, 1.f - t.layerWeight);
        if (IsRotation(t)) {
            const float len = glm::length(layer);
            layer = len > 0.f ? layer / len : t.rest;
            t.value = Nlerp(t.value, layer, layerWeight);
        } else {
            // Moves from the lower layers' value towards this layer's: from 10 to 12.5 at a layer
            // weight of 0.5 gives 11.25.
            t.value += (layer - t.value) * layerWeight;
        }
    }
}

void AnimatedProperties::Apply() {
    // Writes every target, also those left at rest, so a bound property changed elsewhere since
    // Bind is overwritten.
    for (Target& t : targets_) Write(t);
}

}  // namespace engine
