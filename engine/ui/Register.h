#pragma once
// Registers the descriptions of every user-interface component, so that scene and template
// files can build and wire them. Call once before loading scenes; calling again does nothing.
//
//   engine::RegisterUiComponents();
//   auto roots = engine::LoadScene(world, json, "main.scene", &assets, &error);
//
// Type names in files: RectTransform, Canvas, CanvasScaler, GraphicRaycaster, CanvasGroup,
// RectMask2D, Image, RawImage, Text, RichText, Button, Toggle, ToggleGroup, Slider,
// InputField, Dropdown, ScrollRect, HorizontalScrollSnap, LayoutElement,
// HorizontalLayoutGroup, VerticalLayoutGroup, ContentSizeFitter, EventSystem.
namespace engine {

void RegisterUiComponents();

}  // namespace engine
