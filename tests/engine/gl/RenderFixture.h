#pragma once
// A headless renderer over a world with one camera, for pixel tests: the camera sits at the
// origin looking along +Z, orthographic with a half-height of 1, so that at a 64x64 screen
// one world unit is 32 pixels and the point (x, y) is pixel (32 + 32x, 32 + 32y) from the
// bottom-left.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/gl/Renderer.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace vireo::test {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
};

class RenderFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A mesh renderer at `position`, scaled by `scale`, drawn with the material.
    engine::GameObject* AddMesh(std::shared_ptr<engine::Mesh> mesh,
                                std::shared_ptr<engine::Material> material, glm::vec3 position,
                                glm::vec3 scale = glm::vec3(1.f));
    static std::shared_ptr<engine::Material> ColorMaterial(const std::string& shader,
                                                           engine::Color color);
    // Renders and reads the frame back.
    engine::Picture Render();
    // The pixel at (x, y) from the bottom-left, as the screen is addressed.
    static Rgba At(const engine::Picture& picture, int x, int y);
    static void WritePng(const engine::Picture& picture, const std::filesystem::path& path);

    std::unique_ptr<engine::World> world;
    std::unique_ptr<engine::Renderer> renderer;
    engine::Camera* camera = nullptr;
};

// Each channel within `tolerance` of the expected one.
::testing::AssertionResult Near(Rgba actual, Rgba expected, int tolerance = 2);

}  // namespace vireo::test
