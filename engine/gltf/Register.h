#pragma once
// Makes content bundles decode their "model" assets (glTF 2.0, engine/gltf/GltfLoader.h), and
// registers the render components the models' objects carry (RegisterRenderComponents).
// Registering again changes nothing but the caps.
//
//   engine::RegisterGltfAssets();
//   auto model = bundle->LoadAsset<engine::ModelAsset>("Lamp");
#include "engine/gltf/GltfLoader.h"

namespace engine {

void RegisterGltfAssets(GltfOptions caps = {});

}  // namespace engine
