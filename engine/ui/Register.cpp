/*
 * Ties each user-interface component class to the name that stands for it in scene and template
 * files. One function does it all, with a RegisterComponent call per type, and the component
 * headers are included because each call needs its class in full.
 */
#include "engine/ui/Register.h"

#include "engine/core/Describe.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/ScrollSnap.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace engine {

// The string is the type's name in files and is independent of the C++ name: if a class is
// renamed, the string has to stay, or existing files no longer find the type. A new component
// needs a line here and its header above.
void RegisterUiComponents() {
    // Any order: a description includes its bases' fields itself, and a reference field
    // checks its C++ type whether or not that type is registered.
    RegisterComponent<RectTransform>("RectTransform");
    RegisterComponent<Canvas>("Canvas");
    RegisterComponent<CanvasScaler>("CanvasScaler");
    RegisterComponent<GraphicRaycaster>("GraphicRaycaster");
    RegisterComponent<CanvasGroup>("CanvasGroup");
    RegisterComponent<RectMask2D>("RectMask2D");
    RegisterComponent<Mask>("Mask");
    RegisterComponent<Graphic>("Graphic");
    RegisterComponent<Image>("Image");
    RegisterComponent<RawImage>("RawImage");
    RegisterComponent<TextBase>("TextBase");
    RegisterComponent<Text>("Text");
    RegisterComponent<RichText>("RichText");
    RegisterComponent<Selectable>("Selectable");
    RegisterComponent<Button>("Button");
    RegisterComponent<ToggleGroup>("ToggleGroup");
    RegisterComponent<Toggle>("Toggle");
    RegisterComponent<Slider>("Slider");
    RegisterComponent<InputField>("InputField");
    RegisterComponent<Dropdown>("Dropdown");
    RegisterComponent<ScrollRect>("ScrollRect");
    // Finds its ScrollRect on the same object at run time, so a paging view built from a file
    // needs both of these types registered.
    RegisterComponent<HorizontalScrollSnap>("HorizontalScrollSnap");
    RegisterComponent<LayoutElement>("LayoutElement");
    RegisterComponent<LayoutGroup>("LayoutGroup");
    RegisterComponent<HorizontalLayoutGroup>("HorizontalLayoutGroup");
    RegisterComponent<VerticalLayoutGroup>("VerticalLayoutGroup");
    RegisterComponent<ContentSizeFitter>("ContentSizeFitter");
    RegisterComponent<EventSystem>("EventSystem");
}

}  // namespace engine
