/*
 * Sizes rectangles from measurements that exist only after layout. Each component's Start launches
 * its Fit routine, which waits a frame, looks up what it needs, writes the size once and ends.
 * Later changes of width, ratio or child count are therefore not followed.
 */
#include "src/ui/LayoutFitters.h"

#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "src/ui/ArUiTools.h"

namespace vireo {

void ContentFitter::Start() {
    StartRoutine(Fit());
}

engine::Routine ContentFitter::Fit() {
    co_await engine::NextFrame();
    engine::RectTransform* rectTransform = engine::RectOf(GetGameObject());
    engine::LayoutElement* element = layoutElement.Get();
    // The lookups come after the wait, so references filled in during the first frame still count.
    if (!rectTransform || !element) {
        engine::Log::Warning(this, "ContentFitter needs a RectTransform and a layoutElement");
        co_return;
    }
    // With a width of 300 and a ratio of 0.5 the minimum height becomes 150.
    element->minHeight = rectTransform->GetRect().width * ratio;
}

void ContentFitter::Describe(engine::TypeBuilder<ContentFitter>& t) {
    t.Field("ratio", &ContentFitter::ratio).Field("layoutElement", &ContentFitter::layoutElement);
}

void AspectRatioListFitter::Start() {
    StartRoutine(Fit());
}

engine::Routine AspectRatioListFitter::Fit() {
    co_await engine::NextFrame();
    engine::RectTransform* rectTransform = engine::RectOf(GetGameObject());
    if (!rectTransform) {
        engine::Log::Warning(this, "AspectRatioListFitter needs a RectTransform");
        co_return;
    }
    // Counts direct children at this moment; with none, the fitted side becomes 0.
    const float children = static_cast<float>(GetTransform().ChildCount());
    const engine::Rect r = rectTransform->GetRect();
    if (fitOnAxis == engine::RectAxis::Vertical) {
        // A width of 300, ratio 0.5 and four children give a height of 600. Spacing and padding
        // are not added, so a layout group using them needs a ratio that allows for it.
        rectTransform->SetSizeWithCurrentAnchors(engine::RectAxis::Vertical,
                                                 r.width * ratio * children);
    } else {
        rectTransform->SetSizeWithCurrentAnchors(engine::RectAxis::Horizontal,
                                                 r.height * ratio * children);
    }
}

void AspectRatioListFitter::Describe(engine::TypeBuilder<AspectRatioListFitter>& t) {
    t.Field("fitOnAxis", &AspectRatioListFitter::fitOnAxis)
        .Field("ratio", &AspectRatioListFitter::ratio);
}

void RectFit::Start() {
    StartRoutine(Fit());
}

engine::Routine RectFit::Fit() {
    co_await engine::NextFrame();
    ArUiTools* tools = ArUiTools::Instance.Get();
    if (!tools) {
        engine::Log::Warning(this, "RectFit found no ArUiTools in the scene");
        co_return;
    }
    // The scaler and the rectangle are each optional: leaving one empty skips its step without a
    // warning.
    if (engine::CanvasScaler* s = scaler.Get()) tools->ScaleCanvas(*s);
    if (engine::RectTransform* r = rect.Get()) tools->FitRectTransformInDrawableArea(*r, fitBottom);
}

void RectFit::Describe(engine::TypeBuilder<RectFit>& t) {
    t.Field("fitBottom", &RectFit::fitBottom)
        .Field("scaler", &RectFit::scaler)
        .Field("rect", &RectFit::rect);
}

}  // namespace vireo
