/*
 * Passes calls on a rigidbody to the Bullet body that stands for it, or keeps their effect in
 * fields while there is none. Getters and setters find the collider through BodyCollider, then ask
 * DynamicBody for its body, which may sync the scene first. Velocity changes reach a dynamic body
 * at once, while Force and Acceleration add up in force_ and torque_ for the next step. While
 * isKinematic is set, velocities read as zero and setting them or adding forces or torques does
 * nothing.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsScene.h"

namespace engine {
namespace {

btVector3 ToBt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
glm::vec3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

// The dynamic Bullet body of a rigidbody's collider, or null (kinematic, no collider). A body
// whose rigidbody was just added or switched is made first.
btRigidBody* DynamicBody(const Rigidbody& rb, const ColliderBody* b) {
    if (!b || rb.isKinematic || !rb.IsActiveAndEnabled()) return nullptr;
    // Sync covers the whole scene, so even a const getter such as Velocity can cause one. The mode
    // is read again afterwards, because with the scene gone nothing was synced and the body is
    // still not dynamic.
    if (b->mode != BodyMode::Dynamic)
        if (PhysicsScene* s = b->scene.Get()) s->Sync();
    return b->mode == BodyMode::Dynamic ? b->Rigid() : nullptr;
}

// The velocity with the frozen axes of `constraints` (from `firstBit`) zeroed.
glm::vec3 Unfrozen(glm::vec3 v, int constraints, int firstBit) {
    // The bits for x, y and z are adjacent: with firstBit 16, axis 1 tests 32, so constraints of
    // 32 zero only y.
    for (int axis = 0; axis < 3; ++axis)
        if (constraints & (firstBit << axis)) v[axis] = 0.f;
    return v;
}

}  // namespace

Collider* Rigidbody::BodyCollider() const {
    // A collider counts only once it has a body and points back to this rigidbody; until then
    // callers fall back on the stored fields.
    for (Collider* c : GetGameObject().GetComponents<Collider>())
        if (c->body_ && c->rigidbody_ == this) return c;
    return nullptr;
}

void Rigidbody::OnEnable() {
    for (Collider* c : GetGameObject().GetComponents<Collider>()) c->rigidbody_ = this;
}

void Rigidbody::OnDisable() {
    // The collider becomes static at the next sync; the velocities stay for when it is back.
    if (Collider* c = BodyCollider())
        if (btRigidBody* r = DynamicBody(*this, c->body_.get())) {
            velocity_ = FromBt(r->getLinearVelocity());
            angularVelocity_ = FromBt(r->getAngularVelocity());
        }
}

glm::vec3 Rigidbody::Velocity() const {
    if (isKinematic) return glm::vec3(0.f);
    const Collider* c = BodyCollider();
    if (btRigidBody* r = DynamicBody(*this, c ? c->body_.get() : nullptr))
        return FromBt(r->getLinearVelocity());
    return velocity_;
}

void Rigidbody::SetVelocity(const glm::vec3& velocity) {
    if (isKinematic) return;
    const glm::vec3 v = Unfrozen(velocity, constraints, RigidbodyConstraints::FreezePositionX);
    // Stored before the body is looked up, because that lookup may sync and make the body, which
    // is handed its starting velocity from here.
    velocity_ = v;
    const Collider* c = BodyCollider();
    if (btRigidBody* r = DynamicBody(*this, c ? c->body_.get() : nullptr)) {
        r->setLinearVelocity(ToBt(v));
        // Bullet does not move a sleeping body, so without this the new velocity would not show.
        r->activate(true);
    }
}

glm::vec3 Rigidbody::AngularVelocity() const {
    if (isKinematic) return glm::vec3(0.f);
    const Collider* c = BodyCollider();
    if (btRigidBody* r = DynamicBody(*this, c ? c->body_.get() : nullptr))
        return FromBt(r->getAngularVelocity());
    return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& velocity) {
    if (isKinematic) return;
    const glm::vec3 w = Unfrozen(velocity, constraints, RigidbodyConstraints::FreezeRotationX);
    angularVelocity_ = w;
    const Collider* c = BodyCollider();
    if (btRigidBody* r = DynamicBody(*this, c ? c->body_.get() : nullptr)) {
        r->setAngularVelocity(ToBt(w));
        r->activate(true);
    }
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    if (isKinematic) return;
    // Keeps the division below finite for a zero or negative mass.
    const float m = mass > 1e-7f ? mass : 1e-7f;
    switch (mode) {
        case ForceMode::Force:
            force_ += force;
            break;
        case ForceMode::Acceleration:
            force_ += force * m;
            break;
        case ForceMode::Impulse:
            // An impulse of 5 on a mass of 2 adds 2.5 to the velocity; SetVelocity then drops the
            // frozen axes and wakes the body.
            SetVelocity(Velocity() + force / m);
            break;
        case ForceMode::VelocityChange:
            SetVelocity(Velocity() + force);
            break;
    }
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
    if (isKinematic) return;
    const Collider* c = BodyCollider();
    // Acceleration and Impulse need the body's inertia, so without a body they do nothing, while
    // Force is stored either way.
    btRigidBody* r = DynamicBody(*this, c ? c->body_.get() : nullptr);
    switch (mode) {
        case ForceMode::Force:
            torque_ += torque;
            break;
        case ForceMode::Acceleration:
            // Mass-free: the torque is scaled by the body's inertia about the axis.
            if (r) torque_ += FromBt(r->getInvInertiaTensorWorld().inverse() * ToBt(torque));
            break;
        case ForceMode::Impulse:
            if (r) {
                r->applyTorqueImpulse(ToBt(torque));
                r->activate(true);
            }
            break;
        case ForceMode::VelocityChange:
            SetAngularVelocity(AngularVelocity() + torque);
            break;
    }
}

bool Rigidbody::IsSleeping() const {
    const Collider* c = BodyCollider();
    btRigidBody* r = DynamicBody(*this, c ? c->body_.get() : nullptr);
    // Without a dynamic body the answer is false.
    return r && !r->isActive();
}

void Rigidbody::WakeUp() {
    const Collider* c = BodyCollider();
    if (btRigidBody* r = DynamicBody(*this, c ? c->body_.get() : nullptr)) r->activate(true);
}

void Rigidbody::Describe(TypeBuilder<Rigidbody>& t) {
    t.Field("mass", &Rigidbody::mass)
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("constraints", &Rigidbody::constraints)
        .Method("WakeUp", &Rigidbody::WakeUp);
}

}  // namespace engine
