// Physics components in scene files: their described fields, a body falling from where the
// file puts it.
#include <gtest/gtest.h>

#include "engine/physics/Register.h"
#include "engine/scene/SceneFile.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace engine {
namespace {

// Loads a scene from JSON text and checks that the fields of its colliders and bodies arrive in
// the built components. The same world then runs for 30 frames, so the test also shows that loaded
// bodies take part in the simulation. Component types have to be registered before the load,
// because the file names them only by text.
TEST(PhysicsSceneFile, CollidersAndBodiesAreBuiltFromTheirFields) {
    RegisterPhysicsComponents();
    World world;
    const auto roots = LoadScene(world, R"({"objects": [
      {"name": "Zone", "components": [
        {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [2, 1, 3]}}]},
      {"name": "Pill", "components": [
        {"type": "CapsuleCollider", "fields": {"radius": 0.25, "height": 1.5, "direction": 2}},
        {"type": "Rigidbody", "fields": {"mass": 3, "useGravity": false, "isKinematic": true,
                                         "constraints": 112}}]},
      {"name": "Ball", "components": [{"type": "SphereCollider", "fields": {"radius": 0.75}},
                                      {"type": "Rigidbody"}]}]})",
                                 "physics.json", nullptr);
    ASSERT_TRUE(roots) << roots.error();
    auto* zone = world.Find("Zone")->GetComponent<BoxCollider>();
    EXPECT_TRUE(zone->isTrigger);
    EXPECT_EQ(zone->size, glm::vec3(2, 1, 3));
    auto* pill = world.Find("Pill")->GetComponent<CapsuleCollider>();
    EXPECT_EQ(pill->Shape().radius, 0.25f);
    EXPECT_EQ(pill->Shape().height, 1.5f);
    EXPECT_EQ(pill->Shape().direction, 2);
    auto* body = world.Find("Pill")->GetComponent<Rigidbody>();
    EXPECT_EQ(body->mass, 3.f);
    EXPECT_FALSE(body->useGravity);
    EXPECT_TRUE(body->isKinematic);
    // The file gives the constraints as one number: 112 is 16 + 32 + 64, three bits set in a
    // single mask.
    EXPECT_EQ(body->constraints, RigidbodyConstraints::FreezeRotation);
    EXPECT_EQ(world.Find("Ball")->GetComponent<SphereCollider>()->radius, 0.75f);
    // The file sets no positions, so Zone and Pill are moved five units to either side, out of the
    // way of the falling Ball.
    world.Find("Zone")->GetTransform().SetPosition({-5, 0, 0});
    world.Find("Pill")->GetTransform().SetPosition({5, 0, 0});
    world.RunFrames(30, test::kFrame);
    // Ball's Rigidbody has no fields in the file, so this fall rests on the component's default
    // values.
    EXPECT_LT(world.Find("Ball")->GetTransform().Position().y, -1.f) << "the ball falls";
    EXPECT_EQ(world.Find("Pill")->GetTransform().Position().y, 0.f) << "the kinematic one stays";
}

}  // namespace
}  // namespace engine
