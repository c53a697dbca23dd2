// Where the program shows its frames: a picture of a headless run is the frame the renderer
// drew, a window under a virtual X server (xvfb-run) shows the same picture, a headless run
// that takes no picture needs no graphics driver, and a missing display or driver is one
// line and exit code 2.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace {

using vireo::test::Process;

const std::string kNoDriver = "__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent";

// xvfb-run's path, or empty when it is not installed.
std::string XvfbRun() {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string candidate = folder + "/xvfb-run";
        if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

// A virtual X server for one program, with room for the windows of these tests.
std::vector<std::string> UnderXvfb(const std::string& xvfbRun, std::vector<std::string> argv) {
    argv.insert(argv.begin(), {xvfbRun, "-a", "-s", "-screen 0 640x480x24 -nolisten tcp"});
    return argv;
}

struct Png {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    // The pixel at (x, y), y from the bottom as the screen is addressed.
    std::vector<int> At(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(height - 1 - y) * width + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
};

Png ReadPng(const std::filesystem::path& path) {
    Png png;
    int channels = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &png.width, &png.height, &channels, 4);
    if (!pixels) return {};
    png.rgba.assign(pixels, pixels + static_cast<std::size_t>(png.width) * png.height * 4);
    stbi_image_free(pixels);
    return png;
}

// The two-camera scene at 200x100 for a few frames, shown as `display`, its last frame saved.
std::vector<std::string> CameraRun(const vireo::test::TempDir& dir, const std::string& display) {
    return {VIREO_BINARY,
            "run",
            "--fast",
            "--frames",
            "3",
            "--screen",
            "200x100",
            "--scene",
            std::string(VIREO_E2E_DATA) + "/cameras.json",
            "--data-dir",
            (dir.Path() / ("data" + display)).string(),
            display,
            "--shot",
            (dir.Path() / (display.substr(2) + ".png")).string()};
}

TEST(Display, AHeadlessPictureIsTheFrameAndAWindowShowsTheSamePicture) {
    vireo::test::TempDir dir;
    Process headless(CameraRun(dir, "--headless"));
    ASSERT_EQ(headless.Wait(), 0) << headless.Output();
    const Png picture = ReadPng(dir.Path() / "headless.png");
    ASSERT_EQ(picture.width, 200);
    ASSERT_EQ(picture.height, 100);
    // The second camera clears its viewport red: 10% to 40% across, 60% to 90% up; the first
    // clears the rest blue.
    const std::vector<int> red = {0xE0, 0x10, 0x20, 255}, blue = {0x33, 0x66, 0xCC, 255};
    const struct {
        int x, y;
        const std::vector<int>& colour;
    } points[] = {{21, 61, red},  {78, 88, red},  {50, 75, red},  {18, 75, blue},
                  {50, 58, blue}, {50, 92, blue}, {82, 75, blue}, {150, 25, blue}};
    for (const auto& p : points)
        EXPECT_EQ(picture.At(p.x, p.y), p.colour) << "at " << p.x << ", " << p.y;

    const std::string xvfb = XvfbRun();
    if (xvfb.empty()) GTEST_SKIP() << "xvfb-run is not installed: no window to compare";
    Process window(UnderXvfb(xvfb, CameraRun(dir, "--window")));
    ASSERT_EQ(window.Wait(), 0) << window.Output();
    const Png shown = ReadPng(dir.Path() / "window.png");
    // Equal to the byte: both are read back from the renderer's own frame, drawn by the same
    // driver with the same commands; the window only gets a copy of it.
    EXPECT_EQ(shown.width, picture.width);
    EXPECT_EQ(shown.height, picture.height);
    EXPECT_TRUE(shown.rgba == picture.rgba);
}

TEST(Display, PicturesAreSavedWhereTheRunIsToldAndAnUnwritableOneFailsIt) {
    vireo::test::TempDir dir;
    const std::string data = VIREO_E2E_DATA;
    const auto dumps = dir.Path() / "made" / "for-dumps";  // made by the run
    Process run({VIREO_BINARY, "run", "--fast", "--screen", "1080x1920", "--scene",
                 data + "/screen.json", "--script", data + "/walk.script", "--headless",
                 "--dump-shots", dumps.string(), "--data-dir", dir.Path().string()});
    ASSERT_EQ(run.Wait(), 0) << run.Output();
    const Png dumped = ReadPng(dumps / "01-screen.png");
    EXPECT_EQ(dumped.width, 1080);
    EXPECT_EQ(dumped.height, 1920);

    const std::string nowhere = (dir.Path() / "missing" / "last.png").string();
    Process unwritable({VIREO_BINARY, "run", "--fast", "--frames", "2", "--headless", "--shot",
                        nowhere, "--data-dir", dir.Path().string()});
    EXPECT_EQ(unwritable.Wait(), 1) << unwritable.Output();
    EXPECT_NE(unwritable.Output().find("Could not save the picture of the last frame: cannot "
                                       "write " +
                                       nowhere + ": No such file or directory"),
              std::string::npos)
        << unwritable.Output();
}

TEST(Display, AHeadlessRunThatTakesNoPictureNeedsNoDriver) {
    vireo::test::TempDir dir;
    Process run({"/usr/bin/env", kNoDriver, VIREO_BINARY, "run", "--fast", "--frames", "30",
                 "--headless", "--data-dir", dir.Path().string()});
    EXPECT_EQ(run.Wait(), 0) << run.Output();
}

// A display number with no X server behind it.
std::string AbsentDisplay() {
    int n = 4242;
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))) ++n;
    return ":" + std::to_string(n);
}

TEST(Display, NoDisplayOrNoDriverIsOneLineAndExitCodeTwo) {
    vireo::test::TempDir dir;
    const std::string data = dir.Path().string();
    const std::string absent = AbsentDisplay();
    struct Case {
        const char* name;
        std::vector<std::string> argv;
        std::string line;  // how the only line of output starts
    };
    std::vector<Case> cases = {
        {"a window and no display",
         {VIREO_BINARY, "run", "--window", "--data-dir", data},
         "vireo: cannot open a window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"},
        {"a window and a display with nothing there",
         {"/usr/bin/env", "DISPLAY=" + absent, VIREO_BINARY, "run", "--window", "--data-dir", data},
         "vireo: cannot open a window: cannot reach the display DISPLAY=" + absent},
        {"a picture and no driver",
         {"/usr/bin/env", kNoDriver, VIREO_BINARY, "run", "--headless", "--shot",
          (dir.Path() / "x.png").string(), "--data-dir", data},
         "vireo: No OpenGL ES 3.0 driver: "},
    };
    if (const std::string xvfb = XvfbRun(); !xvfb.empty()) {
        cases.push_back({"a window and no driver",
                         UnderXvfb(xvfb, {"/usr/bin/env", kNoDriver, VIREO_BINARY, "run",
                                          "--window", "--data-dir", data}),
                         "vireo: No OpenGL ES 3.0 driver: "});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Process run(c.argv);
        EXPECT_EQ(run.Wait(), 2) << run.Output();
        const std::string& out = run.Output();
        EXPECT_EQ(out.rfind(c.line, 0), 0u) << out;
        EXPECT_EQ(out.find('\n'), out.size() - 1) << out;  // one line
    }
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "x.png"));
}

}  // namespace
