#pragma once
// Fits AR overlay panels between the top bar (or the search bar, while its canvas is
// enabled) and the bottom bar of the main canvas, and makes overlay canvases scale exactly
// like the main one. One per scene; the last one created is `Instance`.
//
//   ArUiTools* tools = vireo::ArUiTools::Instance.Get();
//   tools->ScaleCanvas(*overlayScaler);                     // copy the main scaler's settings
//   tools->FitRectTransformInDrawableArea(*panel, true);    // fill the space between the bars
//   float top, bottom;
//   if (tools->GetArDrawableBottomTopBounds(top, bottom)) { ... }
#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace vireo {

class ArUiTools : public engine::Component {
public:
    static inline engine::Ref<ArUiTools> Instance;

    // The screen aspects (width / height) between which GetCanvasScalingWidthOrHeight goes
    // from 0 to 1.
    static constexpr float kNarrowAspect = 0.5625f;
    static constexpr float kWideAspect = 0.75f;

    engine::Ref<engine::GameObject> bottomBar;
    engine::Ref<engine::RectTransform> arUiContentPanel;
    engine::Ref<engine::Canvas> mainCanvas;
    engine::Ref<engine::CanvasScaler> mainScaler;
    engine::Ref<engine::Canvas> searchBar;
    engine::Ref<engine::RectTransform> topBarRectTransform;
    engine::Ref<engine::RectTransform> searchBarRectTransform;
    engine::Ref<engine::RectTransform> bottomBarRectTransform;
    bool test = false;  // when set, the next frame fits arUiContentPanel (and clears it)

    // Copies the main scaler's mode, reference resolution, match mode and value, scale
    // factor and reference pixels per unit to `scaler`.
    void ScaleCanvas(engine::CanvasScaler& scaler) const;
    // Sets the rectangle's upper-right offset to (0, -top) and, with fitBottom, its
    // lower-left offset to (0, bottom). Does nothing (with a warning) without the bars.
    void FitRectTransformInDrawableArea(engine::RectTransform& rect, bool fitBottom) const;
    // Distances in main-canvas units from the canvas's top edge down to the upper bar's lower
    // edge, and from its bottom edge up to the bottom bar's upper edge. False (offsets 0)
    // when the main canvas or a bar is missing.
    bool GetArDrawableBottomTopBounds(float& topOffset, float& bottomOffset) const;
    void UpdateArDrawableRectSize();
    // 0 for screens as narrow as 9:16 or narrower, 1 for 3:4 or wider, linear between.
    static float GetCanvasScalingWidthOrHeight();

    static void Describe(engine::TypeBuilder<ArUiTools>& t);

protected:
    void Awake() override { Instance = this; }
    void Update() override;
};

}  // namespace vireo
