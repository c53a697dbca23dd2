/*
 * Finds the root canvas that governs an object, works out its scale and render mode, and runs
 * layout over its tree. Each canvas registers a Render hook in Awake and removes it in OnDestroy;
 * the hook lets just an active root canvas go on to LayoutIfChanged, which compares signatures
 * before laying out. The two forced updates call LayoutTree directly and leave that signature
 * untouched. CanvasScaler turns a screen size into pixels per interface unit for the root.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/Layout.h"

namespace engine {

static_assert(std::is_same_v<World::HookId, std::uint64_t>, "Canvas::layoutHook_ holds one");

float Canvas::ScaleFactor() const {
    const Canvas* root = RootCanvas();
    const CanvasScaler* scaler = root->GetGameObject().GetComponent<CanvasScaler>();
    if (!scaler) return 1.f;
    return scaler->ComputeScaleFactor(ScreenSize());
}

RenderMode Canvas::EffectiveRenderMode() const {
    const Canvas* root = RootCanvas();
    if (root->renderMode == RenderMode::ScreenSpaceCamera && !root->worldCamera)
        return RenderMode::ScreenSpaceOverlay;
    return root->renderMode;
}

bool Canvas::IsRootCanvas() const {
    for (const GameObject* o = GetGameObject().Parent(); o; o = o->Parent()) {
        if (o->GetComponent<Canvas>()) return false;
    }
    return true;
}

const Canvas* Canvas::RootCanvas() const {
    const Canvas* root = this;
    // The walk goes on to the top instead of stopping at the first canvas found, since the
    // outermost one is wanted.
    for (const GameObject* o = GetGameObject().Parent(); o; o = o->Parent()) {
        if (const Canvas* c = o->GetComponent<Canvas>()) root = c;
    }
    return root;
}

void Canvas::ForceUpdate() {
    const Canvas* root = RootCanvas();
    if (root->GetGameObject().ActiveInHierarchy()) LayoutTree(root->GetGameObject());
}

void Canvas::ForceUpdateCanvases(World& world) {
    // Depth first over the active hierarchy, stopping at each root canvas.
    for (const auto& r : world.RootObjects()) {
        std::vector<GameObject*> stack{r.get()};
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            if (!o->ActiveInHierarchy()) continue;
            if (o->GetComponent<Canvas>()) {
                LayoutTree(*o);
                continue;
            }
            // Pushed last to first, so that the stack hands the children out in hierarchy order.
            for (auto it = o->Children().rbegin(); it != o->Children().rend(); ++it)
                stack.push_back(it->get());
        }
    }
}

glm::vec2 Canvas::ScreenSize() {
    return Screen::Size();
}

void Canvas::Awake() {
    Ref<Canvas> self(this);
    layoutHook_ = GetWorld().AddFrameHook(FrameStep::Render, [self] {
        // Rechecked every frame, because the canvas may have been destroyed, deactivated or moved
        // under another canvas since Awake.
        Canvas* c = self.Get();
        if (c && c->GetGameObject().ActiveInHierarchy() && c->IsRootCanvas()) c->LayoutIfChanged();
    });
}

void Canvas::LayoutIfChanged() {
    GameObject& root = GetGameObject();
    const std::uint64_t signature = LayoutSignature(root);
    // laidOut_ forces the first pass even if the signature happens to equal the initial 0.
    if (laidOut_ && signature == layoutSignature_) return;
    LayoutTree(root);
    layoutSignature_ = signature;
    laidOut_ = true;
}

void Canvas::OnDestroy() {
    // 0 means no hook is registered, so a second call does nothing.
    if (layoutHook_) GetWorld().RemoveFrameHook(layoutHook_);
    layoutHook_ = 0;
}

void Canvas::Describe(TypeBuilder<Canvas>& t) {
    t.Field("sortingOrder", &Canvas::sortingOrder)
        .Field("renderMode", &Canvas::renderMode)
        .Field("worldCamera", &Canvas::worldCamera)
        .Field("planeDistance", &Canvas::planeDistance);
}

float CanvasScaler::ComputeScaleFactor(glm::vec2 screen) const {
    float s = 1.f;
    switch (uiScaleMode) {
        case ScaleMode::ConstantPixelSize:
            s = scaleFactor;
            break;
        case ScaleMode::ScaleWithScreenSize: {
            // An unusable reference size leaves the factor at 1 and avoids a division by zero.
            if (referenceResolution.x <= 0.f || referenceResolution.y <= 0.f) break;
            const float w = screen.x / referenceResolution.x;
            const float h = screen.y / referenceResolution.y;
            switch (screenMatchMode) {
                case ScreenMatchMode::MatchWidthOrHeight: {
                    // Interpolated in log space, so that a match of 0.5 between a screen twice
                    // as wide and half as high as the reference gives 1.
                    const float m = std::clamp(matchWidthOrHeight, 0.f, 1.f);
                    s = std::exp2(std::log2(w) * (1.f - m) + std::log2(h) * m);
                    break;
                }
                // For a reference of 800 by 600 and a screen of 1600 by 900, w is 2 and h is 1.5:
                // Expand takes 1.5, Shrink takes 2.
                case ScreenMatchMode::Expand:
                    s = std::min(w, h);
                    break;
                case ScreenMatchMode::Shrink:
                    s = std::max(w, h);
                    break;
            }
            break;
        }
        case ScaleMode::ConstantPhysicalSize:
            if (defaultSpriteDpi > 0.f) s = Screen::Dpi() / defaultSpriteDpi;
            break;
    }
    // Catches what the formulas can let through: a screen of zero width gives log2 of 0, so s
    // becomes 0 or, with a match of 1, NaN. Both turn into 1, as do negative scale factors.
    return std::isfinite(s) && s > 0.f ? s : 1.f;
}

void CanvasScaler::Describe(TypeBuilder<CanvasScaler>& t) {
    t.Field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("screenMatchMode", &CanvasScaler::screenMatchMode)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
        .Field("scaleFactor", &CanvasScaler::scaleFactor)
        .Field("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit)
        .Field("defaultSpriteDpi", &CanvasScaler::defaultSpriteDpi);
}

}  // namespace engine
