/*
 * Registers the general widgets, from toggles and fitters to the camera and the overlay family, so
 * that scene files can name them. The page components have their own function,
 * RegisterPageComponents, and a scene that uses both groups needs both calls. Each of the two also
 * registers the toolkit's components.
 */
#include "src/ui/WidgetRegister.h"

#include "engine/core/Describe.h"
#include "engine/ui/Register.h"
#include "src/ui/ArUiTools.h"
#include "src/ui/CustomButton.h"
#include "src/ui/CustomToggle.h"
#include "src/ui/HorizontalSnapScrollBar.h"
#include "src/ui/IPhoneXOverlay.h"
#include "src/ui/InputUiFilter.h"
#include "src/ui/LayoutFitters.h"
#include "src/ui/OpenUrl.h"
#include "src/ui/Spinner.h"
#include "src/ui/ThreeDAnchoredUI.h"
#include "src/ui/ToggleReactions.h"
#include "src/ui/ViewportCamera.h"

namespace vireo {

void RegisterWidgetComponents() {
    // Referenced types first: the toolkit's, then the overlay manager before its followers.
    engine::RegisterUiComponents();
    // The string, not the class name, is what scene files refer to; changing it breaks files that
    // use the old one.
    engine::RegisterComponent<CustomToggle>("CustomToggle");
    engine::RegisterComponent<CustomButton>("CustomButton");
    engine::RegisterComponent<ColorToggle>("ColorToggle");
    engine::RegisterComponent<InverseToggle>("InverseToggle");
    engine::RegisterComponent<OpenUrl>("OpenUrl");
    engine::RegisterComponent<HorizontalSnapScrollBar>("HorizontalSnapScrollBar");
    engine::RegisterComponent<ContentFitter>("ContentFitter");
    engine::RegisterComponent<AspectRatioListFitter>("AspectRatioListFitter");
    engine::RegisterComponent<ArUiTools>("ArUiTools");
    engine::RegisterComponent<RectFit>("RectFit");
    engine::RegisterComponent<Spinner>("Spinner");
    engine::RegisterComponent<InputUiFilter>("InputUiFilter");
    // ThreeDAnchoredUI finds this camera through the static Main rather than through a described
    // field, so scene files do not wire the two together.
    engine::RegisterComponent<ViewportCamera>("ViewportCamera");
    engine::RegisterComponent<ThreeDAnchoredUI>("ThreeDAnchoredUI");
    engine::RegisterComponent<IPhoneXOverlay>("IPhoneXOverlay");
    // The seven types from here on are the followers; a new one belongs below the manager's line
    // as well.
    engine::RegisterComponent<IPhoneXOverlayImageComponent>("IPhoneXOverlayImageComponent");
    engine::RegisterComponent<IPhoneXOverlayFrameComponent>("IPhoneXOverlayFrameComponent");
    engine::RegisterComponent<IPhoneXOverlaySafeComponent>("IPhoneXOverlaySafeComponent");
    engine::RegisterComponent<IPhoneXOverlayDangerComponent>("IPhoneXOverlayDangerComponent");
    engine::RegisterComponent<IPhoneXOverlayCanvasComponent>("IPhoneXOverlayCanvasComponent");
    engine::RegisterComponent<IPhoneXOverlayLandscapeComponent>("IPhoneXOverlayLandscapeComponent");
    engine::RegisterComponent<IPhoneXOverlayPortraitComponent>("IPhoneXOverlayPortraitComponent");
}

}  // namespace vireo
