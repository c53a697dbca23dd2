// A long list under a viewport: only the listed rows within the viewport and one viewport's
// height above and below it are active, the others keep their place (the content keeps its
// full height, the rows in view sit where they would with every row active), scrolling
// activates the rows that come near, and rows out of view still take part in searches.
#include <gtest/gtest.h>

#include "engine/ui/Layout.h"
#include "tests/src/ui/ItemListScene.h"

namespace vireo {
namespace {

using test::ItemListScene;

// 300 rows 100 high, 10 apart, under a 100-high header, in a 2000-high viewport (the page):
// row i's top edge is 110 + 110 i below the content's top edge.
constexpr int kRows = 300;
constexpr float kStride = 110.f;

struct ItemListWindow : ::testing::Test {
    ItemListScene scene;
    engine::VerticalLayoutGroup* group = nullptr;

    ItemListWindow() {
        engine::RectTransform* content = scene.content;
        content->anchorMin = {0.f, 1.f};
        content->anchorMax = {1.f, 1.f};
        content->pivot = {0.5f, 1.f};
        content->sizeDelta = {0.f, 0.f};
        group = content->GetGameObject().AddComponent<engine::VerticalLayoutGroup>();
        group->spacing = 10;
        group->childControlHeight = false;
        group->childForceExpandHeight = false;
        content->GetGameObject().AddComponent<engine::ContentSizeFitter>()->verticalFit =
            engine::FitMode::PreferredSize;
        std::vector<std::string> names;
        for (int i = 0; i < kRows; ++i) names.push_back("Item" + std::to_string(i));
        scene.list->SetupList(ItemListScene::Items(names), nullptr, true);
        scene.Frames(3);
    }

    engine::GameObject& RowObject(int i) {
        return scene.Row("Item" + std::to_string(i))->GetGameObject();
    }
    // The rows active, as [first, last] (-1, -1 when none); every row between them active.
    std::pair<int, int> ActiveSpan() {
        int first = -1, last = -1;
        for (int i = 0; i < kRows; ++i) {
            if (!RowObject(i).ActiveSelf()) continue;
            if (first < 0) first = i;
            EXPECT_TRUE(last < 0 || last == i - 1) << "a gap before row " << i;
            last = i;
        }
        return {first, last};
    }
    // Where row i's top edge is on the screen with the content scrolled up by `scrolled`.
    static float TopOf(int i, float scrolled) { return 2000.f + scrolled - 110.f - kStride * i; }
};

TEST_F(ItemListWindow, OnlyRowsNearTheViewportAreActiveAndEveryRowKeepsItsPlace) {
    struct Case {
        float scrolled;
        std::pair<int, int> active;  // from a viewport above to a viewport below
    };
    const Case cases[] = {
        {0.f, {0, 35}},         // the top: (2 x 2000 - 110) / 110
        {11000.f, {80, 135}},   // (11000 - 2000 - 110) / 110 .. (11000 + 4000 - 110) / 110
        {31000.f, {262, 299}},  // the end
        {0.f, {0, 35}},         // and back
    };
    for (const Case& c : cases) {
        scene.content->anchoredPosition.y = c.scrolled;
        scene.Frames(2);
        EXPECT_EQ(ActiveSpan(), c.active) << c.scrolled;
        // The content is as high as all its rows, and the rows in view where they belong.
        EXPECT_FLOAT_EQ(scene.content->GetRect().height, 100.f + kRows * kStride) << c.scrolled;
        for (int i = c.active.first; i <= c.active.second; i += 7) {
            const engine::Rect r = engine::RectOf(RowObject(i))->ScreenRect();
            EXPECT_NEAR(r.Max().y, TopOf(i, c.scrolled), 1e-2)
                << "row " << i << " at " << c.scrolled;
        }
    }
    // The group's own padding comes back when the rows no longer need a window.
    scene.list->SetupList(ItemListScene::Items({"Only"}), nullptr, true);
    scene.Frames(2);
    EXPECT_EQ(group->padding, (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_TRUE(scene.Row("Only")->GetGameObject().ActiveSelf());
}

TEST_F(ItemListWindow, RowsOutOfViewAreFoundAndTakePartInSearches) {
    EXPECT_FALSE(RowObject(250).ActiveSelf());
    EXPECT_NE(scene.Row("Item250"), nullptr);
    // "item25" lists Item25 and Item250..259, all near the top now; the others are hidden,
    // and stay hidden where they come into view.
    scene.list->SortByNameSearch("item25", false);
    scene.Frames(2);
    for (int i = 0; i < kRows; ++i) {
        const bool listed = i == 25 || (i >= 250 && i < 260);
        EXPECT_EQ(RowObject(i).ActiveSelf(), listed) << i;
    }
    EXPECT_NEAR(engine::RectOf(RowObject(259))->ScreenRect().Max().y, TopOf(10, 0.f), 1e-2);
    // Back to every row: the window again, in set-up order.
    scene.list->ResetSort(true);
    scene.Frames(2);
    EXPECT_EQ(ActiveSpan(), (std::pair<int, int>{0, 35}));
    EXPECT_EQ(scene.Order().at(1), "Item0");
}

}  // namespace
}  // namespace vireo
