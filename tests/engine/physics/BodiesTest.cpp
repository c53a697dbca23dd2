// Rigid bodies: falling, resting, forces and impulses, kinematic switches, constraints, the
// fixed step on the scaled clock, and deterministic runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "engine/render/Mesh.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace engine {
namespace {

using test::PhysicsScene;

TEST(Bodies, ASphereDroppedOnABoxComesToRestOnIt) {
    PhysicsScene s;
    s.Box("Ground", {0, 0, 0}, {10, 1, 10});  // top face at y = 0.5
    Rigidbody* ball = s.Ball("Ball", {0.3f, 4, -0.2f});
    s.Frames(30);
    EXPECT_LT(ball->Velocity().y, -1.f) << "falling after half a second";
    s.Frames(150);  // three seconds in all: 150 fixed steps
    const glm::vec3 p = ball->GetTransform().Position();
    EXPECT_NEAR(p.y, 1.0f, 0.02f);  // its radius above the top face
    EXPECT_NEAR(p.x, 0.3f, 0.01f);
    EXPECT_NEAR(p.z, -0.2f, 0.01f);
    EXPECT_LT(glm::length(ball->Velocity()), 0.05f);

    // Made a trigger, the box holds nothing up.
    s.world.Find("Ground")->GetComponent<BoxCollider>()->isTrigger = true;
    s.Frames(30);
    EXPECT_LT(ball->GetTransform().Position().y, 0.5f);
}

TEST(Bodies, ShapesRestOnTheirExtentsInTheirObjectsScale) {
    // Each shape dropped on the ground rests with its lowest point on the top face (y = 0).
    std::shared_ptr<Mesh> hull = Mesh::Cube();  // a unit cube: its hull
    struct Case {
        const char* name;
        std::function<void(GameObject&)> add;
        glm::vec3 scale;
        float restingY;
    };
    const std::vector<Case> cases = {
        {"box",
         [](GameObject& o) {
             o.AddComponent<BoxCollider>()->size = {1, 2, 1};
         },
         glm::vec3(1), 1.f},
        {"box scaled", [](GameObject& o) { o.AddComponent<BoxCollider>(); }, {1, 3, 1}, 1.5f},
        {"sphere scaled by its largest axis",
         [](GameObject& o) { o.AddComponent<SphereCollider>(); },
         {2, 1, 1},
         1.f},
        {"capsule upright",
         [](GameObject& o) {
             auto* c = o.AddComponent<CapsuleCollider>();
             c->radius = 0.25f;
             c->height = 3.f;
         },
         glm::vec3(1), 1.5f},
        {"mesh hull",
         [hull](GameObject& o) { o.AddComponent<MeshCollider>()->sharedMesh = hull; },
         {2, 0.5f, 2},
         0.25f},
    };
    for (const Case& c : cases) {
        PhysicsScene s;
        s.Box("Ground", {0, -5, 0}, {20, 10, 20});
        GameObject* o = s.Object("Body", {0, 4, 0});
        o->GetTransform().SetLocalScale(c.scale);
        c.add(*o);
        Rigidbody* rb = o->AddComponent<Rigidbody>();
        rb->constraints = RigidbodyConstraints::FreezeRotation;  // no toppling
        s.Frames(240);
        EXPECT_NEAR(o->GetTransform().Position().y, c.restingY, 0.03f) << c.name;
    }
}

TEST(Bodies, ForcesImpulsesAndConstraints) {
    PhysicsScene s;
    Rigidbody* rb = s.Ball("Ball", {0, 0, 0});
    rb->useGravity = false;
    rb->mass = 2.f;
    rb->AddForce({0, 5, 0}, ForceMode::Impulse);
    EXPECT_FLOAT_EQ(rb->Velocity().y, 2.5f) << "an impulse changes the velocity at once";
    rb->AddForce({1, 0, 0}, ForceMode::VelocityChange);
    EXPECT_FLOAT_EQ(rb->Velocity().x, 1.f);
    const glm::vec3 before = rb->AngularVelocity();
    rb->AddTorque({0, 1, 0}, ForceMode::Impulse);
    EXPECT_GT(rb->AngularVelocity().y, before.y) << "a torque impulse turns it at once";

    // A force added every frame for a second: the frames between steps add to the next step,
    // so the impulse is F * 60 * 0.02 s.
    Rigidbody* pushed = s.Ball("Pushed", {10, 0, 0});
    pushed->useGravity = false;
    pushed->mass = 2.f;
    for (int i = 0; i < 60; ++i) {
        pushed->AddForce({0, 0, 4});
        s.Frames(1);
    }
    EXPECT_NEAR(pushed->Velocity().z, 4.f * 60 * 0.02f / 2.f, 1e-3f);

    // Frozen axes keep their position and rotation.
    Rigidbody* frozen = s.Ball("Frozen", {-10, 0, 0});
    frozen->constraints =
        RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation;
    frozen->SetVelocity({1, 0, 0});
    frozen->SetAngularVelocity({0, 0, 3});
    s.Frames(60);
    const Transform& t = frozen->GetTransform();
    EXPECT_FLOAT_EQ(t.Position().y, 0.f) << "gravity does not move a frozen axis";
    EXPECT_NEAR(t.Position().x, -9.f, 0.02f);
    EXPECT_NEAR(std::fabs(t.Rotation().w), 1.f, 1e-5f);
}

TEST(Bodies, GoingKinematicClearsTheVelocitiesAndGoingDynamicWakesTheBody) {
    PhysicsScene s;
    s.Box("Ground", {0, 0, 0}, {10, 1, 10});
    Rigidbody* rb = s.Ball("Ball", {0, 5, 0});
    s.Frames(20);
    ASSERT_LT(rb->Velocity().y, -1.f);

    rb->isKinematic = true;
    EXPECT_EQ(rb->Velocity(), glm::vec3(0.f));
    const glm::vec3 held = rb->GetTransform().Position();
    s.Frames(30);
    EXPECT_EQ(rb->GetTransform().Position(), held) << "a kinematic body stays where it is put";
    rb->GetTransform().SetPosition({0, 3, 0});
    s.Frames(5);
    EXPECT_EQ(rb->GetTransform().Position(), glm::vec3(0, 3, 0));

    rb->isKinematic = false;
    s.Frames(1);
    EXPECT_FALSE(rb->IsSleeping());
    EXPECT_LT(rb->Velocity().y, 0.f) << "falls again, from rest";
    EXPECT_GT(rb->Velocity().y, -0.5f);
    s.Frames(300);  // comes to rest and falls asleep
    EXPECT_TRUE(rb->IsSleeping());
    EXPECT_NEAR(rb->GetTransform().Position().y, 1.f, 0.02f);

    // Asleep on the ground, switched kinematic and back: awake, and moved when the ground
    // goes.
    rb->isKinematic = true;
    s.Frames(1);
    rb->isKinematic = false;
    s.Frames(1);
    EXPECT_FALSE(rb->IsSleeping());
    s.world.Find("Ground")->SetActive(false);
    s.Frames(30);
    EXPECT_LT(rb->GetTransform().Position().y, 0.5f);
}

TEST(Bodies, StepsAtFiftyHertzOnTheScaledClock) {
    struct Case {
        const char* name;
        float timeScale;
        int frames;
        double frame;
        float expectedX;  // 0.02 m per step at 1 m/s
    };
    const Case cases[] = {
        {"one second at 60 frames per second", 1.f, 60, 1.0 / 60, 1.f},
        {"half speed", 0.5f, 60, 1.0 / 60, 0.5f},
        {"paused", 0.f, 60, 1.0 / 60, 0.f},
        {"one long frame is capped", 1.f, 1, 1.0, Physics::kMaxStepsPerFrame * 0.02f},
    };
    for (const Case& c : cases) {
        PhysicsScene s;
        Rigidbody* rb = s.Ball("Ball", {0, 0, 0});
        rb->useGravity = false;
        rb->drag = rb->angularDrag = 0.f;
        rb->SetVelocity({1, 0, 0});
        s.world.GetTime().SetTimeScale(c.timeScale);
        s.world.RunFrames(c.frames, c.frame);
        EXPECT_NEAR(rb->GetTransform().Position().x, c.expectedX, 1e-4f) << c.name;
    }
}

// A pile: balls dropped in a column on a tilted box, so they collide with each other.
std::vector<glm::vec3> RunPile() {
    PhysicsScene s;
    s.Box("Ramp", {0, 0, 0}, {6, 1, 6})->GetTransform().SetEulerAngles({0, 0, 12});
    std::vector<Rigidbody*> balls;
    for (int i = 0; i < 12; ++i)
        balls.push_back(
            s.Ball("Ball", {0.1f * static_cast<float>(i % 3), 2.f + 1.1f * i, 0.05f * i}));
    s.Frames(240);
    std::vector<glm::vec3> out;
    for (Rigidbody* b : balls) out.push_back(b->GetTransform().Position());
    return out;
}

TEST(Bodies, RunsOnTheManualClockAreDeterministic) {
    const std::vector<glm::vec3> first = RunPile();
    const std::vector<glm::vec3> second = RunPile();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(std::memcmp(&first[i], &second[i], sizeof(glm::vec3)), 0) << "ball " << i;
    EXPECT_NE(first[0], first[11]) << "the balls moved apart";
}

}  // namespace
}  // namespace engine
