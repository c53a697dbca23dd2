#pragma once
// Queries of the physics world, its settings, and the contacts it reports.
//
//   engine::Ray ray = engine::Camera::Main(world)->ScreenPointToRay(touch.position);
//   engine::RaycastHit hit;
//   if (engine::Physics::Raycast(world, ray, hit, 100.f, engine::LayerMask::GetMask({"Default"})))
//       engine::Log::Info("{0} at {1} m", hit.collider->GetGameObject().Name(), hit.distance);
//
// The world steps at a fixed 50 Hz on the scaled clock, in the frame's FixedStep (see
// FrameOrder.h): as many steps as the scaled time owes (at most kMaxStepsPerFrame, the rest
// is dropped), each after the colliders are synced to their objects. Runs on a manual clock
// are deterministic: the same scene and inputs give the same poses.
//
// Contacts reach the components of both colliders' objects that derive from
// ICollisionHandler (two solid colliders) or ITriggerHandler (a trigger and another
// collider, at least one of them on a rigidbody), after the step that began, kept or ended
// them: Enter on the first step touching, Stay on each later one, Exit on the first step
// apart (or after either collider was disabled; a destroyed collider's contacts end without a
// call). Handlers may change the scene: each call finds its objects again.
#include <cstdint>
#include <limits>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/render/Camera.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class World;

struct RaycastHit {
    Collider* collider = nullptr;
    glm::vec3 point{0.f};
    glm::vec3 normal{0.f};
    float distance = 0.f;
    Rigidbody* rigidbody() const;
};

enum class TriggerQuery { Collide, Ignore };

struct Collision {
    Collider* collider = nullptr;  // the other collider
    glm::vec3 point{0.f};          // the deepest contact point (Exit: none)
    glm::vec3 normal{0.f};         // at that point, pointing from the other collider to this one
    GameObject& gameObject() const;
};

// Counts the live contact handlers, so that a world without any reports nothing.
class ContactHandlerCount {
public:
    static int Live() { return live_; }

protected:
    ContactHandlerCount() { ++live_; }
    ContactHandlerCount(const ContactHandlerCount&) { ++live_; }
    ContactHandlerCount& operator=(const ContactHandlerCount&) = default;
    ~ContactHandlerCount() { --live_; }

private:
    static inline int live_ = 0;  // main thread only, as components are
};

class ICollisionHandler : private ContactHandlerCount {
public:
    virtual ~ICollisionHandler() = default;
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
};

class ITriggerHandler : private ContactHandlerCount {
public:
    virtual ~ITriggerHandler() = default;
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
};

class Physics {
public:
    static constexpr float kFixedDeltaTime = 0.02f;
    static constexpr int kMaxStepsPerFrame = 8;
    // Every layer but "Ignore Raycast" (2).
    static constexpr std::uint32_t kDefaultRaycastLayers = ~(1u << 2);
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // The nearest collider the ray hits within maxDistance whose object's layer is in the
    // mask; false when none. Inactive objects and disabled colliders are never hit, nor a
    // collider the ray starts inside.
    static bool Raycast(World& world, const Ray& ray, RaycastHit& hit,
                        float maxDistance = kInfinity,
                        std::uint32_t layerMask = kDefaultRaycastLayers,
                        TriggerQuery triggers = TriggerQuery::Collide);
    // Every such hit, nearest first (one per collider).
    static std::vector<RaycastHit> RaycastAll(World& world, const Ray& ray,
                                              float maxDistance = kInfinity,
                                              std::uint32_t layerMask = kDefaultRaycastLayers,
                                              TriggerQuery triggers = TriggerQuery::Collide);

    static glm::vec3 Gravity(World& world);
    static void SetGravity(World& world, const glm::vec3& gravity);
    // Brings every collider to its object's pose now (queries and steps do this themselves).
    static void SyncTransforms(World& world);
};

}  // namespace engine
