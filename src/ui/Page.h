#pragma once
// One full-screen page of the catalogue. Pages live side by side under the navigator's page
// root; the navigator (PageHandler) slides them and switches how they take part in the
// screen: not drawn, drawn only, or drawn and touchable.
//
//   page->SetTopOffset(310.f);       // the rectangle stretches over the top banner's space
//   page->SetBottomOffset(-180.f);   // ... and over the bottom bar's
//   page->SetPageInteractionMode(vireo::Page::PageInteractionMode::Visible);
//   page->SetHorizontalPosition(540.f);   // half a 1080-unit screen to the right
//
// The raycaster and the rectangle are taken from the page's own object when it is created;
// `pageCanvas` is configured in the scene (the page's own canvas when left empty).
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"
#include "engine/core/Ref.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiDump.h"

namespace vireo {

class Page : public engine::Component, public engine::IDumpState {
public:
    enum class PageInteractionMode : std::int32_t { Disabled = 0, Visible = 1, Interactable = 2 };

    engine::Ref<Page> previousPage;
    engine::Ref<engine::CanvasGroup> pageCanvasGroup;
    engine::Ref<engine::Canvas> pageCanvas;
    engine::Ref<engine::GraphicRaycaster> raycaster;
    bool clearSearchFieldOnClose = true;
    bool hasSearchField = false;
    bool hasTopBanner = true;
    bool hasBottomBar = true;
    bool hasClearCache = false;
    bool hasBackButton = false;
    bool hasFavButton = false;
    engine::Ref<Page> defaultPreviousPage;
    engine::Ref<engine::RectTransform> pageRectTransform;
    float currentTopOffset = 0.f;
    float currentBottomOffset = 0.f;

    bool ClearSearchFieldOnClose() const { return clearSearchFieldOnClose; }
    bool HasSearchField() const { return hasSearchField; }
    bool HasTopBanner() const { return hasTopBanner; }
    bool HasBottomBar() const { return hasBottomBar; }
    bool HasClearCacheButton() const { return hasClearCache; }
    bool HasFavButton() const { return hasFavButton; }
    bool HasBackButton() const { return hasBackButton; }
    Page* DefaultPreviousPage() const { return defaultPreviousPage.Get(); }

    // The upper-right offset becomes (0, offset).
    void SetTopOffset(float offset);
    // The lower-left offset becomes (0, offset).
    void SetBottomOffset(float offset);
    // Canvas and raycaster on or off; a value outside the enumeration changes nothing.
    void SetPageInteractionMode(PageInteractionMode interactionMode);
    // Anchored position (hPosition, (|top offset| - |bottom offset|) / 2).
    void SetHorizontalPosition(float hPosition);

    // The mode the canvas and raycaster show now.
    PageInteractionMode InteractionMode() const;
    std::string DumpState() const override;

    static void Describe(engine::TypeBuilder<Page>& t);

protected:
    void Awake() override;
};

}  // namespace vireo
