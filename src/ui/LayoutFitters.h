#pragma once
// Fitters that size a rectangle once, one frame after they are first enabled (when the
// layout has run):
// - ContentFitter: the layout element's minimum height = its own width x ratio;
// - AspectRatioListFitter: its own height (vertical axis) = width x ratio x child count, or
//   its width (horizontal axis) = height x ratio x child count, keeping its anchors;
// - RectFit: scales its overlay canvas like the main one and fits `rect` between the top and
//   bottom bars, through ArUiTools.
//
//   //   "AspectRatioListFitter": {"fields": {"fitOnAxis": 1, "ratio": 0.5}}
//   //   "RectFit": {"fields": {"scaler": {"ref": "overlayScaler"}, "rect": {"ref": "panel"}}}
#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"
#include "engine/core/Ref.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"

namespace vireo {

class ContentFitter : public engine::Component {
public:
    float ratio = 1.f;
    engine::Ref<engine::LayoutElement> layoutElement;

    static void Describe(engine::TypeBuilder<ContentFitter>& t);

protected:
    void Start() override;

private:
    engine::Routine Fit();
};

class AspectRatioListFitter : public engine::Component {
public:
    engine::RectAxis fitOnAxis = engine::RectAxis::Horizontal;
    float ratio = 1.f;

    static void Describe(engine::TypeBuilder<AspectRatioListFitter>& t);

protected:
    void Start() override;

private:
    engine::Routine Fit();
};

class RectFit : public engine::Component {
public:
    bool fitBottom = true;
    engine::Ref<engine::CanvasScaler> scaler;
    engine::Ref<engine::RectTransform> rect;

    static void Describe(engine::TypeBuilder<RectFit>& t);

protected:
    void Start() override;

private:
    engine::Routine Fit();
};

}  // namespace vireo
