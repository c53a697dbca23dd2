/*
 * Brings a scroll view's content to rest on whole pages. UpdateLayout sizes the pages to the
 * viewport so that page i shows when the content's x is -i * width, and the other methods
 * calculate with that rule. After Start, LateUpdate lays out again when the page count or viewport
 * size changes, detects the start and end of a drag from the ScrollRect, and slides towards
 * target_. target_ is the page being headed for and currentPage_ the one last reported, so they
 * can differ during a slide or drag.
 */
#include "engine/ui/ScrollSnap.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiNode.h"

namespace engine {

ScrollRect* HorizontalScrollSnap::Scroll() const {
    return GetGameObject().GetComponent<ScrollRect>();
}

std::vector<GameObject*> HorizontalScrollSnap::Pages() const {
    std::vector<GameObject*> out;
    const ScrollRect* s = Scroll();
    const RectTransform* c = s ? s->content.Get() : nullptr;
    if (!c) return out;
    for (const auto& child : c->GetGameObject().Children()) {
        if (child->ActiveSelf() && RectOf(*child)) out.push_back(child.get());
    }
    return out;
}

// Must count by the same test as Pages: LateUpdate compares this number with the count
// UpdateLayout took from Pages, and a difference would cause a new layout every frame.
int HorizontalScrollSnap::PageCount() const {
    // Counted in place: it runs every frame, which must not allocate.
    const ScrollRect* s = Scroll();
    const RectTransform* c = s ? s->content.Get() : nullptr;
    if (!c) return 0;
    int n = 0;
    for (const auto& child : c->GetGameObject().Children())
        n += child->ActiveSelf() && RectOf(*child);
    return n;
}

float HorizontalScrollSnap::PageWidth() const {
    const ScrollRect* s = Scroll();
    const RectTransform* v =
        s ? (s->viewport ? s->viewport.Get() : RectOf(GetGameObject())) : nullptr;
    return v ? v->GetRect().width : 0.f;
}

void HorizontalScrollSnap::UpdateLayout() {
    ScrollRect* s = Scroll();
    RectTransform* c = s ? s->content.Get() : nullptr;
    const RectTransform* v =
        s ? (s->viewport ? s->viewport.Get() : RectOf(GetGameObject())) : nullptr;
    if (!c || !v) return;
    const Rect view = v->GetRect();
    const std::vector<GameObject*> pages = Pages();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        RectTransform* r = RectOf(*pages[i]);
        // Anchored to the content's left edge with a centred pivot: at a view width of 400, page 1
        // has its centre at 600 and covers 400 to 800.
        r->anchorMin = r->anchorMax = {0.f, 0.5f};
        r->pivot = {0.5f, 0.5f};
        r->sizeDelta = {view.width, view.height};
        r->anchoredPosition = {view.width * (static_cast<float>(i) + 0.5f), 0.f};
    }
    c->anchorMin = c->anchorMax = {0.f, 0.5f};
    c->pivot = {0.f, 0.5f};
    c->sizeDelta = {view.width * static_cast<float>(pages.size()), view.height};
    laidOutCount_ = static_cast<int>(pages.size());
    laidOutWidth_ = view.width;
    laidOutHeight_ = view.height;
    const int last = std::max(0, laidOutCount_ - 1);
    target_ = std::clamp(target_, 0, last);
    // A slide in progress keeps its position and continues to the new goal.
    if (!moving_) c->anchoredPosition = {-view.width * static_cast<float>(target_), 0.f};
    // Fewer pages can pull the index down: going from 5 to 3 turns page 4 into page 2. This is
    // reported before onPagesChanged.
    SetCurrentPage(std::clamp(currentPage_, 0, last));
    onPagesChanged.Invoke();
}

void HorizontalScrollSnap::Start() {
    target_ = std::max(0, startingScreen);
    // Matches no page, so the first SetCurrentPage raises onPageChange even for page 0.
    currentPage_ = -1;
    UpdateLayout();
    GoToScreen(target_, false);
}

void HorizontalScrollSnap::GoToScreen(int page, bool animate) {
    const int count = PageCount();
    ScrollRect* s = Scroll();
    if (count == 0 || !s || !s->content) return;
    // Clamping lets NextScreen on the last page, or a swipe beyond either end, simply return to
    // the page at that end.
    target_ = std::clamp(page, 0, count - 1);
    s->StopMovement();
    if (!animate) {
        s->content->anchoredPosition.x = -PageWidth() * static_cast<float>(target_);
        moving_ = false;
        SetCurrentPage(target_);
        return;
    }
    // Only marks the slide; LateUpdate moves the content.
    moving_ = true;
}

int HorizontalScrollSnap::NearestPage() const {
    const ScrollRect* s = Scroll();
    const float w = PageWidth();
    const int count = PageCount();
    if (!s || !s->content || w <= 0.f || count == 0) return 0;
    // Content moves left as pages advance, hence the sign: at x = -950 and a width of 400 this is
    // 2.375, so page 2.
    const float at = -s->content->anchoredPosition.x / w;
    return std::clamp(static_cast<int>(std::lround(at)), 0, count - 1);
}

void HorizontalScrollSnap::SetCurrentPage(int page) {
    if (page == currentPage_) return;
    currentPage_ = page;
    onPageChange.Invoke(Value(page));
}

void HorizontalScrollSnap::LateUpdate() {
    ScrollRect* s = Scroll();
    RectTransform* c = s ? s->content.Get() : nullptr;
    if (!c) return;
    const Rect view = (s->viewport ? s->viewport.Get() : RectOf(GetGameObject()))->GetRect();
    if (PageCount() != laidOutCount_ || view.width != laidOutWidth_ ||
        view.height != laidOutHeight_)
        UpdateLayout();
    const bool dragging = s->IsDragging();
    // A new drag takes over from a slide still running.
    if (dragging && !wasDragging_) {
        moving_ = false;
        dragStartX_ = s->DragStartPosition().x;
        dragStartPage_ = currentPage_;
        onSelectionChangeStartEvent.Invoke();
    } else if (!dragging && wasDragging_) {
        const float moved = c->anchoredPosition.x - dragStartX_;
        int page = NearestPage();
        // Reached when the drag was too short to change the nearest page. From page 1 at width
        // 400, dragging x from -400 to -520 still rounds to page 1, but the move of -120 passes
        // the threshold of 100 and leads to page 2. Only distance counts, not time.
        if (useFastSwipe && page == dragStartPage_ && std::abs(moved) >= fastSwipeThreshold)
            page = dragStartPage_ + (moved < 0.f ? 1 : -1);
        GoToScreen(page);
    }
    wasDragging_ = dragging;
    if (moving_) {
        // Keeps the ScrollRect's inertia from moving the content as well.
        s->StopMovement();
        const float goal = -view.width * static_cast<float>(target_);
        const float dt = GetTime().UnscaledDeltaTime();
        float& x = c->anchoredPosition.x;
        // Covers a share of the remaining way, 15% for a 0.02 second frame at the default speed;
        // the limit of 1 prevents overshooting on long frames.
        x += (goal - x) * std::min(1.f, transitionSpeed * dt);
        // Shrinking steps would take long to arrive, so the last half unit is jumped.
        if (std::abs(goal - x) < 0.5f) {
            x = goal;
            moving_ = false;
            SetCurrentPage(target_);
            onSelectionChangeEndEvent.Invoke();
        }
    }
    // Pages passed on the way are reported too.
    if (moving_ || dragging) SetCurrentPage(NearestPage());
}

// "GoToScreen" is bound to the one-argument GoTo, because a pointer to a method does not carry the
// default for `animate`.
void HorizontalScrollSnap::Describe(TypeBuilder<HorizontalScrollSnap>& t) {
    t.Field("startingScreen", &HorizontalScrollSnap::startingScreen)
        .Field("transitionSpeed", &HorizontalScrollSnap::transitionSpeed)
        .Field("useFastSwipe", &HorizontalScrollSnap::useFastSwipe)
        .Field("fastSwipeThreshold", &HorizontalScrollSnap::fastSwipeThreshold)
        .Field("onPageChange", &HorizontalScrollSnap::onPageChange)
        .Field("onPagesChanged", &HorizontalScrollSnap::onPagesChanged)
        .Field("onSelectionChangeStartEvent", &HorizontalScrollSnap::onSelectionChangeStartEvent)
        .Field("onSelectionChangeEndEvent", &HorizontalScrollSnap::onSelectionChangeEndEvent)
        .Method("NextScreen", &HorizontalScrollSnap::NextScreen)
        .Method("PreviousScreen", &HorizontalScrollSnap::PreviousScreen)
        .Method("GoToScreen", &HorizontalScrollSnap::GoTo);
}

}  // namespace engine
