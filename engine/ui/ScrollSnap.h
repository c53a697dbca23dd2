#pragma once
// The paging variant of a horizontal scroll view: the active children of the content are
// pages one viewport wide, side by side; after a drag the view settles on a page (the
// nearest one, or the next one in the drag's direction after a short fast swipe) and the
// current page index follows the view. It sits on the scroll view's object.
//
//   auto* pages = view->AddComponent<engine::HorizontalScrollSnap>();   // next to ScrollRect
//   //   "events": {"onPagesChanged": [{"target": "dots", "method": "Init"}],
//   //              "onPageChange": [{"target": "dots", "method": "UpdateVisualizer"}]}
//   pages->GoToScreen(2);
//   int now = pages->CurrentPage();
//   std::vector<engine::GameObject*> all = pages->Pages();
#include <vector>

#include "engine/core/BoundEvent.h"
#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"

namespace engine {

class GameObject;
class ScrollRect;

class HorizontalScrollSnap : public Component {
public:
    int startingScreen = 0;
    float transitionSpeed = 7.5f;  // share of the remaining way per second (as a rate)
    bool useFastSwipe = true;
    float fastSwipeThreshold = 100.f;        // interface units of drag for a swipe to the next page
    BoundEvent onPageChange;                 // Value(int): the current page changed
    BoundEvent onPagesChanged;               // the pages were laid out anew (at start, on changes)
    BoundEvent onSelectionChangeStartEvent;  // a drag began
    BoundEvent onSelectionChangeEndEvent;    // the view settled on a page

    int CurrentPage() const { return currentPage_; }
    int PageCount() const;
    std::vector<GameObject*> Pages() const;
    // Slides to the page (clamped to the pages); at once when `animate` is false.
    void GoToScreen(int page, bool animate = true);
    void NextScreen() { GoToScreen(target_ + 1); }
    void PreviousScreen() { GoToScreen(target_ - 1); }
    bool IsMoving() const { return moving_; }
    // Lays the pages out again (the content's children changed).
    void UpdateLayout();

    static void Describe(TypeBuilder<HorizontalScrollSnap>& t);

protected:
    void Start() override;
    void LateUpdate() override;

private:
    ScrollRect* Scroll() const;
    float PageWidth() const;
    int NearestPage() const;
    void SetCurrentPage(int page);
    void GoTo(int page) { GoToScreen(page); }

    int currentPage_ = 0;
    int target_ = 0;
    bool moving_ = false;
    bool wasDragging_ = false;
    float dragStartX_ = 0.f;
    int dragStartPage_ = 0;
    int laidOutCount_ = -1;
    float laidOutWidth_ = -1.f;
    float laidOutHeight_ = -1.f;
};

}  // namespace engine
