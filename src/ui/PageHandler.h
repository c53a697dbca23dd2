#pragma once
// The page navigator: exactly one current page; opening another slides the new page in from
// one side while the current one slides out to the other, eased on the real-time clock, then
// makes the new page current. Each page keeps one return link (`previousPage`); GoBack opens
// it with the opposite slide. A call made while a slide runs is dropped, not queued.
//
//   auto* pages = vireo::PageHandler::Instance.Get();
//   pages->OpenPage(storePage, vireo::PageHandler::PageAnimationDirection::Left,
//                   /*setReturnPage=*/true, /*animate=*/true);
//   pages->pageOpened.Add(this, &ItemList::PageOpened);   // void ItemList::PageOpened(Page*)
//   pages->GoBack();
//
// For one open the notifications fire in this order: pageStartOpen(new) and
// pageStarClosing(old) at the call, pageOpened(new) and pageClosed(old) when the slide ends
// (old may be null).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiDump.h"
#include "src/animation/Easers.h"
#include "src/ui/Page.h"
#include "src/ui/PageButton.h"

namespace vireo {

class PageHandler : public engine::Component, public engine::IDumpState {
public:
    enum class PageAnimationDirection : std::int32_t { Left = 0, Right = 1 };
    using PageDelegate = engine::Event<Page*>;

    static engine::Ref<PageHandler> Instance;

    // The application controller; kept for the scene's wiring, not used here.
    engine::Ref<engine::GameObject> mainAppHandler;
    engine::Ref<engine::Canvas> searchFieldCanvas;
    engine::Ref<engine::Canvas> bottomBarCanvas;
    engine::Ref<engine::InputField> searchInputField;
    engine::Ref<engine::Button> backButton;
    engine::Ref<engine::Button> favouriteButton;
    engine::Ref<engine::RectTransform> pageRoot;
    engine::Ref<engine::GameObject> clearCacheButton;
    float searchFieldHeight = 130.f;
    float topBannerHeight = 310.f;
    float bottomBarHeight = 180.f;
    engine::Ref<Page> startPage;
    std::vector<engine::Ref<PageButton>> pageButtons;
    engine::Ref<PageButton> favouritePageButton;
    EaseType pageAnimationType = EaseType::Linear;
    float pageAnimationTime = 0.f;
    FloatEaser pageAnimationEaser{EaseType::Linear};
    std::vector<engine::Ref<Page>> pages;

    PageDelegate pageOpened;
    PageDelegate pageStartOpen;
    PageDelegate pageStarClosing;
    PageDelegate pageClosed;

    // True from an accepted OpenPage until its slide has finished (or was cut short because
    // the navigator's object was deactivated, which stops its routines).
    bool IsOpeningPage() const;
    // The current page (null before any page is current).
    Page* LastOpenedPage() const { return lastOpenedPage_.Get(); }

    // Opens `toOpen`, highlighting `button` (may be null). Ignored while a slide runs and for
    // a null page.
    void OpenPage(Page* toOpen, PageAnimationDirection animationDirection, PageButton* button,
                  bool setReturnPage, bool animate);
    // The same, highlighting the first bar button whose page is `toOpen`.
    void OpenPage(Page* toOpen, PageAnimationDirection animationDirection, bool setReturnPage,
                  bool animate);
    // The page bar: slides towards the button's side of the current page's button.
    void PageButtonClicked(Page* toOpen);
    // Opens the current page's return page, if it has one.
    void GoBack();
    // Slides the current page in again.
    void GoBackToLastOpenedPage(bool animate);

    std::string DumpState() const override;

    static void Describe(engine::TypeBuilder<PageHandler>& t);

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Routine OpenRoutine(engine::Ref<Page> toOpen, PageAnimationDirection direction,
                                bool setReturnPage, bool animate);
    // Index of the first bar button whose page is `page` (-1 when none), and that button.
    int FindButton(const Page* page, PageButton** button = nullptr) const;

    bool isOpeningPage_ = false;
    engine::RoutineHandle openRoutine_;
    engine::Ref<Page> lastOpenedPage_;
    engine::Ref<Page> openingPage_;
};

}  // namespace vireo
