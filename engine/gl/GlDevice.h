#pragma once
// The renderer's device layer, private to engine/gl: programs compiled from a shader's pass
// and a keyword set, uniforms set by name from a material, the engine's values and the
// global shader values, textures bound to units (uploaded when their pixels change), meshes,
// render-texture targets, per-frame vertex streams and a pass's render state. Everything the
// GPU holds for an asset hangs on the asset's GpuSlot; a device deletes the GL objects of
// the assets that went at its next use, and ignores those another device made.
//
// Every shader pass is compiled with a prelude (see Prelude() in GlDevice.cpp):
//   #version 300 es, `#define KEYWORD` for each keyword, precision highp;
//   vertex inputs: in_Position (vec3), in_Normal (vec3), in_Tangent (vec4), in_UV (vec2),
//   in_Color (vec4; white where the mesh has none);
//   engine uniforms: _ObjectToWorld, _WorldToObject, _MatrixV, _MatrixP, _MatrixVP,
//   _MatrixMVP (mat4),
//   _WorldSpaceCameraPos (vec3), _ScreenParams (width, height, 1/width, 1/height),
//   _FogColor, _FogParams (mode 0 none 1 linear 2 exp 3 exp2, density, start, end),
//   lights: _LightCount (int), _LightPosition[4] (xyz, w 0: direction towards a
//   directional light), _LightColor[4] (rgb times intensity), _LightAtten[4] (range,
//   cos of half the spot angle or -1, type), _LightSpotDirection[4];
//   ambient: _AmbientSky, _AmbientEquator, _AmbientGround (vec4), _AmbientMode (0 flat,
//   1 trilight); and in fragment shaders `vec3 ApplyFog(vec3 colour, float distance)`, with
//   the scene's fog mode compiled in as FOG_MODE (0 none, 1 linear, 2 exp, 3 exp2).
// A uniform of another name is a material property (a colour or vector, a float, a
// texture), else a global value (Shader::SetGlobal*), else white / 0 / a white texture
// ("_BumpMap": a flat normal). "<texture>_ST" is that texture's scale and offset.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Status.h"
#include "engine/gl/Gl.h"
#include "engine/render/Shader.h"

namespace engine {
class Material;
class Mesh;
class RenderTexture;
class Texture;
}  // namespace engine

namespace engine::gl {

inline constexpr int kMaxLights = 4;

// What the engine uniforms hold for the camera being drawn.
struct CameraUniforms {
    glm::mat4 view{1.f};
    glm::mat4 projection{1.f};
    glm::mat4 viewProjection{1.f};
    glm::vec3 position{0.f};
    glm::vec4 screenParams{1.f};
};

// The lights of one object, brightest first.
struct LightUniforms {
    int count = 0;
    glm::vec4 position[kMaxLights]{};
    glm::vec4 color[kMaxLights]{};
    glm::vec4 atten[kMaxLights]{};
    glm::vec4 spotDirection[kMaxLights]{};
};

// The frame-wide values: fog and ambient, from RenderSettings.
struct SceneUniforms {
    glm::vec4 fogColor{0.f};
    glm::vec4 fogParams{0.f};
    glm::vec4 ambientSky{0.f};
    glm::vec4 ambientEquator{0.f};
    glm::vec4 ambientGround{0.f};
    float ambientMode = 0.f;
};

class GlProgram;

// A render target: a framebuffer and its size in pixels.
struct Target {
    GLuint framebuffer = 0;
    glm::ivec2 size{0};
};

// A vertex attribute of a stream buffer: location (see the prelude), components, type.
struct StreamAttribute {
    GLuint location = 0;
    GLint components = 4;
    GLenum type = GL_FLOAT;
    bool normalized = false;
    std::uint32_t offset = 0;
};

// Geometry rebuilt every frame (the UI): one vertex layout, buffers that grow and are
// re-specified at each upload.
class StreamBuffer {
public:
    StreamBuffer(std::vector<StreamAttribute> attributes, std::uint32_t stride);
    ~StreamBuffer();
    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;

    // Replaces the contents; leaves the vertex array bound.
    void Upload(const void* vertices, std::size_t vertexBytes, const std::uint32_t* indices,
                std::size_t indexCount);
    // Draws `count` indices from `first` (the vertex array must be bound: Upload or Bind).
    void Draw(std::size_t first, std::size_t count) const;
    void Bind() const;

private:
    GLuint vao_ = 0, vertices_ = 0, indices_ = 0;
    std::size_t vertexCapacity_ = 0, indexCapacity_ = 0;
};

class GlDevice {
public:
    GlDevice();
    ~GlDevice();
    GlDevice(const GlDevice&) = delete;
    GlDevice& operator=(const GlDevice&) = delete;

    // Deletes what assets gone since the last call left on the GPU.
    void CollectGarbage();

    // The program of `shader`'s pass `pass` with the keywords, compiled once per shader
    // version; null when it does not compile or link (logged once, naming shader and pass).
    GlProgram* Program(const Shader& shader, int pass, const std::vector<std::string>& keywords);
    // "Hidden/Error"'s program (plain magenta) and pass: what a failed shader is drawn with.
    GlProgram* ErrorProgram();
    const ShaderPass* ErrorPass() const;

    // Blend, cull and depth state of a pass.
    void ApplyState(const ShaderPass& pass);
    // Clears the bound framebuffer's depth before the next pass that tests or writes depth
    // (none: nothing to clear), or drops such a clear not needed by then.
    void ClearDepthBeforeItIsUsed() { depthClearPending_ = true; }
    void DropPendingDepthClear() { depthClearPending_ = false; }
    // Binds the program and sets every uniform it has: engine values, then the material's
    // properties, the global values, the defaults. `lights` may be null (no lights).
    void Use(GlProgram& program, const Material* material, const glm::mat4& objectToWorld,
             const LightUniforms* lights);
    // Sets one texture uniform after Use (the blit source), when the program has it.
    void SetTexture(GlProgram& program, std::string_view name, const Texture& texture);

    // Binds a texture to a unit, uploading its pixels when they changed (a render texture
    // binds its resolved colour texture).
    void BindTexture(int unit, const Texture& texture);
    // Draws sub-mesh `subMesh`, uploading the mesh when it changed. False for a mesh that
    // does not validate (logged once per change).
    bool DrawMesh(const Mesh& mesh, int subMesh);
    // Draws a triangle over the whole viewport (positions in clip space, uv 0..1).
    void DrawFullScreen();

    // The framebuffer a camera renders to in `texture` (multisampled when asked), made or
    // remade when the texture changed; an error when the format cannot be rendered to.
    Result<Target> RenderTarget(const RenderTexture& texture);
    // Copies a multisampled texture's samples into its colour texture (else nothing).
    void Resolve(const RenderTexture& texture);
    // The texture's colour pixels (resolved first), rows from the top.
    Result<std::vector<std::uint8_t>> ReadTexture(const RenderTexture& texture);
    Result<std::vector<float>> ReadTextureFloat(const RenderTexture& texture);

    CameraUniforms camera;
    SceneUniforms scene;
    std::uint64_t Id() const { return id_; }
    bool HasFloatColorBuffers() const { return floatColorBuffers_; }

    // GL names of assets that went, deleted at the next CollectGarbage.
    struct Garbage;

private:
    GLuint DefaultTexture(bool normal);
    void SetUniforms(GlProgram& program, const Material* material, const glm::mat4& objectToWorld,
                     const LightUniforms* lights);

    std::uint64_t id_;
    std::shared_ptr<Garbage> garbage_;
    GLuint white_ = 0, flatNormal_ = 0;
    GLuint fullScreenVao_ = 0, fullScreenBuffers_[2] = {};
    std::shared_ptr<Shader> errorShader_;
    bool floatColorBuffers_ = false;
    bool depthClearPending_ = false;
    std::vector<std::uint8_t> flipped_;  // a texture's rows from the bottom, for its upload
};

}  // namespace engine::gl
