// Ray casts from screen points through the main camera: which collider each hits, with
// layer masks, triggers, inactive objects, disabled colliders, moved and scaled objects.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/Screen.h"
#include "engine/render/LayerMask.h"
#include "engine/render/Mesh.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace engine {
namespace {

using test::PhysicsScene;

// The camera at z = -10 looks along +z at a row of objects on z = 0, with a wall behind.
struct RaycastScene : ::testing::Test {
    PhysicsScene s;
    // Set in SetUp. This pointer and the next refer to objects that belong to the scene's world,
    // so they are good only as long as it is.
    Camera* camera = nullptr;
    GameObject* inactive = nullptr;

    // Lays out one object per question the tests ask, each at its own place in view, so that
    // aiming at a point picks the question. The order matters: everything is created, two frames
    // run, and only then are two objects moved.
    void SetUp() override {
        // Fixed before any ray is made, since turning world points into pixels and back depends on
        // the screen size.
        Screen::SetSize(800, 400);
        GameObject* eye = s.Object("Eye", {0, 0, -10});
        // RayAt looks the camera up through Camera::Main, which has to find this one.
        eye->SetTag("MainCamera");
        camera = eye->AddComponent<Camera>();
        // Wide enough to catch rays that pass the row, so a skipped object shows up as "Wall" and
        // not as a plain miss.
        s.Box("Wall", {0, 0, 10}, {40, 20, 1});
        s.Box("Near", {-2, 0, 0});
        // Larger than Near and behind it, so one ray crosses both and their order can be checked.
        s.Box("Far", {-2, 0, 4}, {3, 3, 1});
        auto* trigger = s.Object("Trigger", {-8, 0, 0})->AddComponent<SphereCollider>();
        trigger->isTrigger = true;
        s.Box("UiBox", {-5, 0, 0})->GetGameObject().SetLayer(LayerMask::NameToLayer("UI"));
        // The layer that kDefaultRaycastLayers is expected to leave out.
        s.Box("Ignored", {-2, 2, 0})->GetGameObject().SetLayer(2);
        inactive = &s.Box("Inactive", {1, 0, 0})->GetGameObject();
        // Switched off before the first frame, and kept in a field so that a test can switch it on
        // later.
        inactive->SetActive(false);
        s.Box("Disabled", {4, 0, 0})->SetEnabled(false);
        // Spans x from -4 to 4 once scaled. The rays aim at x = 3, which an unscaled box, ending
        // at 0.5, would not reach.
        s.Box("Scaled", {0, -4, 0})->GetTransform().SetLocalScale({8, 1, 1});
        s.Box("Moved", {100, 4, 0});
        GameObject* parent = s.Object("Parent", {100, 0, 0});
        auto* child = s.world.CreateObject("Child", &parent->GetTransform());
        child->AddComponent<BoxCollider>();
        // A box around the camera: rays start inside it, and leave it without a hit.
        s.Box("Around", {0, 0, -10}, glm::vec3(4));
        // Lets the physics world take in the old positions first; otherwise the moves below would
        // not test an update.
        s.Frames(2);
        // Moved after they were in the physics world: hit where they are now.
        s.world.Find("Moved")->GetTransform().SetPosition({0, 4, 0});
        // Only the parent moves; the child's own local position is unchanged. No frame runs after
        // this, so the query itself has to notice both moves.
        parent->GetTransform().SetPosition({7, 0, 0});
    }

    // Projects a world point to the screen and takes the ray back through that pixel, so the ray
    // passes through the point and both conversions are exercised together. The depth is dropped
    // on the way.
    Ray RayAt(glm::vec3 world) {
        return Camera::Main(s.world)->ScreenPointToRay(
            glm::vec2(camera->WorldToScreenPoint(world)));
    }
};

TEST_F(RaycastScene, ScreenPointsHitTheExpectedColliders) {
    const std::uint32_t all = LayerMask::kEverything;
    const float inf = Physics::kInfinity;
    struct Case {
        const char* name;
        glm::vec3 aim;
        std::uint32_t mask;
        TriggerQuery triggers;
        // Near's front face lies at z = -0.5, 9.5 along z from the camera's position. The two
        // distance cases use 9 and 9.5 to fall on either side of the hit.
        float maxDistance;
        const char* expected;  // "" for no hit
    };
    const Case cases[] = {
        {"the nearest of two in line", {-2, 0, 0}, all, TriggerQuery::Collide, inf, "Near"},
        {"a trigger is hit by default", {-8, 0, 0}, all, TriggerQuery::Collide, inf, "Trigger"},
        {"a trigger can be passed through", {-8, 0, 0}, all, TriggerQuery::Ignore, inf, "Wall"},
        {"a layer in the mask",
         {-5, 0, 0},
         LayerMask::GetMask({"UI"}),
         TriggerQuery::Collide,
         inf,
         "UiBox"},
        {"a layer left out of the mask",
         {-5, 0, 0},
         LayerMask::GetMask({"Default"}),
         TriggerQuery::Collide,
         inf,
         "Wall"},
        {"the default mask leaves out Ignore Raycast",
         {-2, 2, 0},
         Physics::kDefaultRaycastLayers,
         TriggerQuery::Collide,
         inf,
         "Wall"},
        {"an inactive object is never hit", {1, 0, 0}, all, TriggerQuery::Collide, inf, "Wall"},
        {"a disabled collider is never hit", {4, 0, 0}, all, TriggerQuery::Collide, inf, "Wall"},
        {"a scaled object is hit where it is drawn",
         {3, -4, 0},
         all,
         TriggerQuery::Collide,
         inf,
         "Scaled"},
        {"a moved object is hit where it is now",
         {0, 4, 0},
         all,
         TriggerQuery::Collide,
         inf,
         "Moved"},
        {"a child of a moved parent too", {7, 0, 0}, all, TriggerQuery::Collide, inf, "Child"},
        {"nothing within the distance", {-2, 0, 0}, all, TriggerQuery::Collide, 9.f, ""},
        {"within the distance", {-2, 0, 0}, all, TriggerQuery::Collide, 9.5f, "Near"},
        {"an empty mask hits nothing", {-2, 0, 0}, 0, TriggerQuery::Collide, inf, ""},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        const bool any =
            Physics::Raycast(s.world, RayAt(c.aim), hit, c.maxDistance, c.mask, c.triggers);
        // The hit is read only when the cast succeeded; a miss becomes an empty name, which
        // matches the empty expected string.
        const std::string name = any ? hit.collider->GetGameObject().Name() : "";
        EXPECT_EQ(name, c.expected) << c.name;
    }
}

TEST_F(RaycastScene, AHitGivesThePointTheNormalAndTheDistance) {
    RaycastHit hit;
    // Leaves distance, mask and triggers at their defaults, and aims a little above the centre of
    // Near.
    ASSERT_TRUE(Physics::Raycast(s.world, RayAt({-2, 0.25f, 0}), hit));
    const Ray ray = RayAt({-2, 0.25f, 0});
    // Near is 1 deep and centred on z = 0, so its front face is at -0.5 and its normal points back
    // towards the camera.
    EXPECT_NEAR(hit.point.z, -0.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.f, 1e-3f);
    // The distance counts from the ray's own origin, so that is what the point is measured
    // against.
    EXPECT_NEAR(glm::length(hit.point - ray.origin), hit.distance, 1e-3f);
    // Near is a collider without a rigidbody, and the hit must report that as null.
    EXPECT_EQ(hit.rigidbody(), nullptr);
}

TEST_F(RaycastScene, RaycastAllIsSortedNearestFirst) {
    const std::vector<RaycastHit> hits = Physics::RaycastAll(s.world, RayAt({-2, 0, 0}));
    std::vector<std::string> names;
    for (const RaycastHit& h : hits) names.push_back(h.collider->GetGameObject().Name());
    // The box around the camera must be absent, although the ray starts inside it.
    EXPECT_EQ(names, (std::vector<std::string>{"Near", "Far", "Wall"}));
    // Starting at 1 keeps the comparison in range even for an empty list.
    for (std::size_t i = 1; i < hits.size(); ++i) EXPECT_LT(hits[i - 1].distance, hits[i].distance);
}

// No frame runs between a change and the cast after it, so every query has to see the colliders as
// they are at that moment.
TEST_F(RaycastScene, ColliderChangesShowAtTheNextQuery) {
    RaycastHit hit;
    auto* near = s.world.Find("Near")->GetComponent<BoxCollider>();
    near->size = {1, 1, 3};  // now reaches z = -1.5
    ASSERT_TRUE(Physics::Raycast(s.world, RayAt({-2, 0, 0}), hit));
    EXPECT_NEAR(hit.point.z, -1.5f, 1e-3f);
    // Removing Near uncovers Far on the same ray.
    near->GetGameObject().SetActive(false);
    ASSERT_TRUE(Physics::Raycast(s.world, RayAt({-2, 0, 0}), hit));
    EXPECT_EQ(hit.collider->GetGameObject().Name(), "Far");
    // This object has been inactive since before the first frame, so here it has to become
    // hittable without ever having been so.
    inactive->SetActive(true);
    ASSERT_TRUE(Physics::Raycast(s.world, RayAt({1, 0, 0}), hit));
    EXPECT_EQ(hit.collider->GetGameObject().Name(), "Inactive");
}

TEST(Raycast, AMeshColliderFollowsItsMeshsEdits) {
    PhysicsScene s;
    std::shared_ptr<Mesh> mesh = Mesh::Cube();
    s.Object("Hull", {0, 0, 0})->AddComponent<MeshCollider>()->sharedMesh = mesh;
    // Runs along z at x = 3. The unit cube ends at x = 0.5, so the first cast must miss.
    const Ray ray{{3, 0, -10}, {0, 0, 1}};
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(s.world, ray, hit));
    // Stretches the hull to x = ±4, across the ray. The points are edited in place and the
    // collider still holds the same mesh pointer, so MarkChanged is what announces the edit.
    for (glm::vec3& p : mesh->positions) p.x *= 8.f;
    mesh->MarkChanged();
    ASSERT_TRUE(Physics::Raycast(s.world, ray, hit));
    // Only x was scaled, so the front face is still at z = -0.5.
    EXPECT_NEAR(hit.point.z, -0.5f, 0.01f);
}

}  // namespace
}  // namespace engine
