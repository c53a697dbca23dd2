#pragma once
// Registers the download subsystem's described components, so scene and content files can
// name them.
//
//   vireo::RegisterDownloadComponents();   // once, before loading scenes or content
namespace vireo {

void RegisterDownloadComponents();

}  // namespace vireo
