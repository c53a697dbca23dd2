#pragma once
// Canvases: the roots of the user interface. A root canvas covers the screen; an enabled
// canvas is drawn (a nested canvas, such as a page's, hides its part of the interface when
// disabled). Root canvases draw in sortingOrder (ties: hierarchy order), the highest on top.
// Each root canvas lays out its rectangles at the Render step of the frames where something
// that affects layout has changed under it.
//
// Render modes (of a root canvas): ScreenSpaceOverlay draws over everything in screen
// pixels; ScreenSpaceCamera covers its worldCamera's view at planeDistance in front of it
// (overlay without a camera); WorldSpace lies in its object's transform, its rectangle (its
// own RectTransform's size, not the screen's) in rect units scaled by the transform into
// world units, drawn by every camera that sees its layer and touched through worldCamera's
// rays (the main camera when unset).
//
//   auto* canvas = root->AddComponent<engine::Canvas>();
//   auto* scaler = root->AddComponent<engine::CanvasScaler>();
//   scaler->uiScaleMode = engine::ScaleMode::ScaleWithScreenSize;
//   scaler->referenceResolution = {1080, 1920};
//   scaler->matchWidthOrHeight = 1;                  // follow the height
//   root->AddComponent<engine::GraphicRaycaster>();  // touches reach this canvas's graphics
//   float s = canvas->ScaleFactor();                 // screen pixels per interface unit
#include <cstdint>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"
#include "engine/core/Ref.h"

namespace engine {

class Camera;
class World;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas final : public Component {
public:
    int sortingOrder = 0;
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera;      // the event camera (and ScreenSpaceCamera's camera)
    float planeDistance = 100.f;  // ScreenSpaceCamera: world units in front of the camera

    // The render mode that applies: the root canvas's (ScreenSpaceCamera without a camera
    // is an overlay).
    RenderMode EffectiveRenderMode() const;

    // Screen pixels per user-interface unit: from the CanvasScaler on this object (the root
    // canvas's, for a nested one), else 1.
    float ScaleFactor() const;
    // No canvas above it in the hierarchy.
    bool IsRootCanvas() const;
    const Canvas* RootCanvas() const;
    // Lays out every rectangle under this canvas's root canvas now.
    void ForceUpdate();
    // Lays out every active root canvas of the world now.
    static void ForceUpdateCanvases(World& world);
    static glm::vec2 ScreenSize();

    static void Describe(TypeBuilder<Canvas>& t);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // Lays out this root canvas when its layout signature differs from the one seen before
    // the last pass (so a pass that moves something is followed by one that confirms it).
    void LayoutIfChanged();

    std::uint64_t layoutHook_ = 0;  // a World::HookId
    std::uint64_t layoutSignature_ = 0;
    bool laidOut_ = false;
};

enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

// How a canvas's units map to screen pixels.
class CanvasScaler final : public Component {
public:
    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    glm::vec2 referenceResolution{800.f, 600.f};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.f;  // 0: follow the width, 1: the height
    float scaleFactor = 1.f;         // ConstantPixelSize
    float referencePixelsPerUnit = 100.f;
    float defaultSpriteDpi = 96.f;  // ConstantPhysicalSize: screen dpi / this

    // The factor for a screen of the given size (always > 0).
    float ComputeScaleFactor(glm::vec2 screen) const;

    static void Describe(TypeBuilder<CanvasScaler>& t);
};

// The touch raycaster of a canvas: while enabled, touches reach the canvas's own graphics
// (not those of nested canvases, which have their own).
class GraphicRaycaster final : public Component {
public:
    static void Describe(TypeBuilder<GraphicRaycaster>&) {}
};

}  // namespace engine
