// Particles on screen: a burst is drawn as camera-facing discs inside the area its size
// gives, whichever way the emitter turns, alpha-blended or added to what is behind.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Shader.h"
#include "tests/engine/gl/RenderFixture.h"

namespace vireo::test {
namespace {

using ParticleDraw = RenderFixture;

// A burst of still particles at (0.5, 0.5): a disc 0.5 across, 16 pixels about (48, 48).
engine::ParticleSystem* Burst(engine::World& world, glm::quat turn) {
    engine::GameObject* o = world.CreateObject("Burst");
    o->GetTransform().SetPosition({0.5f, 0.5f, 0.f});
    o->GetTransform().SetLocalRotation(turn);
    auto* fx = o->AddComponent<engine::ParticleSystem>();
    fx->emissionRate = 0.f;
    fx->bursts = {{0.f, 20.f}};
    fx->shape = engine::ParticleShape::Sphere;
    fx->shapeRadius = 0.f;
    fx->startSpeed = 0.f;
    fx->startSize = 0.5f;
    fx->startColor = {1.f, 0.f, 0.f, 1.f};
    return fx;
}

TEST_F(ParticleDraw, ABurstDrawsInsideItsAreaFacingTheCamera) {
    const Rgba kBlue{0, 0, 255, 255}, kRed{255, 0, 0, 255};
    for (float degrees : {0.f, 90.f, 180.f}) {
        TearDown();
        SetUp();
        auto* fx = Burst(*world, glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)));
        const engine::Picture frame = Render();
        ASSERT_EQ(fx->ParticleCount(), 20);
        if (degrees == 90.f) WritePng(frame, "/tmp/vireo-particles-burst.png");
        EXPECT_TRUE(Near(At(frame, 48, 48), kRed)) << degrees;
        EXPECT_TRUE(Near(At(frame, 45, 50), kRed)) << degrees;
        int covered = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                if (Near(At(frame, x, y), kBlue, 0)) continue;
                ++covered;
                const float dx = x + 0.5f - 48.f, dy = y + 0.5f - 48.f;
                EXPECT_LE(dx * dx + dy * dy, 8.1f * 8.1f) << x << "," << y;  // in the disc
            }
        // A disc of radius 8 pixels (its soft rim, 20 particles deep, shows almost to the edge),
        // not a square.
        EXPECT_GT(covered, 3.14f * 6.f * 6.f) << degrees;
        EXPECT_TRUE(Near(At(frame, 48, 57), kBlue, 0));  // past the rim
    }
}

TEST_F(ParticleDraw, AdditiveParticlesAddToWhatIsBehind) {
    auto* fx = Burst(*world, glm::quat(1, 0, 0, 0));
    auto additive =
        std::make_shared<engine::Material>("Additive", engine::Shader::Find("Particles/Additive"));
    fx->GetGameObject().GetComponent<engine::MeshRenderer>()->sharedMaterials = {additive};
    fx->startColor = {0.25f, 0.f, 0.f, 1.f};
    const engine::Picture frame = Render();
    // 20 particles of a quarter red over blue: red saturates, blue stays.
    EXPECT_TRUE(Near(At(frame, 48, 48), {255, 0, 255, 255}));
    EXPECT_TRUE(Near(At(frame, 20, 20), {0, 0, 255, 255}));
}

}  // namespace
}  // namespace vireo::test
