/*
 * Builds a fresh world, headless renderer and orthographic camera for each test, and turns a
 * rendered frame into pixels that can be compared. A test adds objects to the world, calls Render
 * to step and draw it once, then picks pixels with At and judges them with Near. The renderer is
 * made over the world, so SetUp creates the world first and TearDown releases it last. A test may
 * call TearDown and SetUp itself to start again from an empty scene.
 */
#include "tests/engine/gl/RenderFixture.h"

#include <cstdlib>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include "engine/input/Screen.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"

namespace vireo::test {

void RenderFixture::SetUp() {
    engine::Screen::SetSize(64, 64);
    world = std::make_unique<engine::World>();
    auto made = engine::Renderer::CreateHeadless(*world);
    ASSERT_TRUE(made) << made.error();
    renderer = std::move(*made);
    engine::GameObject* eye = world->CreateObject("Camera");
    eye->SetTag("MainCamera");
    eye->GetTransform().SetPosition({0, 0, -5});
    camera = eye->AddComponent<engine::Camera>();
    camera->orthographic = true;
    camera->orthographicSize = 1.f;
    camera->clearFlags = engine::CameraClearFlags::SolidColor;
    camera->backgroundColor = {0.f, 0.f, 1.f, 1.f};
}

void RenderFixture::TearDown() {
    // The renderer was created from a reference to the world, so it goes first, while that world
    // still exists.
    renderer.reset();
    world.reset();
}

engine::GameObject* RenderFixture::AddMesh(std::shared_ptr<engine::Mesh> mesh,
                                           std::shared_ptr<engine::Material> material,
                                           glm::vec3 position, glm::vec3 scale) {
    // The name is read here because the mesh pointer is moved from below and is null afterwards.
    engine::GameObject* o = world->CreateObject(mesh->Name());
    o->GetTransform().SetPosition(position);
    o->GetTransform().SetLocalScale(scale);
    o->AddComponent<engine::MeshFilter>()->mesh = std::move(mesh);
    o->AddComponent<engine::MeshRenderer>()->sharedMaterials = {std::move(material)};
    return o;
}

std::shared_ptr<engine::Material> RenderFixture::ColorMaterial(const std::string& shader,
                                                               engine::Color color) {
    auto m = std::make_shared<engine::Material>(shader, engine::Shader::Find(shader));
    m->SetColor("_Color", color);
    return m;
}

engine::Picture RenderFixture::Render() {
    world->RunFrame(1 / 60.0);
    auto s = renderer->RenderNow(*world);
    // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a function
    // returning a Picture cannot do. A failed read-back therefore yields a default Picture.
    EXPECT_TRUE(s) << s.error();
    auto frame = renderer->ReadFrame();
    EXPECT_TRUE(frame) << frame.error();
    return frame ? *frame : engine::Picture{};
}

Rgba RenderFixture::At(const engine::Picture& p, int x, int y) {
    // Outside the picture every channel is -1. The alpha is what makes this fail against opaque
    // black, since a -1 in the colours is within Near's default tolerance of 0.
    if (x < 0 || y < 0 || x >= p.width || y >= p.height) return {-1, -1, -1, -1};
    // Rows are stored from the top, so in a frame 64 high y = 0 is row 63.
    const std::size_t i = (static_cast<std::size_t>(p.height - 1 - y) * p.width + x) * 4;
    return {p.rgba[i], p.rgba[i + 1], p.rgba[i + 2], p.rgba[i + 3]};
}

void RenderFixture::WritePng(const engine::Picture& p, const std::filesystem::path& path) {
    stbi_write_png(path.c_str(), p.width, p.height, 4, p.rgba.data(), p.width * 4);
}

::testing::AssertionResult Near(Rgba a, Rgba e, int tolerance) {
    // The tolerance is inclusive and applies to each channel alone, alpha included; differences
    // are not added up.
    if (std::abs(a.r - e.r) <= tolerance && std::abs(a.g - e.g) <= tolerance &&
        std::abs(a.b - e.b) <= tolerance && std::abs(a.a - e.a) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.r << ", " << a.g << ", " << a.b << ", " << a.a << ") is not within "
           << tolerance << " of (" << e.r << ", " << e.g << ", " << e.b << ", " << e.a << ")";
}

}  // namespace vireo::test
