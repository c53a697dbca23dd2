#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "engine/gl/HeadlessSurface.h"
#include "engine/render/Shader.h"
#include "tests/engine/gl/RenderFixture.h"

namespace vireo::test {
namespace {

using RendererTest = RenderFixture;

TEST_F(RendererTest, DrawsAnUnlitQuadInsideItsRectangleAndTheClearColourAround) {
    // A quad of 1 x 0.5 centred on (0.25, -0.25): pixels x 24..56, y 16..32.
    AddMesh(engine::Mesh::Quad(), ColorMaterial("Unlit/Color", {1, 0, 0, 1}), {0.25f, -0.25f, 0},
            {1.f, 0.5f, 1.f});
    const engine::Picture frame = Render();
    ASSERT_EQ(frame.width, 64);
    ASSERT_EQ(frame.height, 64);
    const Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    for (auto [x, y] : {std::pair{24, 16}, {55, 16}, {24, 31}, {55, 31}, {40, 24}})
        EXPECT_TRUE(Near(At(frame, x, y), red)) << x << "," << y;
    for (auto [x, y] : {std::pair{23, 24}, {56, 24}, {40, 15}, {40, 32}, {0, 0}, {63, 63}})
        EXPECT_TRUE(Near(At(frame, x, y), blue)) << x << "," << y;
}

TEST(HeadlessSurfaceTest, WithoutADriverFailsWithOneClearSentence) {
    // The vendor list is read at the first EGL call, so the check runs in a fresh child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent", 1);
            auto surface = engine::CreateHeadlessSurface();
            std::fprintf(stderr, "%s\n", surface ? "made a surface" : surface.error().c_str());
            std::exit(surface ? 1 : 3);
        },
        ::testing::ExitedWithCode(3),
        "^No OpenGL ES 3.0 driver: [^\n]+ failed \\(EGL_[A-Z_]+\\)\n$");
}

}  // namespace
}  // namespace vireo::test
