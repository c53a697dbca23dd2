// Collision and trigger callbacks: enter, stay and exit, as sequences per scenario. Runs of
// the same callback are written once ("Stay" for many steps of staying).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/engine/physics/PhysicsFixture.h"

namespace engine {
namespace {

using test::PhysicsScene;

// Writes down the callbacks its object receives, each as the event and the other object's name, so
// that a whole scenario can be compared as a list of strings. It must be attached before the
// frames run, or the first Enter is missed.
class Journal final : public Component, public ICollisionHandler, public ITriggerHandler {
public:
    std::vector<std::string> lines;
    // Holds the normal of the latest enter only; a later contact overwrites it.
    glm::vec3 enterNormal{0.f};

    void OnCollisionEnter(const Collision& c) override {
        Note("CollisionEnter " + c.gameObject().Name());
        enterNormal = c.normal;
    }
    void OnCollisionStay(const Collision& c) override {
        Note("CollisionStay " + c.gameObject().Name());
    }
    void OnCollisionExit(const Collision& c) override {
        Note("CollisionExit " + c.gameObject().Name());
    }
    void OnTriggerEnter(Collider& o) override { Note("TriggerEnter " + o.GetGameObject().Name()); }
    void OnTriggerStay(Collider& o) override { Note("TriggerStay " + o.GetGameObject().Name()); }
    void OnTriggerExit(Collider& o) override { Note("TriggerExit " + o.GetGameObject().Name()); }

private:
    void Note(const std::string& line) {
        // Drops a line only when it repeats the one just before it, so Enter, Stay, Stay, Exit
        // becomes three lines, while a second Enter after an Exit is kept. Touching two objects at
        // once could alternate their Stay lines and defeat this, so each journal that is compared
        // meets a single partner.
        if (lines.empty() || lines.back() != line) lines.push_back(line);
    }
};

struct Case {
    // Shown with a failed comparison, to tell which scenario it came from.
    const char* name;
    // Builds the scene, returns the object to watch, then acts on it.
    std::function<void(PhysicsScene&, Journal*& watched, Journal*& other)> run;
    // The full sequences expected in the two journals; an extra or a missing line fails the case.
    std::vector<std::string> watched;
    std::vector<std::string> other;
};

// A kinematic box moved along x through the scene, one step per frame of 1/50 s.
void Sweep(PhysicsScene& s, Rigidbody* mover, float from, float to) {
    // Steps of 0.25 are exact in a float, so going from -5 to 5 visits 41 positions and includes
    // both ends. A unit box overlaps the 2-wide zone from -1.25 to 1.25, which is 11 of those
    // positions, enough for an enter, several stays and an exit.
    for (float x = from; x <= to; x += 0.25f) {
        mover->GetTransform().SetPosition({x, 0, 0});
        s.world.RunFrame(Physics::kFixedDeltaTime);
    }
}

Rigidbody* KinematicBox(PhysicsScene& s, const char* name) {
    // Starts at x = -5, clear of a zone at the origin and where the sweep begins.
    BoxCollider* box = s.Box(name, {-5, 0, 0});
    auto* rb = box->GetGameObject().AddComponent<Rigidbody>();
    rb->isKinematic = true;
    return rb;
}

TEST(Contacts, EnterStayAndExitReachBothObjects) {
    const std::vector<Case> cases = {
        {"a ball lands, rests, and is lifted off",
         [](PhysicsScene& s, Journal*& w, Journal*& o) {
             o = s.Box("Ground", {0, 0, 0}, {10, 1, 10})->GetGameObject().AddComponent<Journal>();
             Rigidbody* ball = s.Ball("Ball", {0, 3, 0});
             w = ball->GetGameObject().AddComponent<Journal>();
             // 1.5 seconds, time enough to fall from y = 3 and settle at y = 1.
             s.Frames(90);
             // Puts the ball's lowest point 4 above the ground's top face. The velocity is cleared
             // as well, so it starts its new fall from rest.
             ball->GetTransform().SetPosition({0, 5, 0});
             ball->SetVelocity({0, 0, 0});
             // Two frames are 0.033 s, more than one fixed step of 0.02 s, so a step runs and can
             // report the exit before the ball gets back down.
             s.Frames(2);
         },
         {"CollisionEnter Ground", "CollisionStay Ground", "CollisionExit Ground"},
         {"CollisionEnter Ball", "CollisionStay Ball", "CollisionExit Ball"}},
        {"a kinematic box passes through a trigger",
         [](PhysicsScene& s, Journal*& w, Journal*& o) {
             BoxCollider* zone = s.Box("Zone", {0, 0, 0}, {2, 2, 2});
             zone->isTrigger = true;
             w = zone->GetGameObject().AddComponent<Journal>();
             Rigidbody* mover = KinematicBox(s, "Mover");
             o = mover->GetGameObject().AddComponent<Journal>();
             Sweep(s, mover, -5, 5);
         },
         {"TriggerEnter Mover", "TriggerStay Mover", "TriggerExit Mover"},
         {"TriggerEnter Zone", "TriggerStay Zone", "TriggerExit Zone"}},
        {"a collider disabled while touching ends the contact",
         [](PhysicsScene& s, Journal*& w, Journal*& o) {
             BoxCollider* ground = s.Box("Ground", {0, 0, 0}, {10, 1, 10});
             o = ground->GetGameObject().AddComponent<Journal>();
             // With a radius of 0.5 the ball starts exactly on the top face at y = 0.5, so there
             // is no fall to wait for.
             Rigidbody* ball = s.Ball("Ball", {0, 1, 0});
             w = ball->GetGameObject().AddComponent<Journal>();
             s.Frames(10);
             // The journal on the ground is a separate component and stays enabled, so it must
             // hear the exit too.
             ground->SetEnabled(false);
             s.Frames(10);
         },
         {"CollisionEnter Ground", "CollisionStay Ground", "CollisionExit Ground"},
         {"CollisionEnter Ball", "CollisionStay Ball", "CollisionExit Ball"}},
        {"a disabled handler hears nothing; two static colliders never touch",
         [](PhysicsScene& s, Journal*& w, Journal*& o) {
             BoxCollider* a = s.Box("A", {0, 0, 0});
             w = a->GetGameObject().AddComponent<Journal>();
             // A spans x from -0.5 to 0.5 and B from 0 to 1, so they overlap from the start.
             // Neither has a rigidbody, so the only name either journal may show is Ball, which
             // drops onto both.
             o = s.Box("B", {0.5f, 0, 0})->GetGameObject().AddComponent<Journal>();
             Rigidbody* ball = s.Ball("Ball", {0, 1.2f, 0});
             auto* muted = ball->GetGameObject().AddComponent<Journal>();
             muted->SetEnabled(false);
             s.Frames(20);
             // Checked inside the scenario because this third journal is not handed back to the
             // loop.
             EXPECT_TRUE(muted->lines.empty());
         },
         {"CollisionEnter Ball", "CollisionStay Ball"},
         {"CollisionEnter Ball", "CollisionStay Ball"}},
    };
    for (const Case& c : cases) {
        PhysicsScene s;
        // Each scenario must set both pointers, as they are dereferenced below without a check.
        Journal* watched = nullptr;
        Journal* other = nullptr;
        c.run(s, watched, other);
        EXPECT_EQ(watched->lines, c.watched) << c.name;
        EXPECT_EQ(other->lines, c.other) << c.name;
    }
}

TEST(Contacts, TheNormalPointsFromTheOtherColliderToThisOne) {
    PhysicsScene s;
    auto* ground = s.Box("Ground", {0, 0, 0}, {10, 1, 10})->GetGameObject().AddComponent<Journal>();
    Rigidbody* ball = s.Ball("Ball", {0, 2, 0});
    auto* journal = ball->GetGameObject().AddComponent<Journal>();
    s.Frames(60);
    // One contact seen from both sides: up for the ball lying on top, down for the ground beneath
    // it.
    EXPECT_NEAR(journal->enterNormal.y, 1.f, 1e-3f);
    EXPECT_NEAR(ground->enterNormal.y, -1.f, 1e-3f);
}

TEST(Contacts, AHandlerMayDestroyWhatItTouches) {
    class Breaker final : public Component, public ICollisionHandler {
    public:
        // Destroys the other object from inside the callback, while the contact is still being
        // reported.
        void OnCollisionEnter(const Collision& c) override { GetWorld().Destroy(&c.gameObject()); }
    };
    PhysicsScene s;
    s.Box("Ground", {0, 0, 0}, {10, 1, 10})->GetGameObject().AddComponent<Breaker>();
    // The journal gives the destroyed side a handler of its own for the same contact.
    s.Ball("Ball", {0, 2, 0})->GetGameObject().AddComponent<Journal>();
    s.Frames(60);
    EXPECT_EQ(s.world.Find("Ball"), nullptr);
}

}  // namespace
}  // namespace engine
