#pragma once
// glTF 2.0 models (.gltf JSON or .glb binary) from a content bundle's entry, as a ModelAsset.
// The bundle decodes its "model" assets through this loader once RegisterGltfAssets()
// (engine/gltf/Register.h) ran.
//
//   auto model = engine::LoadGltfModel("Lamp", bytes, bundle);
//   if (!model) Log::Error("{0}", model.error());   // names the model and what is wrong
//
// Files a .gltf refers to (buffers, images) are other entries of the same bundle, found by
// their path relative to the model's entry, or data: URIs; nothing outside the bundle is
// opened. Pictures decode through the bundle's texture decoder (PNG, JPEG) within its
// maxTextureSize.
//
// The axes: glTF is right-handed with +Z toward the viewer; the engine's world is left-handed
// (+Z away from the viewer, Mesh.h). Every position, normal, tangent and node translation has
// its z negated (rotations become (-x, -y, z, w), matrices S*M*S with S = diag(1, 1, -1)).
// The mirror takes the viewer with it, so a triangle keeps its winding on the screen: both
// formats draw counter-clockwise corners as the front, and indices are kept in their order.
// Texture coordinates get v = 1 - v (glTF's v runs down the picture, the engine's up), and
// tangents keep their handedness w: the engine's bitangent cross(tangent, normal) * w (the
// Standard shader) then points up the picture as glTF's cross(normal, tangent) * w did.
//
// What becomes of the file:
// - the default scene's node tree (or, without scenes, every node that is no node's child)
//   under one root object named after the model; node names (or "Node N"), their transforms;
// - each glTF mesh one Mesh with a sub-mesh per triangle primitive (triangles, strips and fans;
//   points and lines are left out with a warning), streams POSITION, NORMAL (computed from the
//   triangles when missing), TANGENT, TEXCOORD_0, COLOR_0; integer attributes normalised as
//   the accessor says; strided and sparse accessors;
// - materials on the shaders "Standard", "Standard/Cutout" (alpha mode MASK, _Cutoff) and
//   "Standard/Transparent" (BLEND): _Color, _MainTex, _Metallic, _Glossiness (1 - roughness),
//   _MetallicRoughnessMap (glTF's layout: roughness in G, metallic in B), _BumpMap and
//   _BumpScale with the keyword _NORMALMAP, _OcclusionMap, _EmissionColor and _EmissionMap
//   with the keyword _EMISSION, _Cull 0 (off) for double-sided ones; a primitive without a
//   material gets a white one;
// - samplers as the texture's filter and wrap (one Texture per picture and sampler);
//   KHR_texture_transform's offset and scale (not its rotation) as the property's scale and
//   offset ("_MainTex_ST").
// - each animation one AnimationClip (ModelAsset::Clips, named after it or "Animation N") of
//   its nodes' translation, rotation and scale channels (linear, step, cubic spline), in the
//   engine's axes, on the node objects' paths below the root (a node that shares its name
//   with an earlier sibling is reached as that sibling);
// Skins, cameras and morph targets (and morph weight channels) are not read.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/core/Status.h"
#include "engine/gltf/ModelAsset.h"

namespace engine {

class Bundle;

// Caps on what one model may hold; a model beyond any of them is refused, before its data
// is allocated.
struct GltfOptions {
    std::size_t maxVertices = 16u << 20;  // all meshes together
    std::size_t maxIndices = 48u << 20;   // all meshes together
    std::size_t maxNodes = 64u << 10;
    std::size_t maxNodeDepth = 128;  // nested nodes below the model's root
    std::size_t maxMeshes = 4096;
    std::size_t maxMaterials = 1024;
    std::size_t maxImages = 256;
    std::uint64_t maxTexturePixels = 64ull << 20;  // all pictures together
    std::uint64_t maxBufferBytes = 512ull << 20;   // buffers read from other entries together
};

// `name` is the model's asset name in the bundle (its entry path is where relative URIs
// start); the template is built in the bundle's world.
Result<std::shared_ptr<ModelAsset>> LoadGltfModel(const std::string& name,
                                                  std::span<const std::uint8_t> bytes,
                                                  Bundle& bundle, const GltfOptions& options = {});

}  // namespace engine
