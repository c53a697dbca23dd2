#pragma once
// A rigid body: moves the collider on its own object under gravity, forces and contacts, one
// fixed step at a time (Physics.h), and writes the pose back to the object's transform.
// Moving the transform of a body teleports it. A body has one collider: colliders on child
// objects stay static (no compound bodies).
//
//   auto* body = ball->AddComponent<engine::Rigidbody>();   // with a SphereCollider
//   body->mass = 2.f;
//   body->AddForce({0, 5, 0}, engine::ForceMode::Impulse);  // the velocity changes at once
//   body->constraints = engine::RigidbodyConstraints::FreezeRotation;
//
// A kinematic body is moved only by its transform and pushes dynamic ones; going kinematic
// clears the velocities, going dynamic wakes the body. Settings changed between steps take
// effect at the next query or step.
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"
#include "engine/core/Ref.h"

namespace engine {

class Collider;

// Force: over the next fixed step (mass-dependent); Impulse: a change of momentum now;
// VelocityChange: a change of velocity now; Acceleration: over the next step, mass-free.
enum class ForceMode { Force = 0, Impulse = 1, VelocityChange = 2, Acceleration = 5 };

// Bits of Rigidbody::constraints.
namespace RigidbodyConstraints {
constexpr int None = 0;
constexpr int FreezePositionX = 2, FreezePositionY = 4, FreezePositionZ = 8;
constexpr int FreezeRotationX = 16, FreezeRotationY = 32, FreezeRotationZ = 64;
constexpr int FreezePosition = 14, FreezeRotation = 112, FreezeAll = 126;
}  // namespace RigidbodyConstraints

class Rigidbody final : public Component {
public:
    float mass = 1.f;
    float drag = 0.f;  // linear damping
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    int constraints = RigidbodyConstraints::None;

    // World-space velocities (zero while kinematic).
    glm::vec3 Velocity() const;
    void SetVelocity(const glm::vec3& velocity);  // frozen axes stay still
    glm::vec3 AngularVelocity() const;            // radians per second
    void SetAngularVelocity(const glm::vec3& velocity);

    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);

    bool IsSleeping() const;
    void WakeUp();

    static void Describe(TypeBuilder<Rigidbody>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsScene;
    Collider* BodyCollider() const;
    // Kept while no body exists (before the first sync), handed to it when it is made.
    glm::vec3 velocity_{0.f};
    glm::vec3 angularVelocity_{0.f};
    glm::vec3 force_{0.f};  // Force and Acceleration, applied at the next step
    glm::vec3 torque_{0.f};
};

}  // namespace engine
