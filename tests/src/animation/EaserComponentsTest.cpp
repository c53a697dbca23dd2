// MoveEaser and ScaleEaser driving their object's transform in a small world.
#include <gtest/gtest.h>

#include <glm/vec3.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "src/animation/EaseCore.h"
#include "src/animation/MoveEaser.h"
#include "src/animation/ScaleEaser.h"

namespace vireo {
namespace {

constexpr double kFrame = 0.125;

struct Scene {
    engine::World world;
    engine::GameObject* object = world.CreateObject("Animated");
    engine::Transform& transform = object->GetTransform();
};

TEST(MoveEaser, StartsWhenFirstEnabledAndEndsExactlyOnTheDestination) {
    Scene s;
    auto* move = s.object->AddComponent<MoveEaser>();
    move->moveAnimationType = EaseType::QuadEaseOut;
    move->moveTime = 1.f;
    move->delay = 0.25f;
    move->destination = {5.f, 2.f, -1.f};
    s.transform.SetLocalPosition({1.f, 2.f, 3.f});  // where it is when it starts

    // Frame 1 starts it; the delay and the start frame hold the position for three frames.
    for (int frame = 1; frame <= 3; ++frame) {
        s.world.RunFrame(kFrame);
        EXPECT_EQ(s.transform.LocalPosition(), glm::vec3(1.f, 2.f, 3.f)) << frame;
    }
    s.world.RunFrames(4, kFrame);  // 0.5 s into the move
    EXPECT_EQ(s.transform.LocalPosition(),
              glm::vec3(EaseCore::QuadEaseOut(0.5f, 1.f, 4.f, 1.f), 2.f,
                        EaseCore::QuadEaseOut(0.5f, 3.f, -4.f, 1.f)));
    EXPECT_TRUE(move->moveEaser.AnimationStarted());
    s.world.RunFrames(3, kFrame);
    EXPECT_NE(s.transform.LocalPosition(), move->destination);
    s.world.RunFrame(kFrame);  // 1 s into the move
    EXPECT_EQ(s.transform.LocalPosition(), move->destination);
    EXPECT_TRUE(move->moveEaser.Finished());

    // The routine has ended: the position is no longer driven.
    s.transform.SetLocalPosition({0.f, 0.f, 0.f});
    s.world.RunFrames(5, kFrame);
    EXPECT_EQ(s.transform.LocalPosition(), glm::vec3(0.f));
}

TEST(MoveEaser, RunsOnRealTimeAndRestartsFromWhereTheObjectIs) {
    Scene s;
    auto* move = s.object->AddComponent<MoveEaser>();
    move->moveTime = 1.f;
    move->destination = {8.f, 0.f, 0.f};
    s.world.GetTime().SetTimeScale(0.f);  // paused game: the move still runs
    s.world.RunFrames(5, kFrame);
    EXPECT_EQ(s.transform.LocalPosition(), glm::vec3(4.f, 0.f, 0.f));

    move->destination = {4.f, 8.f, 0.f};
    move->StartAnimation();  // replaces the running move
    s.world.RunFrames(4, kFrame);
    EXPECT_EQ(s.transform.LocalPosition(), glm::vec3(4.f, 4.f, 0.f));
    s.world.RunFrames(4, kFrame);
    EXPECT_EQ(s.transform.LocalPosition(), glm::vec3(4.f, 8.f, 0.f));
}

TEST(ScaleEaser, ScalesOnlyWhenAskedAndEndsExactlyOnTheEndScale) {
    Scene s;
    auto* scale = s.object->AddComponent<ScaleEaser>();
    scale->scaleAnimationType = EaseType::BackEaseOut;
    scale->scaleTime = 0.5f;
    scale->endScale = {2.f, 3.f, 0.5f};
    s.world.RunFrames(10, kFrame);
    EXPECT_EQ(s.transform.LocalScale(), glm::vec3(1.f));  // never starts by itself

    scale->StartAnimation();
    EXPECT_EQ(s.transform.LocalScale(), glm::vec3(1.f));
    s.world.RunFrames(2, kFrame);
    EXPECT_EQ(s.transform.LocalScale().y, EaseCore::BackEaseOut(0.25f, 1.f, 2.f, 0.5f));
    s.world.RunFrame(kFrame);
    EXPECT_NE(s.transform.LocalScale(), scale->endScale);
    s.world.RunFrame(kFrame);
    EXPECT_EQ(s.transform.LocalScale(), scale->endScale);
    EXPECT_TRUE(scale->scaleEaser.Finished());
}

}  // namespace
}  // namespace vireo
