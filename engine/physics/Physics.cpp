/*
 * Answers ray casts and passes gravity and sync requests on to the world's PhysicsScene.
 * RaycastAll does the work: it syncs the scene, casts through Bullet, filters by layer and
 * trigger, and sorts; Raycast takes its first result. Queries only look for a scene, while setting
 * gravity creates one if needed.
 */
#include "engine/physics/Physics.h"

#include <algorithm>
#include <tuple>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsScene.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

namespace engine {
namespace {

// Rays are cast to at most this far (a "without limit" ray too).
constexpr float kLongestRay = 1e5f;

}  // namespace

Rigidbody* RaycastHit::rigidbody() const {
    return collider ? collider->AttachedRigidbody() : nullptr;
}

GameObject& Collision::gameObject() const {
    return collider->GetGameObject();
}

std::vector<RaycastHit> Physics::RaycastAll(World& world, const Ray& ray, float maxDistance,
                                            std::uint32_t layerMask, TriggerQuery triggers) {
    std::vector<RaycastHit> hits;
    PhysicsScene* scene = PhysicsScene::Find(world);
    // Written as a negated test so that a NaN distance is turned away along with zero and negative
    // ones.
    if (!scene || !(maxDistance > 0.f)) return hits;
    scene->Sync();
    // An infinite distance would give the segment no finite end point, so it is cut here.
    const float length = std::min(maxDistance, kLongestRay);
    const glm::vec3 to = ray.GetPoint(length);
    const btVector3 from(ray.origin.x, ray.origin.y, ray.origin.z);
    btCollisionWorld::AllHitsRayResultCallback found(from, btVector3(to.x, to.y, to.z));
    // GJK's cast meets boxes and hulls at their faces; the default (sub-simplex) one strays
    // by up to the shapes' margin.
    found.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    scene->Bullet().rayTest(from, btVector3(to.x, to.y, to.z), found);
    for (int i = 0; i < found.m_collisionObjects.size(); ++i) {
        Collider* c = PhysicsScene::ColliderOf(*found.m_collisionObjects[i]);
        // With the default mask bit 2 is clear, so an object on layer 2 is dropped here.
        if (!c || !(layerMask & (1u << c->GetGameObject().Layer()))) continue;
        if (c->isTrigger && triggers == TriggerQuery::Ignore) continue;
        const btVector3& p = found.m_hitPointWorld[i];
        const btVector3& n = found.m_hitNormalWorld[i];
        RaycastHit h;
        h.collider = c;
        h.point = {p.x(), p.y(), p.z()};
        h.normal = glm::normalize(glm::vec3(n.x(), n.y(), n.z()));
        // The fraction is of the shortened segment, not of maxDistance: 0.25 of a 100 long cast is
        // 25.
        h.distance = found.m_hitFractions[i] * length;
        hits.push_back(h);
    }
    // Equal distances fall back to the handle index, so the order doesn't depend on the order
    // Bullet reported the hits in.
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
        const ObjectHandle ha = a.collider->Handle(), hb = b.collider->Handle();
        return std::tie(a.distance, ha.index) < std::tie(b.distance, hb.index);
    });
    return hits;
}

bool Physics::Raycast(World& world, const Ray& ray, RaycastHit& hit, float maxDistance,
                      std::uint32_t layerMask, TriggerQuery triggers) {
    const std::vector<RaycastHit> hits = RaycastAll(world, ray, maxDistance, layerMask, triggers);
    if (hits.empty()) return false;
    // Written only on a hit; after a miss the caller's hit keeps its old contents.
    hit = hits.front();
    return true;
}

glm::vec3 Physics::Gravity(World& world) {
    PhysicsScene* scene = PhysicsScene::Find(world);
    return scene ? scene->Gravity() : glm::vec3(0.f, -9.81f, 0.f);
}

void Physics::SetGravity(World& world, const glm::vec3& gravity) {
    PhysicsScene::For(world).SetGravity(gravity);
}

void Physics::SyncTransforms(World& world) {
    if (PhysicsScene* scene = PhysicsScene::Find(world)) scene->Sync();
}

}  // namespace engine
