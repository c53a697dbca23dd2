#pragma once
// tinygltf as this folder uses it (private to engine/gltf's .cpp files): no file system, no
// picture decoding or writing of its own; the loader gives it the bundle's entries and the
// engine's texture decoder through callbacks.
#define TINYGLTF_NO_FS
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#include <tiny_gltf.h>
