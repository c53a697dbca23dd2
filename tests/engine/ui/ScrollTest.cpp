// Scroll views: dragging the content, clamped and elastic bounds, inertia, clipping by the
// viewport, drags cancelling clicks; the paging variant settling on pages.
#include <gtest/gtest.h>

#include "engine/ui/Layout.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/ScrollSnap.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiQuery.h"
#include "tests/engine/ui/UiTestKit.h"

namespace engine {
namespace {

// 20 rows of 100 in a viewport 600 high (y 700..1300), the full screen's width.
struct List : test::UiTest {
    ScrollRect* scroll = nullptr;
    GameObject* content = nullptr;
    std::vector<GameObject*> rows;
    int clicks = 0;
    List() {
        GameObject* view = Box("List", canvas, {{0, 0.5f}, {1, 0.5f}, {0, 0}, {0, 600}});
        view->AddComponent<Image>();
        view->AddComponent<RectMask2D>();
        content = Box("Content", view, {{0, 1}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 1}});
        auto* group = content->AddComponent<VerticalLayoutGroup>();
        group->childForceExpandHeight = false;
        content->AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
        for (int i = 0; i < 20; ++i) {
            GameObject* row = ImageBox("Row " + std::to_string(i), content);
            row->AddComponent<LayoutElement>()->preferredHeight = 100;
            row->AddComponent<Button>()->onClick.AddListener([this](const Value&) { ++clicks; });
            rows.push_back(row);
        }
        scroll = view->AddComponent<ScrollRect>();
        scroll->content = RectOf(*content);
        scroll->horizontal = false;
        scroll->movementType = MovementType::Clamped;
        scroll->inertia = false;
        Frame();
    }
    float Top(int row) {
        return RectOf(*rows[static_cast<std::size_t>(row)])->ScreenRect().Max().y;
    }
};

TEST_F(List, DraggingMovesTheRowsAndCancelsTheClick) {
    EXPECT_FLOAT_EQ(Top(0), 1300);
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 1.f);
    EXPECT_TRUE(IsVisible(*rows[5]));
    const UiVisibility below = InspectUi(*rows[6]);
    EXPECT_FALSE(below.visible);
    EXPECT_EQ(below.reason, "clipped away");

    Drag({500, 1000}, {500, 1300}, 6);
    EXPECT_EQ(clicks, 0);  // the press became a drag
    EXPECT_FLOAT_EQ(Top(0), 1600);
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 1.f - 300.f / 1400.f, 1e-5);
    EXPECT_FALSE(IsVisible(*rows[0]));
    EXPECT_TRUE(IsVisible(*rows[8]));

    // Clamped: the last row stops at the viewport's bottom.
    Drag({500, 750}, {500, 1950}, 4);
    EXPECT_FLOAT_EQ(RectOf(*rows[19])->ScreenRect().y, 700);
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 0.f, 1e-5);

    // A tap without a drag still clicks the row.
    Tap({500, 1250});
    EXPECT_EQ(clicks, 1);

    scroll->SetVerticalNormalizedPosition(1.f);
    EXPECT_FLOAT_EQ(Top(0), 1300);
}

TEST_F(List, ElasticBoundsSpringBackAndInertiaCarriesOn) {
    scroll->movementType = MovementType::Elastic;
    // Pulled down past the top: it gives way less than the finger, then springs back.
    finger.Press(0, {500, 1000});
    Frame();
    for (int i = 1; i <= 4; ++i) {
        finger.Press(0, {500, 1000 - 100.f * static_cast<float>(i)});
        Frame();
    }
    const float pulled = Top(0);
    EXPECT_LT(pulled, 1300);
    EXPECT_GT(pulled, 1300 - 400);
    finger.Release(0);
    Frame(60);
    EXPECT_NEAR(Top(0), 1300, 0.5);

    // Released while moving: the list keeps going, slower and slower.
    scroll->inertia = true;
    finger.Press(0, {500, 800});
    Frame();
    for (int i = 1; i <= 5; ++i) {
        finger.Press(0, {500, 800 + 40.f * static_cast<float>(i)});
        Frame();
    }
    finger.Release(0);
    Frame();
    const float atRelease = Top(0);
    const float speed = scroll->velocity.y;
    EXPECT_GT(speed, 100.f);
    Frame(10);
    EXPECT_GT(Top(0), atRelease);
    EXPECT_LT(scroll->velocity.y, speed);
    Frame(600);
    EXPECT_EQ(scroll->velocity.y, 0.f);
}

struct Pages : test::UiTest {
    HorizontalScrollSnap* snap = nullptr;
    ScrollRect* scroll = nullptr;
    std::vector<int> changes;
    int settled = 0;
    int laidOut = 0;
    Pages() {
        GameObject* view = ImageBox("Pages", canvas, {{0, 0.5f}, {1, 0.5f}, {0, 0}, {0, 800}});
        GameObject* content = Box("Content", view);
        for (int i = 0; i < 3; ++i) ImageBox("Page " + std::to_string(i), content);
        scroll = view->AddComponent<ScrollRect>();
        scroll->content = RectOf(*content);
        scroll->vertical = false;
        scroll->inertia = false;
        snap = view->AddComponent<HorizontalScrollSnap>();
        snap->onPageChange.AddListener([this](const Value& v) { changes.push_back(*v.As<int>()); });
        snap->onSelectionChangeEndEvent.AddListener([this](const Value&) { ++settled; });
        snap->onPagesChanged.AddListener([this](const Value&) { ++laidOut; });
        Frame();
    }
    float PageX(int i) {
        return RectOf(*snap->Pages()[static_cast<std::size_t>(i)])->ScreenRect().x;
    }
};

TEST_F(Pages, DragsSettleOnPages) {
    ASSERT_EQ(snap->PageCount(), 3);
    EXPECT_EQ(laidOut, 1);
    EXPECT_EQ(changes, std::vector<int>{0});
    EXPECT_FLOAT_EQ(PageX(0), 0);
    EXPECT_FLOAT_EQ(PageX(1), 1000);
    EXPECT_EQ(RectOf(*snap->Pages()[1])->ScreenRect().Size(), glm::vec2(1000, 800));

    // More than half a page: the nearest page.
    Drag({800, 1000}, {200, 1000}, 10);
    Frame(120);
    EXPECT_EQ(snap->CurrentPage(), 1);
    EXPECT_FLOAT_EQ(PageX(1), 0);
    EXPECT_EQ(settled, 1);
    // A short swipe past the threshold: the next page.
    Drag({600, 1000}, {450, 1000}, 2);
    Frame(120);
    EXPECT_EQ(snap->CurrentPage(), 2);
    // Too short: back where it was.
    Drag({500, 1000}, {550, 1000}, 2);
    Frame(120);
    EXPECT_EQ(snap->CurrentPage(), 2);
    EXPECT_FLOAT_EQ(PageX(2), 0);
    // Past the last page there is none.
    Drag({600, 1000}, {400, 1000}, 2);
    Frame(120);
    EXPECT_EQ(snap->CurrentPage(), 2);

    changes.clear();
    snap->GoToScreen(0);
    Frame(120);
    EXPECT_EQ(snap->CurrentPage(), 0);
    EXPECT_EQ(changes, (std::vector<int>{1, 0}));  // the index follows the view
    EXPECT_FLOAT_EQ(PageX(0), 0);
}

}  // namespace
}  // namespace engine
