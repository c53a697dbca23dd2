/*
 * Pushes one manager's flags and colours out to images and canvases by polling. The two base
 * components own the per-frame Update and read the manager through their overlayManager reference;
 * the derived ones only answer which colour or flag applies, through ColorOf and ShownBy. The
 * manager keeps no list of its followers, so changing a field on it is enough, and each follower
 * picks it up at its next Update.
 */
#include "src/ui/IPhoneXOverlay.h"

#include "engine/core/Describe.h"

namespace vireo {

void IPhoneXOverlay::Describe(engine::TypeBuilder<IPhoneXOverlay>& t) {
    // These strings are the keys scene files use, so portraitOvelay has to keep this spelling for
    // existing files to load.
    t.Field("landscapeOverlay", &IPhoneXOverlay::landscapeOverlay)
        .Field("portraitOvelay", &IPhoneXOverlay::portraitOvelay)
        .Field("showFrame", &IPhoneXOverlay::showFrame)
        .Field("showSafeArea", &IPhoneXOverlay::showSafeArea)
        .Field("showDangerArea", &IPhoneXOverlay::showDangerArea)
        .Field("frameColor", &IPhoneXOverlay::frameColor)
        .Field("safeColor", &IPhoneXOverlay::safeColor)
        .Field("dangerColor", &IPhoneXOverlay::dangerColor);
}

void IPhoneXOverlayImageComponent::Update() {
    const IPhoneXOverlay* manager = overlayManager.Get();
    engine::Image* image = imageDisplay.Get();
    // With either reference empty, the image keeps the colour and visibility it last had.
    if (!manager || !image) return;
    image->color = ColorOf(*manager);
    // Only the image is switched, not this component, so Update keeps running and can show the
    // image again once the flag returns.
    image->SetEnabled(ShownBy(*manager));
}

void IPhoneXOverlayImageComponent::Describe(engine::TypeBuilder<IPhoneXOverlayImageComponent>& t) {
    t.Field("overlayManager", &IPhoneXOverlayImageComponent::overlayManager)
        .Field("imageDisplay", &IPhoneXOverlayImageComponent::imageDisplay);
}

void IPhoneXOverlayFrameComponent::Describe(engine::TypeBuilder<IPhoneXOverlayFrameComponent>& t) {
    // Takes overlayManager and imageDisplay from the base description, so a field added there
    // reaches all three image components.
    t.Base<IPhoneXOverlayImageComponent>();
}

void IPhoneXOverlaySafeComponent::Describe(engine::TypeBuilder<IPhoneXOverlaySafeComponent>& t) {
    t.Base<IPhoneXOverlayImageComponent>();
}

void IPhoneXOverlayDangerComponent::Describe(
    engine::TypeBuilder<IPhoneXOverlayDangerComponent>& t) {
    t.Base<IPhoneXOverlayImageComponent>();
}

void IPhoneXOverlayCanvasComponent::Update() {
    const IPhoneXOverlay* manager = overlayManager.Get();
    engine::Canvas* c = canvas.Get();
    if (!manager || !c) return;
    // The landscape and portrait flags are independent: both canvases show when both are set, as
    // the screen's orientation is not consulted.
    c->SetEnabled(ShownBy(*manager));
}

void IPhoneXOverlayCanvasComponent::Describe(
    engine::TypeBuilder<IPhoneXOverlayCanvasComponent>& t) {
    t.Field("overlayManager", &IPhoneXOverlayCanvasComponent::overlayManager)
        .Field("canvas", &IPhoneXOverlayCanvasComponent::canvas);
}

void IPhoneXOverlayLandscapeComponent::Describe(
    engine::TypeBuilder<IPhoneXOverlayLandscapeComponent>& t) {
    t.Base<IPhoneXOverlayCanvasComponent>();
}

void IPhoneXOverlayPortraitComponent::Describe(
    engine::TypeBuilder<IPhoneXOverlayPortraitComponent>& t) {
    t.Base<IPhoneXOverlayCanvasComponent>();
}

}  // namespace vireo
