// Message panels: fades of 10 alpha units per second of scaled time, reversal mid-fade,
// the canvas switched off only at alpha 0, the kept text and the confirm callback.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "src/ui/MessagePanel.h"

namespace vireo {
namespace {

// Frames of 1/32 s: each fade step is 10/32 = 0.3125 of alpha, exact in binary.
constexpr double kFrame = 1.0 / 32.0;

struct Panel : ::testing::Test {
    engine::World world;
    MessagePanel* panel = nullptr;
    engine::Canvas* canvas = nullptr;
    engine::CanvasGroup* group = nullptr;
    engine::Text* text = nullptr;

    Panel() {
        engine::GameObject* root = world.CreateObject("Panel");
        root->AddComponent<engine::RectTransform>();
        canvas = root->AddComponent<engine::Canvas>();
        group = root->AddComponent<engine::CanvasGroup>();
        engine::GameObject* label = world.CreateObject("Message", &root->GetTransform());
        label->AddComponent<engine::RectTransform>();
        text = label->AddComponent<engine::Text>();
        text->text = "Scene text";
        panel = root->AddComponent<MessagePanel>();
        panel->message = text;
        panel->canvasGroup = group;
        panel->canvas = canvas;
        canvas->SetEnabled(false);
        group->alpha = 0.f;
        group->interactable = false;
        Frame();
    }
    void Frame(int n = 1) { world.RunFrames(n, kFrame); }
    // Alphas seen now and after each of the next frames.
    std::vector<float> AlphasOver(int frames) {
        std::vector<float> out{group->alpha};
        for (int i = 0; i < frames; ++i) {
            Frame();
            out.push_back(group->alpha);
        }
        return out;
    }
};

using Alphas = std::vector<float>;

TEST_F(Panel, OpensAtTenAlphaUnitsPerSecondAndStaysOpen) {
    panel->Open();
    EXPECT_TRUE(panel->IsOpen());
    EXPECT_TRUE(canvas->Enabled());
    EXPECT_TRUE(group->interactable);
    EXPECT_EQ(AlphasOver(3), (Alphas{0.3125f, 0.625f, 0.9375f, 1.f}));
    Frame(200);  // a panel never closes itself
    EXPECT_TRUE(panel->IsOpen());
    EXPECT_EQ(group->alpha, 1.f);
    EXPECT_TRUE(canvas->Enabled());
    EXPECT_EQ(text->text, "Scene text");  // Open() keeps the text already shown
}

TEST_F(Panel, CloseMidFadeReversesAndSwitchesTheCanvasOffAtZero) {
    panel->Open("Downloading");
    EXPECT_EQ(text->text, "Downloading");
    Frame();
    EXPECT_EQ(group->alpha, 0.625f);
    panel->Close();
    EXPECT_FALSE(panel->IsOpen());  // at once, though the panel still shows
    EXPECT_EQ(AlphasOver(1), (Alphas{0.3125f, 0.f}));
    EXPECT_TRUE(canvas->Enabled());
    EXPECT_TRUE(group->interactable);  // the controls stay live while fading out
    Frame();
    EXPECT_FALSE(canvas->Enabled());
    Frame(10);
    EXPECT_EQ(group->alpha, 0.f);

    panel->Open();  // the last message is kept
    EXPECT_EQ(text->text, "Downloading");
}

TEST_F(Panel, OpenDuringCloseFadeGoesBackUpFromTheAlphaReached) {
    panel->Open();
    Frame(5);
    panel->Close();
    Frame();
    EXPECT_EQ(group->alpha, 0.375f);
    panel->Open();
    EXPECT_TRUE(panel->IsOpen());
    EXPECT_EQ(AlphasOver(2), (Alphas{0.6875f, 1.f, 1.f}));
    Frame(10);
    EXPECT_TRUE(canvas->Enabled());  // the stopped close never comes back
    EXPECT_EQ(group->alpha, 1.f);
}

TEST_F(Panel, FadesStandStillWhileGameTimeIsStopped) {
    world.GetTime().SetTimeScale(0.f);
    Frame();
    panel->Open();
    Frame(30);
    EXPECT_EQ(group->alpha, 0.f);
    EXPECT_TRUE(canvas->Enabled());
    world.GetTime().SetTimeScale(1.f);
    Frame(4);
    EXPECT_EQ(group->alpha, 1.f);
}

TEST_F(Panel, ConfirmCallsTheArmedCallbackOnceAndLeavesThePanelOpen) {
    panel->ConfirmClicked();  // nothing armed: nothing happens
    int calls = 0;
    panel->confirmButtonClicked = [&] { ++calls; };
    panel->Open();
    Frame(4);
    panel->ConfirmClicked();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(panel->IsOpen());
    Frame(4);
    EXPECT_EQ(group->alpha, 1.f);
    panel->Close();
    Frame(4);
    panel->ConfirmClicked();  // the callback survives closing; its owner clears it
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace vireo
