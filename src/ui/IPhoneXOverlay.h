#pragma once
// Design overlays for notched screens: a manager holding what to show and in which colours,
// and components that follow it every frame. The frame, safe-area and danger-area
// components tint their image with the manager's colour and show it exactly while its flag
// is set; the landscape and portrait components enable their canvas exactly while the
// manager's landscapeOverlay or portraitOvelay is set.
//
//   //   "IPhoneXOverlay": {"id": "notch", "fields": {"portraitOvelay": true,
//   //                      "showSafeArea": true, "safeColor": "#00FF0040"}}
//   //   "IPhoneXOverlaySafeComponent": {"fields": {"overlayManager": {"ref": "notch"},
//   //                                   "imageDisplay": {"ref": "safeImage"}}}
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"
#include "engine/core/Ref.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"

namespace vireo {

class IPhoneXOverlay : public engine::Component {
public:
    bool landscapeOverlay = false;
    bool portraitOvelay = false;
    bool showFrame = false;
    bool showSafeArea = false;
    bool showDangerArea = false;
    engine::Color frameColor{1.f, 1.f, 1.f, 1.f};
    engine::Color safeColor{0.f, 1.f, 0.f, 0.25f};
    engine::Color dangerColor{1.f, 0.f, 0.f, 0.25f};

    static void Describe(engine::TypeBuilder<IPhoneXOverlay>& t);
};

// Shared by the three image components: which colour and flag of the manager they follow.
class IPhoneXOverlayImageComponent : public engine::Component {
public:
    engine::Ref<IPhoneXOverlay> overlayManager;
    engine::Ref<engine::Image> imageDisplay;

    static void Describe(engine::TypeBuilder<IPhoneXOverlayImageComponent>& t);

protected:
    void Update() override;
    virtual engine::Color ColorOf(const IPhoneXOverlay& m) const = 0;
    virtual bool ShownBy(const IPhoneXOverlay& m) const = 0;
};

class IPhoneXOverlayFrameComponent final : public IPhoneXOverlayImageComponent {
public:
    static void Describe(engine::TypeBuilder<IPhoneXOverlayFrameComponent>& t);

protected:
    engine::Color ColorOf(const IPhoneXOverlay& m) const override { return m.frameColor; }
    bool ShownBy(const IPhoneXOverlay& m) const override { return m.showFrame; }
};

class IPhoneXOverlaySafeComponent final : public IPhoneXOverlayImageComponent {
public:
    static void Describe(engine::TypeBuilder<IPhoneXOverlaySafeComponent>& t);

protected:
    engine::Color ColorOf(const IPhoneXOverlay& m) const override { return m.safeColor; }
    bool ShownBy(const IPhoneXOverlay& m) const override { return m.showSafeArea; }
};

class IPhoneXOverlayDangerComponent final : public IPhoneXOverlayImageComponent {
public:
    static void Describe(engine::TypeBuilder<IPhoneXOverlayDangerComponent>& t);

protected:
    engine::Color ColorOf(const IPhoneXOverlay& m) const override { return m.dangerColor; }
    bool ShownBy(const IPhoneXOverlay& m) const override { return m.showDangerArea; }
};

// Shared by the two canvas components.
class IPhoneXOverlayCanvasComponent : public engine::Component {
public:
    engine::Ref<IPhoneXOverlay> overlayManager;
    engine::Ref<engine::Canvas> canvas;

    static void Describe(engine::TypeBuilder<IPhoneXOverlayCanvasComponent>& t);

protected:
    void Update() override;
    virtual bool ShownBy(const IPhoneXOverlay& m) const = 0;
};

class IPhoneXOverlayLandscapeComponent final : public IPhoneXOverlayCanvasComponent {
public:
    static void Describe(engine::TypeBuilder<IPhoneXOverlayLandscapeComponent>& t);

protected:
    bool ShownBy(const IPhoneXOverlay& m) const override { return m.landscapeOverlay; }
};

class IPhoneXOverlayPortraitComponent final : public IPhoneXOverlayCanvasComponent {
public:
    static void Describe(engine::TypeBuilder<IPhoneXOverlayPortraitComponent>& t);

protected:
    bool ShownBy(const IPhoneXOverlay& m) const override { return m.portraitOvelay; }
};

}  // namespace vireo
