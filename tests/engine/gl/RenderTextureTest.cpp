// Cameras rendering into render textures, read back and copied through materials.
#include <gtest/gtest.h>

#include "engine/render/Graphics.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "tests/engine/gl/RenderFixture.h"

namespace vireo::test {
namespace {

using RenderTextureTest = RenderFixture;

// The same flip as RenderFixture::At, for bytes that come without a Picture around them. In a 32 x
// 16 texture (16, 8) is row 7, so its red byte is at (7 x 32 + 16) x 4 = 960. The point must lie
// inside the texture.
Rgba PixelOf(const std::vector<std::uint8_t>& rgba, int width, int height, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(height - 1 - y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

std::shared_ptr<engine::Material> InvertMaterial() {
    auto shader = std::make_shared<engine::Shader>("Custom/Invert");
    engine::ShaderPass pass;
    // The matrices and the in_ attributes are used without being declared, as is out_Color in the
    // fragment source, so the engine has to supply those names.
    pass.vertexSource = R"(
out vec2 v_UV;
void main() {
    gl_Position = _MatrixVP * _ObjectToWorld * vec4(in_Position, 1.0);
    v_UV = in_UV;
})";
    // No texture is set on this material: the source given to Blit arrives as _MainTex. Alpha is
    // fixed at 1, so only the colours are inverted.
    pass.fragmentSource = R"(
uniform sampler2D _MainTex;
in vec2 v_UV;
void main() { out_Color = vec4(1.0 - texture(_MainTex, v_UV).rgb, 1.0); })";
    shader->passes.push_back(pass);
    return std::make_shared<engine::Material>("invert", shader);
}

TEST_F(RenderTextureTest, ACameraRendersIntoATextureThatReadsBackAndBlitsThroughAMaterial) {
    struct Case {
        engine::RenderTextureFormat format;
        int samples;
    };
    for (const Case& c : {Case{engine::RenderTextureFormat::RGBA8, 1},
                          Case{engine::RenderTextureFormat::RGBAHalf, 1},
                          Case{engine::RenderTextureFormat::RGBA8, 4}}) {
        SCOPED_TRACE(testing::Message()
                     << "format " << static_cast<int>(c.format) << ", " << c.samples << " samples");
        // Each case needs a new world, or the quad and camera target of the case before would
        // still be there.
        TearDown();
        SetUp();
        // At 16 rows for a view 2 units high, a unit is 8 pixels, so the quad is 4 pixels across
        // around (16, 8).
        auto target = std::make_shared<engine::RenderTexture>("target", 32, 16);
        target->format = c.format;
        target->antiAliasing = c.samples;
        target->depthBits = 24;
        camera->targetTexture = target;
        // A half-unit quad turned by 30 degrees in the middle; the view is 4 x 2 units.
        engine::GameObject* quad =
            AddMesh(engine::Mesh::Quad(), ColorMaterial("Unlit/Color", {1, 0, 0, 1}), {0, 0, 0},
                    glm::vec3(0.5f));
        // The turn is what gives the multisampled case something to find. Unturned, the quad would
        // span exactly x 14..18 and y 6..10, with its edges on pixel borders and no pixel partly
        // covered.
        quad->GetTransform().SetEulerAngles({0, 0, 30});
        Render();

        auto pixels = target->ReadPixels();
        ASSERT_TRUE(pixels) << pixels.error();
        // ReadPixels gives four bytes a pixel whatever the format, so the half-float case has the
        // same size as the others.
        ASSERT_EQ(pixels->size(), 32u * 16u * 4u);
        EXPECT_TRUE(Near(PixelOf(*pixels, 32, 16, 16, 8), {255, 0, 0, 255}));
        EXPECT_TRUE(Near(PixelOf(*pixels, 32, 16, 1, 1), {0, 0, 255, 255}));
        EXPECT_TRUE(Near(PixelOf(*pixels, 32, 16, 30, 14), {0, 0, 255, 255}));
        // Multisampling leaves edge pixels between the two colours.
        int between = 0;
        // Red is 255 in the quad and 0 in the background, so a value well between them marks a
        // blended edge. With one of four samples covered it is about 64. A single sample is either
        // in or out, hence exactly none.
        for (std::size_t i = 0; i < pixels->size(); i += 4)
            if ((*pixels)[i] > 20 && (*pixels)[i] < 235) ++between;
        if (c.samples > 1)
            EXPECT_GT(between, 4);
        else
            EXPECT_EQ(between, 0);

        // Inverted into another texture: cyan where red was, yellow where blue was.
        auto inverted = std::make_shared<engine::RenderTexture>("inverted", 32, 16);
        inverted->format = c.format;
        ASSERT_TRUE(engine::Graphics::Blit(*target, inverted.get(), InvertMaterial().get()));
        auto after = inverted->ReadPixels();
        ASSERT_TRUE(after) << after.error();
        EXPECT_TRUE(Near(PixelOf(*after, 32, 16, 16, 8), {0, 255, 255, 255}));
        EXPECT_TRUE(Near(PixelOf(*after, 32, 16, 1, 1), {255, 255, 0, 255}));

        // A plain copy to the frame, and the frame scaled over the whole screen.
        ASSERT_TRUE(engine::Graphics::Blit(*inverted, nullptr));
        auto frame = engine::Graphics::ReadFrame();
        ASSERT_TRUE(frame) << frame.error();
        // The 32 x 16 texture is stretched over 64 x 64, so frame pixel (32, 32) shows texture
        // pixel (32 / 2, 32 / 4) = (16, 8), and (2, 2) shows (1, 0).
        EXPECT_TRUE(Near(At(*frame, 32, 32), {0, 255, 255, 255}));
        EXPECT_TRUE(Near(At(*frame, 2, 2), {255, 255, 0, 255}));
    }
}

TEST_F(RenderTextureTest, HalfFloatTexturesKeepValuesAboveOne) {
    auto target = std::make_shared<engine::RenderTexture>("hdr", 8, 8);
    target->format = engine::RenderTextureFormat::RGBAHalf;
    camera->targetTexture = target;
    camera->backgroundColor = {0.25f, 0.5f, 0.f, 1.f};
    // A unit is 4 pixels here, so the quad fills columns 2..5 over the full height and leaves the
    // outer columns to the background.
    AddMesh(engine::Mesh::Quad(), ColorMaterial("Unlit/Color", {4, 0.5f, 0, 1}), {0, 0, 0},
            glm::vec3(1.f, 2.f, 1.f));
    Render();
    auto floats = target->ReadPixelsFloat();
    ASSERT_TRUE(floats) << floats.error();
    ASSERT_EQ(floats->size(), 8u * 8u * 4u);
    // Index 144 is column 4 of row 4, inside the quad, and index 0 is a corner pixel outside it.
    // The picture is the same upside down, so row order does not matter.
    const std::size_t middle = (4 * 8 + 4) * 4, corner = 0;
    // 4, 0.5 and 0.25 are exact in half precision, which is why no tolerance is needed.
    EXPECT_FLOAT_EQ((*floats)[middle], 4.f);
    EXPECT_FLOAT_EQ((*floats)[middle + 1], 0.5f);
    EXPECT_FLOAT_EQ((*floats)[corner], 0.25f);
    auto bytes = target->ReadPixels();
    ASSERT_TRUE(bytes);
    EXPECT_EQ((*bytes)[middle], 255) << "clamped to 0..1";
    // 0.25 x 255 = 63.75, rounded to 64.
    EXPECT_EQ((*bytes)[corner], 64);
}

TEST_F(RenderTextureTest, AMaterialSamplesWhatACameraRenderedThisFrame) {
    // A mirror: the second camera sees a green quad into a texture drawn on a quad by the
    // main camera, which runs after it.
    auto mirror = std::make_shared<engine::RenderTexture>("mirror", 16, 16);
    engine::GameObject* eye = world->CreateObject("Mirror camera");
    // Far enough away that neither camera sees the other's surroundings: this one views x 99..101,
    // where nothing stands, so the green in the mirror is its clear colour.
    eye->GetTransform().SetPosition({100, 0, -5});
    auto* second = eye->AddComponent<engine::Camera>();
    // The lower depth puts this camera ahead of the main one; in the other order the quad would be
    // drawn before the mirror had this frame's contents.
    second->depth = -1;
    second->orthographic = true;
    second->orthographicSize = 1;
    second->clearFlags = engine::CameraClearFlags::SolidColor;
    second->backgroundColor = {0, 1, 0, 1};
    second->targetTexture = mirror;
    auto shows = ColorMaterial("Unlit/Texture", {1, 1, 1, 1});
    shows->SetTexture("_MainTex", mirror);
    AddMesh(engine::Mesh::Quad(), shows, {0, 0, 0});
    const engine::Picture frame = Render();
    // The quad is 32 pixels wide around the middle, covering 16..47, so (4, 4) still shows the
    // main camera's blue.
    EXPECT_TRUE(Near(At(frame, 32, 32), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(At(frame, 4, 4), {0, 0, 255, 255}));
}

TEST_F(RenderTextureTest, FailuresAreErrorsNotCrashes) {
    auto empty = std::make_shared<engine::RenderTexture>("empty", 0, 4);
    EXPECT_FALSE(empty->ReadPixels());
    auto ok = std::make_shared<engine::RenderTexture>("ok", 4, 4);
    // InvertMaterial has one pass, index 0, so asking for pass 3 must fail with an error that
    // names the number.
    const engine::Status noPass = engine::Graphics::Blit(*ok, ok.get(), InvertMaterial().get(), 3);
    EXPECT_FALSE(noPass);
    EXPECT_NE(noPass.error().find("no pass 3"), std::string::npos) << noPass.error();
    // Released early so that the texture outlives its renderer. TearDown resets the pointer again,
    // which does nothing once it is null.
    renderer.reset();
    EXPECT_EQ(ok->ReadPixels().error(), "No renderer");
}

}  // namespace
}  // namespace vireo::test
