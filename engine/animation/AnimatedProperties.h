#pragma once
// The properties an object tree's clips animate, bound once to their objects, components and
// described fields, and blended frame by frame:
//
//   AnimatedProperties props;
//   props.Bind(root, {clipA, clipB});        // at first use, or when the clips change
//   props.BeginFrame();                      // every property starts from its rest value
//   props.BeginLayer();
//   props.Add(*clipA, timeA, 0.75f);         // weighted samples of one layer
//   props.Add(*clipB, timeB, 0.25f);
//   props.EndLayer(1.f);                     // the layer over those below, at its weight
//   props.Apply();                           // written to the objects
//
// A property's rest value is what it held when bound; within a layer, the weight its clips
// leave unused goes to the rest value, so a state that does not animate a property fades it
// back. Layers that do not animate a property leave it as the layers below made it.
// Bindings keep Refs: an object or component that went is skipped. A curve naming no object,
// component or numeric field is logged once at binding and ignored.
#include <cstdint>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine {

class AnimationClip;
struct FieldInfo;

class AnimatedProperties {
public:
    void Bind(GameObject& root, const std::vector<const AnimationClip*>& clips);
    bool BoundTo(const GameObject& root) const { return root_.Get() == &root; }

    void BeginFrame();
    void BeginLayer();
    void Add(const AnimationClip& clip, float clipTime, float weight);
    void EndLayer(float layerWeight);
    void Apply();

private:
    enum class Kind : std::uint8_t {
        Float,
        Int,
        Bool,
        Color,
        Vec2,
        Vec3,
        Quat,
        Active,
        Position,
        Rotation,
        Scale
    };
    struct Target {
        Ref<GameObject> object;
        Ref<Component> component;
        const FieldInfo* field = nullptr;
        Kind kind = Kind::Float;
        glm::vec4 rest{0.f}, value{0.f}, layerSum{0.f};
        float layerWeight = 0.f;
    };
    bool IsRotation(const Target& t) const {
        return t.kind == Kind::Quat || t.kind == Kind::Rotation;
    }
    int FindOrAdd(GameObject& root, const std::string& path, const std::string& component,
                  const std::string& property, const std::string& clipName);
    glm::vec4 Read(const Target& t) const;
    void Write(Target& t);

    Ref<GameObject> root_;
    std::vector<Target> targets_;
    // For every bound clip, each curve's target (-1: not bound).
    std::vector<std::pair<const AnimationClip*, std::vector<int>>> clips_;
};

}  // namespace engine
