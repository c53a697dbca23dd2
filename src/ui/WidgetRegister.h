#pragma once
// Registers the descriptions of the catalogue's shared widgets and layout helpers (and the
// toolkit's own components they refer to), so scene files build and wire them. Calling
// again does nothing.
//
//   vireo::RegisterWidgetComponents();
//   auto roots = engine::LoadScene(world, json, "main.scene", &assets, &error);
//
// Type names in files: CustomToggle, CustomButton, ColorToggle, InverseToggle, OpenUrl,
// HorizontalSnapScrollBar, ContentFitter, AspectRatioListFitter, RectFit, ArUiTools, Spinner,
// InputUiFilter, ViewportCamera, ThreeDAnchoredUI, IPhoneXOverlay,
// IPhoneXOverlayFrameComponent, IPhoneXOverlaySafeComponent, IPhoneXOverlayDangerComponent,
// IPhoneXOverlayLandscapeComponent, IPhoneXOverlayPortraitComponent.
namespace vireo {

void RegisterWidgetComponents();

}  // namespace vireo
