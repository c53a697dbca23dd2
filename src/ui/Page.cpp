/*
 * Applies the navigator's decisions to one page's rectangle, canvas and raycaster. Awake finds
 * these components, the offset setters stretch the rectangle and remember their values, and
 * SetHorizontalPosition uses those remembered values for its vertical part. The interaction mode
 * is not stored: it is written to the canvas and raycaster and read back from them.
 */
#include "src/ui/Page.h"

#include <cmath>

#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"

namespace vireo {

void Page::Awake() {
    raycaster = GetGameObject().GetComponent<engine::GraphicRaycaster>();
    pageRectTransform = GetGameObject().GetComponent<engine::RectTransform>();
    // A canvas wired in the scene wins; the raycaster and rectangle above are replaced whatever
    // they held.
    if (!pageCanvas) pageCanvas = GetGameObject().GetComponent<engine::Canvas>();
}

void Page::SetTopOffset(float offset) {
    // Stored even when there is no rectangle yet, so SetHorizontalPosition can still use it; the
    // rectangle itself is not updated later.
    currentTopOffset = offset;
    if (auto* rect = pageRectTransform.Get()) rect->SetOffsetMax({0.f, offset});
}

void Page::SetBottomOffset(float offset) {
    currentBottomOffset = offset;
    if (auto* rect = pageRectTransform.Get()) rect->SetOffsetMin({0.f, offset});
}

void Page::SetHorizontalPosition(float hPosition) {
    if (auto* rect = pageRectTransform.Get()) {
        // Writing the position sets both axes, so the vertical part is worked out again to keep
        // the stretched page in place. Offsets of 310 and -180 give (310 - 180) / 2 = 65. Offsets
        // changed later do not rerun this.
        rect->anchoredPosition = {
            hPosition, (std::fabs(currentTopOffset) - std::fabs(currentBottomOffset)) * 0.5f};
    }
}

void Page::SetPageInteractionMode(PageInteractionMode interactionMode) {
    bool drawn = false;
    bool touchable = false;
    switch (interactionMode) {
        case PageInteractionMode::Interactable:
            drawn = touchable = true;
            break;
        case PageInteractionMode::Visible:
            drawn = true;
            break;
        case PageInteractionMode::Disabled:
            break;
        default:
            // Returns before touching the components, so an unknown value cannot switch the page
            // off.
            return;
    }
    if (auto* canvas = pageCanvas.Get()) canvas->SetEnabled(drawn);
    if (auto* ray = raycaster.Get()) ray->SetEnabled(touchable);
}

Page::PageInteractionMode Page::InteractionMode() const {
    const auto* canvas = pageCanvas.Get();
    // The canvas decides first: with it off, the page is disabled whatever the raycaster says. A
    // page without a canvas never reads as disabled.
    if (canvas && !canvas->Enabled()) return PageInteractionMode::Disabled;
    const auto* ray = raycaster.Get();
    // A missing raycaster reads as visible, since nothing there can take touches.
    return ray && ray->Enabled() ? PageInteractionMode::Interactable : PageInteractionMode::Visible;
}

std::string Page::DumpState() const {
    switch (InteractionMode()) {
        case PageInteractionMode::Interactable:
            return "page interactable";
        case PageInteractionMode::Visible:
            return "page visible";
        default:
            return "page disabled";
    }
}

void Page::Describe(engine::TypeBuilder<Page>& t) {
    t.Field("pageCanvasGroup", &Page::pageCanvasGroup)
        .Field("pageCanvas", &Page::pageCanvas)
        .Field("clearSearchFieldOnClose", &Page::clearSearchFieldOnClose)
        .Field("hasSearchField", &Page::hasSearchField)
        .Field("hasTopBanner", &Page::hasTopBanner)
        .Field("hasBottomBar", &Page::hasBottomBar)
        .Field("hasClearCache", &Page::hasClearCache)
        .Field("hasBackButton", &Page::hasBackButton)
        .Field("hasFavButton", &Page::hasFavButton)
        .Field("defaultPreviousPage", &Page::defaultPreviousPage);
}

}  // namespace vireo
