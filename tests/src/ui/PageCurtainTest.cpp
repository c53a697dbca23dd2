// The curtain: scales its cover in and out on the real-time clock, reports IsAnimating until
// the frame after the cover reaches its end, and switches its canvas off once uncovered.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Screen.h"
#include "engine/ui/UiDump.h"
#include "src/ui/PageCurtain.h"

namespace vireo {
namespace {

// Checks a curtain that grows and shrinks the vertical scale of a cover between 0 and 1, reading
// the scale and the animating flag frame by frame. The fixture builds the objects in code, wires
// the curtain's references by hand and runs one frame before the test acts. With linear easing,
// 0.5 s and frames of 0.125 s, a full run moves 0.25 per frame: four frames reach the end and a
// fifth clears the flag.
struct Curtain : ::testing::Test {
    engine::World world;
    PageCurtain* curtain = nullptr;
    engine::Canvas* canvas = nullptr;
    engine::CanvasGroup* group = nullptr;
    engine::RectTransform* cover = nullptr;

    Curtain() {
        engine::Screen::SetSize(1000, 2000);
        engine::GameObject* root = world.CreateObject("Curtain");
        root->AddComponent<engine::RectTransform>();
        canvas = root->AddComponent<engine::Canvas>();
        group = root->AddComponent<engine::CanvasGroup>();
        engine::GameObject* coverObject = world.CreateObject("Cover", &root->GetTransform());
        cover = coverObject->AddComponent<engine::RectTransform>();
        // Height 0 is the uncovered state; x stays at 1 because only the height is animated.
        coverObject->GetTransform().SetLocalScale({1.f, 0.f, 1.f});
        curtain = root->AddComponent<PageCurtain>();
        curtain->curtainCanvas = canvas;
        curtain->curtainCanvasGroup = group;
        curtain->curtainTransform = cover;
        curtain->animationTime = 0.5f;
        curtain->animationType = EaseType::Linear;
        // Canvas off and group not interactable is the same state that a finished OpenCurtain
        // leaves behind.
        canvas->SetEnabled(false);
        group->interactable = false;
        Frame();
    }
    void Frame() { world.RunFrame(0.125); }
    float Scale() const { return cover->GetTransform().LocalScale().y; }
};

TEST_F(Curtain, ClosesAndOpensFrameByFrameOnRealTime) {
    world.GetTime().SetTimeScale(0.f);
    curtain->CloseCurtain();
    EXPECT_TRUE(canvas->Enabled());
    EXPECT_TRUE(group->interactable);
    // Each check comes before its frame, so the first value is the scale right after the call and
    // 1 is seen with the flag still set.
    for (float expected : {0.f, 0.25f, 0.5f, 0.75f, 1.f}) {
        EXPECT_TRUE(curtain->IsAnimating());
        EXPECT_FLOAT_EQ(Scale(), expected);
        Frame();
    }
    EXPECT_FALSE(curtain->IsAnimating());
    EXPECT_TRUE(canvas->Enabled());  // covered

    curtain->OpenCurtain();
    // The canvas has to stay on even in the last round, where the scale is already 0; the frame
    // after it switches the canvas off.
    for (float expected : {1.f, 0.75f, 0.5f, 0.25f, 0.f}) {
        EXPECT_TRUE(curtain->IsAnimating());
        EXPECT_TRUE(canvas->Enabled());
        EXPECT_FLOAT_EQ(Scale(), expected);
        Frame();
    }
    EXPECT_FALSE(curtain->IsAnimating());
    EXPECT_FALSE(canvas->Enabled());
    EXPECT_FALSE(group->interactable);
}

TEST_F(Curtain, OpeningMidCloseTurnsBackFromTheScaleReached) {
    curtain->CloseCurtain();
    Frame();
    Frame();  // half covered
    curtain->OpenCurtain();
    EXPECT_FLOAT_EQ(Scale(), 0.5f);
    Frame();
    EXPECT_FLOAT_EQ(Scale(), 0.375f);  // 0.5 down to 0 in 0.5 s
    // Three of these frames go from 0.375 through 0.25 and 0.125 to 0, and the fourth ends the
    // animation.
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_FALSE(curtain->IsAnimating());
    EXPECT_FLOAT_EQ(Scale(), 0.f);
    EXPECT_FALSE(canvas->Enabled());
    // The stopped close does not come back to finish later.
    for (int i = 0; i < 8; ++i) Frame();
    // Eight frames are 1 s, twice the animation time, so a close that was still running would have
    // shown by now.
    EXPECT_FLOAT_EQ(Scale(), 0.f);
}

TEST_F(Curtain, DeactivationMidWayDoesNotLeaveItAnimatingForever) {
    curtain->CloseCurtain();
    Frame();
    // Cuts the animation off after one frame, before the step that would normally clear the flag.
    curtain->GetGameObject().SetActive(false);
    Frame();
    curtain->GetGameObject().SetActive(true);
    EXPECT_FALSE(curtain->IsAnimating());
    curtain->CloseCurtain();
    EXPECT_TRUE(curtain->IsAnimating());
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_FALSE(curtain->IsAnimating());
    EXPECT_FLOAT_EQ(Scale(), 1.f);
}

TEST_F(Curtain, ReportsItselfInTheScreenDump) {
    curtain->CloseCurtain();
    // After four frames the scale is 1 but the curtain still counts as animating; the fifth makes
    // the dump say "still".
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_NE(engine::DumpScreen(world).find("curtain still, scale 1.00"), std::string::npos)
        << engine::DumpScreen(world);
}

}  // namespace
}  // namespace vireo
