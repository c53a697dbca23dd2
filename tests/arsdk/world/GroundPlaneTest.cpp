// Ground hit tests: through the AR view's aspect-fill crop, onto the floor once it is
// detected, from the synthetic camera's pose.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <vector>

#include "arsdk/camera/SyntheticCamera.h"
#include "arsdk/camera/VideoCamera.h"
#include "arsdk/world/GroundPlane.h"
#include "tests/support/TempDir.h"

namespace arsdk {
namespace {

// A camera 1.5 m above the floor, pitched 45 degrees down; the floor detected after 0.5 s.
const char* kScene = R"({"intrinsics": {"width": 640, "height": 480, "fov": 60}, "planeAfter": 0.5,
                         "camera": {"position": [0, 1.5, 0], "target": [0, 0, 1.5]}})";

TEST(GroundPlane, HitsTheFloorThroughTheCropOnceDetected) {
    auto camera = SyntheticCamera::FromJson(kScene);
    ASSERT_TRUE(camera) << camera.error();
    GroundPlane plane;
    ASSERT_TRUE((*camera)->Capture(10));
    plane.Update(**camera, 10);
    EXPECT_FALSE(plane.HitTest({540, 960}, {1080, 1920}));  // not detected yet
    ASSERT_TRUE((*camera)->Capture(10.5));
    plane.Update(**camera, 10.5);
    ASSERT_TRUE(plane.Detected());

    // The bottom of a portrait screen shows the frame's bottom row (the crop keeps its full
    // height): 23.4 degrees below the centre, so the ray falls at 68.4 degrees; the top at 21.6.
    const double half = glm::degrees(std::atan(240.0 / 554.256));
    const double bottom = 1.5 / std::tan(glm::radians(45.0 + half));
    const double top = 1.5 / std::tan(glm::radians(45.0 - half));
    struct Case {
        glm::vec2 point, screen;
        bool hits;
        glm::vec3 at;
    };
    const std::vector<Case> cases = {
        {{540, 960}, {1080, 1920}, true, {0, 0, 1.5f}},                      // centre: 1.5 m ahead
        {{320, 240}, {640, 480}, true, {0, 0, 1.5f}},                        // no crop
        {{540, 0}, {1080, 1920}, true, {0, 0, static_cast<float>(bottom)}},  // bottom edge
        {{540, 1920}, {1080, 1920}, true, {0, 0, static_cast<float>(top)}},  // top edge
    };
    for (const Case& c : cases) {
        const auto hit = plane.HitTest(c.point, c.screen);
        ASSERT_EQ(hit.has_value(), c.hits) << c.point.x << "," << c.point.y;
        if (c.hits) {
            EXPECT_LT(glm::length(*hit - c.at), 2e-3f) << hit->x << " " << hit->y << " " << hit->z;
        }
    }
}

TEST(GroundPlane, OtherCamerasAreLevelAtStandingHeightAndDetectAfterASecond) {
    vireo::test::TempDir dir;
    auto room = SyntheticCamera::EmptyRoom();
    ASSERT_TRUE(room->Capture(0));
    ASSERT_TRUE(WriteVideoFile(dir.Path() / "room.avi", {room->Frame()}, 30));
    auto video = VideoCamera::Open(dir.Path() / "room.avi");
    ASSERT_TRUE(video) << video.error();
    ASSERT_TRUE((*video)->Capture(3));
    GroundPlane plane;
    plane.Update(**video, 3);
    EXPECT_EQ(plane.Pose().position, glm::vec3(0, GroundPlane::kLevelHeight, 0));
    EXPECT_FALSE(plane.Detected());
    plane.Update(**video, 4);
    ASSERT_TRUE(plane.Detected());
    EXPECT_FALSE(plane.HitTest({320, 240}, {640, 480}));  // level: the centre meets no floor
    // The bottom row, atan(240 / fy) below the horizon, meets the floor 1.4 / tan of that ahead.
    const double angle = std::atan(240.0 / 554.256);
    const auto hit = plane.HitTest({320, 0}, {640, 480});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->z, 1.4 / std::tan(angle), 1e-3);
    EXPECT_NEAR(hit->x, 0, 1e-5);
}

}  // namespace
}  // namespace arsdk
