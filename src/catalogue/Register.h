#pragma once
// Registers the catalogue's described components, so scene and template files can name them.
namespace vireo {

void RegisterCatalogueComponents();

}  // namespace vireo
