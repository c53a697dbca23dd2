// Camera sources: the synthetic scene draws what its truth says, plays shots and effects
// the same way for the same times; video files show frames by timestamp; torch and focus are
// refused where the device has none; missing files and devices are named.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <glm/geometric.hpp>
#include <string>
#include <vector>

#include "arsdk/camera/SyntheticCamera.h"
#include "arsdk/camera/VideoCamera.h"
#include "tests/support/TempDir.h"

namespace arsdk {
namespace {

// One picture, 0.4 m wide, straight ahead 1 m away; shots walking towards it and past an
// occluder over its left half.
const char* kScene = R"({
  "intrinsics": {"width": 160, "height": 120, "fov": 60},
  "pictures": [{"name": "poster", "width": 0.4, "pattern": 5, "position": [0, 1.4, 1], "rotation": [0, 0, 0]},
               {"name": "mat", "width": 0.5, "pattern": 6, "position": [0, 0, 4], "rotation": [90, 0, 0]}],
  "shots": {
    "walk": {"keys": [{"t": 0, "position": [0, 1.4, 0], "target": [0, 1.4, 1]},
                      {"t": 1, "position": [0, 1.4, 0.5], "target": [0, 1.4, 1]}]},
    "half": {"keys": [{"t": 0, "position": [0, 1.4, 0], "target": [0, 1.4, 1]}],
             "effects": [{"kind": "occluder", "rect": [0, 0, 0.5, 1]},
                         {"kind": "noise", "value": 6}]},
    "dim": {"keys": [{"t": 0, "position": [0, 1.4, 0], "target": [0, 1.4, 1]}],
            "effects": [{"kind": "gain", "value": 1, "end": 0.5, "from": 0, "to": 1}]}
  }
})";

// Uses EXPECT rather than ASSERT, because a fatal GoogleTest assertion can only stand in a
// function that returns void. When the text is refused, the test is marked failed with the
// camera's own error, and the result is null.
std::unique_ptr<SyntheticCamera> Scene(const std::string& text = kScene) {
    auto camera = SyntheticCamera::FromJson(text);
    EXPECT_TRUE(camera) << camera.error();
    return camera ? std::move(camera).value() : nullptr;
}

// Rounds to the nearest pixel and finds it in rows of four bytes a pixel. In a frame 160 wide,
// (79.5, 59.5) rounds away from zero to (80, 60), which is byte (60 * 160 + 80) * 4 = 38720. There
// is no bounds check, so the point must lie inside the frame.
glm::vec3 PixelAt(const CameraFrame& f, glm::vec2 p) {
    const std::size_t i =
        (static_cast<std::size_t>(std::lround(p.y)) * f.width + std::lround(p.x)) * 4;
    return {f.rgba[i], f.rgba[i + 1], f.rgba[i + 2]};
}

float MeanGrey(const CameraFrame& f) {
    double sum = 0;
    for (std::size_t i = 0; i < f.rgba.size(); i += 4)
        sum += f.rgba[i] + f.rgba[i + 1] + f.rgba[i + 2];
    // Three of every four bytes are colour, so a 160 x 120 frame divides by 57600. Alpha stays out
    // of both the sum and the count. The frame must have pixels, or this is 0 / 0.
    return static_cast<float>(sum / (f.rgba.size() / 4 * 3));
}

// How sharp a frame is: the mean squared difference of horizontal neighbours.
double Sharpness(const CameraFrame& f) {
    double sum = 0;
    // Only the red channel is compared, and the walk ignores row ends, so the last pixel of a row
    // is also paired with the first of the next. The result therefore has meaning only against
    // another frame of the same size and scene.
    for (std::size_t i = 4; i < f.rgba.size(); i += 4)
        sum += std::pow(f.rgba[i] - f.rgba[i - 4], 2);
    return sum / (f.rgba.size() / 4);
}

TEST(SyntheticCamera, DrawsEachPictureWhereItsTruthSays) {
    auto camera = Scene();
    ASSERT_TRUE(camera->Capture(0));
    const CameraFrame& f = camera->Frame();
    ASSERT_EQ(f.width, 160);
    ASSERT_EQ(f.height, 120);
    // The index counts from 1, so the first capture is frame 1.
    EXPECT_EQ(f.index, 1u);
    const PictureTruth& truth = camera->Truth()[0];
    EXPECT_TRUE(truth.inFront);
    EXPECT_FLOAT_EQ(truth.visibleFraction, 1.f);
    // Straight ahead: centred, 0.4 m at 1 m under a 60-degree view is 0.4 / (2 tan 30) of the
    // width.
    const float expected = 160 * 0.4f / (2 * std::tan(glm::radians(30.f)));
    // The expected width is 64 / 1.1547, about 55.4 pixels. Corner 0 is the top left and corner 1
    // the top right, which makes their difference the drawn width.
    EXPECT_NEAR(truth.corners[1].x - truth.corners[0].x, expected, 0.01f);
    // Corners 0 and 2 are opposite, so their mean is the picture's centre. Pixel centres lie on
    // whole numbers from 0 to 159, which puts the middle of the frame at 79.5 and not at 80.
    EXPECT_NEAR((truth.corners[0].x + truth.corners[2].x) / 2, 79.5f, 0.01f);
    // The truth is given relative to the camera, with z pointing forward, so this is the distance
    // to the picture in metres.
    EXPECT_NEAR(truth.translation.z, 1.f, 1e-5f);
    EXPECT_NEAR(glm::length(truth.rotation[0] - glm::vec3(1, 0, 0)), 0.f, 1e-5f);
    EXPECT_NEAR(glm::length(truth.rotation[1] - glm::vec3(0, 1, 0)), 0.f, 1e-5f);  // y down
    // The picture's top-left pixels sit just inside the top-left corner.
    const SyntheticPicture& p = camera->Pictures()[0];
    const glm::vec3 topLeft(p.rgba[0], p.rgba[1], p.rgba[2]);
    // The step of 1.5 pixels inwards keeps the rounded sample off the picture's edge, where
    // background could show. The limit of 60, where black and white are about 441 apart, leaves
    // room for the picture being scaled down.
    const glm::vec3 seen = PixelAt(f, truth.corners[0] + glm::vec2(1.5f, 1.5f));
    EXPECT_LT(glm::length(seen - topLeft), 60.f) << seen.x << " " << topLeft.x;
    // The mat lies on the floor ahead, below the horizon (the frame's middle row).
    const PictureTruth& mat = camera->Truth()[1];
    // Rows grow downwards, so a larger y is lower in the frame. Taking the smaller of the two
    // corners makes the check hold for both.
    EXPECT_GT(std::min(mat.corners[0].y, mat.corners[1].y), 59.5f);
    EXPECT_GT(mat.visibleFraction, 0.9f);
}

TEST(SyntheticCamera, PlaysShotsFromTheNextCaptureWithTheirEffects) {
    auto camera = Scene();
    // The names come back sorted, not in the order of the scene text, and the error message below
    // lists them the same way.
    EXPECT_EQ(camera->ShotNames(), (std::vector<std::string>{"dim", "half", "walk"}));
    const engine::Status unknown = camera->PlayShot("run");
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error(), "no shot \"run\" in the synthetic scene (shots: dim, half, walk)");

    ASSERT_TRUE(camera->PlayShot("walk"));
    // PlayShot only selects the shot. Its clock starts at the next capture, whatever time that
    // capture is given, so 10.0 here counts as 0.
    ASSERT_TRUE(camera->Capture(10.0));  // the shot's time 0
    EXPECT_NEAR(camera->CameraPosition().z, 0.f, 1e-6f);
    ASSERT_TRUE(camera->Capture(10.5));
    // Half of the one second between the keys has passed, so the camera has gone half of the 0.5
    // m. The poster, fixed at z = 1, is then 0.75 m away.
    EXPECT_NEAR(camera->CameraPosition().z, 0.25f, 1e-5f);
    EXPECT_NEAR(camera->Truth()[0].translation.z, 0.75f, 1e-5f);
    ASSERT_TRUE(camera->Capture(12.0));  // after the last key the camera stays
    EXPECT_NEAR(camera->CameraPosition().z, 0.5f, 1e-5f);

    ASSERT_TRUE(camera->PlayShot("half"));
    ASSERT_TRUE(camera->Capture(20.0));
    // The occluder covers the left half of the frame and the poster is centred, so half of the
    // poster stays visible.
    EXPECT_NEAR(camera->Truth()[0].visibleFraction, 0.5f, 0.03f);
    // The pixels are copied because the next capture redraws the camera's frame. A reference would
    // compare the new frame with itself.
    const std::vector<std::uint8_t> first = camera->Frame().rgba;
    ASSERT_TRUE(camera->Capture(20.0));
    // Two captures at one time must match byte for byte, so the noise has to follow from the time
    // and not from a running count of captures.
    EXPECT_EQ(camera->Frame().rgba, first);  // the same time, the same noise
    ASSERT_TRUE(camera->Capture(20.1));
    // The shot has a single key, so the camera stands still and only the noise can make this frame
    // differ.
    EXPECT_NE(camera->Frame().rgba, first);

    ASSERT_TRUE(camera->PlayShot("dim"));
    // The time may go back from 20.1 to 0 because the new shot starts its own clock here. The gain
    // then falls from 1 to 0.5 over one second, which halves the mean.
    ASSERT_TRUE(camera->Capture(0));
    const float bright = MeanGrey(camera->Frame());
    ASSERT_TRUE(camera->Capture(1));
    EXPECT_NEAR(MeanGrey(camera->Frame()) / bright, 0.5f, 0.03f);
}

TEST(SyntheticCamera, TorchLightsTheNearFieldAndFocusSharpensOverAFewFrames) {
    auto camera = Scene();
    ASSERT_TRUE(camera->PlayShot("walk"));
    ASSERT_TRUE(camera->Capture(0));
    ASSERT_TRUE(camera->Capture(1));  // 0.5 m from the poster
    const glm::vec2 centre(79.5f, 59.5f);
    const float before = MeanGrey(camera->Frame());
    const glm::vec3 near = PixelAt(camera->Frame(), centre);
    ASSERT_TRUE(camera->SetTorch(true));
    // Capturing again at time 1 keeps the camera and the scene as they were, so the torch alone
    // accounts for the brighter frame.
    ASSERT_TRUE(camera->Capture(1));
    EXPECT_GT(MeanGrey(camera->Frame()), before * 1.3f);
    EXPECT_GT(glm::length(PixelAt(camera->Frame(), centre)), glm::length(near) * 1.2f);
    // The torch goes off before the focus checks, since added light would also change the
    // differences that Sharpness measures.
    ASSERT_TRUE(camera->SetTorch(false));

    // The shot has passed its last key, so the camera no longer moves. From here on, a change in
    // sharpness can come only from the focus.
    ASSERT_TRUE(camera->Capture(2));
    const double sharp = Sharpness(camera->Frame());
    ASSERT_TRUE(camera->SetFocusMode(FocusMode::Auto));
    // The focus run starts with the first capture after the mode is set. A full second separates
    // this capture from the last one, yet it is the blurred one.
    ASSERT_TRUE(camera->Capture(3));
    const double focusing = Sharpness(camera->Frame());
    EXPECT_LT(focusing, sharp * 0.5);
    ASSERT_TRUE(camera->Capture(3.15));
    // Partway through, at 0.15 s, the frame must lie strictly between blurred and sharp. By 0.31 s
    // it must be back to the old sharpness.
    EXPECT_GT(Sharpness(camera->Frame()), focusing);
    EXPECT_LT(Sharpness(camera->Frame()), sharp);
    ASSERT_TRUE(camera->Capture(3.31));
    EXPECT_NEAR(Sharpness(camera->Frame()), sharp, sharp * 1e-6);
}

TEST(CameraCapabilities, TorchAndFocusAreRefusedWhereThereAreNone) {
    std::string withoutBoth = kScene;
    // Position 1 is just after the opening brace. The inserted text ends in a comma, so the scene
    // stays valid JSON.
    withoutBoth.insert(1, R"("torch": false, "focus": false,)");
    auto bare = Scene(withoutBoth);
    EXPECT_EQ(bare->SetTorch(true).error(), "this camera has no torch");
    EXPECT_EQ(bare->SetFocusMode(FocusMode::Continuous).error(), "this camera has a fixed focus");

    // Here the option takes the torch away and not the scene text. Focus is not affected and still
    // works below.
    auto noTorch = OpenCamera("synthetic", {.torch = false});
    ASSERT_TRUE(noTorch) << noTorch.error();
    EXPECT_FALSE((*noTorch)->SetTorch(true));
    EXPECT_TRUE((*noTorch)->SetFocusMode(FocusMode::Auto));

    vireo::test::TempDir dir;
    const auto clip = dir.Path() / "clip.avi";
    // A frame must be captured first, as it becomes the only frame of the clip.
    ASSERT_TRUE((*noTorch)->Capture(0));
    ASSERT_TRUE(WriteVideoFile(clip, {(*noTorch)->Frame()}, 30));
    auto video = OpenCamera("video:" + clip.string());
    ASSERT_TRUE(video) << video.error();
    EXPECT_EQ((*video)->SetTorch(true).error(), "this camera has no torch");
    EXPECT_EQ((*video)->SetFocusMode(FocusMode::Auto).error(), "this camera has no focus control");
}

TEST(VideoCamera, ShowsTheFrameDueAtEachTimeAndReadsItsIntrinsics) {
    vireo::test::TempDir dir;
    std::vector<CameraFrame> frames;
    for (int i = 0; i < 6; ++i) {
        CameraFrame f;
        f.width = 64;
        f.height = 48;
        // The greys are 20, 60, 100, 140, 180 and 220. Steps of 40 are far wider than the
        // tolerance of 3 used below, so a wrong frame can't pass for the right one.
        f.rgba.assign(64 * 48 * 4, static_cast<std::uint8_t>(20 + 40 * i));
        frames.push_back(f);
    }
    const auto clip = dir.Path() / "steps.avi";
    ASSERT_TRUE(WriteVideoFile(clip, frames, 10));
    // The intrinsics are read from the clip's full name plus ".json". The stream is a temporary,
    // so the file is closed and complete before Open looks for it.
    std::ofstream(dir.Path() / "steps.avi.json")
        << R"({"fx": 100, "fy": 100, "cx": 31.5, "cy": 23.5, "width": 64, "height": 48})";
    auto camera = VideoCamera::Open(clip);
    ASSERT_TRUE(camera) << camera.error();
    EXPECT_EQ((*camera)->Intrinsics().fx, 100);
    EXPECT_EQ((*camera)->Intrinsics().cx, 31.5);
    // Frame i is due i / 10 s after the first capture; the last one stays. A capture that
    // shows no new frame keeps the frame, its index and its timestamp.
    struct Step {
        double time;
        int frame;
        std::uint64_t index;
        double timestamp;
    };
    // At 5.35 the elapsed 0.35 s makes frame 3 due. Frame 2 is skipped, and the index goes from 2
    // to 3 because it counts frames shown, not frames in the file. In doubles 5.1 - 5.0 falls just
    // short of 0.1, so plain truncation would still show frame 0 at 5.1.
    for (const Step& step : {Step{5.0, 0, 1, 5.0}, Step{5.05, 0, 1, 5.0}, Step{5.1, 1, 2, 5.1},
                             Step{5.35, 3, 3, 5.35}, Step{5.5, 5, 4, 5.5}, Step{9.0, 5, 4, 5.5}}) {
        ASSERT_TRUE((*camera)->Capture(step.time));
        EXPECT_NEAR(MeanGrey((*camera)->Frame()), 20 + 40 * step.frame, 3) << "at " << step.time;
        EXPECT_EQ((*camera)->Frame().index, step.index) << "at " << step.time;
        // The timestamp is the time of the capture that first showed the frame, not the time it
        // was due: 5.35, not 5.3.
        EXPECT_EQ((*camera)->Frame().timestamp, step.timestamp) << "at " << step.time;
    }
    EXPECT_TRUE((*camera)->Ended());
}

TEST(OpenCamera, NamesAMissingFileOrDeviceAndABadDescription) {
    vireo::test::TempDir dir;
    // The path lies in a fresh temporary directory where no such file is created, so it is missing
    // on every machine.
    const std::string missing = (dir.Path() / "missing").string();
    // This is valid JSON but its picture has no width, so the error has to come from the scene
    // check, with the file's path put in front.
    std::ofstream(dir.Path() / "broken.json") << "{\"pictures\": [{\"name\": \"a\"}]}";
    std::ofstream(dir.Path() / "noise.avi") << "not a video";
    struct Case {
        std::string description, error;
    };
    const std::vector<Case> cases = {
        {"video:" + missing + ".mp4", "no video file " + missing + ".mp4"},
        {"video:" + (dir.Path() / "noise.avi").string(),
         "cannot read the video file " + (dir.Path() / "noise.avi").string()},
        {"video", "video: needs a file (video:FILE)"},
        {"v4l2:" + missing, "no camera device " + missing},
        {"synthetic:" + missing + ".json", "no synthetic scene file " + missing + ".json"},
        {"synthetic:" + (dir.Path() / "broken.json").string(),
         (dir.Path() / "broken.json").string() + ": a picture needs a name and a width in metres"},
        {"webcam", "unknown camera \"webcam\" (synthetic[:FILE], video:FILE or v4l2[:DEVICE])"},
    };
    // The error texts are compared whole, so a change of wording in the cameras must be made here
    // too.
    for (const Case& c : cases) {
        auto camera = OpenCamera(c.description);
        ASSERT_FALSE(camera) << c.description;
        EXPECT_EQ(camera.error(), c.error);
    }
}

TEST(SyntheticCamera, RefusesScenesItCannotDraw) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"[]", "not a JSON object"},
        {R"({"intrinsics": {"width": 4}})", "intrinsics: 16..8192 pixels, fov 1..179 degrees"},
        {R"({"pictures": [{"name": "a", "width": 1, "position": [0, 1]}]})",
         "\"position\" must be [x, y, z]"},
        {R"({"shots": {"s": {"keys": []}}})", "shot \"s\" needs a list of \"keys\""},
        {R"({"shots": {"s": {"keys": [{"t": 1}, {"t": 0}]}}})",
         "shot \"s\": keys out of time order"},
        {R"({"effects": [{"kind": "smoke"}]})", "unknown effect kind \"smoke\""},
        {R"({"effects": [{"kind": "occluder"}]})", "an occluder needs \"rect\": [x, y, w, h]"},
    };
    // FromJson has no path to name, so these errors begin with the fault itself. A width of 4 is
    // under the minimum of 16, and keys at 1 and then 0 run backwards.
    for (const auto& [text, error] : cases) {
        auto camera = SyntheticCamera::FromJson(text);
        ASSERT_FALSE(camera) << text;
        EXPECT_EQ(camera.error(), error);
    }
}

}  // namespace
}  // namespace arsdk
