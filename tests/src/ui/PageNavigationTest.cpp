// The page navigator wired from a scene file: start layout, slides eased on the real-time
// clock frame by frame, dropped calls, notification order, the page bar's slide directions,
// return links, and the shared bars each page shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Screen.h"
#include "engine/scene/SceneFile.h"
#include "engine/ui/UiQuery.h"
#include "src/animation/EaseCore.h"
#include "src/ui/PageHandler.h"
#include "src/ui/PageRegister.h"

namespace vireo {
namespace {

using Mode = Page::PageInteractionMode;
using Direction = PageHandler::PageAnimationDirection;

// A 1000x2000 screen; pages stretched over the page root, so a slide is 1000 units. Bar
// order: Home, List, Info; the store page has no bar button. Slides: QuadEaseOut, 0.5 s.
const char* kPages = R"({"objects": [
 {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}, {"type": "GraphicRaycaster"}],
  "children": [
   {"name": "Pages", "components": [
      {"type": "RectTransform", "id": "root", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
      {"type": "PageHandler", "id": "handler", "fields": {
         "searchFieldCanvas": {"ref": "searchCanvas"}, "bottomBarCanvas": {"ref": "barCanvas"},
         "searchInputField": {"ref": "search"}, "backButton": {"ref": "back"}, "favouriteButton": {"ref": "fav"},
         "pageRoot": {"ref": "root"}, "clearCacheButton": {"ref": "clearCache"}, "startPage": {"ref": "home"},
         "pageButtons": [{"ref": "homeButton"}, {"ref": "listButton"}, {"ref": "infoButton"}],
         "pageAnimationType": 9, "pageAnimationTime": 0.5}}],
    "children": [
     {"name": "Home", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
        {"type": "Canvas"}, {"type": "GraphicRaycaster"},
        {"type": "Page", "id": "home", "fields": {"hasSearchField": true}}]},
     {"name": "List", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
        {"type": "Canvas"}, {"type": "GraphicRaycaster"},
        {"type": "Page", "id": "list", "fields": {"hasFavButton": true}}]},
     {"name": "Store", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
        {"type": "Canvas"}, {"type": "GraphicRaycaster"},
        {"type": "Page", "id": "store", "fields": {"hasTopBanner": false, "hasBottomBar": false,
                                                   "hasBackButton": true, "clearSearchFieldOnClose": false}}]},
     {"name": "Info", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
        {"type": "Canvas"}, {"type": "GraphicRaycaster"},
        {"type": "Page", "id": "info", "fields": {"hasSearchField": true, "hasClearCache": true,
                                                  "defaultPreviousPage": {"ref": "home"}}}]}]},
   {"name": "SearchBar", "components": [{"type": "RectTransform"}, {"type": "Canvas", "id": "searchCanvas"}],
    "children": [{"name": "Search", "components": [{"type": "RectTransform"}, {"type": "Image"},
                                                   {"type": "InputField", "id": "search"}]}]},
   {"name": "BottomBar", "components": [{"type": "RectTransform"}, {"type": "Canvas", "id": "barCanvas"}],
    "children": [
     {"name": "HomeButton", "components": [{"type": "RectTransform"}, {"type": "Image", "id": "homeBg"},
        {"type": "Button", "events": {"onClick": [{"target": "homeButton", "method": "ButtonClicked"}]}},
        {"type": "PageButton", "id": "homeButton", "fields": {"buttonBackgroundImage": {"ref": "homeBg"},
           "backgroundColorSelected": "#FF0000FF", "backgroundColorNotSelected": "#808080FF",
           "pageHandler": {"ref": "handler"}, "page": {"ref": "home"}}}]},
     {"name": "ListButton", "components": [{"type": "RectTransform"}, {"type": "Image", "id": "listBg"},
        {"type": "Button", "events": {"onClick": [{"target": "listButton", "method": "ButtonClicked"}]}},
        {"type": "PageButton", "id": "listButton", "fields": {"buttonBackgroundImage": {"ref": "listBg"},
           "backgroundColorSelected": "#FF0000FF", "backgroundColorNotSelected": "#808080FF",
           "pageHandler": {"ref": "handler"}, "page": {"ref": "list"}}}]},
     {"name": "InfoButton", "components": [{"type": "RectTransform"}, {"type": "Image", "id": "infoBg"},
        {"type": "Button", "events": {"onClick": [{"target": "infoButton", "method": "ButtonClicked"}]}},
        {"type": "PageButton", "id": "infoButton", "fields": {"buttonBackgroundImage": {"ref": "infoBg"},
           "backgroundColorSelected": "#FF0000FF", "backgroundColorNotSelected": "#808080FF",
           "pageHandler": {"ref": "handler"}, "page": {"ref": "info"}}}]}]},
   {"name": "Back", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button", "id": "back"}]},
   {"name": "Fav", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button", "id": "fav"}]},
   {"name": "ClearCache", "id": "clearCache", "components": [{"type": "RectTransform"}]}]}]})";

constexpr double kFrame = 0.125;  // exact in binary: 4 frames make one 0.5 s slide

// Loads the scene afresh for each test and keeps plain pointers to the navigator and its four
// pages, which belong to the world. Tests call the navigator, advance frames by hand and compare
// positions, modes and the recorded notes.
struct PageNavigation : ::testing::Test {
    engine::World world;
    PageHandler* handler = nullptr;
    Page* home = nullptr;
    Page* list = nullptr;
    Page* store = nullptr;
    Page* info = nullptr;
    // One entry per navigator event in the order fired, such as "opened List"; tests compare the
    // whole list, so an extra event fails them too.
    std::vector<std::string> notes;

    PageNavigation() {
        RegisterPageComponents();
        engine::Screen::SetSize(1000, 2000);
        auto roots = engine::LoadScene(world, kPages, "pages.json", nullptr);
        EXPECT_EQ(roots.value_or({}).size(), 1u) << roots.error();
        // Guarded so that a missing object leaves handler null, which the first test asserts.
        if (engine::GameObject* pages = Object("Canvas/Pages"))
            handler = pages->GetComponent<PageHandler>();
        home = PageOf("Pages/Home");
        list = PageOf("Pages/List");
        store = PageOf("Pages/Store");
        info = PageOf("Pages/Info");
        Frame();  // the navigator starts
        // The listeners are added after the first frame, so nothing announced during the start can
        // get into notes.
        handler->pageStartOpen.Add([this](Page* p) { Note("startOpen", p); });
        handler->pageStarClosing.Add([this](Page* p) { Note("starClosing", p); });
        handler->pageOpened.Add([this](Page* p) { Note("opened", p); });
        handler->pageClosed.Add([this](Page* p) { Note("closed", p); });
    }

    // Records a failure that names the path and returns null, so a wrong path is reported at the
    // lookup.
    Page* PageOf(const std::string& path) {
        engine::GameObject* o = engine::FindUiObject(world, path);
        EXPECT_NE(o, nullptr) << path;
        return o ? o->GetComponent<Page>() : nullptr;
    }
    engine::GameObject* Object(const std::string& path) {
        return engine::FindUiObject(world, path);
    }
    // A null page is written as "null", so an event fired without a page still shows up in the
    // list.
    void Note(const char* what, Page* p) {
        notes.push_back(std::string(what) + " " + (p ? p->GetGameObject().Name() : "null"));
    }
    void Frame(int n = 1) { world.RunFrames(n, kFrame); }
    // 0 means the page is in place; +1000 is one screen width to the right and -1000 one to the
    // left.
    static float X(const Page* p) { return p->pageRectTransform->anchoredPosition.x; }
    // Runs a whole slide of the configured length plus the frame that ends it.
    void Settle() {
        // A 0.5 s slide needs five frames, four to move and one to end. The limit of ten makes a
        // slide that never ends fail the check below, where an open loop would hang.
        for (int i = 0; i < 10 && handler->IsOpeningPage(); ++i) Frame();
        EXPECT_FALSE(handler->IsOpeningPage());
    }
    engine::Color Background(const std::string& button) {
        return Object("BottomBar/" + button)->GetComponent<engine::Image>()->color;
    }
};

TEST_F(PageNavigation, StartLaysOutPagesAndShowsTheStartPage) {
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(PageHandler::Instance.Get(), handler);
    EXPECT_EQ(handler->LastOpenedPage(), home);
    // The scene does not fill this list. The store page has no bar button and is counted all the
    // same, so the pages are not taken from pageButtons.
    EXPECT_EQ(handler->pages.size(), 4u);
    struct Case {
        Page* page;
        float top, bottom;
        Mode mode;
    };
    // A page without the search field leaves its 130 units; without the banner too, 310.
    for (const Case& c :
         {Case{home, 0.f, 0.f, Mode::Interactable}, Case{list, 130.f, 0.f, Mode::Disabled},
          Case{store, 310.f, -180.f, Mode::Disabled}, Case{info, 0.f, 0.f, Mode::Disabled}}) {
        SCOPED_TRACE(c.page->GetGameObject().Name());
        // The top value follows the missing search field and banner, 130 + 180 = 310 for the store
        // page. The bottom value is -180 only there, as it is the one page with hasBottomBar
        // false.
        EXPECT_EQ(c.page->currentTopOffset, c.top);
        EXPECT_EQ(c.page->currentBottomOffset, c.bottom);
        // The offsets are measured from the root's edges: a positive top raises the page's upper
        // edge and a negative bottom lowers its lower edge, so the page grows over the space of
        // the bars it lacks.
        EXPECT_EQ(c.page->pageRectTransform->OffsetMax().y, c.top);
        EXPECT_EQ(c.page->pageRectTransform->OffsetMin().y, c.bottom);
        EXPECT_EQ(c.page->InteractionMode(), c.mode);
    }
    EXPECT_TRUE(home->pageCanvas->Enabled());
    EXPECT_TRUE(home->raycaster->Enabled());
    // The store page stands for the Disabled mode here: its canvas is switched off, not just its
    // raycaster.
    EXPECT_FALSE(store->pageCanvas->Enabled());
    EXPECT_EQ(Background("HomeButton"), (engine::Color{1, 0, 0, 1}));
}

TEST_F(PageNavigation, SlideFollowsTheRealTimeEaserFrameByFrame) {
    world.GetTime().SetTimeScale(0.f);  // a real-time slide ignores the game's time scale
    handler->OpenPage(list, Direction::Left, true, true);
    EXPECT_TRUE(handler->IsOpeningPage());
    // Both pages are merely Visible for the length of the slide; the entering one becomes
    // Interactable when the open ends.
    EXPECT_EQ(list->InteractionMode(), Mode::Visible);
    EXPECT_EQ(home->InteractionMode(), Mode::Visible);
    // In round k, k frames have passed since the call. Round 0 sees the list page at 1000 and the
    // home page at 0. Round 2 is at 0.25 s, where the ease-out gives 0.75, so the pages stand at
    // 250 and -750.
    for (int k = 0; k <= 4; ++k) {
        SCOPED_TRACE(k);
        const float t =
            k == 4 ? 1.f : EaseCore::QuadEaseOut(static_cast<float>(k * kFrame), 0, 1, 0.5f);
        EXPECT_NEAR(X(list), (1.f - t) * 1000.f, 1e-3f);
        EXPECT_NEAR(X(home), -t * 1000.f, 1e-3f);
        EXPECT_TRUE(handler->IsOpeningPage());
        // The current page does not change during the slide, not even in round 4 with both pages
        // at their ends.
        EXPECT_EQ(handler->LastOpenedPage(), home);
        Frame();
    }
    // The frame after the one that placed both pages at their ends finishes the open.
    EXPECT_FALSE(handler->IsOpeningPage());
    EXPECT_EQ(handler->LastOpenedPage(), list);
    EXPECT_EQ(list->InteractionMode(), Mode::Interactable);
    EXPECT_EQ(home->InteractionMode(), Mode::Disabled);
    // Vertically centred between its offsets: (|130| - |0|) / 2.
    EXPECT_EQ(list->pageRectTransform->anchoredPosition.y, 65.f);
    EXPECT_EQ(Background("ListButton"), (engine::Color{1, 0, 0, 1}));
    // The unselected colour in the scene is #808080FF, and 0x80 is 128, so each channel is 128 /
    // 255 = 0.5019608.
    EXPECT_EQ(Background("HomeButton"), (engine::Color{0.5019608f, 0.5019608f, 0.5019608f, 1}));
}

TEST_F(PageNavigation, CallsDuringASlideAreDroppedAndNotificationsFireInOrder) {
    // A null page is ignored: no slide starts, and the notes compared below hold no trace of the
    // call.
    handler->OpenPage(nullptr, Direction::Left, true, true);
    EXPECT_FALSE(handler->IsOpeningPage());
    handler->OpenPage(list, Direction::Left, true, true);
    // Both notes are there before any frame has run, so these two events fire inside OpenPage
    // itself.
    EXPECT_EQ(notes, (std::vector<std::string>{"startOpen List", "starClosing Home"}));
    Frame();
    handler->OpenPage(info, Direction::Left, true, true);  // another page
    handler->OpenPage(list, Direction::Left, true, true);  // the same page
    // The bar and the back action are held off during a slide just like a direct OpenPage.
    handler->PageButtonClicked(info);
    handler->GoBack();
    Settle();
    // The two closing events come with the end of the slide, opened before closed, and the four
    // dropped calls have added nothing.
    EXPECT_EQ(notes, (std::vector<std::string>{"startOpen List", "starClosing Home", "opened List",
                                               "closed Home"}));
    EXPECT_EQ(handler->LastOpenedPage(), list);
    EXPECT_EQ(info->InteractionMode(), Mode::Disabled);
    // A dropped call must return before it touches the page it was given; otherwise the info page
    // would already hold a return link.
    EXPECT_EQ(info->previousPage.Get(), nullptr);
}

// The direction comes from comparing bar positions: home is 0, list 1, info 2, and the store page
// without a button counts as 2. Only a higher target index slides left, so store to info, 2
// against 2, slides right.
TEST_F(PageNavigation, PageBarPicksTheSlideDirectionFromTheButtonOrder) {
    struct Case {
        Page* from;
        Page* to;
        float enteringAt;  // +1000: enters from the right (Left); -1000: from the left (Right)
        bool returnLinkSet;
    };
    // The rows form a chain: each starts on the page where the one before it ended, so they cannot
    // be reordered or removed singly.
    const Case cases[] = {
        {home, info, 1000.f, true},    // a button further right: pages slide left
        {info, list, -1000.f, true},   // further left: they slide right
        {list, store, 1000.f, false},  // no button: counts as the last one; no return link
        {store, info, -1000.f, true},  // the same index as the last button: slides right
        {info, home, -1000.f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to->GetGameObject().Name());
        // Stops the test if the chain is broken, since the later rows would then start from the
        // wrong page.
        ASSERT_EQ(handler->LastOpenedPage(), c.from);
        // The info page is opened twice in this chain. Clearing its link first makes sure that the
        // check after the slide sees what this click stored and not what an earlier row left.
        c.to->previousPage = nullptr;
        handler->PageButtonClicked(c.to);
        EXPECT_TRUE(handler->IsOpeningPage());
        EXPECT_EQ(X(c.to), c.enteringAt);
        Settle();
        EXPECT_EQ(c.to->previousPage.Get() != nullptr, c.returnLinkSet);
    }
    // Emptied here so that the last check covers just the two clicks below, both of which must be
    // ignored.
    notes.clear();
    handler->PageButtonClicked(home);  // the current page
    handler->PageButtonClicked(nullptr);
    EXPECT_FALSE(handler->IsOpeningPage());
    EXPECT_TRUE(notes.empty());
}

TEST_F(PageNavigation, BarButtonsTapThroughTheirBinding) {
    // The press runs the scene's onClick binding, which calls ButtonClicked on the PageButton of
    // the same object, and that passes its page on to the navigator.
    Object("BottomBar/InfoButton")->GetComponent<engine::Button>()->Press();
    EXPECT_TRUE(handler->IsOpeningPage());
    Settle();
    EXPECT_EQ(handler->LastOpenedPage(), info);
    EXPECT_EQ(Background("InfoButton"), (engine::Color{1, 0, 0, 1}));
}

TEST_F(PageNavigation, WithoutACurrentPageEveryBarButtonSlidesLeft) {
    // A second world next to the fixture's, because the fixture has already started its navigator
    // with a start page.
    engine::World other;
    engine::Screen::SetSize(1000, 2000);
    std::string scene = kPages;
    // Cuts the startPage entry out of the scene text together with its comma, so the JSON stays
    // valid. The searched text must match kPages character for character; if it is not found,
    // replace throws out_of_range.
    scene.replace(scene.find(R"("startPage": {"ref": "home"},)"),
                  std::string(R"("startPage": {"ref": "home"},)").size(), "");
    const auto roots = engine::LoadScene(other, scene, "pages.json", nullptr);
    ASSERT_EQ(roots.value_or({}).size(), 1u) << roots.error();
    other.RunFrame(kFrame);
    // Instance now refers to the navigator of the second world, which started last; the null
    // current page below tells it apart from the fixture's, whose current page is home.
    auto* h = PageHandler::Instance.Get();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->LastOpenedPage(), nullptr);
    auto* first = engine::FindUiObject(other, "Pages/Home")->GetComponent<Page>();
    h->PageButtonClicked(first);
    // Home is the leftmost button, yet it enters from the right, as there is no current index to
    // compare with.
    EXPECT_EQ(X(first), 1000.f);
    EXPECT_EQ(first->previousPage.Get(), nullptr);  // nothing was current
}

// Opens home, list, store and walks back. Opening stores the page being left as the return link,
// so the list page points to home and the store page to list.
TEST_F(PageNavigation, GoBackWalksTheReturnLinks) {
    handler->OpenPage(list, Direction::Left, true, true);
    Settle();
    handler->OpenPage(store, Direction::Left, true, true);
    Settle();
    EXPECT_EQ(store->previousPage.Get(), list);
    handler->GoBack();
    EXPECT_EQ(X(list), -1000.f);  // back enters from the left
    Settle();
    EXPECT_EQ(handler->LastOpenedPage(), list);
    EXPECT_EQ(list->previousPage.Get(), home);  // going back keeps the reached page's link
    // Works only because the first step back did not overwrite the list page's link; had it been
    // set to store, this call would return there.
    handler->GoBack();
    Settle();
    EXPECT_EQ(handler->LastOpenedPage(), home);
    notes.clear();
    handler->GoBack();  // the start page has no return link
    EXPECT_FALSE(handler->IsOpeningPage());
    EXPECT_TRUE(notes.empty());
    // Leaving a page by going back does not clear its own link.
    EXPECT_EQ(store->previousPage.Get(), list);
}

// The info page is opened from the store page, but the scene gives it home as defaultPreviousPage,
// and that wins over the page being left.
TEST_F(PageNavigation, DefaultPreviousPageIsAlwaysTheReturnPage) {
    handler->OpenPage(store, Direction::Left, true, true);
    Settle();
    handler->OpenPage(info, Direction::Left, true, true);
    Settle();
    EXPECT_EQ(info->previousPage.Get(), home);
    handler->GoBack();
    Settle();
    EXPECT_EQ(handler->LastOpenedPage(), home);
}

// With the last argument false both pages take their end positions inside the call. The open
// itself still ends a frame later, so callers see the same order of events as with a slide.
TEST_F(PageNavigation, WithoutAnimationThePageLandsAtOnceAndTheOpenEndsNextFrame) {
    handler->OpenPage(list, Direction::Left, true, false);
    EXPECT_EQ(X(list), 0.f);
    EXPECT_EQ(X(home), -1000.f);
    EXPECT_TRUE(handler->IsOpeningPage());
    Frame();
    EXPECT_FALSE(handler->IsOpeningPage());
    EXPECT_EQ(notes, (std::vector<std::string>{"startOpen List", "starClosing Home", "opened List",
                                               "closed Home"}));
}

// The home page is both the entering and the leaving page here, so it appears in all four notes.
// The entering role has to win: it starts at 1000, and at the end it must be Interactable, not
// Disabled as a page that was left would be.
TEST_F(PageNavigation, ReopeningTheCurrentPageSlidesItInAndLeavesTheOthers) {
    handler->GoBackToLastOpenedPage(true);
    EXPECT_EQ(X(home), 1000.f);
    EXPECT_EQ(home->InteractionMode(), Mode::Visible);
    Settle();
    EXPECT_EQ(notes, (std::vector<std::string>{"startOpen Home", "starClosing Home", "opened Home",
                                               "closed Home"}));
    EXPECT_EQ(home->InteractionMode(), Mode::Interactable);
    EXPECT_EQ(X(home), 0.f);
    for (Page* other : {list, store, info}) {
        EXPECT_EQ(other->InteractionMode(), Mode::Disabled);
        EXPECT_EQ(X(other), 0.f);  // never moved
    }
}

TEST_F(PageNavigation, EachPageShowsItsOwnBarsAndButtons) {
    auto* search = handler->searchInputField.Get();
    auto* searchCanvas = handler->searchFieldCanvas.Get();
    auto* barCanvas = handler->bottomBarCanvas.Get();
    // Reads the active flag of the button's own object, which is what the navigator switches to
    // show or hide it.
    auto shown = [](const auto& button) { return button->GetGameObject().ActiveSelf(); };
    engine::GameObject* clearCache = handler->clearCacheButton.Get();
    // Any text would do; it is there to show whether the page being left clears the field.
    search->SetText("lake");
    handler->OpenPage(store, Direction::Left, true, true);
    EXPECT_EQ(search->text, "");           // the home page clears the search field as it leaves
    EXPECT_TRUE(searchCanvas->Enabled());  // switched off only when the slide ends
    // The bottom bar goes at the start of the slide, unlike the search bar checked above.
    EXPECT_FALSE(barCanvas->Enabled());
    EXPECT_TRUE(shown(handler->backButton));
    EXPECT_FALSE(shown(handler->favouriteButton));
    EXPECT_FALSE(clearCache->ActiveSelf());
    Settle();
    EXPECT_FALSE(searchCanvas->Enabled());

    // Typed again because the home page emptied the field on leaving; the store page has
    // clearSearchFieldOnClose set to false.
    search->SetText("lake");
    handler->OpenPage(info, Direction::Left, true, true);
    EXPECT_EQ(search->text, "lake");  // the store page keeps it
    // The search bar comes back as soon as the entering page wants it; only switching it off waits
    // for the end of the slide.
    EXPECT_TRUE(searchCanvas->Enabled());
    EXPECT_TRUE(barCanvas->Enabled());
    EXPECT_FALSE(shown(handler->backButton));
    EXPECT_TRUE(clearCache->ActiveSelf());
    Settle();
    EXPECT_TRUE(searchCanvas->Enabled());

    // No Settle follows, because the favourite and clear-cache buttons already change within the
    // call.
    handler->OpenPage(list, Direction::Left, true, true);
    EXPECT_TRUE(shown(handler->favouriteButton));
    EXPECT_FALSE(clearCache->ActiveSelf());
}

TEST_F(PageNavigation, ASlideOfNoDurationEndsOnTheNextFrame) {
    // A duration of 0 leaves no elapsed fraction to ease by, so the pages must stand at their ends
    // straight after the call, even though animation is asked for.
    handler->pageAnimationTime = 0.f;
    handler->OpenPage(list, Direction::Right, true, true);
    EXPECT_EQ(X(list), 0.f);
    // Sliding right mirrors the other direction: the page being left ends at +1000 instead of
    // -1000.
    EXPECT_EQ(X(home), 1000.f);
    Frame();
    EXPECT_FALSE(handler->IsOpeningPage());
}

TEST_F(PageNavigation, ASlideCutShortByDeactivationDoesNotBlockTheNavigator) {
    handler->OpenPage(list, Direction::Left, true, true);
    Frame();
    handler->GetGameObject().SetActive(false);  // stops the navigator's routines
    Frame();
    handler->GetGameObject().SetActive(true);
    // The stopped routine did not get to end the open, so being busy must not depend on its last
    // step; otherwise later calls would be dropped for good.
    EXPECT_FALSE(handler->IsOpeningPage());
    // The cut-off open was not completed, so home remains the current page and the list page does
    // not take its place.
    EXPECT_EQ(handler->LastOpenedPage(), home);
    handler->OpenPage(info, Direction::Left, true, true);
    EXPECT_TRUE(handler->IsOpeningPage());
    // The list page was left half way in and takes no part in the new slide from home to info, so
    // the new open has to put it away itself.
    EXPECT_EQ(list->InteractionMode(), Mode::Disabled);
    Settle();
    EXPECT_EQ(handler->LastOpenedPage(), info);
    EXPECT_EQ(home->InteractionMode(), Mode::Disabled);
}

TEST_F(PageNavigation, PagesReportTheirModeInTheScreenDump) {
    // The fixture's first frame has already made home the current and interactable page, so the
    // dump needs no navigation beforehand.
    const std::string dump = engine::DumpScreen(world);
    EXPECT_NE(dump.find("page interactable"), std::string::npos) << dump;
    EXPECT_NE(dump.find("page navigator, current Home"), std::string::npos) << dump;
}

}  // namespace
}  // namespace vireo
