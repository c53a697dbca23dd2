// Cameras' projections and the conversions between screen points, rays and world points.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/LayerMask.h"
#include "engine/render/RenderTexture.h"

namespace engine {
namespace {

// Places one camera in a fresh world and checks how it maps between world points, screen pixels
// and rays, and which camera counts as the main one. SetUp fixes the screen at 800 x 400, and the
// pixel values expected in the tests follow from that size. The camera starts off the origin and
// turned, so a conversion that ignored its pose would show up; tests that need simple numbers
// reset the pose first. The layer mask test at the end needs neither world nor camera.
struct CameraTest : ::testing::Test {
    World world;
    Camera* camera = nullptr;
    void SetUp() override {
        Screen::SetSize(800, 400);
        GameObject* o = world.CreateObject("Eye");
        o->GetTransform().SetPosition({1, 2, -10});
        o->GetTransform().SetEulerAngles({10, 20, 0});
        camera = o->AddComponent<Camera>();
    }
};

// Compares axis by axis, so a failure shows which coordinate is off; the tolerance is absolute and
// holds for each axis alone.
void ExpectNear(glm::vec3 a, glm::vec3 b, float tolerance, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

TEST_F(CameraTest, ScreenPointsRaysAndWorldPointsRoundTrip) {
    struct Case {
        bool orthographic;
        glm::vec4 rect;
    };
    // A rect is x, y, width and height as fractions of the target: {0.5, 0.25, 0.5, 0.5} on 800 x
    // 400 covers the pixels (400, 100, 400, 200).
    const Case cases[] = {{false, {0, 0, 1, 1}},
                          {true, {0, 0, 1, 1}},
                          {false, {0.5f, 0.25f, 0.5f, 0.5f}},
                          {true, {0.1f, 0.6f, 0.3f, 0.4f}}};
    for (const Case& c : cases) {
        camera->orthographic = c.orthographic;
        camera->rect = c.rect;
        const glm::vec4 r = camera->PixelRect();
        // Here x and y are fractions of the camera's pixel rect, and z is the depth in front of
        // the camera.
        for (glm::vec3 s : {glm::vec3(0.5f, 0.5f, 5.f), glm::vec3(0.f, 0.f, 1.f),
                            glm::vec3(1.f, 0.3f, 50.f), glm::vec3(0.2f, 1.f, 500.f)}) {
            const std::string what = ::testing::PrintToString(c.orthographic) + " " +
                                     ::testing::PrintToString(s.x) + "," +
                                     ::testing::PrintToString(s.y);
            // For the rect (400, 100, 400, 200), the sample (1, 0.3, 50) becomes the screen point
            // (800, 160, 50).
            const glm::vec3 screen(r.x + s.x * r.z, r.y + s.y * r.w, s.z);
            const glm::vec3 world = camera->ScreenToWorldPoint(screen);
            // The allowed error grows with depth, from about 0.01 at z = 1 to 0.06 at z = 500, as
            // float rounding does.
            ExpectNear(camera->WorldToScreenPoint(world), screen, 1e-2f * (1 + s.z / 100), what);
            // The ray under the point passes through it.
            const Ray ray = camera->ScreenPointToRay(glm::vec2(screen));
            EXPECT_NEAR(glm::length(ray.direction), 1.f, 1e-5f);
            // With a unit direction this dot product is the distance along the ray to the point
            // nearest to world, so the next check measures how far the ray misses it.
            const float along = glm::dot(world - ray.origin, ray.direction);
            ExpectNear(ray.GetPoint(along), world, 1e-2f * (1 + s.z / 100), what);
            if (c.orthographic) {
                // Every ray runs along the view.
                ExpectNear(ray.direction, camera->GetTransform().Rotation() * glm::vec3(0, 0, 1),
                           1e-4f, what);
            }
        }
    }
}

TEST_F(CameraTest, TheViewLooksAlongPlusZWithYUpAndXRight) {
    // Undoes the pose from SetUp so that world axes and view axes coincide.
    camera->GetTransform().SetPosition({0, 0, 0});
    camera->GetTransform().SetEulerAngles({0, 0, 0});
    camera->fieldOfView = 90.f;
    // 800 x 400: the vertical half-angle is 45 degrees, the horizontal extent twice that.
    ExpectNear(camera->WorldToScreenPoint({0, 0, 10}), {400, 200, 10}, 1e-3f, "centre");
    // At depth 10 the half-height is 10 * tan(45°) = 10, so y = 10 lands on pixel row 400: screen
    // y counts upwards from the bottom. The half-width is 20 by the 2:1 aspect.
    ExpectNear(camera->WorldToScreenPoint({0, 10, 10}), {400, 400, 10}, 1e-2f, "top edge");
    ExpectNear(camera->WorldToScreenPoint({20, 0, 10}), {800, 200, 10}, 1e-2f, "right edge");
    EXPECT_LT(camera->WorldToScreenPoint({0, 0, -3}).z, 0.f) << "behind the camera";
    camera->orthographic = true;
    // The size is half the view's height: 2 up and down, 4 to each side, whatever the depth. So
    // (4, -2) is the bottom right corner.
    camera->orthographicSize = 2.f;
    ExpectNear(camera->WorldToScreenPoint({4, -2, 7}), {800, 0, 7}, 1e-3f, "orthographic corner");
    EXPECT_FLOAT_EQ(camera->Aspect(), 2.f);
}

TEST_F(CameraTest, PixelRectAndTargetSizeFollowTheScreenOrTheTexture) {
    camera->rect = {0.25f, -0.5f, 1.f, 1.f};  // clamped to the target
    EXPECT_EQ(camera->TargetSize(), glm::ivec2(800, 400));
    // In x the rect runs from 0.25 to 1.25 and is cut at 1, giving 200 and a width of 600. In y it
    // runs from -0.5 to 0.5 and is cut at 0, giving 0 and a height of 200.
    EXPECT_EQ(camera->PixelRect(), glm::vec4(200, 0, 600, 200));
    camera->targetTexture = std::make_shared<RenderTexture>("t", 64, 32);
    EXPECT_EQ(camera->TargetSize(), glm::ivec2(64, 32));
    EXPECT_EQ(camera->PixelRect(), glm::vec4(16, 0, 48, 16));
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    EXPECT_EQ(Camera::Main(world), nullptr) << "untagged";
    GameObject* other = world.CreateObject("Other");
    other->SetTag("MainCamera");
    auto* second = other->AddComponent<Camera>();
    // The fixture's camera was created first but is tagged last, so the order of tagging must not
    // decide which one is main.
    camera->GetGameObject().SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(world), camera);
    camera->SetEnabled(false);
    EXPECT_EQ(Camera::Main(world), second);
    // The second camera component stays enabled; its inactive object alone rules it out.
    other->SetActive(false);
    EXPECT_EQ(Camera::Main(world), nullptr);
}

TEST(LayerMaskTest, NamesTheFirstLayers) {
    EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
    EXPECT_EQ(LayerMask::NameToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(LayerMask::NameToLayer("Nope"), -1);
    EXPECT_EQ(LayerMask::LayerToName(4), "Water");
    EXPECT_EQ(LayerMask::LayerToName(9), "");
    // Default sets bit 0 and UI bit 5, 1 + 32 = 33; the unknown name adds no bit.
    EXPECT_EQ(LayerMask::GetMask({"Default", "UI", "Nope"}), 0b100001u);
}

}  // namespace
}  // namespace engine
