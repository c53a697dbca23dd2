// Layout helpers: fitters that size rectangles after the layout has run, the AR overlay fit
// between the bars, overlay canvas scaling, and the page-indicator dots of a paging view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/scene/SceneFile.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollSnap.h"
#include "src/ui/ArUiTools.h"
#include "src/ui/HorizontalSnapScrollBar.h"
#include "src/ui/LayoutFitters.h"
#include "src/ui/WidgetRegister.h"
#include "tests/engine/ui/UiTestKit.h"

namespace vireo {
namespace {

using engine::test::Placement;
using engine::test::UiTest;

// Runs the layout helpers inside a canvas and compares the resulting rectangles with sizes worked
// out by hand. The fitters wait for the layout before they write, so the tests step through frames
// and some check the state in between. The bar tests share one scaled canvas whose bars ArUiTools
// measures, and RectFit finds that object through the static Instance. The pager tests load a
// scene in which the paging view's events build and update the dots, so they act on the pages and
// then read the dots.
struct Fitters : UiTest {};

// The size along the chosen axis becomes the other side times the child count times the ratio: 200
// * 4 * 0.5 = 400 high, then 100 * 3 * 2 = 600 wide. Without children it becomes 0.
TEST_F(Fitters, AspectRatioListFitterSizesByChildCountAfterOneFrame) {
    struct Case {
        engine::RectAxis axis;
        glm::vec2 size;
        int children;
        float ratio;
        glm::vec2 expected;
    } cases[] = {
        {engine::RectAxis::Vertical, {200, 50}, 4, 0.5f, {200, 400}},
        {engine::RectAxis::Horizontal, {50, 100}, 3, 2.f, {600, 100}},
        {engine::RectAxis::Vertical, {200, 50}, 0, 0.5f, {200, 0}},
    };
    for (const Case& c : cases) {
        engine::GameObject* list =
            Box("List", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, c.size});
        for (int i = 0; i < c.children; ++i) Box("Item", list);
        auto* fitter = list->AddComponent<AspectRatioListFitter>();
        fitter->fitOnAxis = c.axis;
        fitter->ratio = c.ratio;
        Frame();  // started; waiting for the layout
        EXPECT_EQ(engine::RectOf(*list)->GetRect().Size(), c.size);
        Frame();
        EXPECT_EQ(engine::RectOf(*list)->GetRect().Size(), c.expected)
            << c.children << " children, ratio " << c.ratio;
        EXPECT_EQ(engine::RectOf(*list)->anchorMin, glm::vec2(0.5f, 0.5f));
        // The list is removed and a frame run, so that the next case starts without it.
        world.Destroy(list);
        Frame();
    }
}

TEST_F(Fitters, ContentFitterUsesTheWidthTheLayoutGave) {
    engine::GameObject* column = Box("Column", canvas, {{0.5f, 1}, {0.5f, 1}, {0, 0}, {600, 0}});
    auto* group = column->AddComponent<engine::VerticalLayoutGroup>();
    group->childForceExpandHeight = false;
    engine::GameObject* cover =
        Box("Cover", column, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10}});
    // The fitter and the group work together through this element: the fitter writes minHeight and
    // the group reads it. The height is the width times the ratio, 600 * 0.25 = 150; the starting
    // width of 10 would give 2.5.
    auto* element = cover->AddComponent<engine::LayoutElement>();
    auto* fitter = cover->AddComponent<ContentFitter>();
    fitter->layoutElement = element;
    fitter->ratio = 0.25f;
    Frame(2);
    EXPECT_FLOAT_EQ(element->minHeight, 150.f);  // 600 wide from the group, not 10
    // The group needs one more layout pass to turn the new minimum into the height of the
    // rectangle.
    Frame();
    EXPECT_FLOAT_EQ(engine::RectOf(*cover)->GetRect().height, 150.f);
}

// A 1000x2000 screen under a canvas scaled by 2 (500x1000 units): a top bar 100 units high,
// a search bar 50 units below it and a bottom bar 75 units high.
struct Bars : UiTest {
    ArUiTools* tools = nullptr;
    engine::CanvasScaler* mainScaler = nullptr;
    engine::Canvas* searchCanvas = nullptr;
    engine::GameObject* panel = nullptr;
    Bars() {
        mainScaler = canvas->AddComponent<engine::CanvasScaler>();
        mainScaler->uiScaleMode = engine::ScaleMode::ScaleWithScreenSize;
        mainScaler->referenceResolution = {500, 1000};
        // With a match of 0 the width alone sets the scale: 1000 / 500 = 2.
        mainScaler->matchWidthOrHeight = 0.f;
        engine::GameObject* top =
            Box("TopBar", canvas, {{0, 1}, {1, 1}, {0, 0}, {0, 100}, {0.5f, 1}});
        engine::GameObject* search =
            Box("SearchBar", canvas, {{0, 1}, {1, 1}, {0, -100}, {0, 50}, {0.5f, 1}});
        // The search bar has its own canvas component, so it can be switched off while its object
        // stays active.
        searchCanvas = search->AddComponent<engine::Canvas>();
        engine::GameObject* bottom =
            Box("BottomBar", canvas, {{0, 0}, {1, 0}, {0, 0}, {0, 75}, {0.5f, 0}});
        panel = Box("ArPanel", canvas, {{0, 0}, {1, 1}, {0, 0}, {0, 0}});
        tools = world.CreateObject("ArUiTools")->AddComponent<ArUiTools>();
        tools->mainCanvas = canvas->GetComponent<engine::Canvas>();
        tools->mainScaler = mainScaler;
        tools->searchBar = searchCanvas;
        tools->topBarRectTransform = engine::RectOf(*top);
        tools->searchBarRectTransform = engine::RectOf(*search);
        tools->bottomBarRectTransform = engine::RectOf(*bottom);
        tools->arUiContentPanel = engine::RectOf(*panel);
        Frame();
    }
};

// The bounds are insets in canvas units, while ScreenRect is in pixels with y counted from the
// bottom. With the search bar, 150 units at the top and 75 at the bottom become 300 and 150
// pixels, leaving 2000 - 450 = 1550. Once it is switched off the top inset is 100 units, or 200
// pixels, leaving 1650.
TEST_F(Bars, PanelsFitBelowTheSearchBarOrTheTopBar) {
    EXPECT_EQ(ArUiTools::Instance.Get(), tools);
    float top = 0, bottom = 0;
    ASSERT_TRUE(tools->GetArDrawableBottomTopBounds(top, bottom));
    EXPECT_FLOAT_EQ(top, 150.f);
    EXPECT_FLOAT_EQ(bottom, 75.f);
    tools->UpdateArDrawableRectSize();
    EXPECT_EQ(engine::RectOf(*panel)->ScreenRect(), (engine::Rect{0, 150, 1000, 1550}));

    searchCanvas->SetEnabled(false);
    ASSERT_TRUE(tools->GetArDrawableBottomTopBounds(top, bottom));
    EXPECT_FLOAT_EQ(top, 100.f);
    tools->test = true;  // the next frame fits the panel and clears the trigger
    Frame();
    EXPECT_FALSE(tools->test);
    EXPECT_EQ(engine::RectOf(*panel)->ScreenRect(), (engine::Rect{0, 150, 1000, 1650}));
}

TEST_F(Bars, FittingWithoutTheBottomKeepsTheLowerEdge) {
    engine::RectTransform* r = engine::RectOf(*panel);
    // An offset of 20 differs from the bottom bar's 75, so a change to the lower edge would show.
    r->SetOffsetMin({0, 20});
    tools->FitRectTransformInDrawableArea(*r, false);
    EXPECT_EQ(r->OffsetMin(), glm::vec2(0, 20));
    EXPECT_EQ(r->OffsetMax(), glm::vec2(0, -150));
}

TEST_F(Bars, RectFitScalesItsOverlayCanvasLikeTheMainOneAndFitsBetweenTheBars) {
    engine::GameObject* overlay = MakeCanvas("Overlay", 1);
    auto* overlayScaler = overlay->AddComponent<engine::CanvasScaler>();
    // These settings change before RectFit first runs, so the overlay can match them only by
    // taking them from the main scaler. The scale factor of 3 is copied too but does not affect
    // the result: in ScaleWithScreenSize mode the scale comes from the resolutions, and both axes
    // give 2.
    mainScaler->screenMatchMode = engine::ScreenMatchMode::Expand;
    mainScaler->referencePixelsPerUnit = 50.f;
    mainScaler->scaleFactor = 3.f;
    engine::GameObject* targets = Box("Targets", overlay, {{0, 0}, {1, 1}, {0, 0}, {0, 0}});
    auto* fit = targets->AddComponent<RectFit>();
    fit->scaler = overlayScaler;
    fit->rect = engine::RectOf(*targets);
    Frame(2);
    EXPECT_EQ(overlayScaler->uiScaleMode, engine::ScaleMode::ScaleWithScreenSize);
    EXPECT_EQ(overlayScaler->referenceResolution, glm::vec2(500, 1000));
    EXPECT_EQ(overlayScaler->screenMatchMode, engine::ScreenMatchMode::Expand);
    EXPECT_FLOAT_EQ(overlayScaler->matchWidthOrHeight, 0.f);
    EXPECT_FLOAT_EQ(overlayScaler->scaleFactor, 3.f);
    EXPECT_FLOAT_EQ(overlayScaler->referencePixelsPerUnit, 50.f);
    EXPECT_EQ(engine::RectOf(*targets)->ScreenRect(), (engine::Rect{0, 150, 1000, 1550}));
}

// One missing bar makes the whole query fail, though the other two are still set. Both outputs
// start at 1, so a top of 0 shows that it was reset and not just left alone.
TEST_F(Bars, MissingBarsLeaveTheRectangleAlone) {
    tools->bottomBarRectTransform = nullptr;
    engine::LogCapture log;
    float top = 1, bottom = 1;
    EXPECT_FALSE(tools->GetArDrawableBottomTopBounds(top, bottom));
    EXPECT_EQ(top, 0.f);
    tools->UpdateArDrawableRectSize();
    EXPECT_EQ(engine::RectOf(*panel)->ScreenRect(), (engine::Rect{0, 0, 1000, 2000}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "bar rectangles"));
}

TEST_F(Fitters, RectFitWithoutArUiToolsWarnsAndLeavesTheRectangle) {
    engine::LogCapture log;
    engine::GameObject* targets = Box("Targets", canvas, {{0, 0}, {1, 1}, {0, 0}, {0, 0}});
    targets->AddComponent<RectFit>()->rect = engine::RectOf(*targets);
    // Instance is static and can carry over from an earlier test, so it is cleared before the
    // frames in which RectFit looks for it.
    ArUiTools::Instance = nullptr;
    Frame(2);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no ArUiTools"));
    EXPECT_EQ(engine::RectOf(*targets)->ScreenRect(), (engine::Rect{0, 0, 1000, 2000}));
}

// The match rises evenly with width / height, from 0 at 9 / 16 = 0.5625 to 1 at 3 / 4 = 0.75, and
// is held at the ends outside that range. For 1200 x 1920 the aspect is 0.625, so the match is
// 0.0625 / 0.1875 = 1 / 3.
TEST(ArUiToolsScaling, MatchGoesFromWidthToHeightBetweenNineBySixteenAndThreeByFour) {
    struct Case {
        int w, h;
        float expected;
    } cases[] = {{1080, 1920, 0.f},
                 {1536, 2048, 1.f},
                 {1200, 1920, 1.f / 3.f},
                 {720, 1600, 0.f},
                 {2000, 1000, 1.f}};
    for (const Case& c : cases) {
        engine::Screen::SetSize(c.w, c.h);
        EXPECT_NEAR(ArUiTools::GetCanvasScalingWidthOrHeight(), c.expected, 1e-5)
            << c.w << "x" << c.h;
    }
}

// The paging view calls Init on the dots when its pages change and UpdateVisualizer when the
// current page does. References may point to ids that come later in the text, as "dots" does here.
// The dot template is inactive and lies beside the row, not in it, so the row's children are the
// dots alone.
constexpr const char* kPager = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"},
                                    {"type": "GraphicRaycaster"}],
   "children": [
    {"name": "Pages", "components": [
       {"type": "RectTransform", "fields": {"anchorMin": [0, 0.5], "anchorMax": [1, 0.5],
                                            "sizeDelta": [0, 800]}},
       {"type": "Image"},
       {"type": "ScrollRect", "fields": {"content": {"ref": "content"}, "vertical": false,
                                         "inertia": false}},
       {"type": "HorizontalScrollSnap", "id": "snap",
        "events": {"onPagesChanged": [{"target": "dots", "method": "Init"}],
                   "onPageChange": [{"target": "dots", "method": "UpdateVisualizer"}]}}],
     "children": [
       {"name": "Content", "components": [{"type": "RectTransform", "id": "content"}],
        "children": [
          {"name": "Page 0", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
          {"name": "Page 1", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
          {"name": "Page 2", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]}]},
    {"name": "Dots", "components": [
       {"type": "RectTransform", "fields": {"anchoredPosition": [0, -600], "sizeDelta": [300, 40]}},
       {"type": "HorizontalSnapScrollBar", "id": "dots",
        "fields": {"Snap": {"ref": "snap"}, "BlobTemplate": {"ref": "dot"}, "Content": {"ref": "row"}}}],
     "children": [
       {"name": "Row", "id": "row", "components": [
          {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1],
                                               "sizeDelta": [0, 0]}},
          {"type": "HorizontalLayoutGroup", "fields": {"spacing": 10}}]},
       {"name": "Dot", "id": "dot", "active": false, "components": [
          {"type": "RectTransform", "fields": {"sizeDelta": [20, 20]}}, {"type": "Image"}]}]}
  ]}]})";

struct Pager : UiTest {
    HorizontalSnapScrollBar* dots = nullptr;
    engine::HorizontalScrollSnap* snap = nullptr;
    Pager() {
        RegisterWidgetComponents();
        world.Destroy(canvas);
        Frame();
        const auto roots = engine::LoadScene(world, kPager, "pager.json", nullptr);
        EXPECT_EQ(roots.error(), "");
        dots = world.Find("Canvas/Dots")->GetComponent<HorizontalSnapScrollBar>();
        snap = world.Find("Canvas/Pages")->GetComponent<engine::HorizontalScrollSnap>();
        Frame();
    }
    // An empty entry gives -1, a scale that no expected list contains, so a lost dot fails the
    // comparison instead of being dereferenced.
    std::vector<float> Scales() const {
        std::vector<float> out;
        for (const auto& dot : dots->Blobs()) {
            out.push_back(dot ? dot->GetTransform().LocalScale().x : -1.f);
        }
        return out;
    }
    int RowChildren() const { return world.Find("Canvas/Dots/Row")->GetTransform().ChildCount(); }
};

TEST_F(Pager, OneDotPerPageWithTheCurrentOneAtFullSize) {
    ASSERT_EQ(dots->Blobs().size(), 3u);
    EXPECT_EQ(RowChildren(), 3);
    for (const auto& dot : dots->Blobs()) EXPECT_TRUE(dot->ActiveSelf());
    EXPECT_EQ(Scales(), (std::vector<float>{1.f, 0.5f, 0.5f}));

    // The scales are read with no frame in between, so the page event has to reach the dots inside
    // GoToScreen.
    snap->GoToScreen(2, false);
    EXPECT_EQ(Scales(), (std::vector<float>{0.5f, 0.5f, 1.f}));
    Frame();
    // Laid out side by side by the row's layout group.
    const float x0 = engine::RectOf(*dots->Blobs()[0])->ScreenRect().x;
    const float x1 = engine::RectOf(*dots->Blobs()[1])->ScreenRect().x;
    EXPECT_LT(x0, x1);
}

TEST_F(Pager, NewPagesReplaceTheDotsInsteadOfAddingToThem) {
    engine::GameObject* content = world.Find("Canvas/Pages/Content");
    engine::GameObject* extra = world.CreateObject("Page 3", &content->GetTransform());
    extra->AddComponent<engine::RectTransform>();
    Frame(2);  // the paging view lays out again and announces it
    // Init runs again for four pages. If it kept the old dots there would be 3 + 4 = 7; the count
    // of the row's children also shows that the old objects are gone from the scene.
    ASSERT_EQ(dots->Blobs().size(), 4u);
    EXPECT_EQ(RowChildren(), 4);
    EXPECT_EQ(Scales(), (std::vector<float>{1.f, 0.5f, 0.5f, 0.5f}));
}

}  // namespace
}  // namespace vireo
