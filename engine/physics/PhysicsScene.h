#pragma once
// Private to engine/physics (includes Bullet): the Bullet world of one engine world, kept as
// a component of the world's holder object so that it goes with the world, and the Bullet
// objects of each collider in it. Bullet objects carry their collider's handle (user
// indices), never a pointer to it.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"

namespace engine {

class PhysicsScene;
class Rigidbody;

enum class BodyMode { Static, Kinematic, Dynamic };

struct ColliderBody {
    Ref<PhysicsScene> scene;
    BodyMode mode = BodyMode::Static;
    bool trigger = false;
    ColliderShape shape;
    glm::vec3 scale{1.f};
    std::unique_ptr<btCollisionShape> btShape;
    std::unique_ptr<btCollisionObject> object;  // a btRigidBody unless static
    // The pose last given to the body or taken from it: a transform that differs was moved.
    glm::vec3 position{0.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
    // The rigidbody settings the body has.
    float mass = 0.f, drag = 0.f, angularDrag = 0.f;
    bool useGravity = true;
    int constraints = 0;

    btRigidBody* Rigid() const {
        return mode == BodyMode::Static ? nullptr : static_cast<btRigidBody*>(object.get());
    }
};

class PhysicsScene final : public Component {
public:
    PhysicsScene();
    ~PhysicsScene() override;

    // The world's physics scene (null when no collider was ever enabled in it).
    static PhysicsScene* Find(World& world);
    static PhysicsScene& For(World& world);
    static Collider* ColliderOf(const btCollisionObject& object);

    void Add(Collider& collider);
    void Remove(Collider& collider);
    // Brings every body to its collider's current shape, mode, settings and object pose.
    void Sync();
    // One fixed step: sync, simulate, write the bodies' poses back, report contacts.
    void Step();
    btDiscreteDynamicsWorld& Bullet() { return *world_; }
    void SetGravity(const glm::vec3& g);
    glm::vec3 Gravity() const { return gravity_; }

private:
    void Attach(World& world);
    void RunFixedSteps();
    void Build(Collider& c, ColliderBody& b);
    void Unlink(Collider& c, ColliderBody& b);
    void ApplySettings(ColliderBody& b, const Rigidbody& rb);
    void WriteBack();
    void Contacts();

    struct Contact {
        ObjectHandle a, b;  // a before b
        glm::vec3 point{0.f};
        glm::vec3 normal{0.f};  // from b to a
    };
    enum class Phase { Enter, Stay, Exit };
    void Deliver(const Contact& c, Phase phase);

    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::vector<Ref<Collider>> colliders_;  // in the order they entered (deterministic)
    std::vector<Contact> contacts_, previous_;
    glm::vec3 gravity_{0.f, -9.81f, 0.f};
    double owed_ = 0.0;  // scaled seconds not yet stepped
    WorldHandle worldHandle_;
    World::HookId hook_ = 0;
};

}  // namespace engine
