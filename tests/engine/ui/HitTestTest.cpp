// Which element is under a finger: drawing order, canvases by sort order, what lets
// touches through; fade groups nesting; taps reaching controls only when interactable.
#include <gtest/gtest.h>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Raycast.h"
#include "engine/ui/Selectable.h"
#include "tests/engine/ui/UiTestKit.h"

namespace engine {
namespace {

using test::Placement;

// Checks which UI element lies under a point and whether a tap there reaches a control. HitScene
// lays out overlapping boxes on two canvases, and At names the topmost one hit. The table test
// builds a new scene for each case, changes one aspect and asks again. Further tests combine
// nested fade groups without any canvas, and send real taps through the event system to two
// overlapping buttons, counting clicks.
struct HitScene : test::UiScene {
    GameObject* overlayCanvas = nullptr;
    GameObject *back, *panel, *icon, *later, *overlay;
    HitScene() {
        // The overlay canvas comes first in the hierarchy but sorts above.
        overlayCanvas = MakeCanvas("OverlayCanvas", 1);
        world.Destroy(canvas);
        // Destroyed objects go at the end of a frame, so one is run to clear the old canvas before
        // its replacement is made.
        world.RunFrame(1 / 60.0);
        canvas = MakeCanvas("Canvas", 0);
        // Anchors at opposite corners with no extra size make this fill the canvas, so points that
        // miss the other boxes land here.
        back = ImageBox("Back", canvas, {{0, 0}, {1, 1}, {0, 0}, {0, 0}});
        panel = ImageBox("Panel", canvas,
                         {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400}});  // 300..700, 800..1200
        icon = ImageBox("Icon", panel);                                      // 450..550, 950..1050
        later = ImageBox("Later", canvas,
                         {{0.5f, 0.5f}, {0.5f, 0.5f}, {200, 0}, {200, 200}});  // 600..800
        overlay = ImageBox("Overlay", overlayCanvas, {{0, 0}, {0, 0}, {0, 0}, {200, 200}, {0, 0}});
    }
    // Gives the name of the topmost object, or "-" when nothing is hit, so that the tables can
    // compare plain text.
    std::string At(glm::vec2 p) {
        GameObject* o = RaycastUi(world, p).object;
        return o ? o->Name() : "-";
    }
};

// The scene is kept apart from the test base class so that the table test below can create one for
// each case.
struct HitTest : ::testing::Test, HitScene {};

TEST_F(HitTest, TopmostIsDrawnLast) {
    EXPECT_EQ(At({500, 1000}), "Icon");   // a child over its parent
    EXPECT_EQ(At({650, 1000}), "Later");  // a later sibling over an earlier one
    EXPECT_EQ(At({350, 1000}), "Panel");
    EXPECT_EQ(At({500, 1500}), "Back");
    EXPECT_EQ(At({100, 100}), "Overlay");  // a canvas sorted higher, though earlier
    EXPECT_TRUE(IsOverUi(world, {900, 1900}));
    std::vector<UiHit> all;
    // Lists the hits from front to back. "Later" starts at x 600 and the overlay stays in its
    // corner, so neither is under this point.
    RaycastAllUi(world, {500, 1000}, all);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].object, icon);
    EXPECT_EQ(all[1].object, panel);
    EXPECT_EQ(all[2].object, back);
}

TEST(HitTests, WhatLetsTouchesThrough) {
    // One change to a new scene, the point to probe and the name expected there. No frame runs in
    // between, so hit testing has to see each change at once.
    struct Case {
        const char* what;
        std::function<void(HitScene&)> change;
        glm::vec2 at;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"a graphic that is no raycast target",
         [](HitScene& t) { t.icon->GetComponent<Image>()->raycastTarget = false; },
         {500, 1000},
         "Panel"},
        {"a disabled graphic",
         [](HitScene& t) { t.icon->GetComponent<Image>()->SetEnabled(false); },
         {500, 1000},
         "Panel"},
        {"an inactive object", [](HitScene& t) { t.panel->SetActive(false); }, {500, 1000}, "Back"},
        {"a group that passes touches",
         [](HitScene& t) { t.panel->AddComponent<CanvasGroup>()->blocksRaycasts = false; },
         {500, 1000},
         "Back"},
        {"a passing group overridden below",
         [](HitScene& t) {
             // The flag reaches down to the icon inside the panel, so the touch falls past both to
             // "Back".
             t.panel->AddComponent<CanvasGroup>()->blocksRaycasts = false;
             // Cuts the icon off from the panel's group, so it catches touches again.
             t.icon->AddComponent<CanvasGroup>()->ignoreParentGroups = true;
         },
         {500, 1000},
         "Icon"},
        {"a transparent group still catches touches",
         [](HitScene& t) { t.panel->AddComponent<CanvasGroup>()->alpha = 0.f; },
         {500, 1000},
         "Icon"},
        {"a nested canvas, disabled (not drawn)",
         [](HitScene& t) {
             // The raycaster alone is not enough: a disabled canvas takes everything below it out
             // of hit testing.
             t.panel->AddComponent<Canvas>()->SetEnabled(false);
             t.panel->AddComponent<GraphicRaycaster>();
         },
         {500, 1000},
         "Back"},
        {"a nested canvas without an enabled raycaster (drawn, untouchable)",
         [](HitScene& t) {
             // A nested canvas takes its graphics away from the root's raycaster, so they can be
             // touched only through a raycaster of their own.
             t.panel->AddComponent<Canvas>();
             t.panel->AddComponent<GraphicRaycaster>()->SetEnabled(false);
         },
         {500, 1000},
         "Back"},
        {"the root canvas's raycaster off",
         [](HitScene& t) { t.canvas->GetComponent<GraphicRaycaster>()->SetEnabled(false); },
         {500, 1000},
         "-"},
        {"the overlay sorted below",
         [](HitScene& t) { t.overlayCanvas->GetComponent<Canvas>()->sortingOrder = -1; },
         {100, 100},
         "Back"},
        {"a clip around the panel cuts the icon",
         [](HitScene& t) {
             // The clip spans 300..700. The point at x 260 is on the icon but outside the clip and
             // the panel, so "Back" gets it.
             t.panel->AddComponent<RectMask2D>();
             RectOf(*t.icon)->anchoredPosition = {-200, 0};  // 250..350: half outside the panel
         },
         {260, 1000},
         "Back"},
        {"inside the clip the icon is touched",
         [](HitScene& t) {
             // Same clip and same shift, but x 340 lies both in the clip and on the icon.
             t.panel->AddComponent<RectMask2D>();
             RectOf(*t.icon)->anchoredPosition = {-200, 0};
         },
         {340, 1000},
         "Icon"},
        {"a scaled-away object",
         [](HitScene& t) {
             // A zero scale leaves no area to hit, for the panel or for the icon inside it.
             t.panel->GetTransform().SetLocalScale({0, 0, 1});
         },
         {500, 1000},
         "Back"},
    };
    for (const Case& c : cases) {
        // A new scene for each row keeps the changes from adding up.
        HitScene fresh;
        c.change(fresh);
        EXPECT_EQ(fresh.At(c.at), c.expected) << c.what;
    }
}

// The leaf has no group of its own, so its results come from the two groups above it.
TEST(FadeGroups, NestedAlphasAndFlagsCombine) {
    World world;
    GameObject* outer = world.CreateObject("Outer");
    GameObject* inner = world.CreateObject("Inner", &outer->GetTransform());
    GameObject* leaf = world.CreateObject("Leaf", &inner->GetTransform());
    auto* a = outer->AddComponent<CanvasGroup>();
    auto* b = inner->AddComponent<CanvasGroup>();
    struct Case {
        float outerAlpha, innerAlpha;
        bool outerInteractable, innerInteractable, innerIgnores, outerEnabled;
        float alpha;
        bool interactable;
    };
    const std::vector<Case> cases = {
        {1, 1, true, true, false, true, 1, true},
        {0.5f, 0.5f, true, true, false, true, 0.25f, true},
        {0.5f, 0.5f, false, true, false, true, 0.25f, false},
        {0.5f, 0.5f, false, true, true, true, 0.5f, true},  // ignores its parents
        {0.5f, 0.5f, true, false, true, true, 0.5f, false},
        {0.5f, 0.8f, false, true, false, false, 0.8f, true},  // a disabled group counts for nothing
        {2.f, -1.f, true, true, false, true, 0.f, true},      // alphas are clamped
    };
    // The two groups are reused, so each row sets all six inputs and does not depend on the row
    // before.
    for (const Case& c : cases) {
        a->alpha = c.outerAlpha;
        b->alpha = c.innerAlpha;
        a->interactable = c.outerInteractable;
        b->interactable = c.innerInteractable;
        b->ignoreParentGroups = c.innerIgnores;
        a->SetEnabled(c.outerEnabled);
        // Alphas multiply down the tree: 0.5 times 0.5 is 0.25. With 2 and -1 each is clamped
        // first, giving 1 times 0.
        EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*leaf), c.alpha);
        // Each enabled group that counts must allow interaction; one refusal is enough to block
        // it.
        EXPECT_EQ(CanvasGroup::AllowsInteraction(*leaf), c.interactable);
    }
}

// Two buttons, one covering the whole canvas and a smaller one in front of it, so a touch that
// slips past the front button shows up as a click on the back one.
struct Taps : test::UiTest {
    int backClicks = 0, frontClicks = 0;
    Button* front = nullptr;
    GameObject* panel = nullptr;
    Taps() {
        GameObject* backObj = ImageBox("BackButton", canvas, {{0, 0}, {1, 1}, {0, 0}, {0, 0}});
        backObj->AddComponent<Button>()->onClick.AddListener(
            [this](const Value&) { ++backClicks; });
        // Carries no image, so although it covers the canvas it lets taps through to the back
        // button. It is there to hold a fade group.
        panel = Box("Panel", canvas, {{0, 0}, {1, 1}, {0, 0}, {0, 0}});
        GameObject* frontObj = ImageBox("FrontButton", panel);
        front = frontObj->AddComponent<Button>();
        front->onClick.AddListener([this](const Value&) { ++frontClicks; });
        // Covers the front button with a graphic that catches touches but has no click handler of
        // its own.
        GameObject* label = ImageBox("Label", frontObj, {{0, 0}, {1, 1}, {0, 0}, {0, 0}});
        (void)label;
        Frame();
    }
};

TEST_F(Taps, ClicksReachInteractableControlsOnly) {
    Tap({500, 1000});  // on the label: the click goes up to its button
    EXPECT_EQ(frontClicks, 1);
    EXPECT_EQ(backClicks, 0);
    Tap({100, 100});
    EXPECT_EQ(backClicks, 1);

    // A fade group that forbids interaction: the button catches the touch and does nothing.
    auto* group = panel->AddComponent<CanvasGroup>();
    group->interactable = false;
    Tap({500, 1000});
    EXPECT_EQ(frontClicks, 1);
    // An unchanged count here shows that the blocked button did not let the tap through to the one
    // behind it.
    EXPECT_EQ(backClicks, 1);
    group->interactable = true;
    front->interactable = false;
    Tap({500, 1000});
    EXPECT_EQ(frontClicks, 1);
    EXPECT_EQ(backClicks, 1);
    front->interactable = true;

    // Pressed on the button, released elsewhere: no click anywhere.
    finger.Press(0, {500, 1000});
    Frame();
    // The same finger moves while held. The release then happens over the back button, but a click
    // needs the press and the release on the same control.
    finger.Press(0, {100, 100});
    Frame();
    finger.Release(0);
    Frame();
    EXPECT_EQ(frontClicks, 1);
    EXPECT_EQ(backClicks, 1);

    // Two fingers at once tap two buttons.
    finger.Press(0, {500, 1000});
    // The first argument tells the fingers apart, so each has its own press target.
    finger.Press(1, {100, 100});
    Frame();
    finger.Release(0);
    finger.Release(1);
    Frame();
    EXPECT_EQ(frontClicks, 2);
    EXPECT_EQ(backClicks, 2);
    // Both fingers are already up, but the frame that handles their release still counts them; the
    // next one does not.
    EXPECT_TRUE(EventSystem::Current()->IsPointerOverGameObject());  // ended touches count
    Frame();
    EXPECT_FALSE(EventSystem::Current()->IsPointerOverGameObject());
    finger.Press(3, {100, 100});
    Frame();
    // With an index, only that finger is asked about: 3 is down over the back button and 4 was
    // never pressed.
    EXPECT_TRUE(EventSystem::Current()->IsPointerOverGameObject(3));
    EXPECT_FALSE(EventSystem::Current()->IsPointerOverGameObject(4));
}

}  // namespace
}  // namespace engine
