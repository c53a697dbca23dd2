/*
 * Builds the stock shaders from GLSL texts and registers them. MakeBuiltins pairs a vertex text
 * with a fragment text, WithDefines switches on parts of a fragment text, a Look sets blend, depth
 * and cull state, and Make packs these into a one-pass shader. The texts use names they do not
 * declare, such as in_Position, _MatrixVP, out_Color and ApplyFog, so those declarations have to
 * be put in front before compiling. Within a pair, each input the fragment text reads must be an
 * output of the vertex text with the same name and type.
 */
#include "engine/render/BuiltinShaders.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Shader.h"

namespace engine {
namespace {

// Object space to clip space, with the texture coordinates, vertex colour and the distance
// along the view that fog reads.
constexpr const char* kObjectVertex = R"(
uniform vec4 _MainTex_ST;
out vec2 v_UV;
out vec4 v_Color;
out vec3 v_World;
out vec3 v_Normal;
out vec4 v_Tangent;
out float v_FogDistance;
void main() {
    vec4 world = _ObjectToWorld * vec4(in_Position, 1.0);
    gl_Position = _MatrixVP * world;
    v_UV = in_UV * _MainTex_ST.xy + _MainTex_ST.zw;
    v_Color = in_Color;
    v_World = world.xyz;
    v_Normal = normalize(transpose(mat3(_WorldToObject)) * in_Normal);
    v_Tangent = vec4(normalize(mat3(_ObjectToWorld) * in_Tangent.xyz), in_Tangent.w);
    v_FogDistance = abs((_MatrixV * world).z);
}
)";

// The same without what lighting reads (and without the world position unless fog needs it).
constexpr const char* kUnlitVertex = R"(
uniform vec4 _MainTex_ST;
out vec2 v_UV;
out vec4 v_Color;
out float v_FogDistance;
void main() {
    gl_Position = _MatrixMVP * vec4(in_Position, 1.0);
    v_UV = in_UV * _MainTex_ST.xy + _MainTex_ST.zw;
    v_Color = in_Color;
#if FOG_MODE != 0
    v_FogDistance = abs((_MatrixV * (_ObjectToWorld * vec4(in_Position, 1.0))).z);
#else
    v_FogDistance = 0.0;
#endif
}
)";

// TEXTURED adds the texture and CUTOUT the alpha test, which sees the final product: a tint alpha
// of 0.5 on a texel of 0.8 gives 0.4 and is discarded at a _Cutoff of 0.5. Fog changes the colour
// only; alpha goes out as it is for blending.
constexpr const char* kUnlitFragment = R"(
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform float _Cutoff;
in vec2 v_UV;
in vec4 v_Color;
in float v_FogDistance;
void main() {
    vec4 c = _Color * v_Color;
#ifdef TEXTURED
    c *= texture(_MainTex, v_UV);
#endif
#ifdef CUTOUT
    if (c.a < _Cutoff) discard;
#endif
    out_Color = vec4(ApplyFog(c.rgb, v_FogDistance), c.a);
}
)";

// Particles: every vertex of a quad sits at its particle's centre, with its corner in in_UV
// and its size in in_Tangent.x; the corner is pushed out in view space, facing the camera.
constexpr const char* kParticleVertex = R"(
uniform vec4 _MainTex_ST;
out vec2 v_UV;
out vec2 v_Corner;
out vec4 v_Color;
out float v_FogDistance;
void main() {
    vec4 view = _MatrixV * (_ObjectToWorld * vec4(in_Position, 1.0));
    view.xy += (in_UV - 0.5) * in_Tangent.x;
    gl_Position = _MatrixP * view;
    v_UV = in_UV * _MainTex_ST.xy + _MainTex_ST.zw;
    v_Corner = in_UV;
    v_Color = in_Color;
    v_FogDistance = abs(view.z);
}
)";

// The texture tinted by _Color and the particle's colour; PARTICLE_DISC rounds it into a soft
// disc (the default material's, without a texture).
constexpr const char* kParticleFragment = R"(
uniform vec4 _Color;
uniform sampler2D _MainTex;
in vec2 v_UV;
in vec2 v_Corner;
in vec4 v_Color;
in float v_FogDistance;
void main() {
    vec4 c = _Color * v_Color * texture(_MainTex, v_UV);
#ifdef PARTICLE_DISC
    c.a *= 1.0 - smoothstep(0.6, 1.0, length(v_Corner * 2.0 - 1.0));
#endif
    out_Color = vec4(ApplyFog(c.rgb, v_FogDistance), c.a);
}
)";

// Metallic-roughness shading: ambient (flat or trilight) on the diffuse part, and up to four
// lights with a GGX specular lobe.
constexpr const char* kStandardFragment = R"(
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform sampler2D _BumpMap;
uniform float _Metallic;
uniform float _Glossiness;
uniform vec4 _EmissionColor;
uniform float _Cutoff;
in vec2 v_UV;
in vec4 v_Color;
in vec3 v_World;
in vec3 v_Normal;
in vec4 v_Tangent;
in float v_FogDistance;
const float PI = 3.14159265;

vec3 Ambient(vec3 n) {
    if (_AmbientMode == 1.0) {
        return n.y >= 0.0 ? mix(_AmbientEquator.rgb, _AmbientSky.rgb, n.y)
                          : mix(_AmbientEquator.rgb, _AmbientGround.rgb, -n.y);
    }
    return _AmbientSky.rgb;
}

void main() {
    vec4 albedo = texture(_MainTex, v_UV) * _Color * v_Color;
#ifdef CUTOUT
    if (albedo.a < _Cutoff) discard;
#endif
    vec3 n = normalize(v_Normal);
    if (!gl_FrontFacing) n = -n;
#ifdef _NORMALMAP
    vec3 t = normalize(v_Tangent.xyz - n * dot(n, v_Tangent.xyz));
    vec3 b = cross(t, n) * v_Tangent.w;
    vec3 m = texture(_BumpMap, v_UV).xyz * 2.0 - 1.0;
    n = normalize(t * m.x + b * m.y + n * m.z);
#endif
    vec3 v = normalize(_WorldSpaceCameraPos - v_World);
    float roughness = max(1.0 - _Glossiness, 0.03);
    float a = roughness * roughness;
    vec3 f0 = mix(vec3(0.04), albedo.rgb, _Metallic);
    vec3 diffuse = albedo.rgb * (1.0 - _Metallic);
    vec3 color = diffuse * Ambient(n);
    float ndv = max(dot(n, v), 1e-4);
    for (int i = 0; i < 4; ++i) {
        if (i >= _LightCount) break;
        vec3 l;
        float atten = 1.0;
        if (_LightPosition[i].w == 0.0) {
            l = normalize(_LightPosition[i].xyz);
        } else {
            vec3 d = _LightPosition[i].xyz - v_World;
            float dist = length(d);
            l = d / max(dist, 1e-5);
            float x = clamp(1.0 - dist / _LightAtten[i].x, 0.0, 1.0);
            atten = x * x;
            if (_LightAtten[i].y > -1.0) {
                float c = dot(-l, _LightSpotDirection[i].xyz);
                atten *= smoothstep(_LightAtten[i].y, _LightAtten[i].z, c);
            }
        }
        float ndl = max(dot(n, l), 0.0);
        vec3 h = normalize(l + v);
        float ndh = max(dot(n, h), 0.0);
        float a2 = a * a;
        float dd = ndh * ndh * (a2 - 1.0) + 1.0;
        float D = a2 / (PI * dd * dd);
        float k = a * 0.5;
        float G = ndl / (ndl * (1.0 - k) + k) * (ndv / (ndv * (1.0 - k) + k));
        vec3 F = f0 + (1.0 - f0) * pow(1.0 - max(dot(h, v), 0.0), 5.0);
        vec3 specular = D * G * F / max(4.0 * ndl * ndv, 1e-4);
        color += (diffuse + specular * PI) * _LightColor[i].rgb * ndl * atten;
    }
#ifdef _EMISSION
    color += _EmissionColor.rgb;
#endif
    out_Color = vec4(ApplyFog(color, v_FogDistance), albedo.a);
}
)";

// v_Position is taken before _ObjectToWorld, so the clip rectangle compared with it must be given
// in the mesh's own space, not in world or screen units.
constexpr const char* kUiVertex = R"(
out vec2 v_UV;
out vec4 v_Color;
out vec2 v_Position;
void main() {
    gl_Position = _MatrixVP * (_ObjectToWorld * vec4(in_Position, 1.0));
    v_UV = in_UV;
    v_Color = in_Color;
    v_Position = in_Position.xy;
}
)";

// _ClipRect holds the minimum corner in xy and the maximum in zw. The minimum is inside and the
// maximum outside: for (0, 0, 100, 50), x = 0 is drawn and x = 100 is not, so two rectangles
// sharing an edge do not both draw it. MakeBuiltins sets neither UI define.
constexpr const char* kUiFragment = R"(
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _ClipRect;
in vec2 v_UV;
in vec4 v_Color;
in vec2 v_Position;
void main() {
    vec4 c = texture(_MainTex, v_UV) * v_Color * _Color;
#ifdef UI_CLIP_RECT
    if (any(lessThan(v_Position, _ClipRect.xy)) || any(greaterThanEqual(v_Position, _ClipRect.zw)))
        discard;
#endif
#ifdef UI_ALPHA_CLIP
    if (c.a < 0.5) discard;  // a mask's shape: its pixels at least half covered
#endif
    out_Color = c;
}
)";

// The mesh's unit quad (or any mesh within -0.5..0.5) stretched over the viewport, at the
// far plane.
constexpr const char* kBackgroundVertex = R"(
uniform vec4 _MainTex_ST;
out vec2 v_UV;
void main() {
    gl_Position = vec4(in_Position.xy * 2.0, 1.0, 1.0);
    v_UV = in_UV * _MainTex_ST.xy + _MainTex_ST.zw;
}
)";

// The full-screen triangle Graphics::Blit and the skybox draw (clip-space positions).
constexpr const char* kScreenVertex = R"(
out vec2 v_UV;
void main() {
    gl_Position = vec4(in_Position.xy, 0.0, 1.0);
    v_UV = in_UV;
}
)";

// Copies the texel, alpha included, with no tint or fog; it works with any vertex text that writes
// v_UV.
constexpr const char* kTextureFragment = R"(
uniform sampler2D _MainTex;
in vec2 v_UV;
void main() { out_Color = texture(_MainTex, v_UV); }
)";

// Depth equal to w puts the sky at the far plane. Cutting the view matrix to mat3 drops the
// camera's position, so the sky turns with the camera but does not shift as it moves. The inverse
// takes the clip-space point back to world axes, and the division by w undoes the projection. The
// direction is left unnormalized for the fragment stage, which normalizes it per pixel.
constexpr const char* kSkyboxVertex = R"(
out vec3 v_Direction;
void main() {
    gl_Position = vec4(in_Position.xy, 1.0, 1.0);
    vec4 world = inverse(_MatrixP * mat4(mat3(_MatrixV))) * vec4(in_Position.xy, 1.0, 1.0);
    v_Direction = world.xyz / world.w;
}
)";

constexpr const char* kSkyboxFragment = R"(
uniform vec4 _SkyColor;
uniform vec4 _HorizonColor;
uniform vec4 _GroundColor;
in vec3 v_Direction;
void main() {
    float y = normalize(v_Direction).y;
    vec3 c = y >= 0.0 ? mix(_HorizonColor.rgb, _SkyColor.rgb, sqrt(y))
                      : mix(_HorizonColor.rgb, _GroundColor.rgb, sqrt(-y));
    out_Color = vec4(c, 1.0);
}
)";

// Reads only the position and the transforms, so it needs no material property.
constexpr const char* kErrorVertex = R"(
void main() { gl_Position = _MatrixVP * (_ObjectToWorld * vec4(in_Position, 1.0)); }
)";
// Constant magenta with no inputs, textures or light, so it shows the same on whatever mesh it
// draws.
constexpr const char* kErrorFragment = R"(
void main() { out_Color = vec4(1.0, 0.0, 1.0, 1.0); }
)";

// The defines must come first, because #ifdef sees only macros defined above it. {"TEXTURED",
// "CUTOUT"} puts two #define lines before the body. GLSL wants #version ahead of everything else,
// so a version line has to go in front of this result, never into a body.
std::string WithDefines(std::initializer_list<const char*> defines, const char* body) {
    std::string s;
    for (const char* d : defines) s += std::string("#define ") + d + "\n";
    return s + body;
}

// Filled by position in MakeBuiltins, so the order of the fields matters: {BlendMode::Alpha,
// false} sets blend and depthWrite and leaves back-face culling and the LessEqual test.
struct Look {
    BlendMode blend = BlendMode::Opaque;
    bool depthWrite = true;
    CullMode cull = CullMode::Back;
    DepthTest depthTest = DepthTest::LessEqual;
};

std::shared_ptr<Shader> Make(const char* name, std::string vertex, std::string fragment, int queue,
                             const char* renderType, Look look = {}) {
    auto s = std::make_shared<Shader>(name);
    ShaderPass pass;
    pass.name = "Main";
    pass.vertexSource = std::move(vertex);
    pass.fragmentSource = std::move(fragment);
    pass.blend = look.blend;
    pass.depthWrite = look.depthWrite;
    pass.cull = look.cull;
    pass.depthTest = look.depthTest;
    s->passes.push_back(std::move(pass));
    s->renderQueue = queue;
    s->tags["RenderType"] = renderType;
    return s;
}

std::vector<std::shared_ptr<Shader>> MakeBuiltins() {
    // Still tested against depth, so nearer opaque surfaces hide it, but it writes none, so a
    // blended surface drawn later behind it is not cut away.
    const Look blended{BlendMode::Alpha, false};
    // Ignores the depth buffer and leaves it unchanged, so later draws are depth-tested as if this
    // one had not happened.
    const Look screen{BlendMode::Opaque, false, CullMode::Off, DepthTest::Always};
    // Both faces are drawn, so a quad mirrored by a negative scale stays visible. The
    // alpha-blended particles use it too.
    const Look ui{BlendMode::Alpha, false, CullMode::Off, DepthTest::LessEqual};
    const Look additive{BlendMode::Additive, false, CullMode::Off, DepthTest::LessEqual};
    using Q = int;
    // Several entries share the same texts and differ only in queue, tag and look, as
    // Unlit/Texture and Unlit/Transparent do. The cutout entries keep the default opaque look:
    // discarded pixels write no depth, so what lies behind shows through the holes without
    // blending. kStandardFragment works only with kObjectVertex, which alone writes v_World,
    // v_Normal and v_Tangent.
    return {
        Make("Unlit/Color", kUnlitVertex, kUnlitFragment, Q{RenderQueue::Geometry}, "Opaque"),
        Make("Unlit/Texture", kUnlitVertex, WithDefines({"TEXTURED"}, kUnlitFragment),
             RenderQueue::Geometry, "Opaque"),
        Make("Unlit/Transparent", kUnlitVertex, WithDefines({"TEXTURED"}, kUnlitFragment),
             RenderQueue::Transparent, "Transparent", blended),
        Make("Unlit/Transparent Cutout", kUnlitVertex,
             WithDefines({"TEXTURED", "CUTOUT"}, kUnlitFragment), RenderQueue::AlphaTest,
             "TransparentCutout"),
        Make("Standard", kObjectVertex, kStandardFragment, RenderQueue::Geometry, "Opaque"),
        Make("Standard/Transparent", kObjectVertex, kStandardFragment, RenderQueue::Transparent,
             "Transparent", blended),
        Make("Standard/Cutout", kObjectVertex, WithDefines({"CUTOUT"}, kStandardFragment),
             RenderQueue::AlphaTest, "TransparentCutout"),
        Make("Particles/Alpha Blended", kParticleVertex, kParticleFragment,
             RenderQueue::Transparent, "Transparent", ui),
        Make("Particles/Additive", kParticleVertex, kParticleFragment, RenderQueue::Transparent,
             "Transparent", additive),
        Make("UI/Default", kUiVertex, kUiFragment, RenderQueue::Transparent, "Transparent", ui),
        Make("Vireo/CameraBackground", kBackgroundVertex, kTextureFragment, RenderQueue::Background,
             "Background", screen),
        Make("Skybox/Gradient", kSkyboxVertex, kSkyboxFragment, RenderQueue::Background,
             "Background", screen),
        Make("Hidden/Error", kErrorVertex, kErrorFragment, RenderQueue::Geometry, "Opaque",
             {BlendMode::Opaque, true, CullMode::Off}),
        Make("Hidden/BlitCopy", kScreenVertex, kTextureFragment, RenderQueue::Overlay, "Opaque",
             screen),
    };
}

}  // namespace

void RegisterBuiltinShaders() {
    // Built once, on the first call, and held until the program ends; a later call registers the
    // same objects again instead of making new ones.
    static const std::vector<std::shared_ptr<Shader>> builtins = MakeBuiltins();
    for (const auto& s : builtins) Shader::Register(s);
}

}  // namespace engine
