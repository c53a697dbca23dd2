// tinygltf's implementation, compiled once.
#define TINYGLTF_IMPLEMENTATION
#include "engine/gltf/TinyGltf.h"
