// vireo-targets: a database built from a picture file is described and tracks a clip filmed
// of that picture, one JSON line a frame; bad arguments are named.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

#include "arsdk/camera/SyntheticCamera.h"
#include "arsdk/camera/VideoCamera.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace {

using vireo::test::Process;

// The two pictures differ in detail and place. "plain" is weak, which should draw the build
// warning, and stands 5 to the side at a depth of only 0.6, far outside a 60 degree view, so it
// should never get a pose.
const char* kScene = R"({
  "intrinsics": {"width": 320, "height": 240, "fov": 60},
  "pictures": [{"name": "poster", "width": 0.25, "pattern": 9, "position": [0, 1.4, 0.6]},
               {"name": "plain", "width": 0.25, "pattern": 9, "detail": "weak", "position": [5, 1.4, 0.6]}],
  "shots": {"look": {"keys": [{"t": 0, "position": [0, 1.4, 0], "target": [0, 1.4, 1]},
                              {"t": 1, "position": [0.05, 1.4, 0], "target": [0, 1.4, 1]}]}}
})";

TEST(TargetsTool, BuildsDescribesAndTracksAFilmedClip) {
    vireo::test::TempDir dir;
    auto camera = arsdk::SyntheticCamera::FromJson(kScene);
    ASSERT_TRUE(camera) << camera.error();
    // Files are named after the scene's pictures, because the tool's output is expected to use
    // those names for its targets.
    for (const arsdk::SyntheticPicture& p : (*camera)->Pictures()) {
        const std::string file = (dir.Path() / (p.name + ".png")).string();
        ASSERT_TRUE(stbi_write_png(file.c_str(), p.pixelWidth, p.pixelHeight, 4, p.rgba.data(),
                                   p.pixelWidth * 4));
    }
    const std::string tool = VIREO_TARGETS_BINARY;
    const std::string out = (dir.Path() / "db").string();
    // The widths repeat those of the scene, so that the poses the tool reports can be compared
    // with the camera's truth in the same scale.
    Process build({tool, "build", (dir.Path() / "poster.png").string() + "=0.25",
                   (dir.Path() / "plain.png").string() + "=0.25", "--name", "shop", "-o", out});
    ASSERT_EQ(build.Wait(), 0) << build.Output();
    // A weak picture is still built, with exit code 0 and a warning. The text is matched only up
    // to the number, which may change.
    EXPECT_NE(build.Output().find("warning: plain: only "), std::string::npos) << build.Output();

    Process info({tool, "info", out + "/shop.dat"});
    ASSERT_EQ(info.Wait(), 0) << info.Output();
    // The height follows from the picture's shape: 0.25 wide at 4:3 gives 0.1875.
    EXPECT_NE(info.Output().find("database shop: 2 targets\n  poster: 0.25 x 0.1875 m, "),
              std::string::npos)
        << info.Output();

    ASSERT_TRUE((*camera)->PlayShot("look"));
    std::vector<arsdk::CameraFrame> frames;
    std::vector<arsdk::PictureTruth> truths;
    // Eight frames at 30 a second end at 7/30, about 0.23, well inside the shot's keys from 0 to
    // 1.
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE((*camera)->Capture(i / 30.0));
        frames.push_back((*camera)->Frame());
        // Index 0 is the poster, the first picture in the scene; its corners and depth are the
        // reference below.
        truths.push_back((*camera)->Truth()[0]);
    }
    const auto clip = dir.Path() / "clip.avi";
    // The rate must match the capture step of 1/30, or the times checked below would drift.
    ASSERT_TRUE(arsdk::WriteVideoFile(clip, frames, 30));
    std::ofstream(dir.Path() / "camera.json") << R"({"fov": 60})";
    Process track({tool, "track", out + "/shop.xml", clip.string(), "--intrinsics",
                   (dir.Path() / "camera.json").string()});
    ASSERT_EQ(track.Wait(), 0) << track.Output();
    std::istringstream lines(track.Output());
    std::string line;
    int frame = 0;
    while (std::getline(lines, line)) {
        const nlohmann::json j = nlohmann::json::parse(line);
        // Both targets are listed in every line, even the one out of view.
        ASSERT_EQ(j["targets"].size(), 2u);
        const nlohmann::json& poster = j["targets"][0];
        EXPECT_EQ(poster["name"], "poster");
        EXPECT_NEAR(j["time"].get<double>(), frame / 30.0, 1e-3);
        // The status is expected to change once: 2 on the first frame, then 3 on the rest.
        EXPECT_EQ(poster["status"], frame == 0 ? 2 : 3) << line;
        // Stops here when corners are missing, as the loop below indexes all four.
        ASSERT_EQ(poster["corners"].size(), 4u) << line;
        for (int c = 0; c < 4; ++c) {
            // Corners may be off by 2 pixels in the 320 x 240 picture, and the depth below by
            // 0.02.
            EXPECT_NEAR(poster["corners"][c][0].get<float>(), truths[frame].corners[c].x, 2.f);
            EXPECT_NEAR(poster["corners"][c][1].get<float>(), truths[frame].corners[c].y, 2.f);
        }
        EXPECT_NEAR(poster["translation"][2].get<float>(), truths[frame].translation.z, 0.02f);
        EXPECT_EQ(j["targets"][1]["statusName"], "no pose");
        ++frame;
    }
    // With no output the loop would check nothing, so the number of lines is checked too.
    EXPECT_EQ(frame, 8);
}

TEST(TargetsTool, NamesWhatItCannotUse) {
    vireo::test::TempDir dir;
    const std::string tool = VIREO_TARGETS_BINARY;
    const std::string missing = (dir.Path() / "missing.png").string();
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // The three build cases all name a missing picture, but only the first has a valid width. The
    // other two show that a malformed argument is reported rather than the missing file.
    const std::vector<Case> cases = {
        {{"build", missing + "=0.2", "--name", "a", "-o", dir.Path().string()},
         "cannot read " + missing},
        {{"build", missing, "--name", "a", "-o", dir.Path().string()},
         missing + ": expected PICTURE=WIDTH (the printed width in metres)"},
        {{"build", missing + "=wide", "--name", "a", "-o", dir.Path().string()},
         missing + "=wide: the printed width must be a number of metres above 0"},
        {{"info", (dir.Path() / "none.xml").string()},
         "no target database file " + (dir.Path() / "none.xml").string()},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {tool};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        Process p(argv);
        EXPECT_EQ(p.Wait(), 1) << c.args[0];
        // The whole output is compared, so an extra line or a second message fails the test.
        EXPECT_EQ(p.Output(), "vireo-targets: " + c.error + "\n");
    }
}

}  // namespace
