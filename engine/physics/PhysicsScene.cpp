/*
 * Keeps a Bullet world in step with the engine's colliders and rigidbodies, and reports their
 * contacts. The frame hook turns scaled time into fixed steps; each one syncs objects into Bullet,
 * simulates, writes dynamic poses back and then delivers contacts. Each collider's ColliderBody
 * remembers what was last given to Bullet, so Sync can tell a small update from a rebuild (Unlink,
 * then Build). Bullet objects carry their collider's handle rather than a pointer, and handlers
 * run last in a step because they may change or destroy what the step uses.
 */
#include "engine/physics/PhysicsScene.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"

namespace engine {
namespace {

btVector3 ToBt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
glm::vec3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
// Bullet's quaternion constructor takes w last, while glm's takes it first (see WriteBack).
btTransform Pose(const glm::vec3& p, const glm::quat& q) {
    return btTransform(btQuaternion(q.x, q.y, q.z, q.w), ToBt(p));
}

// A strict order over handles. Contacts() relies on it to name a pair the same way at each step
// and to walk two sorted lists together.
bool Before(ObjectHandle a, ObjectHandle b) {
    return std::tie(a.index, a.generation) < std::tie(b.index, b.generation);
}

float MaxOf(float a, float b) {
    return std::max(std::fabs(a), std::fabs(b));
}

// Builds the shape with the scale already worked into its measures. Negative sizes and scales
// count by their magnitude, except for hull points, which keep the sign so that a mirrored mesh
// gets a mirrored hull.
std::unique_ptr<btCollisionShape> MakeShape(const ColliderShape& s, const glm::vec3& scale) {
    const glm::vec3 k = glm::abs(scale);
    switch (s.kind) {
        case ColliderShape::Kind::Box:
            // Bullet wants half extents: a size of 2 at scale 3 gives 3.
            return std::make_unique<btBoxShape>(ToBt(glm::abs(s.size) * k * 0.5f));
        case ColliderShape::Kind::Sphere:
            return std::make_unique<btSphereShape>(std::fabs(s.radius) * std::max({k.x, k.y, k.z}));
        case ColliderShape::Kind::Capsule: {
            const int axis = std::clamp(s.direction, 0, 2);
            const float r = std::fabs(s.radius) * MaxOf(k[(axis + 1) % 3], k[(axis + 2) % 3]);
            // Bullet's capsule length leaves out the caps: height 2 with radius 0.5 at scale 1
            // gives 1. A height below the diameter gives 0, which leaves a sphere.
            const float length = std::max(0.f, std::fabs(s.height) * k[axis] - 2.f * r);
            if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, length);
            if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, length);
            return std::make_unique<btCapsuleShape>(r, length);
        }
        case ColliderShape::Kind::ConvexHull: {
            // Points are added without updating the bounds each time (the false argument), so
            // recalcLocalAabb() must run after the last point and after the margin is set.
            auto hull = std::make_unique<btConvexHullShape>();
            if (s.mesh)
                for (const glm::vec3& p : s.mesh->positions) hull->addPoint(ToBt(p * scale), false);
            // A missing or empty mesh becomes a single point at the origin, so the hull is never
            // without points.
            if (hull->getNumPoints() == 0) hull->addPoint(btVector3(0, 0, 0), false);
            hull->setMargin(0.005f);  // outside the points: small, so the hull is what is drawn
            hull->recalcLocalAabb();
            return hull;
        }
    }
    return nullptr;
}

// Gives 0 for a frozen axis and 1 for a free one. The y and z bits must directly follow firstBit,
// the x bit.
btVector3 Factors(int constraints, int firstBit) {
    return {constraints & firstBit ? 0.f : 1.f, constraints & (firstBit << 1) ? 0.f : 1.f,
            constraints & (firstBit << 2) ? 0.f : 1.f};
}

}  // namespace

PhysicsScene::PhysicsScene() {
    world_ =
        std::make_unique<btDiscreteDynamicsWorld>(&dispatcher_, &broadphase_, &solver_, &config_);
    world_->setGravity(ToBt(gravity_));
}

PhysicsScene::~PhysicsScene() {
    if (World* w = World::Resolve(worldHandle_)) w->RemoveFrameHook(hook_);
    // Colliders still in the world leave it now; they keep their Bullet objects until they
    // are disabled, and no longer reach this scene.
    for (int i = world_->getNumCollisionObjects() - 1; i >= 0; --i)
        world_->removeCollisionObject(world_->getCollisionObjectArray()[i]);
}

namespace {

// The scene of each world that has one (a world's scene goes with the world's holder).
std::vector<std::pair<WorldHandle, Ref<PhysicsScene>>>& Scenes() {
    static std::vector<std::pair<WorldHandle, Ref<PhysicsScene>>> scenes;
    return scenes;
}

}  // namespace

PhysicsScene* PhysicsScene::Find(World& world) {
    // Scenes that have been destroyed are dropped at each lookup, so the loop below meets only
    // live ones.
    std::erase_if(Scenes(), [](const auto& e) { return !e.second.Get(); });
    for (const auto& [handle, scene] : Scenes())
        if (handle == world.Handle()) return scene.Get();
    return nullptr;
}

// Creates the scene on first use, as a component of the world's holder, and registers it so that
// later calls to Find return the same one.
PhysicsScene& PhysicsScene::For(World& world) {
    if (PhysicsScene* s = Find(world)) return *s;
    auto* s = world.Holder().AddComponent<PhysicsScene>();
    s->Attach(world);
    Scenes().emplace_back(world.Handle(), s);
    return *s;
}

void PhysicsScene::Attach(World& world) {
    worldHandle_ = world.Handle();
    // The hook holds a Ref, not a bare this, so a call after the scene is destroyed does nothing.
    hook_ = world.AddFrameHook(FrameStep::FixedStep, [self = Ref<PhysicsScene>(this)] {
        if (PhysicsScene* s = self.Get()) s->RunFixedSteps();
    });
}

// Rebuilds the handle that Build stored in the two user indices. Gives null if the collider has
// since been destroyed.
Collider* PhysicsScene::ColliderOf(const btCollisionObject& object) {
    const ObjectHandle h{static_cast<std::uint32_t>(object.getUserIndex()),
                         static_cast<std::uint32_t>(object.getUserIndex2())};
    return dynamic_cast<Collider*>(ObjectRegistry::Resolve(h));
}

void PhysicsScene::SetGravity(const glm::vec3& g) {
    gravity_ = g;
    world_->setGravity(ToBt(g));
    // Bullet's own setGravity passes over sleeping bodies, so they are set here one by one and
    // woken to feel the change. Bodies with useGravity off stay at zero.
    for (const auto& ref : colliders_)
        if (Collider* c = ref.Get(); c && c->body_)
            if (btRigidBody* r = c->body_->Rigid()) {
                r->setGravity(c->body_->useGravity ? ToBt(g) : btVector3(0, 0, 0));
                r->activate();
            }
}

void PhysicsScene::Add(Collider& c) {
    c.body_ = std::make_unique<ColliderBody>();
    c.body_->scene = this;
    Build(c, *c.body_);
    colliders_.push_back(&c);
}

// Leaves body_ itself in place, emptied of its Bullet objects; the collider releases it
// afterwards.
void PhysicsScene::Remove(Collider& c) {
    if (c.body_) Unlink(c, *c.body_);
    std::erase(colliders_, Ref<Collider>(&c));
}

// Makes the collider's Bullet objects for its current shape, mode and pose, and puts them in
// the world.
void PhysicsScene::Build(Collider& c, ColliderBody& b) {
    Transform& t = c.GetTransform();
    Rigidbody* rb = c.AttachedRigidbody();
    b.mode = !rb ? BodyMode::Static : rb->isKinematic ? BodyMode::Kinematic : BodyMode::Dynamic;
    b.shape = c.Shape();
    b.scale = t.LossyScale();
    b.btShape = MakeShape(b.shape, b.scale);
    b.position = t.Position();
    b.rotation = t.Rotation();
    const btTransform pose = Pose(b.position, b.rotation);
    if (b.mode == BodyMode::Static) {
        b.object = std::make_unique<btCollisionObject>();
        b.object->setCollisionShape(b.btShape.get());
        b.object->setWorldTransform(pose);
    } else {
        // Starts with mass 0, the right value for a kinematic body; ApplySettings gives a dynamic
        // one its mass and inertia.
        btRigidBody::btRigidBodyConstructionInfo info(0.f, nullptr, b.btShape.get());
        info.m_startWorldTransform = pose;
        auto body = std::make_unique<btRigidBody>(info);
        if (b.mode == BodyMode::Kinematic) {
            body->setCollisionFlags(body->getCollisionFlags() |
                                    btCollisionObject::CF_KINEMATIC_OBJECT);
            // A kinematic body is kept from sleeping, so that Bullet goes on working out its
            // velocity from the way its object moves.
            body->setActivationState(DISABLE_DEACTIVATION);
            // Clears what an earlier dynamic body left behind, so switching back to dynamic later
            // starts from rest.
            rb->velocity_ = rb->angularVelocity_ = glm::vec3(0.f);
        }
        b.object = std::move(body);
        b.mass = -1.f;  // forces the settings in
    }
    b.trigger = c.isTrigger;
    // The flag stops only the push. Bullet still makes manifolds for the pair, and Contacts()
    // reads trigger overlaps from them.
    if (c.isTrigger)
        b.object->setCollisionFlags(b.object->getCollisionFlags() |
                                    btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // The casts to int keep the bits, and ColliderOf casts them back to the same handle.
    b.object->setUserIndex(static_cast<int>(c.Handle().index));
    b.object->setUserIndex2(static_cast<int>(c.Handle().generation));
    if (btRigidBody* r = b.Rigid()) {
        // Must come before addRigidBody: Bullet picks the collision group and its list of moving
        // bodies by whether the body has mass at that moment.
        ApplySettings(b, *rb);
        if (b.mode == BodyMode::Kinematic)  // meets static triggers too
            world_->addRigidBody(r, btBroadphaseProxy::KinematicFilter,
                                 btBroadphaseProxy::AllFilter);
        else
            world_->addRigidBody(r);
        // Carries on the motion that Unlink saved: a body falling at 5 m/s when its scale changes
        // is still falling at 5 m/s after the rebuild.
        if (b.mode == BodyMode::Dynamic) {
            r->setLinearVelocity(ToBt(rb->velocity_));
            r->setAngularVelocity(ToBt(rb->angularVelocity_));
            r->activate(true);
        }
    } else {
        // Static objects leave their own group out of the mask, so two of them are never paired.
        world_->addCollisionObject(b.object.get(), btBroadphaseProxy::StaticFilter,
                                   btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    }
}

// Takes the collider's objects out of the world; a dynamic body's velocities go back to its
// rigidbody, for the body made next.
void PhysicsScene::Unlink(Collider& c, ColliderBody& b) {
    if (!b.object) return;
    // Uses rigidbody_ directly, not AttachedRigidbody(), so the velocities are saved even when the
    // rebuild happens because the rigidbody was disabled.
    if (b.mode == BodyMode::Dynamic)
        if (Rigidbody* rb = c.rigidbody_.Get()) {
            rb->velocity_ = FromBt(b.Rigid()->getLinearVelocity());
            rb->angularVelocity_ = FromBt(b.Rigid()->getAngularVelocity());
        }
    // Bodies resting on it wake: what held them up may be gone.
    for (int i = 0; i < dispatcher_.getNumManifolds(); ++i) {
        const btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
        const btCollisionObject* other = m->getBody0() == b.object.get()   ? m->getBody1()
                                         : m->getBody1() == b.object.get() ? m->getBody0()
                                                                           : nullptr;
        if (Collider* o = other ? ColliderOf(*other) : nullptr; o && o->body_ && o->body_->object)
            o->body_->object->activate(true);
    }
    // Comes after the loop above, since leaving the world drops the manifolds that the loop reads.
    // The object then goes before the shape it points to.
    world_->removeCollisionObject(b.object.get());
    b.object.reset();
    b.btShape.reset();
}

// Sends Bullet only the settings that differ from those kept in b. A mass below zero there marks a
// new body, for which everything is sent.
void PhysicsScene::ApplySettings(ColliderBody& b, const Rigidbody& rb) {
    btRigidBody* r = b.Rigid();
    // Bullet takes mass 0 to mean immovable, so a dynamic body is held just above it.
    const float mass = b.mode == BodyMode::Dynamic ? std::max(rb.mass, 1e-7f) : 0.f;
    // Read before the block below overwrites b.mass; the later blocks still need to know.
    const bool fresh = b.mass < 0.f;
    if (mass != b.mass) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0.f) b.btShape->calculateLocalInertia(mass, inertia);
        r->setMassProps(mass, inertia);
        r->updateInertiaTensor();
        b.mass = mass;
    }
    // The flag matters as well as the zero vector: without it, adding the body or changing the
    // world's gravity would give the body gravity again.
    if (fresh || rb.useGravity != b.useGravity) {
        if (rb.useGravity)
            r->setFlags(r->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        else
            r->setFlags(r->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        r->setGravity(rb.useGravity && mass > 0.f ? ToBt(gravity_) : btVector3(0, 0, 0));
        b.useGravity = rb.useGravity;
    }
    if (fresh || rb.drag != b.drag || rb.angularDrag != b.angularDrag) {
        // Bullet gets the clamped values but b keeps the raw ones. A drag of 3 is applied as 1 and
        // remembered as 3, so the next sync sees no change.
        r->setDamping(std::clamp(rb.drag, 0.f, 1.f), std::clamp(rb.angularDrag, 0.f, 1.f));
        b.drag = rb.drag;
        b.angularDrag = rb.angularDrag;
    }
    if (fresh || rb.constraints != b.constraints) {
        r->setLinearFactor(Factors(rb.constraints, RigidbodyConstraints::FreezePositionX));
        r->setAngularFactor(Factors(rb.constraints, RigidbodyConstraints::FreezeRotationX));
        b.constraints = rb.constraints;
    }
}

void PhysicsScene::Sync() {
    // Destroyed colliders go first, so the references read in the loop below are not null.
    std::erase_if(colliders_, [](const Ref<Collider>& r) { return !r.Get(); });
    for (std::size_t i = 0; i < colliders_.size(); ++i) {
        Collider* c = colliders_[i].Get();
        ColliderBody& b = *c->body_;
        Transform& t = c->GetTransform();
        Rigidbody* rb = c->AttachedRigidbody();
        const BodyMode mode = !rb               ? BodyMode::Static
                              : rb->isKinematic ? BodyMode::Kinematic
                                                : BodyMode::Dynamic;
        // These changes can't be made on the existing Bullet object, so it is replaced. Build
        // reads the current pose and settings itself, hence the continue.
        if (mode != b.mode || c->isTrigger != b.trigger || !(c->Shape() == b.shape) ||
            t.LossyScale() != b.scale) {
            Unlink(*c, b);
            Build(*c, b);
            continue;
        }
        const glm::vec3 p = t.Position();
        const glm::quat q = t.Rotation();
        // WriteBack stores the pose it gave the object, so a difference here means that something
        // other than the simulation moved it.
        if (p != b.position || q != b.rotation) {
            b.position = p;
            b.rotation = q;
            b.object->setWorldTransform(Pose(p, q));
            // A kinematic body keeps its last pose, so the step gives it the velocity it moved
            // with; a dynamic one is teleported.
            if (mode == BodyMode::Dynamic) {
                btRigidBody* r = b.Rigid();
                r->setInterpolationWorldTransform(r->getWorldTransform());
                r->activate(true);
            }
            // Without this, a ray cast before the next step would look for the object at its old
            // bounds.
            world_->updateSingleAabb(b.object.get());
        }
        if (rb && mode == BodyMode::Dynamic) {
            ApplySettings(b, *rb);
            // Handed over once and then cleared. Bullet holds them until its step ends, so a Sync
            // made for a ray cast doesn't apply them twice.
            if (rb->force_ != glm::vec3(0.f) || rb->torque_ != glm::vec3(0.f)) {
                b.Rigid()->applyCentralForce(ToBt(rb->force_));
                b.Rigid()->applyTorque(ToBt(rb->torque_));
                b.Rigid()->activate(true);
                rb->force_ = rb->torque_ = glm::vec3(0.f);
            }
        }
    }
}

void PhysicsScene::RunFixedSteps() {
    World* w = World::Resolve(worldHandle_);
    if (!w) return;
    // Time short of a whole step carries over: a frame of 0.05 s runs two steps and leaves about
    // 0.01 s owed.
    owed_ += w->GetTime().DeltaTime();
    int steps = 0;
    // Ref-resolved each step: a callback may destroy this scene's world objects.
    const Ref<PhysicsScene> self(this);
    // The small slack lets a step run when rounding has left the sum a hair under its length.
    while (owed_ + 1e-9 >= Physics::kFixedDeltaTime && steps < Physics::kMaxStepsPerFrame) {
        owed_ -= Physics::kFixedDeltaTime;
        ++steps;
        Step();
        // A handler called from Step() may have destroyed this scene, so no member may be touched
        // before this test.
        if (!self.Get()) return;
    }
    // A frame of 0.5 s runs 8 steps, 0.16 s in all, and the other 0.34 s is forgotten, so one slow
    // frame doesn't burden the next ones.
    if (owed_ >= Physics::kFixedDeltaTime) owed_ = 0.0;  // too far behind: the rest is dropped
}

void PhysicsScene::Step() {
    Sync();
    // With 0 substeps Bullet makes one step of exactly the given time, without its own time
    // keeping or interpolation; RunFixedSteps does the counting.
    world_->stepSimulation(Physics::kFixedDeltaTime, 0, Physics::kFixedDeltaTime);
    WriteBack();
    Contacts();
}

void PhysicsScene::WriteBack() {
    for (const auto& ref : colliders_) {
        Collider* c = ref.Get();
        if (!c || !c->body_ || c->body_->mode != BodyMode::Dynamic) continue;
        ColliderBody& b = *c->body_;
        // A sleeping body hasn't moved, so its object is not written to again.
        if (!b.object->isActive()) continue;
        const btTransform& pose = b.object->getWorldTransform();
        const btQuaternion r = pose.getRotation();
        Transform& t = c->GetTransform();
        t.SetPosition(FromBt(pose.getOrigin()));
        t.SetRotation(glm::quat(r.w(), r.x(), r.y(), r.z()));
        // Read back from the transform rather than copied from Bullet: storing may round the
        // values, and Sync compares exactly, so a tiny difference would count as a teleport.
        b.position = t.Position();
        b.rotation = t.Rotation();
    }
}

// Contacts after a step: each touching pair once, sorted by its colliders' handles, compared
// with the previous step's pairs.
void PhysicsScene::Contacts() {
    contacts_.clear();
    for (int i = 0; i < dispatcher_.getNumManifolds(); ++i) {
        const btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
        const btManifoldPoint* deepest = nullptr;
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            // Manifolds also hold points that are near but apart. Of points at 0.02, 0.005 and
            // -0.003, the first is ignored and the last, the deepest, is kept.
            if (p.getDistance() <= 0.01f && (!deepest || p.getDistance() < deepest->getDistance()))
                deepest = &p;
        }
        if (!deepest) continue;
        const btCollisionObject* a = m->getBody0();
        const btCollisionObject* b = m->getBody1();
        Contact c;
        c.a = {static_cast<std::uint32_t>(a->getUserIndex()),
               static_cast<std::uint32_t>(a->getUserIndex2())};
        c.b = {static_cast<std::uint32_t>(b->getUserIndex()),
               static_cast<std::uint32_t>(b->getUserIndex2())};
        c.point = FromBt(deepest->getPositionWorldOnB());
        c.normal = FromBt(deepest->m_normalWorldOnB);  // from b towards a
        // Bullet may list the two bodies either way round. Swapping the handles turns the normal
        // too, so it still points from b to a.
        if (Before(c.b, c.a)) {
            std::swap(c.a, c.b);
            c.normal = -c.normal;
        }
        contacts_.push_back(c);
    }
    auto order = [](const Contact& x, const Contact& y) {
        return Before(x.a, y.a) || (x.a == y.a && Before(x.b, y.b));
    };
    auto same = [](const Contact& x, const Contact& y) { return x.a == y.a && x.b == y.b; };
    std::sort(contacts_.begin(), contacts_.end(), order);
    // Sorting puts equal pairs side by side, which unique needs in order to drop repeats.
    contacts_.erase(std::unique(contacts_.begin(), contacts_.end(), same), contacts_.end());
    // Handlers may add and remove colliders, but never step again: the lists stay as they are.
    std::swap(contacts_, previous_);
    // The lists were swapped before this test, so pairs are tracked even with no handler alive;
    // one added in the middle of a contact gets Stay, not Enter.
    if (ContactHandlerCount::Live() == 0) return;
    const std::vector<Contact>& now = previous_;
    const std::vector<Contact>& before = contacts_;
    const Ref<PhysicsScene> self(this);
    std::size_t i = 0, j = 0;
    // Walks both sorted lists together. With AB and AC now and AB and BC before, AB gets Stay, AC
    // Enter and BC Exit. The scene is checked first because a handler may destroy it, and the
    // lists with it.
    while (self.Get() && (i < now.size() || j < before.size())) {
        if (j == before.size() || (i < now.size() && order(now[i], before[j]))) {
            Deliver(now[i++], Phase::Enter);
        } else if (i == now.size() || order(before[j], now[i])) {
            Deliver(before[j++], Phase::Exit);
        } else {
            Deliver(now[i++], Phase::Stay);
            ++j;
        }
    }
}

namespace {

// The active, enabled components of the collider's object taking H, as references.
template <class H>
std::vector<Ref<Component>> HandlersOf(const Collider& c) {
    // A copy made before any call, so handlers may add or remove components without upsetting the
    // loop that runs through it.
    std::vector<Ref<Component>> out;
    for (const auto& comp : c.GetGameObject().Components())
        if (comp->IsActiveAndEnabled() && dynamic_cast<H*>(comp.get()))
            out.emplace_back(comp.get());
    return out;
}

}  // namespace

// Tells both colliders' objects about one contact, a's first. Whether it is a trigger contact is
// decided from the flags as they are now, not as they were when the step ran.
void PhysicsScene::Deliver(const Contact& contact, Phase phase) {
    const Ref<Collider> refA(dynamic_cast<Collider*>(ObjectRegistry::Resolve(contact.a)));
    const Ref<Collider> refB(dynamic_cast<Collider*>(ObjectRegistry::Resolve(contact.b)));
    Collider* a = refA.Get();
    Collider* b = refB.Get();
    if (!a || !b) return;  // a destroyed collider's contacts end without a call
    const bool trigger = a->isTrigger || b->isTrigger;
    // A kinematic body meets static colliders only as triggers.
    auto dynamic = [](const Collider& c) { return c.body_ && c.body_->mode == BodyMode::Dynamic; };
    // Exit is let through because a collider disabled since the last step has no body_ left to
    // show that it was dynamic.
    if (!trigger && phase != Phase::Exit && !dynamic(*a) && !dynamic(*b)) return;
    // Takes references and resolves them again for each handler, since the one before may have
    // destroyed the component or either collider.
    auto send = [&](const Ref<Collider>& self, const Ref<Collider>& other, glm::vec3 normal) {
        Collider* s = self.Get();
        if (!s) return;
        if (trigger) {
            for (const Ref<Component>& h : HandlersOf<ITriggerHandler>(*s)) {
                Component* comp = h.Get();
                Collider* o = other.Get();
                if (!comp || !o || !comp->IsActiveAndEnabled()) continue;
                auto* t = dynamic_cast<ITriggerHandler*>(comp);
                if (phase == Phase::Enter) t->OnTriggerEnter(*o);
                if (phase == Phase::Stay) t->OnTriggerStay(*o);
                if (phase == Phase::Exit) t->OnTriggerExit(*o);
            }
            return;
        }
        for (const Ref<Component>& h : HandlersOf<ICollisionHandler>(*s)) {
            Component* comp = h.Get();
            Collider* o = other.Get();
            if (!comp || !o || !comp->IsActiveAndEnabled()) continue;
            Collision e;
            e.collider = o;
            // On Exit the contact comes from the previous step's list, so its point and normal are
            // out of date and stay zero.
            if (phase != Phase::Exit) {
                e.point = contact.point;
                e.normal = normal;
            }
            auto* t = dynamic_cast<ICollisionHandler*>(comp);
            if (phase == Phase::Enter) t->OnCollisionEnter(e);
            if (phase == Phase::Stay) t->OnCollisionStay(e);
            if (phase == Phase::Exit) t->OnCollisionExit(e);
        }
    };
    // The stored normal points from b to a, which is what a's handlers expect; b's handlers get it
    // reversed.
    send(refA, refB, contact.normal);
    send(refB, refA, -contact.normal);
}

}  // namespace engine
