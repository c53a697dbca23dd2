// Filling an item list: which items get a row, the fixed header, adding to or replacing the
// rows, what a row shows for each list type, taps reaching the controller, and removing the
// rows when the page closes.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "src/catalogue/ArCategory.h"
#include "src/catalogue/TextLookup.h"
#include "src/ui/CategoryItemCommands.h"
#include "tests/src/ui/ItemListScene.h"

namespace vireo {
namespace {

using test::ItemListScene;
using Type = ArCategoryItemList::CategoryItemListType;
using Names = std::vector<std::string>;

// Records the items it is asked to open in `opened`, which outlives it.
struct Controller : engine::Component, CategoryItemCommands {
    std::shared_ptr<Names> opened = std::make_shared<Names>();
    void OpenCategoryItemStorePage(const std::shared_ptr<ArCategoryItem>& item) override {
        // A null item is recorded as text, so a wrong call shows up in the comparison instead of
        // crashing the test.
        opened->push_back(item ? item->name : "null");
    }
};

// Each case builds its own scene, so no rows carry over, and sets anchor support before SetupList,
// which picks the rows by it.
TEST(ItemListSetup, AcceptsItemsByListTypeLocationAndTrackerlessSupport) {
    struct Case {
        Type type;
        bool anchorsSupported;
        Names listed;
    };
    // "Trackerless" needs anchor support, while "Both" can also use a tracker and is listed
    // without it. The GPS type drops items that have no location, which removes "Plain" and
    // "Both". Favourite follows the same rule as Default.
    const Case cases[] = {
        {Type::Default, true, {"Header", "Plain", "Located", "Trackerless", "Both"}},
        {Type::Default, false, {"Header", "Plain", "Located", "Both"}},
        {Type::GPS, true, {"Header", "Located", "Trackerless"}},
        {Type::GPS, false, {"Header", "Located"}},
        {Type::Favourite, false, {"Header", "Plain", "Located", "Both"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        ItemListScene scene(c.type);
        arsdk::ArSession::SetAnchorsSupported(c.anchorsSupported);
        auto items = ItemListScene::Items({"Plain", "Located", "Trackerless", "Both"});
        items[1]->gpsLocations = {{45.0, 9.0}};
        items[2]->gpsLocations = {{45.1, 9.1}};
        items[2]->arEnabledModes = ArEnabledModes::Trackerless;
        items[3]->arEnabledModes = ArEnabledModes::TrackerAndTrackerless;
        scene.list->SetupList(items, nullptr, true);
        EXPECT_EQ(scene.Order(), c.listed);
    }
}

TEST(ItemListSetup, CollectsSeveralCallsAndReplacesRowsBehindTheHeader) {
    ItemListScene scene;
    auto category = std::make_shared<ArCategory>();
    category->name = "Museums";
    category->items = ItemListScene::Items({"A", "B"});
    // The header text is looked up under "categoryName_" followed by the category's name. Other
    // keys get an empty string.
    TextLookup::Set([](const std::string& key) {
        return key == "categoryName_Museums" ? std::string("Musei") : std::string();
    });
    scene.list->SetupList(category, nullptr, false);
    // The lookup is shared by the whole process, so it is removed before the checks. The header
    // keeps "Musei" because the text was resolved during SetupList.
    TextLookup::Set(nullptr);
    EXPECT_EQ(scene.list->categoryNameText->text, "Musei");
    scene.list->SetupList(ItemListScene::Items({"C"}), nullptr, false);
    EXPECT_EQ(scene.Order(), (Names{"Header", "A", "B", "C"}));
    // The header holds index 0, so rows count from 1. The count runs on over calls that add: A is
    // 1, B is 2 and C, from the second call, is 3.
    EXPECT_EQ(scene.Row("A")->OriginalIndex, 1);
    EXPECT_EQ(scene.Row("C")->OriginalIndex, 3);
    // The row points at the category's own item rather than a copy, so later changes to the item
    // reach the row.
    EXPECT_EQ(scene.Row("B")->CategoryItem, category->items[1]);

    scene.list->SetupList(ItemListScene::Items({"D"}), nullptr, true);
    scene.Frames(1);  // the removed rows are destroyed at the end of the frame
    EXPECT_EQ(scene.Order(), (Names{"Header", "D"}));
    // Counting the children directly shows that the old rows are gone: only the header and D are
    // left.
    EXPECT_EQ(scene.content->GetTransform().ChildCount(), 2);
    EXPECT_EQ(scene.Row("A"), nullptr);
    // Replacing the rows starts the numbering again behind the header.
    EXPECT_EQ(scene.Row("D")->OriginalIndex, 1);
}

TEST(ItemListSetup, SetupSwitchesDistanceSortingOff) {
    ItemListScene scene;
    // Sorting is switched on first, so the checks below show that SetupList itself turned it off,
    // along with the manual GPS update and the button's colour.
    scene.toggle->SetToggle(true);
    scene.list->SetupList(ItemListScene::Items({"A"}), nullptr, true);
    EXPECT_FALSE(scene.toggle->ToggleValue());
    EXPECT_FALSE(scene.list->ShoudUpdateManualGps());
    EXPECT_EQ(scene.Find<engine::Image>("GpsButton")->color, (engine::Color{1, 0, 0, 1}));
}

TEST(ItemListSetup, MissingRowTemplateIsReportedAndAddsNothing) {
    ItemListScene scene;
    scene.list->categoryItemUIPrefab = nullptr;
    // The capture has to exist before SetupList runs in order to see its error.
    engine::LogCapture log;
    scene.list->SetupList(ItemListScene::Items({"A"}), nullptr, true);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "has no row template"));
    EXPECT_EQ(scene.Order(), (Names{"Header"}));
}

TEST(ItemRow, ShowsNameAddressAndTheElementsOfItsListType) {
    struct Case {
        Type type;
        bool couponCounter, couponMessage, couponAvailable;
    };
    // Only the coupon type shows the counter and the message. The "available" element stays hidden
    // for every type after set-up.
    const Case cases[] = {
        {Type::Default, false, false, false},
        {Type::GPS, false, false, false},
        {Type::Favourite, false, false, false},
        {Type::Coupon, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        ItemListScene scene(c.type);
        auto withAddress = ItemListScene::Item("Museo");
        withAddress->categoryItemName = "Museo Civico";
        withAddress->categoryItemAddress = "Via Roma 1";
        // Both items get a location because the GPS case would otherwise list neither.
        withAddress->gpsLocations = {{45.0, 9.0}};
        auto without = ItemListScene::Item("Bar");
        without->gpsLocations = {{45.0, 9.0}};
        scene.list->SetupList({withAddress, without}, nullptr, true);

        ArCategoryItemUI* row = scene.Row("Museo");
        // The lines below dereference the row, so the test has to stop here if it was not found.
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->GetGameObject().Name(), "Museo");
        EXPECT_EQ(row->VisibilityItemName(), "Museo");
        EXPECT_EQ(row->categoryItemNameText->text, "Museo Civico");
        EXPECT_EQ(row->categoryItemAddressText->text, "Via Roma 1");
        EXPECT_TRUE(row->categoryItemAddressText->GetGameObject().ActiveSelf());
        // An item without an address hides the text object rather than showing an empty line.
        EXPECT_FALSE(scene.Row("Bar")->categoryItemAddressText->GetGameObject().ActiveSelf());
        EXPECT_EQ(row->couponCounterObject->ActiveSelf(), c.couponCounter);
        EXPECT_EQ(row->couponMessageObject->ActiveSelf(), c.couponMessage);
        EXPECT_EQ(row->couponAvailableObject->ActiveSelf(), c.couponAvailable);
        // Distance and divider stay hidden, even in a GPS list, until a distance is set.
        EXPECT_FALSE(row->distanceObject->ActiveSelf());
        EXPECT_FALSE(row->divisor->ActiveSelf());
        // The placeholder is written for each type, including those whose counter is hidden.
        EXPECT_EQ(row->couponCounterText->text, "N/A");
        // No frame has run yet, so the cover cannot have arrived and the row still shows it as
        // loading.
        EXPECT_TRUE(row->downloadStatus->ActiveSelf());
        EXPECT_EQ(row->ownerPage.Get(), scene.page);
        EXPECT_NE(row->coverDownloadHandler, nullptr);
    }
}

TEST(ItemRow, DistanceShowsOneDecimalAndKm) {
    ItemListScene scene;
    scene.list->SetupList(ItemListScene::Items({"A"}), nullptr, true);
    ArCategoryItemUI* row = scene.Row("A");
    // The value is rounded, not cut off: 7.96 gives "8.0 Km", where cutting would give 7.9. Zero
    // is a valid distance and is shown.
    for (auto [km, text] : {std::pair{12.34f, "12.3 Km"}, {0.f, "0.0 Km"}, {7.96f, "8.0 Km"}}) {
        row->SetCurrentDistance(km);
        EXPECT_EQ(row->distanceText->text, text);
    }
    // Setting a distance also reveals the two elements that set-up left hidden.
    EXPECT_TRUE(row->distanceObject->ActiveSelf());
    EXPECT_TRUE(row->divisor->ActiveSelf());
}

TEST(ItemRow, TapOpensTheStorePageThroughTheController) {
    ItemListScene scene;
    auto* controller = scene.world->CreateObject("Controller")->AddComponent<Controller>();
    scene.list->SetupList(ItemListScene::Items({"A", "B"}), controller, true);
    // Copying the shared pointer keeps the record readable after the controller is destroyed
    // below.
    const std::shared_ptr<Names> opened = controller->opened;
    scene.Row("B")->CategoryItemClicked();
    EXPECT_EQ(*opened, (Names{"B"}));

    // A destroyed controller is not called.
    scene.world->Destroy(&controller->GetGameObject());
    // Destruction takes effect at the end of a frame, so the tap has to come after one.
    scene.Frames(1);
    scene.Row("A")->CategoryItemClicked();
    // The tap on A adds nothing, so the list still holds only the earlier tap on B.
    EXPECT_EQ(*opened, (Names{"B"}));
}

TEST(ItemListSetup, FindsRowsByItemNameShownOrHidden) {
    ItemListScene scene;
    scene.list->SetupList(ItemListScene::Items({"A", "B"}), nullptr, true);
    // Searching and windowing deactivate rows, so a lookup that skipped inactive ones would lose
    // them.
    scene.Row("B")->GetGameObject().SetActive(false);
    ASSERT_NE(scene.Row("B"), nullptr);
    EXPECT_EQ(scene.Row("B")->CategoryItem->name, "B");
    EXPECT_EQ(scene.Row("Z"), nullptr);
}

TEST(ItemListSetup, ClosingTheParentPageRemovesRowsOnlyWithDeleteOnClose) {
    for (bool deleteOnClose : {false, true}) {
        SCOPED_TRACE(deleteOnClose);
        ItemListScene scene;
        scene.list->deleteOnClose = deleteOnClose;
        scene.list->SetupList(ItemListScene::Items({"A", "B"}), nullptr, true);
        // Neither a null page nor an unrelated one is the list's parent page, so both have to
        // leave the rows alone even with deleteOnClose set.
        scene.pages->pageClosed.Raise(nullptr);
        scene.pages->pageClosed.Raise(scene.world->CreateObject("Other")->AddComponent<Page>());
        // The header and two rows make three.
        EXPECT_EQ(scene.Order().size(), 3u);
        scene.pages->pageClosed.Raise(scene.page);
        scene.Frames(1);
        EXPECT_EQ(scene.Order(), (deleteOnClose ? Names{"Header"} : Names{"Header", "A", "B"}));
    }
}

TEST(ItemListSetup, DestroyedListAndRowsLeaveTheNavigatorsNotificationsSafe) {
    ItemListScene scene;
    scene.list->deleteOnClose = true;
    scene.list->SetupList(ItemListScene::Items({"A"}), nullptr, true);
    // In this scene only the list and its rows listen to the navigator and the options.
    ASSERT_GE(scene.pages->pageClosed.Count(), 1u);
    // These two checks prove that something was subscribed. Without them the zero counts below
    // could pass for a list that never listened.
    ASSERT_GE(scene.gpsOptions->onNewDistanceThresholdConfirm.Count(), 1u);
    scene.world->Destroy(&scene.list->GetGameObject());
    // The rows live under the content object, so it is destroyed as well as the list's own object.
    scene.world->Destroy(&scene.content->GetGameObject());
    scene.Frames(1);
    // They took themselves off both notifications, so raising them reaches nothing destroyed
    // (the sanitizer build catches a call into a destroyed list).
    EXPECT_EQ(scene.pages->pageClosed.Count(), 0u);
    EXPECT_EQ(scene.gpsOptions->onNewDistanceThresholdConfirm.Count(), 0u);
    // With deleteOnClose set, a list still subscribed here would try to remove its rows.
    scene.pages->pageClosed.Raise(scene.page);
    scene.gpsOptions->ConfirmDistance();
    scene.Frames(1);
    EXPECT_EQ(engine::FindUiObject(*scene.world, "ListPage/Content"), nullptr);
}

}  // namespace
}  // namespace vireo
