#pragma once
// Colliders: the shapes ray casts hit and bodies collide with, following their object's
// world position, rotation and scale (read again before every query and fixed step, so a
// moved or scaled object is hit where it is drawn). A collider without a rigidbody on its
// object stays where its object is put; with one, the body moves the object (Rigidbody.h).
// A trigger takes no contact: it reports the colliders inside it (ITriggerHandler).
// Disabled colliders and colliders on inactive objects are not in the physics world.
//
//   auto* box = crate->AddComponent<engine::BoxCollider>();
//   box->size = {2, 1, 1};
//   auto* zone = door->AddComponent<engine::SphereCollider>();
//   zone->isTrigger = true;
//
// Shapes are in the object's local space, centred on its origin; the world scale scales
// them (a sphere by its largest axis, a capsule's radius by the largest of the two others).
#include <cstdint>
#include <memory>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"
#include "engine/core/Ref.h"

namespace engine {

class Mesh;
class Rigidbody;
struct ColliderBody;

// What a collider's shape is, in local units (compared at every sync to see a change).
struct ColliderShape {
    enum class Kind { Box, Sphere, Capsule, ConvexHull };
    Kind kind = Kind::Box;
    glm::vec3 size{1.f};            // Box: full extents
    float radius = 0.5f;            // Sphere, Capsule
    float height = 2.f;             // Capsule: end to end, caps included
    int direction = 1;              // Capsule: its axis (0 x, 1 y, 2 z)
    const Mesh* mesh = nullptr;     // ConvexHull: the points' mesh,
    std::uint64_t meshVersion = 0;  // and its version (MarkChanged after an edit)
    bool operator==(const ColliderShape&) const = default;
};

class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    bool isTrigger = false;

    virtual ColliderShape Shape() const = 0;
    // The enabled rigidbody on this collider's object (null: a static collider).
    Rigidbody* AttachedRigidbody() const;

    static void Describe(TypeBuilder<Collider>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsScene;
    friend class Rigidbody;
    std::unique_ptr<ColliderBody> body_;  // while in the physics world
    Ref<Rigidbody> rigidbody_;
};

class BoxCollider final : public Collider {
public:
    glm::vec3 size{1.f};
    ColliderShape Shape() const override;
    static void Describe(TypeBuilder<BoxCollider>& t);
};

class SphereCollider final : public Collider {
public:
    float radius = 0.5f;
    ColliderShape Shape() const override;
    static void Describe(TypeBuilder<SphereCollider>& t);
};

class CapsuleCollider final : public Collider {
public:
    float radius = 0.5f;
    float height = 2.f;
    int direction = 1;  // 0 x, 1 y, 2 z
    ColliderShape Shape() const override;
    static void Describe(TypeBuilder<CapsuleCollider>& t);
};

// A mesh's shape: its convex hull (the form a moving body can take; static ones use it too).
// Without a mesh it takes its object's MeshFilter's mesh when enabled.
class MeshCollider final : public Collider {
public:
    std::shared_ptr<Mesh> sharedMesh;
    ColliderShape Shape() const override;
    static void Describe(TypeBuilder<MeshCollider>& t);

protected:
    void OnEnable() override;
};

}  // namespace engine
