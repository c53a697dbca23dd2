#pragma once
// Content bundles' shaders and materials, as small JSON files (RegisterRenderComponents
// registers these decoders). A decoded shader is findable by its name while the bundle's
// asset lives.
//
//   {"name": "Custom/Glow", "tags": {"RenderType": "Opaque"}, "queue": 2000,
//    "passes": [{"name": "Main", "vertex": "...", "fragment": "...", "blend": "alpha",
//                "cull": "back", "zwrite": true, "ztest": "lequal", "tags": {...}}]}
//   {"shader": "Standard", "queue": -1, "keywords": ["_EMISSION"],
//    "colors": {"_Color": [1, 0, 0, 1]}, "floats": {"_Glossiness": 0.5},
//    "vectors": {"_Tiling": [2, 2, 0, 0]}, "textures": {"_MainTex": "wood"}}
//
// blend: opaque, alpha, premultiplied, additive; cull: off, front, back; ztest: always,
// less, lequal, equal. A material's shader is a shader of the same bundle or a registered
// one; its textures are the bundle's texture assets of those names. Unknown keys are
// ignored; a value of the wrong type fails the asset with a sentence naming the key.
namespace engine {

void RegisterRenderAssetDecoders();

}  // namespace engine
