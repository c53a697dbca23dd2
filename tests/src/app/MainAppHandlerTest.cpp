// The controller in the application's main scene: the start-up (splash, first-run prompts,
// manifest, lists) and the browsing commands, against the loopback content server.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/device/LinkHandler.h"
#include "engine/text/SystemLanguage.h"
#include "src/ui/ArCategoryItemList.h"
#include "src/ui/ArCategoryItemUI.h"
#include "src/ui/MessagePanel.h"
#include "src/ui/Page.h"
#include "src/ui/PageHandler.h"
#include "tests/src/app/AppWorld.h"

namespace vireo {
namespace {

using test::AppWorld;

// The names of a list's rows in child order; shown rows only unless `all`.
std::vector<std::string> RowNames(const ArCategoryItemList& list, bool all = false) {
    std::vector<std::string> names;
    const engine::Transform& root = list.listRoot->GetGameObject().GetTransform();
    // Counting starts at 1, so whatever stands first under listRoot is never reported as a row.
    for (int i = 1; i < root.ChildCount(); ++i) {
        const engine::GameObject& row = root.GetChild(i)->GetGameObject();
        const auto* ui = row.GetComponent<ArCategoryItemUI>();
        // Children without an ArCategoryItemUI are passed over. The start-up tests ask for hidden
        // rows too, because they read the lists without opening the page that shows them.
        if (ui && (all || row.ActiveSelf())) names.push_back(ui->CategoryItem->name);
    }
    return names;
}

// Tests on this fixture call Start themselves, which lets them change the server's answers or the
// AR error code before the scene loads. Start destroys the previous world, so a MainAppHandler
// pointer from an earlier start must not be used afterwards.
struct Startup : AppWorld {
    bool SplashGone(MainAppHandler* app) { return !app->appStartCanvas->Enabled(); }
};

TEST_F(Startup, FirstStartPromptsForDisclaimerAndTutorialThenOnlyTheDisclaimerUntilAccepted) {
    MainAppHandler* app = Start();
    ASSERT_NE(app, nullptr);
    // Start loads the scene but runs no frames, so this sees the state before any start-up step
    // has had time to pass.
    EXPECT_TRUE(app->appStartCanvas->Enabled());  // the splash covers the interface
    ASSERT_TRUE(RunUntil([&] { return SplashGone(app); }));
    EXPECT_TRUE(app->disclaimerPanel->IsOpen());
    EXPECT_TRUE(app->tutorialPanel->IsOpen());
    // Showing the tutorial prompt is enough to set this flag, unlike the disclaimer, which needs
    // an explicit accept.
    EXPECT_EQ(engine::Settings::GetInt("tutorialwatched"), 1);

    // Each Start builds a new world, but the in-memory settings belong to the fixture and carry
    // over, as they would between launches.
    for (int run = 0; run < 2; ++run) {  // the disclaimer comes back until accepted
        app = Start();
        ASSERT_TRUE(RunUntil([&] { return SplashGone(app); }));
        EXPECT_TRUE(app->disclaimerPanel->IsOpen()) << run;
        EXPECT_FALSE(app->tutorialPanel->IsOpen()) << run;
    }
    app->AcceptDisclaimer();
    app = Start();
    ASSERT_TRUE(RunUntil([&] { return SplashGone(app); }));
    EXPECT_FALSE(app->disclaimerPanel->IsOpen());
    EXPECT_FALSE(app->tutorialPanel->IsOpen());
}

TEST_F(Startup, AnArInitialisationErrorIsLoggedAndStartUpGoesOn) {
    arsdk::ArSession::SetForcedErrorCode(7);
    engine::LogCapture log;
    // The world is built by hand because Start calls ArSession::Reset, which would come between
    // forcing the error code and loading the scene.
    world = std::make_unique<engine::World>();
    ASSERT_EQ(engine::SceneManager::LoadScene(*world, 1).error(), "");
    MainAppHandler* app = MainAppHandler::Instance.Get();
    ASSERT_TRUE(RunUntil([&] { return app->categories != nullptr; }));
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Error, "AR SDK initialisation failed with error code 7"));
    EXPECT_FALSE(log.Contains(engine::LogLevel::Info, "AR SDK initialised"));
    EXPECT_TRUE(RunUntil([&] { return SplashGone(app); }));  // start-up went on past the AR layer
}

TEST_F(Startup, TheListsCollectEveryItemInCategoryAndItemOrderAndThePanelCloses) {
    server->SetRule("/manifest.bin", {.status = 503});
    MainAppHandler* app = Start();
    ASSERT_TRUE(RunUntil([&] { return app->manifestDownloadPanel->IsOpen(); }));
    // 150 frames at 1/60 s are 2.5 s, longer than the 2-second retry delay that the next test
    // finds in the log.
    Frames(150);  // the server is down: the panel stays up, the lists stay empty
    EXPECT_TRUE(app->manifestDownloadPanel->IsOpen());
    EXPECT_EQ(app->categories, nullptr);
    // No restart follows: the running program has to fetch the manifest by its own retry.
    server->ClearRules();
    // Waits for the panel and not for categories, since the lists are compared right after it
    // closes.
    ASSERT_TRUE(RunUntil([&] { return !app->manifestDownloadPanel->IsOpen(); }));
    ASSERT_NE(app->categories, nullptr);
    EXPECT_EQ(RowNames(*app->categorySearchItemLists.at(0), true),
              (std::vector<std::string>{"Gallery", "Chapel", "Opera", "Garden", "Walls"}));
    // The distance list takes only the items with a place.
    EXPECT_EQ(RowNames(*app->gpsItemList, true), (std::vector<std::string>{"Garden", "Walls"}));
}

TEST_F(Startup, AManifestThatCannotBeReadIsDownloadedAgain) {
    // The request itself succeeds but the body is no manifest, so this takes the parsing failure
    // path, not the 503 path of the test above.
    server->SetContent("/manifest.bin", "<html>Service unavailable</html>");
    engine::LogCapture log;
    MainAppHandler* app = Start();
    ASSERT_TRUE(RunUntil([&] { return log.Contains("The downloaded manifest cannot be read"); }));
    EXPECT_TRUE(log.Contains("retrying in 2 seconds"));
    EXPECT_TRUE(app->manifestDownloadPanel->IsOpen());
    // Counted after the failed read, so a higher number later proves that the good manifest came
    // from a new request.
    const int before = server->RequestCount("/manifest.bin");
    server->SetContent("/manifest.bin", test::ManifestBytes(test::SmallCatalogue()));
    ASSERT_TRUE(RunUntil([&] { return app->categories != nullptr; }));
    EXPECT_GT(server->RequestCount("/manifest.bin"), before);
    ASSERT_TRUE(RunUntil([&] { return !app->manifestDownloadPanel->IsOpen(); }));
    EXPECT_EQ(app->categories->size(), 3u);
}

// Starts the program in its constructor and waits until commands can be given: catalogue read,
// download panel closed, no page sliding. EXPECT is used because ASSERT macros return from the
// function and do not compile in a constructor.
struct Commands : AppWorld {
    MainAppHandler* app = nullptr;
    Commands() {
        app = Start();
        EXPECT_TRUE(RunUntil([&] {
            return app->categories && !app->manifestDownloadPanel->IsOpen() &&
                   !app->pageHandler->IsOpeningPage();
        }));
    }
    // Indexes follow SmallCatalogue and are not range-checked: Item(0, 1) is Chapel, the item with
    // a password, and Item(2, 1) is Walls.
    const std::shared_ptr<ArCategoryItem>& Item(std::size_t category, std::size_t item) {
        return (*app->categories)[category]->items[item];
    }
    // Needed between page commands, because going back is ignored while a page is still sliding.
    void Settle() {
        EXPECT_TRUE(RunUntil([&] { return !app->pageHandler->IsOpeningPage(); }));
    }
};

TEST_F(Commands, OpeningACategoryShowsItsListOrItsOnlyItem) {
    app->OpenCategory("museums");
    Settle();
    EXPECT_EQ(app->pageHandler->LastOpenedPage(), app->defaultCategoryItemListPage.Get());
    EXPECT_EQ(RowNames(*app->defaultCategoryItemList),
              (std::vector<std::string>{"Gallery", "Chapel"}));
    app->GoBackBehaviour();
    Settle();

    // No Settle here: the requested item has to be set by the call itself, before any frame runs.
    app->OpenCategory("theatre");  // one item: its store page at once
    ASSERT_NE(app->RequestedStoreItem(), nullptr);
    EXPECT_EQ(app->RequestedStoreItem()->name, "Opera");

    engine::LogCapture log;
    app->OpenCategory("cinemas");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Category: cinemas NOT FOUND!"));
}

TEST_F(Commands, APasswordIsAskedOnceAndARightAnswerIsRemembered) {
    // Chapel is password-protected, so opening it raises the panel and leaves the requested item
    // null until the right answer is confirmed.
    app->OpenCategoryItemStorePage(Item(0, 1));
    EXPECT_TRUE(app->passwordPanel->IsOpen());
    EXPECT_EQ(app->RequestedStoreItem(), nullptr);
    EXPECT_EQ(app->passwordPanel->message->text,
              LanguageManager::GetText("message_private_category"));

    app->passwordField->SetText("Vireo");  // the comparison is case-sensitive
    app->passwordPanel->ConfirmClicked();
    EXPECT_EQ(app->passwordPanel->message->text,
              LanguageManager::GetText("message_private_wrongpass"));
    EXPECT_EQ(app->RequestedStoreItem(), nullptr);

    app->passwordField->SetText("vireo");
    app->passwordPanel->ConfirmClicked();
    ASSERT_NE(app->RequestedStoreItem(), nullptr);
    EXPECT_EQ(app->RequestedStoreItem()->name, "Chapel");
    // The key is the item's name followed by "hasPassword", so the remembered answer belongs to
    // this one item.
    EXPECT_EQ(engine::Settings::GetInt("ChapelhasPassword"), 1);
    EXPECT_FALSE(app->passwordPanel->confirmButtonClicked);
}

// The password panel outlives the controller (destroyed alone): a confirm then does nothing.
TEST_F(Commands, AConfirmAfterTheControllerIsGoneDoesNothing) {
    app->OpenCategoryItemStorePage(Item(0, 1));
    // Copied out first, because the panel can no longer be reached through app once the controller
    // is destroyed.
    engine::Ref<MessagePanel> panel = app->passwordPanel;
    ASSERT_TRUE(panel->IsOpen());
    world->Destroy(app);
    app = nullptr;
    // Gives a destruction that is carried out during the frame the chance to finish before the
    // confirm.
    Frames(1);
    ASSERT_TRUE(panel);
    panel->ConfirmClicked();
    EXPECT_TRUE(panel->IsOpen());
}

TEST_F(Commands, TheFavouritesPageListsFavouritesInCatalogueOrder) {
    app->OpenFavPage();
    Settle();
    ArCategoryItemList* favourites =
        app->favPage->GetGameObject().GetComponentInChildren<ArCategoryItemList>(true);
    ASSERT_NE(favourites, nullptr);
    EXPECT_TRUE(RowNames(*favourites).empty());
    app->GoBackBehaviour();
    Settle();

    // Set in reverse order, Walls before Gallery, so the expected result shows catalogue order and
    // not the order of marking. Opera has a stored 0, which must count as no favourite even though
    // its key exists.
    engine::Settings::SetInt(Item(2, 1)->FavouriteSettingsKey(), 1);
    engine::Settings::SetInt(Item(0, 0)->FavouriteSettingsKey(), 1);
    engine::Settings::SetInt(Item(1, 0)->FavouriteSettingsKey(), 0);
    app->OpenFavPage();
    Settle();
    EXPECT_EQ(RowNames(*favourites), (std::vector<std::string>{"Gallery", "Walls"}));
}

TEST_F(Commands, TheInformationButtonTogglesItsPageAndBackDoesNothingWhileASlideRuns) {
    Page* home = app->pageHandler->LastOpenedPage();
    app->OpenAppInfoPage();
    // Had this call been obeyed, the home page would be on top after Settle instead of the
    // information page.
    app->GoBackBehaviour();  // ignored: the page is still sliding in
    Settle();
    EXPECT_EQ(app->pageHandler->LastOpenedPage(), app->appInfoPage.Get());
    app->OpenAppInfoPage();
    Settle();
    EXPECT_EQ(app->pageHandler->LastOpenedPage(), home);
}

TEST_F(Commands, TheTutorialOpensInTheCurrentLanguageAndTheDisclaimerIsRemembered) {
    engine::LinkHandler::SetHeadless(true);
    // The first start already sets this flag, so it is removed to show that WatchTutorial writes
    // it as well.
    engine::Settings::DeleteKey("tutorialwatched");
    LanguageManager::SetLanguage(engine::SystemLanguage::Italian);
    app->WatchTutorial();
    LanguageManager::SetLanguage(engine::SystemLanguage::English);
    app->WatchTutorial();
    EXPECT_EQ(engine::LinkHandler::OpenedUrls(),
              (std::vector<std::string>{app->youtubeItalianTutorialLink,
                                        app->youtubeEnglishTutorialLink}));
    EXPECT_EQ(engine::Settings::GetInt("tutorialwatched"), 1);
    // Showing the disclaimer at start-up must leave no key behind; AcceptDisclaimer is what
    // creates it.
    EXPECT_FALSE(engine::Settings::HasKey("disclaimerread"));
    app->AcceptDisclaimer();
    EXPECT_EQ(engine::Settings::GetInt("disclaimerread"), 1);
}

}  // namespace
}  // namespace vireo
