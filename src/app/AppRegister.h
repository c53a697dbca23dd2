#pragma once
// Registers the application shell's components by name for scene files.
namespace vireo {
void RegisterAppComponents();
}
