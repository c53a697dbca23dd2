// Colliders are hit where their objects are drawn: a crate dropped onto a tilted, scaled
// ground is rendered, and the ray under every pixel hits the collider whose colour the pixel
// shows (edges aside).
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "tests/engine/gl/RenderFixture.h"

namespace vireo::test {
namespace {

class DrawnWhereHit : public RenderFixture {};

TEST_F(DrawnWhereHit, TheRayUnderEachPixelHitsTheColliderDrawnThere) {
    engine::GameObject* ground =
        AddMesh(engine::Mesh::Cube(), ColorMaterial("Unlit/Color", {0, 1, 0, 1}), {0, -0.6f, 0},
                {1.6f, 0.2f, 1.f});
    ground->SetName("Ground");
    ground->GetTransform().SetEulerAngles({0, 0, 8});
    ground->AddComponent<engine::BoxCollider>();
    engine::GameObject* crate =
        AddMesh(engine::Mesh::Cube(), ColorMaterial("Unlit/Color", {1, 0, 0, 1}), {0.2f, 0.7f, 0},
                {0.5f, 0.3f, 0.3f});
    crate->SetName("Crate");
    crate->GetTransform().SetEulerAngles({0, 0, 35});
    crate->AddComponent<engine::BoxCollider>();
    auto* body = crate->AddComponent<engine::Rigidbody>();
    body->constraints = engine::RigidbodyConstraints::FreezePositionZ |
                        engine::RigidbodyConstraints::FreezeRotationX |
                        engine::RigidbodyConstraints::FreezeRotationY;
    world->RunFrames(180, 1 / 60.0);  // lands, tips over, and settles on the slope

    const engine::Picture frame = Render();
    WritePng(frame, "/tmp/vireo-physics-drawn.png");
    int red = 0, green = 0, wrong = 0;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const Rgba c = At(frame, x, y);
            const char* drawn = c.r > 200 && c.g < 50   ? "Crate"
                                : c.g > 200 && c.r < 50 ? "Ground"
                                                        : "";
            red += *drawn == 'C';
            green += *drawn == 'G';
            const engine::Ray ray = camera->ScreenPointToRay({x + 0.5f, y + 0.5f});
            engine::RaycastHit hit;
            const std::string hitName = engine::Physics::Raycast(*world, ray, hit)
                                            ? hit.collider->GetGameObject().Name()
                                            : "";
            wrong += hitName != drawn;
        }
    }
    EXPECT_GT(red, 60);
    EXPECT_GT(green, 200);
    // Only pixels an edge runs through may disagree (the outlines are some 170 pixels long).
    EXPECT_LT(wrong, 20);
    // The crate came to rest on the ground, above it.
    EXPECT_GT(crate->GetTransform().Position().y, -0.5f);
    EXPECT_LT(glm::length(body->Velocity()), 0.05f);
}

}  // namespace
}  // namespace vireo::test
