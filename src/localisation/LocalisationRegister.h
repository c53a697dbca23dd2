#pragma once
// Registers the descriptions of the localised components and language pickers (and of the
// user-interface and media components they sit on), so that scene and template files can
// build and wire them. Calling again does nothing.
//
//   vireo::RegisterLocalisationComponents();
//
// Type names in files: MultiLanguageComponent, MultiLanguageText, MultiLanguageImage,
// MultiLanguageAudio, LanguageSelection, LanguageObject, LanguageDropdown.
namespace vireo {

void RegisterLocalisationComponents();

}  // namespace vireo
