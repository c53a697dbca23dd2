#pragma once
// The built-in shaders, registered by name (Shader::Find) by RegisterBuiltinShaders, which the
// renderer calls when it starts; calling again registers them again over bundles' shaders of
// the same names.
//
//   Unlit/Color                 _Color
//   Unlit/Texture               _MainTex (and _MainTex_ST) tinted by _Color
//   Unlit/Transparent           the same, alpha-blended
//   Unlit/Transparent Cutout    the same, cut where alpha < _Cutoff
//   Standard                    lit metallic-roughness: _Color, _MainTex, _Metallic,
//                               _Glossiness (smoothness), _BumpMap (keyword _NORMALMAP),
//                               _EmissionColor (keyword _EMISSION); the scene's lights
//   Standard/Transparent, Standard/Cutout
//   Particles/Alpha Blended     camera-facing particle quads (ParticleSystem): _MainTex tinted
//                               by _Color and the particles' colours (keyword PARTICLE_DISC:
//                               a soft disc), alpha-blended
//   Particles/Additive          the same, added to what is behind
//   UI/Default                  vertex colour times _MainTex, clipped by _ClipRect
//                               (keyword UNITY_UI_CLIP_RECT); over the canvas's geometry
//   Vireo/CameraBackground      _MainTex over the whole viewport behind everything
//   Skybox/Gradient             _SkyColor above, _HorizonColor, _GroundColor below
//   Hidden/Error                plain magenta: what a shader that fails is drawn with
//   Hidden/BlitCopy             _MainTex over the viewport (Graphics::Blit without material)
//
// Every shader sees vertex colours (white where a mesh has none) and, where lit or unlit,
// the fog of the render settings.
namespace engine {

void RegisterBuiltinShaders();

}  // namespace engine
