/*
 * Moves between pages by running each accepted open as one routine. The public calls all end in
 * the five-argument OpenPage, which refuses or cleans up, raises the starting events, switches the
 * highlight and starts OpenRoutine; that slides both pages and finally commits lastOpenedPage_.
 * The flag isOpeningPage_, the handle openRoutine_ and openingPage_ describe the slide in progress
 * and are reset together.
 */
#include "src/ui/PageHandler.h"

#include "engine/core/Describe.h"
#include "engine/core/Log.h"

namespace vireo {

engine::Ref<PageHandler> PageHandler::Instance;

namespace {

// A stored number that names no curve slides linearly instead of failing the slide.
EaseType UsableEaseType(EaseType type, const engine::Object* context) {
    // An empty name is how a number outside the known curves is recognised.
    if (!EasingFunctions::TypeName(type).empty()) return type;
    engine::Log::Warning(context, "Unknown ease type {0}, sliding linearly",
                         static_cast<int>(type));
    return EaseType::Linear;
}

}  // namespace

void PageHandler::Awake() {
    Instance = this;
    pageAnimationEaser.SetTime(GetTime());
}

void PageHandler::Start() {
    // Every page found is disabled first and the start page is made interactable after the loop,
    // since the loop would otherwise disable it again. A page with neither search field nor top
    // banner gets two SetTopOffset calls, topBannerHeight last.
    pages.clear();
    for (Page* page : GetGameObject().GetComponentsInChildren<Page>(false)) {
        if (!page->HasSearchField()) page->SetTopOffset(searchFieldHeight);
        if (!page->HasTopBanner()) page->SetTopOffset(topBannerHeight);
        if (!page->HasBottomBar()) page->SetBottomOffset(-bottomBarHeight);
        page->SetPageInteractionMode(Page::PageInteractionMode::Disabled);
        pages.emplace_back(page);
    }
    lastOpenedPage_ = startPage;
    if (Page* start = startPage.Get()) {
        PageButton* button = nullptr;
        if (FindButton(start, &button) >= 0) button->Select();
        start->SetPageInteractionMode(Page::PageInteractionMode::Interactable);
    }
}

bool PageHandler::IsOpeningPage() const {
    // Set before the routine starts; afterwards it lasts only as long as the routine runs.
    return isOpeningPage_ && (!openRoutine_ || IsRoutineRunning(openRoutine_));
}

// The first match wins when several buttons share a page. The out parameter is written on both
// paths, so callers may test it instead of the index.
int PageHandler::FindButton(const Page* page, PageButton** button) const {
    for (std::size_t i = 0; i < pageButtons.size(); ++i) {
        PageButton* b = pageButtons[i].Get();
        if (b && b->page.Get() == page) {
            if (button) *button = b;
            return static_cast<int>(i);
        }
    }
    if (button) *button = nullptr;
    return -1;
}

void PageHandler::OpenPage(Page* toOpen, PageAnimationDirection animationDirection,
                           PageButton* button, bool setReturnPage, bool animate) {
    if (IsOpeningPage() || toOpen == nullptr) return;
    if (isOpeningPage_) {
        // The last slide was cut short (the navigator was deactivated): the page it was
        // bringing in goes away again and the current page stays current.
        Page* cut = openingPage_.Get();
        // GoBackToLastOpenedPage slides the current page itself; if that slide was cut, the page
        // must not be disabled.
        if (cut && cut != LastOpenedPage()) {
            cut->SetPageInteractionMode(Page::PageInteractionMode::Disabled);
        }
        isOpeningPage_ = false;
        openingPage_ = nullptr;
    }
    if (openingPage_.Get() == toOpen) return;
    if (!GetGameObject().ActiveInHierarchy()) {
        // No routine can run on an inactive navigator: the slide would never end.
        engine::Log::Warning(this, "Page {0} not opened: the navigator is inactive",
                             toOpen->GetGameObject().Name());
        return;
    }
    Page* current = LastOpenedPage();
    // Raised after all the refusals above, so a dropped call notifies nobody.
    pageStartOpen.Raise(toOpen);
    pageStarClosing.Raise(current);

    if (auto* clearCache = clearCacheButton.Get()) clearCache->SetActive(toOpen->hasClearCache);
    if (current) {
        if (current->ClearSearchFieldOnClose()) {
            if (auto* search = searchInputField.Get()) search->SetText("");
        }
        // Over a slide the leaving page goes from Interactable to Visible here, and to Disabled
        // once OpenRoutine ends.
        current->SetPageInteractionMode(Page::PageInteractionMode::Visible);
        PageButton* currentButton = nullptr;
        // Deselecting comes before selecting: when the current page is opened again both touch the
        // same button, which must end up highlighted.
        if (FindButton(current, &currentButton) >= 0) currentButton->Deselect();
    }
    if (button) button->Select();

    // The flag goes up and the old handle is emptied before the start, because IsOpeningPage would
    // report false if it found a handle whose routine has ended.
    isOpeningPage_ = true;
    openRoutine_ = {};
    openRoutine_ = StartRoutine(OpenRoutine(toOpen, animationDirection, setReturnPage, animate));
    // Without a routine nothing would reset the state later, and it has to be undone here.
    if (!openRoutine_) {
        isOpeningPage_ = false;
        openingPage_ = nullptr;
    }
}

void PageHandler::OpenPage(Page* toOpen, PageAnimationDirection animationDirection,
                           bool setReturnPage, bool animate) {
    PageButton* button = nullptr;
    FindButton(toOpen, &button);
    OpenPage(toOpen, animationDirection, button, setReturnPage, animate);
}

engine::Routine PageHandler::OpenRoutine(engine::Ref<Page> toOpenRef,
                                         PageAnimationDirection direction, bool setReturnPage,
                                         bool animate) {
    Page* toOpen = toOpenRef.Get();
    // Kept as a reference, not a pointer, because the page may be destroyed while the routine is
    // suspended.
    const engine::Ref<Page> old = lastOpenedPage_;
    openingPage_ = toOpenRef;
    // A page's own default return page wins over the page being left: opened from A with default
    // B, GoBack leads to B. Without setReturnPage the link stays as it was.
    if (setReturnPage) {
        toOpen->previousPage =
            toOpen->defaultPreviousPage ? toOpen->defaultPreviousPage : lastOpenedPage_;
    }
    if (auto* back = backButton.Get()) back->GetGameObject().SetActive(toOpen->HasBackButton());
    if (auto* fav = favouriteButton.Get()) fav->GetGameObject().SetActive(toOpen->HasFavButton());
    toOpen->SetPageInteractionMode(Page::PageInteractionMode::Visible);

    const engine::RectTransform* root = pageRoot.Get();
    const float width = root ? root->GetRect().width : 0.f;
    // With a width of 1080, Left starts the new page at 1080; at t = 0.25 it stands at 810 and the
    // old one at -270, always one width apart. Right mirrors the signs.
    const float start = direction == PageAnimationDirection::Left ? width : -width;
    toOpen->SetHorizontalPosition(start);

    pageAnimationEaser.Start(0.f, 1.f, pageAnimationTime, 0.f,
                             UsableEaseType(pageAnimationType, this));
    // The loop below still runs its body once and waits a frame, so even an open without animation
    // does not complete within the OpenPage call.
    if (!animate || pageAnimationTime <= 0.f) pageAnimationEaser.ForceFinished();

    // The search field is only switched on here; switching it off waits until the slide ends, so a
    // leaving page keeps its field while it moves. The bottom bar changes at once in both
    // directions.
    if (toOpen->HasSearchField()) {
        if (auto* search = searchFieldCanvas.Get()) search->SetEnabled(true);
    }
    if (auto* bar = bottomBarCanvas.Get()) bar->SetEnabled(toOpen->HasBottomBar());

    do {
        const float t = pageAnimationEaser.GetUnscaledTimeValue();
        // Both pages are looked up anew on each pass because either may vanish between frames.
        // When the current page is reopened they are the same object, and only the entering
        // position may be applied.
        Page* entering = toOpenRef.Get();
        if (entering) entering->SetHorizontalPosition((1.f - t) * start);
        Page* leaving = old.Get();
        if (leaving && leaving != entering) leaving->SetHorizontalPosition(t * -start);
        co_await engine::NextFrame();
    } while (!pageAnimationEaser.Finished());

    // The pointer taken before the loop may be stale after the waits.
    toOpen = toOpenRef.Get();
    Page* leaving = old.Get();
    if (leaving && leaving != toOpen) {
        leaving->SetPageInteractionMode(Page::PageInteractionMode::Disabled);
    }
    if (auto* search = searchFieldCanvas.Get())
        search->SetEnabled(toOpen && toOpen->HasSearchField());
    if (toOpen) {
        toOpen->SetPageInteractionMode(Page::PageInteractionMode::Interactable);
        // Listeners of both events run before lastOpenedPage_ changes, so LastOpenedPage() still
        // returns the old page to them, and isOpeningPage_ is still set.
        pageOpened.Raise(toOpen);
        pageClosed.Raise(leaving);
        lastOpenedPage_ = toOpenRef;
    } else {
        engine::Log::Warning(this, "The page being opened was destroyed during its slide");
    }
    openingPage_ = nullptr;
    isOpeningPage_ = false;
}

void PageHandler::PageButtonClicked(Page* toOpen) {
    Page* current = LastOpenedPage();
    if (toOpen == nullptr || toOpen == current) return;
    // A page without a bar button counts as standing at the last button, and no current page
    // counts as -1, left of them all. Going from index 2 to 0 gives Right, from 0 to 2 gives Left;
    // equal indices give Right.
    const int lastIndex = static_cast<int>(pageButtons.size()) - 1;
    int currentIndex = -1;
    if (current) {
        currentIndex = FindButton(current);
        if (currentIndex < 0) currentIndex = lastIndex;
    }
    PageButton* button = nullptr;
    int targetIndex = FindButton(toOpen, &button);
    if (targetIndex < 0) targetIndex = lastIndex;
    const auto direction =
        currentIndex >= targetIndex ? PageAnimationDirection::Right : PageAnimationDirection::Left;
    // This picks the overload that finds the button itself; the third argument is setReturnPage,
    // so a return link is recorded only for pages that have a bar button.
    OpenPage(toOpen, direction, button != nullptr, true);
}

void PageHandler::GoBack() {
    Page* current = LastOpenedPage();
    if (current == nullptr) return;
    if (Page* previous = current->previousPage.Get()) {
        // No return link is set, so the page gone back to keeps its own: after A, B, C, going back
        // to B leaves B's link to A usable for the next step.
        OpenPage(previous, PageAnimationDirection::Right, false, true);
    }
}

void PageHandler::GoBackToLastOpenedPage(bool animate) {
    // With no current page this passes null, which OpenPage ignores.
    OpenPage(LastOpenedPage(), PageAnimationDirection::Left, false, animate);
}

std::string PageHandler::DumpState() const {
    std::string out = "page navigator, current ";
    const Page* current = LastOpenedPage();
    out += current ? current->GetGameObject().Name() : std::string("none");
    // openingPage_ can outlast a slide that was cut short, so it is reported only while
    // IsOpeningPage holds.
    const Page* opening = IsOpeningPage() ? openingPage_.Get() : nullptr;
    if (opening) {
        out += ", opening " + opening->GetGameObject().Name();
    }
    return out;
}

void PageHandler::Describe(engine::TypeBuilder<PageHandler>& t) {
    t.Field("mainAppHandler", &PageHandler::mainAppHandler)
        .Field("searchFieldCanvas", &PageHandler::searchFieldCanvas)
        .Field("bottomBarCanvas", &PageHandler::bottomBarCanvas)
        .Field("searchInputField", &PageHandler::searchInputField)
        .Field("backButton", &PageHandler::backButton)
        .Field("favouriteButton", &PageHandler::favouriteButton)
        .Field("pageRoot", &PageHandler::pageRoot)
        .Field("clearCacheButton", &PageHandler::clearCacheButton)
        .Field("searchFieldHeight", &PageHandler::searchFieldHeight)
        .Field("topBannerHeight", &PageHandler::topBannerHeight)
        .Field("bottomBarHeight", &PageHandler::bottomBarHeight)
        .Field("startPage", &PageHandler::startPage)
        .Field("pageButtons", &PageHandler::pageButtons)
        .Field("favouritePageButton", &PageHandler::favouritePageButton)
        .Field("pageAnimationType", &PageHandler::pageAnimationType)
        .Field("pageAnimationTime", &PageHandler::pageAnimationTime)
        .Method("GoBack", &PageHandler::GoBack)
        .Method("GoBackToLastOpenedPage", &PageHandler::GoBackToLastOpenedPage);
}

}  // namespace vireo
