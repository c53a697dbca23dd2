#pragma once
// Registers the descriptions of the page navigation and message panel components, so scene
// files can build and wire them (with the user-interface toolkit's own components). Call once
// before loading scenes; calling again does nothing.
//
//   vireo::RegisterPageComponents();
//   auto roots = engine::LoadScene(world, json, "main.scene", &assets, &error);
//
// Type names in files: Page, PageHandler, PageButton, PageCurtain, MessagePanel, LoginPage.
namespace vireo {

void RegisterPageComponents();

}  // namespace vireo
