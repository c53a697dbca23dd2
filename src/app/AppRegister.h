#pragma once
// Registers components by name for scene files.
//
//   vireo::RegisterApplication();   // once at start-up: every component of the program, and
//                                   // the catalogue's texts looked up in the language tables
namespace vireo {

// The application shell's own components.
void RegisterAppComponents();
// Every library's components (engine UI, catalogue, localisation, pages, widgets, AR,
// downloads, lists, the shell) and the catalogue's text lookup through the language manager.
void RegisterApplication();

}  // namespace vireo
