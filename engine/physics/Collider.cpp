/*
 * Moves colliders in and out of the physics world and turns their fields into a ColliderShape.
 * Enabling finds the rigidbody and hands the collider to the world's PhysicsScene, which asks for
 * Shape() then and again at later syncs. Disabling takes it out through the scene remembered in
 * body_.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

Collider::Collider() = default;

Collider::~Collider() = default;

Rigidbody* Collider::AttachedRigidbody() const {
    Rigidbody* r = rigidbody_.Get();
    return r && r->IsActiveAndEnabled() ? r : nullptr;
}

void Collider::OnEnable() {
    rigidbody_ = GetGameObject().GetComponent<Rigidbody>();
    // The rigidbody must be looked up before this: Add builds the Bullet object at once and picks
    // its mode from AttachedRigidbody().
    PhysicsScene::For(GetWorld()).Add(*this);
}

void Collider::OnDisable() {
    if (!body_) return;
    // Remove still reads body_, so body_ is released only after it. A scene that is already gone
    // is skipped.
    if (PhysicsScene* s = body_->scene.Get()) s->Remove(*this);
    body_.reset();
}

ColliderShape BoxCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.size = size;
    return s;
}

ColliderShape SphereCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.radius = radius;
    return s;
}

ColliderShape CapsuleCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.radius = radius;
    s.height = height;
    s.direction = direction;
    return s;
}

ColliderShape MeshCollider::Shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::ConvexHull;
    s.mesh = sharedMesh.get();
    // An edited mesh keeps its address, so the version is what makes the shapes differ and the
    // hull get rebuilt.
    s.meshVersion = sharedMesh ? sharedMesh->gpu.Version() : 0;
    return s;
}

void MeshCollider::OnEnable() {
    if (!sharedMesh)
        if (auto* filter = GetGameObject().GetComponent<MeshFilter>()) sharedMesh = filter->mesh;
    // Comes last because the base call builds the hull from sharedMesh straight away.
    Collider::OnEnable();
}

void Collider::Describe(TypeBuilder<Collider>& t) {
    t.Field("isTrigger", &Collider::isTrigger);
}

void BoxCollider::Describe(TypeBuilder<BoxCollider>& t) {
    t.Base<Collider>().Field("size", &BoxCollider::size);
}

void SphereCollider::Describe(TypeBuilder<SphereCollider>& t) {
    t.Base<Collider>().Field("radius", &SphereCollider::radius);
}

void CapsuleCollider::Describe(TypeBuilder<CapsuleCollider>& t) {
    t.Base<Collider>()
        .Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
}

void MeshCollider::Describe(TypeBuilder<MeshCollider>& t) {
    t.Base<Collider>().Field("sharedMesh", &MeshCollider::sharedMesh);
}

}  // namespace engine
