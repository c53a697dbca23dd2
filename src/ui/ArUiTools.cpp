/*
 * Measures the space that the bars leave free on the main canvas and fits panels into it, and
 * copies the main scaler's settings to other canvases. Fitting runs from UpdateArDrawableRectSize
 * through FitRectTransformInDrawableArea to GetArDrawableBottomTopBounds, which measures the bars
 * afresh on each call. Nothing is cached, so a panel keeps its old offsets until it is fitted
 * again.
 */
#include "src/ui/ArUiTools.h"

#include <algorithm>

#include "engine/core/Describe.h"
#include "engine/core/Log.h"
#include "engine/input/Screen.h"

namespace vireo {

void ArUiTools::ScaleCanvas(engine::CanvasScaler& scaler) const {
    const engine::CanvasScaler* main = mainScaler.Get();
    if (!main) {
        engine::Log::Warning(this, "ArUiTools has no mainScaler to copy");
        return;
    }
    scaler.uiScaleMode = main->uiScaleMode;
    scaler.referenceResolution = main->referenceResolution;
    scaler.screenMatchMode = main->screenMatchMode;
    scaler.matchWidthOrHeight = main->matchWidthOrHeight;
    scaler.scaleFactor = main->scaleFactor;
    scaler.referencePixelsPerUnit = main->referencePixelsPerUnit;
}

bool ArUiTools::GetArDrawableBottomTopBounds(float& topOffset, float& bottomOffset) const {
    topOffset = 0.f;
    bottomOffset = 0.f;
    const engine::Canvas* canvas = mainCanvas.Get();
    const engine::RectTransform* canvasRect =
        canvas ? engine::RectOf(canvas->GetGameObject()) : nullptr;
    // The enabled state of the search bar's canvas decides which bar bounds the top. If the search
    // bar is enabled but its rectangle is missing, the top bar does not stand in and the call
    // fails.
    const engine::Canvas* search = searchBar.Get();
    const engine::RectTransform* upper =
        search && search->Enabled() ? searchBarRectTransform.Get() : topBarRectTransform.Get();
    const engine::RectTransform* lower = bottomBarRectTransform.Get();
    if (!canvasRect || !upper || !lower) {
        engine::Log::Warning(this, "ArUiTools needs the main canvas and the bar rectangles");
        return false;
    }
    // The corners go on to ScreenToLocal as screen points, so this relies on the bars' world
    // coordinates being screen coordinates.
    const glm::vec2 upperEdge = upper->GetWorldCorners()[0];  // lower left
    const glm::vec2 lowerEdge = lower->GetWorldCorners()[1];  // upper left
    const float yt = canvasRect->ScreenToLocal(upperEdge).y;
    const float yb = canvasRect->ScreenToLocal(lowerEdge).y;
    // Half the height is the distance from the centre to either edge, so the sums hold for local y
    // measured from the canvas's centre. With a height of 1920, h is 960: an upper edge at y = 800
    // gives a top offset of 160, and a lower edge at y = -810 gives a bottom offset of 150.
    const float h = canvasRect->GetRect().height * 0.5f;
    topOffset = h - yt;
    bottomOffset = h + yb;
    return true;
}

void ArUiTools::FitRectTransformInDrawableArea(engine::RectTransform& rect, bool fitBottom) const {
    float top = 0.f, bottom = 0.f;
    if (!GetArDrawableBottomTopBounds(top, bottom)) return;
    // The top offset is negated because it is a distance downwards while y grows upwards. Both
    // calls also set the x offset to 0.
    rect.SetOffsetMax({0.f, -top});
    if (fitBottom) rect.SetOffsetMin({0.f, bottom});
}

void ArUiTools::UpdateArDrawableRectSize() {
    if (engine::RectTransform* panel = arUiContentPanel.Get()) {
        FitRectTransformInDrawableArea(*panel, true);
    }
}

float ArUiTools::GetCanvasScalingWidthOrHeight() {
    const glm::vec2 screen = engine::Screen::Size();
    // A 1260 x 1920 screen has an aspect of 0.65625, halfway between the limits, and gives 0.5.
    // Landscape screens are clamped to 1.
    const float aspect = screen.x / screen.y;
    return std::clamp((aspect - kNarrowAspect) / (kWideAspect - kNarrowAspect), 0.f, 1.f);
}

void ArUiTools::Update() {
    if (!test) return;
    test = false;
    UpdateArDrawableRectSize();
}

void ArUiTools::Describe(engine::TypeBuilder<ArUiTools>& t) {
    t.Field("bottomBar", &ArUiTools::bottomBar)
        .Field("arUiContentPanel", &ArUiTools::arUiContentPanel)
        .Field("mainCanvas", &ArUiTools::mainCanvas)
        .Field("mainScaler", &ArUiTools::mainScaler)
        .Field("searchBar", &ArUiTools::searchBar)
        .Field("topBarRectTransform", &ArUiTools::topBarRectTransform)
        .Field("searchBarRectTransform", &ArUiTools::searchBarRectTransform)
        .Field("bottomBarRectTransform", &ArUiTools::bottomBarRectTransform)
        .Field("test", &ArUiTools::test)
        .Method("UpdateArDrawableRectSize", &ArUiTools::UpdateArDrawableRectSize);
}

}  // namespace vireo
