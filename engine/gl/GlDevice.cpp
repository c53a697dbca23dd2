/*
 * Carries meshes, textures, render targets and shader programs to OpenGL ES 3.0. A GL object is
 * made when its asset is first drawn, bound or rendered to, is kept on the asset's own slot, and
 * is refilled or replaced when the slot's version moves on. An asset that goes only leaves its GL
 * names in the device's garbage, which CollectGarbage deletes. A draw gets a program from Program,
 * sets the pass's state with ApplyState, fills the uniforms with Use and ends in DrawMesh or
 * DrawFullScreen. The scene's fog must be set before Program and the camera before Use, as both
 * are read there.
 */
#include "engine/gl/GlDevice.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "engine/content/Texture.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderTexture.h"

namespace engine::gl {

std::string GlErrorName(GLenum error) {
    switch (error) {
        case GL_NO_ERROR:
            return "GL_NO_ERROR";
        case GL_INVALID_ENUM:
            return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE:
            return "GL_INVALID_VALUE";
        case GL_INVALID_OPERATION:
            return "GL_INVALID_OPERATION";
        case GL_INVALID_FRAMEBUFFER_OPERATION:
            return "GL_INVALID_FRAMEBUFFER_OPERATION";
        case GL_OUT_OF_MEMORY:
            return "GL_OUT_OF_MEMORY";
        default:
            return fmt::format("GL error 0x{:x}", error);
    }
}

// GL names of assets that went, deleted by their device at its next CollectGarbage.
struct GlDevice::Garbage {
    // Lists may hold 0 for objects that were never made; the glDelete calls ignore that name.
    std::vector<GLuint> buffers, textures, framebuffers, renderbuffers, vertexArrays, programs;
};

namespace {

using Garbage = std::vector<GLuint>;

// What a device keeps on an asset's GpuSlot: which device made it, and where its names go.
template <class Bin>
struct GpuBase : GpuObject {
    // Device ids start at 1, so the default 0 belongs to no device.
    std::uint64_t device = 0;
    // Weak, so an asset that outlives the device finds the list gone and drops its names instead
    // of handing them to nobody.
    std::weak_ptr<Bin> bin;
    // The slot's version that the GL data was made from. When the slot's differs, the data is out
    // of date.
    std::uint64_t version = 0;
};

// Where a uniform's value comes from. Property stands for every name not in kBuiltins: a material
// property or a global.
enum class Builtin {
    Property,
    ObjectToWorld,
    WorldToObject,
    MatrixV,
    MatrixP,
    MatrixVP,
    MatrixMVP,
    CameraPosition,
    ScreenParams,
    FogColor,
    FogParams,
    LightCount,
    LightPosition,
    LightColor,
    LightAtten,
    LightSpotDirection,
    AmbientSky,
    AmbientEquator,
    AmbientGround,
    AmbientMode,
};

struct BuiltinName {
    std::string_view name;
    Builtin builtin;
};
// Searched by name once per uniform when a program is linked; drawing then switches on the enum. A
// new built-in needs a row here, a case in SetUniforms and a declaration in a prelude.
constexpr BuiltinName kBuiltins[] = {
    {"_ObjectToWorld", Builtin::ObjectToWorld},
    {"_WorldToObject", Builtin::WorldToObject},
    {"_MatrixV", Builtin::MatrixV},
    {"_MatrixP", Builtin::MatrixP},
    {"_MatrixVP", Builtin::MatrixVP},
    {"_MatrixMVP", Builtin::MatrixMVP},
    {"_WorldSpaceCameraPos", Builtin::CameraPosition},
    {"_ScreenParams", Builtin::ScreenParams},
    {"_FogColor", Builtin::FogColor},
    {"_FogParams", Builtin::FogParams},
    {"_LightCount", Builtin::LightCount},
    {"_LightPosition", Builtin::LightPosition},
    {"_LightColor", Builtin::LightColor},
    {"_LightAtten", Builtin::LightAtten},
    {"_LightSpotDirection", Builtin::LightSpotDirection},
    {"_AmbientSky", Builtin::AmbientSky},
    {"_AmbientEquator", Builtin::AmbientEquator},
    {"_AmbientGround", Builtin::AmbientGround},
    {"_AmbientMode", Builtin::AmbientMode},
};

// Put before every vertex shader. The locations are fixed numbers that DrawMesh, DrawFullScreen
// and the device's constructor use as attribute indices, so they change together.
constexpr const char* kVertexPrelude = R"(precision highp float;
precision highp int;
layout(location = 0) in vec3 in_Position;
layout(location = 1) in vec3 in_Normal;
layout(location = 2) in vec4 in_Tangent;
layout(location = 3) in vec2 in_UV;
layout(location = 4) in vec4 in_Color;
uniform mat4 _ObjectToWorld;
uniform mat4 _WorldToObject;
uniform mat4 _MatrixV;
uniform mat4 _MatrixP;
uniform mat4 _MatrixVP;
uniform mat4 _MatrixMVP;
uniform vec3 _WorldSpaceCameraPos;
uniform vec4 _ScreenParams;
)";

// Put before every fragment shader. FOG_MODE chooses at compile time how ApplyFog finds f, the
// share of the unfogged colour. In mode 1 it falls linearly from 1 at _FogParams.z to 0 at
// _FogParams.w: with 10 and 50, distance 30 gives (50 - 30) / 40 = 0.5. The max keeps equal ends
// from dividing by zero. The arrays have a fixed length of 4, whereas SetUniforms uploads
// kMaxLights elements.
constexpr const char* kFragmentPrelude = R"(precision highp float;
precision highp int;
layout(location = 0) out vec4 out_Color;
uniform vec3 _WorldSpaceCameraPos;
uniform vec4 _ScreenParams;
uniform vec4 _FogColor;
uniform vec4 _FogParams;
uniform int _LightCount;
uniform vec4 _LightPosition[4];
uniform vec4 _LightColor[4];
uniform vec4 _LightAtten[4];
uniform vec4 _LightSpotDirection[4];
uniform vec4 _AmbientSky;
uniform vec4 _AmbientEquator;
uniform vec4 _AmbientGround;
uniform float _AmbientMode;
vec3 ApplyFog(vec3 color, float distance) {
#if FOG_MODE == 0
    return color;
#else
#if FOG_MODE == 1
    float f = (_FogParams.w - distance) / max(_FogParams.w - _FogParams.z, 1e-5);
#elif FOG_MODE == 2
    float f = exp(-_FogParams.y * distance);
#else
    float f = exp(-(_FogParams.y * distance) * (_FogParams.y * distance));
#endif
    return mix(_FogColor.rgb, color, clamp(f, 0.0, 1.0));
#endif
}
)";

std::string Source(bool vertex, const std::vector<std::string>& keywords, int fogMode,
                   const std::string& body) {
    std::string s = "#version 300 es\n";
    for (const auto& k : keywords) s += "#define " + k + "\n";
    s += "#define FOG_MODE " + std::to_string(fogMode) + "\n";
    s += vertex ? kVertexPrelude : kFragmentPrelude;
    s += "#line 1\n";
    s += body;
    return s;
}

}  // namespace

// A linked program with the table of its active uniforms, read from GL once so that a draw needs
// no lookups by name in the driver.
class GlProgram {
public:
    struct Uniform {
        GLint location = -1;
        GLenum type = 0;
        GLint size = 1;
        Builtin builtin = Builtin::Property;
        std::string name;  // the property: "_MainTex" for "_MainTex" and "_MainTex_ST"
        bool scaleOffset = false;
        // Chooses the flat normal rather than white when no texture is found.
        bool normalMap = false;
        // The texture unit, given at link time; -1 for uniforms that are not property samplers.
        int unit = -1;  // samplers
    };
    GLuint id = 0;
    std::vector<Uniform> uniforms;
};

namespace {

// The programs made from one shader, one for each combination of pass, fog mode and keywords asked
// for so far.
struct GpuShader : GpuBase<GlDevice::Garbage> {
    struct Entry {
        int pass = 0;
        int fogMode = 0;
        std::vector<std::string> keywords;
        std::unique_ptr<GlProgram> program;  // null: it failed
    };
    std::vector<Entry> entries;
    // Makes no GL call: the names go to the device's list, because an asset may be destroyed at a
    // point where GL cannot be used.
    ~GpuShader() override {
        if (auto b = bin.lock())
            for (auto& e : entries)
                if (e.program) b->programs.push_back(e.program->id);
    }
};

struct GpuMesh : GpuBase<GlDevice::Garbage> {
    GLuint vao = 0;
    GLuint buffers[6] = {};  // positions, normals, tangents, uv, colours, indices
    // The result of the last validation, so that a bad mesh is reported once per version and not
    // at every draw.
    bool valid = false;
    // Indexed by attribute location, like the first five buffers.
    bool hasStream[5] = {};
    ~GpuMesh() override {
        if (auto b = bin.lock()) {
            b->vertexArrays.push_back(vao);
            b->buffers.insert(b->buffers.end(), std::begin(buffers), std::end(buffers));
        }
    }
};

struct GpuTexture : GpuBase<GlDevice::Garbage> {
    GLuint texture = 0;
    // The sampling last given to GL. BindTexture compares it with the asset's, so that a changed
    // filter or wrap takes effect without a new upload.
    TextureFilter filter = TextureFilter::Bilinear;
    TextureWrap wrap = TextureWrap::Clamp;
    bool mipmaps = false;
    ~GpuTexture() override {
        if (auto b = bin.lock()) b->textures.push_back(texture);
    }
};

// With antialiasing there are two framebuffers: drawing goes to the multisampled one, and Resolve
// copies it into the texture that shaders and read-backs see. Without it the ms names stay 0.
struct GpuRenderTexture : GpuTexture {
    GLuint framebuffer = 0, depth = 0;
    GLuint msFramebuffer = 0, msColor = 0, msDepth = 0;
    RenderTextureFormat format = RenderTextureFormat::RGBA8;
    int depthBits = 0, samples = 1;
    glm::ivec2 size{0};
    // The colour texture is handed over by the base destructor, which runs after this one.
    ~GpuRenderTexture() override {
        if (auto b = bin.lock()) {
            b->framebuffers.push_back(framebuffer);
            b->framebuffers.push_back(msFramebuffer);
            b->renderbuffers.insert(b->renderbuffers.end(), {depth, msColor, msDepth});
        }
    }
};

// The slot's object if it has this type and was made by this device, else null. Names from another
// device would mean nothing here, so callers make a new object on null.
template <class T>
T* Mine(const GpuSlot& slot, std::uint64_t device) {
    auto* g = dynamic_cast<T*>(slot.Gpu());
    return g && g->device == device ? g : nullptr;
}

std::string ShaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one byte, so that the string ends in a zero even when GL reports a length of 0.
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    log.resize(std::strlen(log.c_str()));
    while (!log.empty() && (log.back() == '\n' || log.back() == ' ')) log.pop_back();
    return log;
}

std::string ProgramLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    glGetProgramInfoLog(program, length, nullptr, log.data());
    log.resize(std::strlen(log.c_str()));
    while (!log.empty() && (log.back() == '\n' || log.back() == ' ')) log.pop_back();
    return log;
}

// On success the shader belongs to the caller, who has to delete it; on failure it is already
// deleted and its log is in the status.
Result<GLuint> Compile(GLenum stage, const std::string& source) {
    GLuint s = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = GL_FALSE;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        std::string log = ShaderLog(s);
        glDeleteShader(s);
        return Status::Error(fmt::format("the {} shader does not compile: {}",
                                         stage == GL_VERTEX_SHADER ? "vertex" : "fragment", log));
    }
    return s;
}

// Compiles both stages, links them and reads the active uniforms into a table. Each failure path
// deletes what was made before it, so an error leaves no GL objects behind. On success the new
// program is left current.
Result<std::unique_ptr<GlProgram>> Link(const ShaderPass& pass,
                                        const std::vector<std::string>& keywords, int fogMode) {
    auto vs = Compile(GL_VERTEX_SHADER, Source(true, keywords, fogMode, pass.vertexSource));
    if (!vs) return vs.status();
    auto fs = Compile(GL_FRAGMENT_SHADER, Source(false, keywords, fogMode, pass.fragmentSource));
    if (!fs) {
        glDeleteShader(*vs);
        return fs.status();
    }
    GLuint id = glCreateProgram();
    glAttachShader(id, *vs);
    glAttachShader(id, *fs);
    glLinkProgram(id);
    // An attached shader is only marked here; GL frees it when the program goes.
    glDeleteShader(*vs);
    glDeleteShader(*fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
        std::string log = ProgramLog(id);
        glDeleteProgram(id);
        return Status::Error("it does not link: " + log);
    }

    auto program = std::make_unique<GlProgram>();
    program->id = id;
    // The sampler units below are set with glUniform1i, which writes to the current program.
    glUseProgram(id);
    GLint count = 0, maxLength = 0;
    glGetProgramiv(id, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(id, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
    std::string name(static_cast<std::size_t>(maxLength) + 1, '\0');
    int units = 0;
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GlProgram::Uniform u;
        glGetActiveUniform(id, static_cast<GLuint>(i), maxLength + 1, &length, &u.size, &u.type,
                           name.data());
        std::string n(name.data(), static_cast<std::size_t>(length));
        u.location = glGetUniformLocation(id, n.c_str());
        if (u.location < 0) continue;  // in a uniform block
        // GL reports an array under its first element: "_LightColor[0]" is cut to "_LightColor" so
        // that it matches the table.
        if (n.size() > 3 && n.compare(n.size() - 3, 3, "[0]") == 0) n.resize(n.size() - 3);
        for (const auto& b : kBuiltins)
            if (b.name == n) u.builtin = b.builtin;
        if (u.builtin == Builtin::Property) {
            // "_MainTex_ST" is stored as "_MainTex" with scaleOffset set, so SetUniforms finds the
            // texture's property and takes its scale and offset instead of its value.
            if (n.size() > 3 && n.compare(n.size() - 3, 3, "_ST") == 0) {
                u.scaleOffset = true;
                n.resize(n.size() - 3);
            }
            if (u.type == GL_SAMPLER_2D) {
                // Units count up from 0 over the property samplers and never change afterwards, so
                // a draw only binds textures to them.
                u.unit = units++;
                u.normalMap = n == "_BumpMap";
                glUniform1i(u.location, u.unit);
            }
        }
        u.name = std::move(n);
        program->uniforms.push_back(std::move(u));
    }
    return program;
}

// LessEqual leaves the switch and shares the final return, which gives any other value a defined
// answer too.
GLenum GlDepthFunc(DepthTest test) {
    switch (test) {
        case DepthTest::Always:
            return GL_ALWAYS;
        case DepthTest::Less:
            return GL_LESS;
        case DepthTest::Equal:
            return GL_EQUAL;
        case DepthTest::LessEqual:
            break;
    }
    return GL_LEQUAL;
}

// Sets the parameters on whatever texture is bound to the active unit, so the caller binds g's
// first. A mipmapped filter is chosen only when levels exist, because a texture without them would
// be incomplete and sample as black.
void ApplySampling(GpuTexture& g, const Texture& t, bool mipmaps) {
    GLint minFilter = GL_LINEAR, magFilter = GL_LINEAR;
    if (t.filter == TextureFilter::Point) minFilter = magFilter = GL_NEAREST;
    if (t.filter == TextureFilter::Trilinear && mipmaps) minFilter = GL_LINEAR_MIPMAP_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    const GLint wrap = t.wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    g.filter = t.filter;
    g.wrap = t.wrap;
}

std::atomic<std::uint64_t> nextDeviceId{1};

// Rows from the bottom (as GL reads them) to rows from the top, in place.
template <class T>
void FlipRows(std::vector<T>& data, int width, int height) {
    // Four values per pixel, whatever their type. Rows swap in pairs from the outside in: of 5
    // rows, 0 and 4 then 1 and 3 change places, and the middle one stays.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(data.begin() + static_cast<std::ptrdiff_t>(row * y),
                         data.begin() + static_cast<std::ptrdiff_t>(row * (y + 1)),
                         data.begin() + static_cast<std::ptrdiff_t>(row * (height - 1 - y)));
}

}  // namespace

// ---- stream buffers -----------------------------------------------------------------

StreamBuffer::StreamBuffer(std::vector<StreamAttribute> attributes, std::uint32_t stride) {
    // The vertex array records the attribute layout, the vertex buffer each attribute reads and
    // the index buffer. It must therefore be bound before them, and binding it later brings all of
    // that back.
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vertices_);
    glGenBuffers(1, &indices_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vertices_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
    for (const auto& a : attributes) {
        glEnableVertexAttribArray(a.location);
        // With a buffer bound, the last argument is a byte offset into it in the form of a
        // pointer.
        glVertexAttribPointer(a.location, a.components, a.type, a.normalized ? GL_TRUE : GL_FALSE,
                              static_cast<GLsizei>(stride),
                              reinterpret_cast<const void*>(static_cast<std::uintptr_t>(a.offset)));
    }
    glBindVertexArray(0);
}

// Deletes at once rather than through the device's garbage, so the GL context must still be
// current.
StreamBuffer::~StreamBuffer() {
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vertices_);
    glDeleteBuffers(1, &indices_);
}

// Replaces the whole contents and leaves the vertex array bound. Binding that array first also
// makes its own index buffer the target of the index upload; otherwise the data would go to the
// buffer of whichever array was bound.
void StreamBuffer::Upload(const void* vertices, std::size_t vertexBytes,
                          const std::uint32_t* indices, std::size_t indexCount) {
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vertices_);
    const std::size_t indexBytes = indexCount * sizeof(std::uint32_t);
    // Re-specifying the store lets the driver hand out new memory instead of waiting for the
    // draws of the previous frame.
    vertexCapacity_ = std::max(vertexCapacity_, vertexBytes);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCapacity_), nullptr,
                 GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertexBytes), vertices);
    // Capacities only grow: after 6000 bytes of indices, an upload of 2400 still allocates 6000
    // and fills the first 2400.
    indexCapacity_ = std::max(indexCapacity_, indexBytes);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCapacity_), nullptr,
                 GL_STREAM_DRAW);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indexBytes), indices);
}

void StreamBuffer::Bind() const {
    glBindVertexArray(vao_);
}

// `first` and `count` are in indices: first 6 starts at byte 24. The vertex array must be bound,
// by Bind or by the Upload before it.
void StreamBuffer::Draw(std::size_t first, std::size_t count) const {
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(first * sizeof(std::uint32_t)));
}

// ---- the device ---------------------------------------------------------------------

GlDevice::GlDevice() : id_(nextDeviceId++), garbage_(std::make_shared<Garbage>()) {
    // Rendering to RGBA16F needs this extension in ES 3.0; RenderTarget refuses half-float
    // textures without it. The string is null when GL cannot answer.
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    floatColorBuffers_ = extensions && std::strstr(extensions, "GL_EXT_color_buffer_float");

    auto makeTexture = [](const std::uint8_t rgba[4]) {
        GLuint t = 0;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        return t;
    };
    const std::uint8_t white[4] = {255, 255, 255, 255};
    // The normal (0, 0, 1) in bytes: 128 / 255 * 2 - 1 is about 0 and 255 gives 1. A shader that
    // expects a normal map thus sees an even surface.
    const std::uint8_t flat[4] = {128, 128, 255, 255};
    white_ = makeTexture(white);
    flatNormal_ = makeTexture(flat);

    // One triangle covering the viewport: clip-space positions, uv 0..1 over the viewport.
    const float triangle[] = {-1, -1, 0, 3, -1, 0, -1, 3, 0};
    // The triangle reaches to 3 and the uv to 2, so that both hit the viewport's edge together: x
    // = 1 is halfway from -1 to 3, and there u is 1. One triangle has no diagonal seam, as two
    // would.
    const float uv[] = {0, 0, 2, 0, 0, 2};
    GLuint* buffers = fullScreenBuffers_;
    glGenVertexArrays(1, &fullScreenVao_);
    glGenBuffers(2, buffers);
    glBindVertexArray(fullScreenVao_);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof triangle, triangle, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ARRAY_BUFFER, sizeof uv, uv, GL_STATIC_DRAW);
    // Location 3 is in_UV in the vertex prelude, location 0 in_Position.
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);

    errorShader_ = Shader::Find("Hidden/Error");
}

// Also collects what assets have left so far, so the context must be current. The list goes with
// the device, and assets destroyed later find it gone.
GlDevice::~GlDevice() {
    glDeleteTextures(1, &white_);
    glDeleteTextures(1, &flatNormal_);
    glDeleteVertexArrays(1, &fullScreenVao_);
    glDeleteBuffers(2, fullScreenBuffers_);
    CollectGarbage();
}

// Deletes the names that destroyed assets handed over. It calls GL, so it belongs where this
// device's context is current. Clearing the lists keeps their storage for the next round.
void GlDevice::CollectGarbage() {
    auto& g = *garbage_;
    if (!g.buffers.empty())
        glDeleteBuffers(static_cast<GLsizei>(g.buffers.size()), g.buffers.data());
    if (!g.textures.empty())
        glDeleteTextures(static_cast<GLsizei>(g.textures.size()), g.textures.data());
    if (!g.framebuffers.empty())
        glDeleteFramebuffers(static_cast<GLsizei>(g.framebuffers.size()), g.framebuffers.data());
    if (!g.renderbuffers.empty())
        glDeleteRenderbuffers(static_cast<GLsizei>(g.renderbuffers.size()), g.renderbuffers.data());
    if (!g.vertexArrays.empty())
        glDeleteVertexArrays(static_cast<GLsizei>(g.vertexArrays.size()), g.vertexArrays.data());
    for (GLuint p : g.programs) glDeleteProgram(p);
    g.buffers.clear();
    g.textures.clear();
    g.framebuffers.clear();
    g.renderbuffers.clear();
    g.vertexArrays.clear();
    g.programs.clear();
}

// Finds or builds the program for a pass, its keywords and the current fog mode. Null when the
// pass does not exist or its program failed to build. The result belongs to the shader's slot and
// is good until that object is replaced, so it should be fetched again for each draw rather than
// kept.
GlProgram* GlDevice::Program(const Shader& shader, int pass,
                             const std::vector<std::string>& keywords) {
    if (pass < 0 || pass >= static_cast<int>(shader.passes.size())) return nullptr;
    // The fog mode is compiled in (FOG_MODE), so a frame without fog pays nothing for it.
    const int fogMode = static_cast<int>(scene.fogParams.x);
    auto* g = Mine<GpuShader>(shader.gpu, id_);
    // A new version means all programs were built from an older state of the shader, so the whole
    // set is replaced and not just this entry.
    if (!g || g->version != shader.gpu.Version()) {
        auto fresh = std::make_unique<GpuShader>();
        fresh->device = id_;
        fresh->bin = garbage_;
        fresh->version = shader.gpu.Version();
        g = fresh.get();
        shader.gpu.SetGpu(std::move(fresh));
    }
    // Keywords are compared in order: {A, B} and {B, A} make two entries with separate programs.
    for (auto& e : g->entries)
        if (e.pass == pass && e.fogMode == fogMode && e.keywords == keywords)
            return e.program.get();

    // Added before linking, so that a failure stays behind as an entry with a null program. The
    // next call finds it and returns null, without compiling and logging the same error again.
    auto& entry = g->entries.emplace_back();
    entry.pass = pass;
    entry.keywords = keywords;
    entry.fogMode = fogMode;
    const ShaderPass& p = shader.passes[static_cast<std::size_t>(pass)];
    auto linked = Link(p, keywords, fogMode);
    if (!linked) {
        Log::Error("Shader '{0}', pass '{1}': {2}", shader.Name(),
                   p.name.empty() ? std::to_string(pass) : p.name, linked.error());
        return nullptr;
    }
    // The program sits behind its own pointer, so pointers already handed out stay good when the
    // list grows.
    entry.program = std::move(*linked);
    return entry.program.get();
}

// Goes through the same cache as any shader. Null when the error shader was not found or does not
// build, so callers have to check.
GlProgram* GlDevice::ErrorProgram() {
    static const std::vector<std::string> none;
    return errorShader_ ? Program(*errorShader_, 0, none) : nullptr;
}

// The state that goes with ErrorProgram, which uses pass 0 as well.
const ShaderPass* GlDevice::ErrorPass() const {
    return errorShader_ && !errorShader_->passes.empty() ? &errorShader_->passes[0] : nullptr;
}

// Sets blending, culling and depth completely for each pass, so nothing depends on the pass drawn
// before it. It is also where a postponed depth clear is carried out.
void GlDevice::ApplyState(const ShaderPass& pass) {
    switch (pass.blend) {
        case BlendMode::Opaque:
            glDisable(GL_BLEND);
            break;
        case BlendMode::Alpha:
            glEnable(GL_BLEND);
            // Alpha has its own factors so that the target's coverage adds up: 0.5 over 0.5 gives
            // 0.5 + 0.5 * 0.5 = 0.75, and an opaque target stays at 1. With the colour's factors
            // the first case would give 0.5.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Premultiplied:
            glEnable(GL_BLEND);
            // The colour already contains its alpha, so it is added as it is.
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Additive:
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE);
            break;
    }
    if (pass.cull == CullMode::Off) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(pass.cull == CullMode::Back ? GL_BACK : GL_FRONT);
    }
    // GL writes no depth while the test is disabled, so a pass that writes depth keeps the test on
    // even when it always passes.
    if (pass.depthTest == DepthTest::Always && !pass.depthWrite) {
        glDisable(GL_DEPTH_TEST);
    } else {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GlDepthFunc(pass.depthTest));
    }
    glDepthMask(pass.depthWrite ? GL_TRUE : GL_FALSE);
    // The clear waits for the first pass that tests or writes depth, and passes that do neither
    // never pay for it. It must come before that pass's draw, or the draw would meet the old
    // depths.
    if (depthClearPending_ && (pass.depthWrite || pass.depthTest != DepthTest::Always)) {
        depthClearPending_ = false;
        const GLboolean scissored = glIsEnabled(GL_SCISSOR_TEST);
        // glClear obeys both the scissor rectangle and the depth mask, so both are lifted for the
        // clear and then put back.
        if (scissored) glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glDepthMask(pass.depthWrite ? GL_TRUE : GL_FALSE);
        if (scissored) glEnable(GL_SCISSOR_TEST);
    }
}

GLuint GlDevice::DefaultTexture(bool normal) {
    return normal ? flatNormal_ : white_;
}

// The program is made current first because glUniform calls write to the current one.
void GlDevice::Use(GlProgram& program, const Material* material, const glm::mat4& objectToWorld,
                   const LightUniforms* lights) {
    glUseProgram(program.id);
    SetUniforms(program, material, objectToWorld, lights);
}

// Fills every uniform of the table from the camera, the scene, the lights, the material or the
// globals. In the switch, `continue` ends a built-in, while Property breaks out to the lookup
// below. The values are sent again for each draw, as the program keeps whatever an earlier draw
// put there.
void GlDevice::SetUniforms(GlProgram& program, const Material* material,
                           const glm::mat4& objectToWorld, const LightUniforms* lights) {
    static const LightUniforms kNoLights;
    // Without lights the default values are sent, so that those of the program's last draw do not
    // linger.
    const LightUniforms& l = lights ? *lights : kNoLights;
    for (const auto& u : program.uniforms) {
        const GLint at = u.location;
        switch (u.builtin) {
            case Builtin::ObjectToWorld:
                glUniformMatrix4fv(at, 1, GL_FALSE, &objectToWorld[0][0]);
                continue;
            case Builtin::WorldToObject: {
                const glm::mat4 inverse = glm::inverse(objectToWorld);
                glUniformMatrix4fv(at, 1, GL_FALSE, &inverse[0][0]);
                continue;
            }
            case Builtin::MatrixV:
                glUniformMatrix4fv(at, 1, GL_FALSE, &camera.view[0][0]);
                continue;
            case Builtin::MatrixP:
                glUniformMatrix4fv(at, 1, GL_FALSE, &camera.projection[0][0]);
                continue;
            case Builtin::MatrixVP:
                glUniformMatrix4fv(at, 1, GL_FALSE, &camera.viewProjection[0][0]);
                continue;
            case Builtin::MatrixMVP: {
                const glm::mat4 mvp = camera.viewProjection * objectToWorld;
                glUniformMatrix4fv(at, 1, GL_FALSE, &mvp[0][0]);
                continue;
            }
            case Builtin::CameraPosition:
                glUniform3fv(at, 1, &camera.position.x);
                continue;
            case Builtin::ScreenParams:
                glUniform4fv(at, 1, &camera.screenParams.x);
                continue;
            case Builtin::FogColor:
                glUniform4fv(at, 1, &scene.fogColor.x);
                continue;
            case Builtin::FogParams:
                glUniform4fv(at, 1, &scene.fogParams.x);
                continue;
            case Builtin::LightCount:
                glUniform1i(at, l.count);
                continue;
            case Builtin::LightPosition:
                // All elements are sent whatever the count; the shader is told by _LightCount how
                // many to use.
                glUniform4fv(at, kMaxLights, &l.position[0].x);
                continue;
            case Builtin::LightColor:
                glUniform4fv(at, kMaxLights, &l.color[0].x);
                continue;
            case Builtin::LightAtten:
                glUniform4fv(at, kMaxLights, &l.atten[0].x);
                continue;
            case Builtin::LightSpotDirection:
                glUniform4fv(at, kMaxLights, &l.spotDirection[0].x);
                continue;
            case Builtin::AmbientSky:
                glUniform4fv(at, 1, &scene.ambientSky.x);
                continue;
            case Builtin::AmbientEquator:
                glUniform4fv(at, 1, &scene.ambientEquator.x);
                continue;
            case Builtin::AmbientGround:
                glUniform4fv(at, 1, &scene.ambientGround.x);
                continue;
            case Builtin::AmbientMode:
                glUniform1f(at, scene.ambientMode);
                continue;
            case Builtin::Property:
                break;
        }
        // Stays null when there is no material or it lacks the name, and then the globals are
        // asked.
        const Material::Property* property = nullptr;
        if (material)
            for (const auto& p : material->Properties())
                if (p.name == u.name) property = &p;

        // The material comes first: a property with an empty texture gets the default texture, and
        // the global is asked only when the property is missing altogether.
        if (u.unit >= 0) {
            const Texture* texture = property ? property->texture.get() : nullptr;
            // Holds the global texture until it is bound.
            std::shared_ptr<Texture> global;
            if (!property) {
                global = Shader::GetGlobalTexture(u.name);
                texture = global.get();
            }
            if (texture) {
                BindTexture(u.unit, *texture);
            } else {
                glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.unit));
                glBindTexture(GL_TEXTURE_2D, DefaultTexture(u.normalMap));
            }
            continue;
        }
        // Values for a name found nowhere: scale 1 and offset 0 leave the uv unchanged, vectors
        // are all ones, and single numbers are 0.
        glm::vec4 v = u.scaleOffset ? glm::vec4(1.f, 1.f, 0.f, 0.f) : glm::vec4(1.f);
        if (u.type == GL_FLOAT || u.type == GL_INT || u.type == GL_BOOL) v = glm::vec4(0.f);
        if (property) {
            v = u.scaleOffset ? property->scaleOffset : property->value;
        } else if (!u.scaleOffset) {
            // A global float is preferred to a global vector of the same name. Scale and offset
            // are never looked up as globals.
            if (auto f = Shader::GetGlobalFloat(u.name))
                v = glm::vec4(*f, 0.f, 0.f, 0.f);
            else if (auto g = Shader::GetGlobalVector(u.name))
                v = *g;
        }
        switch (u.type) {
            case GL_FLOAT:
                glUniform1f(at, v.x);
                break;
            case GL_FLOAT_VEC2:
                glUniform2f(at, v.x, v.y);
                break;
            case GL_FLOAT_VEC3:
                glUniform3f(at, v.x, v.y, v.z);
                break;
            case GL_FLOAT_VEC4:
                glUniform4f(at, v.x, v.y, v.z, v.w);
                break;
            case GL_INT:
            case GL_BOOL:
                // Properties are kept as floats, so an integer uniform gets the value cut off: 2.9
                // becomes 2.
                glUniform1i(at, static_cast<GLint>(v.x));
                break;
            default:
                break;
        }
    }
}

// Replaces a texture for one draw. It goes after Use, which binds the material's own to the same
// unit. A name the program does not have changes nothing.
void GlDevice::SetTexture(GlProgram& program, std::string_view name, const Texture& texture) {
    for (const auto& u : program.uniforms)
        if (u.unit >= 0 && u.name == name) BindTexture(u.unit, texture);
}

// Makes the texture's GL object if needed, brings its pixels and sampling up to date and leaves it
// bound to the unit.
void GlDevice::BindTexture(int unit, const Texture& texture) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    if (texture.IsRenderTexture()) {
        const auto& rt = static_cast<const RenderTexture&>(texture);
        // Builds the target if it has never been drawn to, so that there is something to sample.
        // White stands in when it cannot be built.
        if (!RenderTarget(rt)) {
            glBindTexture(GL_TEXTURE_2D, white_);
            return;
        }
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        auto* g = Mine<GpuRenderTexture>(rt.gpu, id_);
        glBindTexture(GL_TEXTURE_2D, g->texture);
        // Render textures have no mipmaps here, so Trilinear gives them plain linear filtering.
        if (g->filter != texture.filter || g->wrap != texture.wrap)
            ApplySampling(*g, texture, false);
        return;
    }
    auto* g = Mine<GpuTexture>(texture.gpu, id_);
    if (!g) {
        auto fresh = std::make_unique<GpuTexture>();
        fresh->device = id_;
        fresh->bin = garbage_;
        glGenTextures(1, &fresh->texture);
        g = fresh.get();
        texture.gpu.SetGpu(std::move(fresh));
    }
    glBindTexture(GL_TEXTURE_2D, g->texture);
    if (g->version != texture.gpu.Version()) {
        g->version = texture.gpu.Version();
        const int w = texture.Width(), h = texture.Height();
        const auto& pixels = texture.Pixels();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // GL reads w * h * 4 bytes from the pointer, so pixels of any other size must not reach
        // it; they are replaced by one white pixel.
        if (w > 0 && h > 0 && pixels.size() == static_cast<std::size_t>(w) * h * 4) {
            // Rows from the top in memory; GL's first row is v = 0, the bottom of the picture.
            const std::size_t row = static_cast<std::size_t>(w) * 4;
            // A member, so its storage is reused by later uploads. Row y goes to h - 1 - y: of 4
            // rows, row 0 lands in row 3.
            flipped_.resize(pixels.size());
            for (int y = 0; y < h; ++y)
                std::copy_n(pixels.data() + row * static_cast<std::size_t>(y), row,
                            flipped_.data() + row * static_cast<std::size_t>(h - 1 - y));
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         flipped_.data());
        } else {
            const std::uint8_t white[4] = {255, 255, 255, 255};
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        }
        g->mipmaps = texture.filter == TextureFilter::Trilinear;
        // Must follow the upload, since the levels are computed from level 0.
        if (g->mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
        ApplySampling(*g, texture, g->mipmaps);
    } else if (g->filter != texture.filter || g->wrap != texture.wrap) {
        // The filter became Trilinear after the upload: the levels are made now, from the pixels
        // GL already has. They are then kept, so switching back and forth does not build them
        // again.
        if (texture.filter == TextureFilter::Trilinear && !g->mipmaps) {
            glGenerateMipmap(GL_TEXTURE_2D);
            g->mipmaps = true;
        }
        ApplySampling(*g, texture, g->mipmaps);
    }
}

// Uploads the mesh if its version changed and draws one submesh with the current program and
// state. Returns false when the mesh is invalid or has no such submesh, and then nothing is drawn.
bool GlDevice::DrawMesh(const Mesh& mesh, int subMesh) {
    auto* g = Mine<GpuMesh>(mesh.gpu, id_);
    if (!g) {
        auto fresh = std::make_unique<GpuMesh>();
        fresh->device = id_;
        fresh->bin = garbage_;
        glGenVertexArrays(1, &fresh->vao);
        glGenBuffers(6, fresh->buffers);
        g = fresh.get();
        mesh.gpu.SetGpu(std::move(fresh));
    }
    // Bound before the upload because the attribute setup and the index buffer are recorded in it.
    glBindVertexArray(g->vao);
    if (g->version != mesh.gpu.Version()) {
        g->version = mesh.gpu.Version();
        if (Status valid = mesh.Validate(); !valid) {
            Log::Error("Mesh not drawn: {0}", valid.error());
            g->valid = false;
        } else {
            g->valid = true;
            // Fills one attribute's buffer; index is both the buffer's place and the attribute's
            // location. An empty stream is disabled, so the shader reads the constant set before
            // the draw. Without that, an attribute the mesh had in an earlier version would go on
            // reading its old buffer.
            auto stream = [&](int index, const void* data, std::size_t count, std::size_t size,
                              GLint components) {
                g->hasStream[index] = count > 0;
                if (!count) {
                    glDisableVertexAttribArray(static_cast<GLuint>(index));
                    return;
                }
                glBindBuffer(GL_ARRAY_BUFFER, g->buffers[index]);
                glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * size), data,
                             GL_STATIC_DRAW);
                glEnableVertexAttribArray(static_cast<GLuint>(index));
                glVertexAttribPointer(static_cast<GLuint>(index), components, GL_FLOAT, GL_FALSE, 0,
                                      nullptr);
            };
            stream(0, mesh.positions.data(), mesh.positions.size(), sizeof(glm::vec3), 3);
            stream(1, mesh.normals.data(), mesh.normals.size(), sizeof(glm::vec3), 3);
            stream(2, mesh.tangents.data(), mesh.tangents.size(), sizeof(glm::vec4), 4);
            stream(3, mesh.uv.data(), mesh.uv.size(), sizeof(glm::vec2), 2);
            stream(4, mesh.colors.data(), mesh.colors.size(), sizeof(glm::vec4), 4);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->buffers[5]);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                         mesh.indices.data(), GL_STATIC_DRAW);
        }
    }
    if (!g->valid || subMesh < 0 || subMesh >= mesh.SubMeshCount()) return false;
    // Streams the mesh lacks read these constants (context state, not the vertex array's).
    if (!g->hasStream[1]) glVertexAttrib4f(1, 0.f, 0.f, -1.f, 0.f);
    // Set for each draw because other code may have changed them since: here a tangent along x
    // with w = 1, below it uv 0 and a white colour that leaves products unchanged.
    if (!g->hasStream[2]) glVertexAttrib4f(2, 1.f, 0.f, 0.f, 1.f);
    if (!g->hasStream[3]) glVertexAttrib4f(3, 0.f, 0.f, 0.f, 0.f);
    if (!g->hasStream[4]) glVertexAttrib4f(4, 1.f, 1.f, 1.f, 1.f);
    const Mesh::SubMesh s = mesh.GetSubMesh(subMesh);
    // Indices are 32 bits wide, so a submesh starting at index 36 begins at byte 144.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(s.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(std::uintptr_t{s.firstIndex} * 4));
    return true;
}

// Draws with the program and state already set. Normal, tangent and colour have no arrays here and
// get the same constants as a mesh without them.
void GlDevice::DrawFullScreen() {
    glBindVertexArray(fullScreenVao_);
    glVertexAttrib4f(1, 0.f, 0.f, -1.f, 0.f);
    glVertexAttrib4f(2, 1.f, 0.f, 0.f, 1.f);
    glVertexAttrib4f(4, 1.f, 1.f, 1.f, 1.f);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

// Returns the framebuffer to draw into and its size, building the GL objects if they are missing
// or no longer match the texture's settings. With antialiasing that is the multisampled
// framebuffer, and Resolve must follow before the picture is sampled or read.
Result<Target> GlDevice::RenderTarget(const RenderTexture& texture) {
    const int w = texture.Width(), h = texture.Height();
    if (w <= 0 || h <= 0)
        return Status::Error(
            fmt::format("render texture '{}' has no pixels ({}x{})", texture.Name(), w, h));
    if (texture.format == RenderTextureFormat::RGBAHalf && !floatColorBuffers_)
        return Status::Error(fmt::format(
            "render texture '{}': this driver cannot render to RGBA16F", texture.Name()));
    GLint maxSamples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // The wish is limited to what the driver offers: 8 samples with a maximum of 4 become 4, and 0
    // becomes 1, which means no antialiasing.
    const int samples = std::clamp(texture.antiAliasing, 1, std::max(1, maxSamples));
    // Rounded to the formats used below: 0 or less is no depth buffer, 1 to 16 is 16 bits and
    // anything above is 24. The rounded numbers are the ones stored and compared, so asking for 32
    // does not rebuild the target each time.
    const int depthBits = texture.depthBits <= 0 ? 0 : texture.depthBits <= 16 ? 16 : 24;

    auto* g = Mine<GpuRenderTexture>(texture.gpu, id_);
    if (!g || g->version != texture.gpu.Version() || g->format != texture.format ||
        g->depthBits != depthBits || g->samples != samples) {
        // All objects are built anew, since a changed format, depth or sample count affects
        // several of them. Filter and wrap are not among the reasons; BindTexture changes those in
        // place.
        auto fresh = std::make_unique<GpuRenderTexture>();
        fresh->device = id_;
        fresh->bin = garbage_;
        fresh->version = texture.gpu.Version();
        fresh->format = texture.format;
        fresh->depthBits = depthBits;
        fresh->samples = samples;
        fresh->size = {w, h};
        const bool half = texture.format == RenderTextureFormat::RGBAHalf;
        const GLenum internal = half ? GL_RGBA16F : GL_RGBA8;
        const GLenum depthFormat = depthBits == 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24;

        glGenTextures(1, &fresh->texture);
        glBindTexture(GL_TEXTURE_2D, fresh->texture);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), w, h, 0, GL_RGBA,
                     half ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE, nullptr);
        ApplySampling(*fresh, texture, false);
        glGenFramebuffers(1, &fresh->framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, fresh->framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, fresh->texture,
                               0);
        // With antialiasing this framebuffer only receives the resolved colour, so depth is
        // attached to the multisampled one alone.
        if (depthBits && samples == 1) {
            glGenRenderbuffers(1, &fresh->depth);
            glBindRenderbuffer(GL_RENDERBUFFER, fresh->depth);
            glRenderbufferStorage(GL_RENDERBUFFER, depthFormat, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                      fresh->depth);
        }
        GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status == GL_FRAMEBUFFER_COMPLETE) {
            // Storage made without data has undefined contents; this starts it as transparent
            // black.
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        if (status == GL_FRAMEBUFFER_COMPLETE && samples > 1) {
            glGenFramebuffers(1, &fresh->msFramebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, fresh->msFramebuffer);
            glGenRenderbuffers(1, &fresh->msColor);
            glBindRenderbuffer(GL_RENDERBUFFER, fresh->msColor);
            // The same colour format as the texture, because GL resolves a multisampled buffer
            // only into a matching one. Colour and depth also need the same sample count for the
            // framebuffer to be complete.
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internal, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                      fresh->msColor);
            if (depthBits) {
                glGenRenderbuffers(1, &fresh->msDepth);
                glBindRenderbuffer(GL_RENDERBUFFER, fresh->msDepth);
                glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, depthFormat, w, h);
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                          fresh->msDepth);
            }
            status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
            if (status == GL_FRAMEBUFFER_COMPLETE) {
                glClearColor(0, 0, 0, 0);
                glClear(GL_COLOR_BUFFER_BIT);
            }
        }
        g = fresh.get();
        texture.gpu.SetGpu(std::move(fresh));
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            // Emptying the slot lets the object's destructor hand its names to the garbage, and
            // the next call tries again instead of finding a target that does not work.
            texture.gpu.SetGpu(nullptr);
            return Status::Error(fmt::format("render texture '{}' cannot be rendered to (0x{:x})",
                                             texture.Name(), status));
        }
    }
    return Target{g->msFramebuffer ? g->msFramebuffer : g->framebuffer, g->size};
}

// Averages the samples into the texture. Until then, sampling the texture shows its previous
// contents, since BindTexture binds the resolved one. Does nothing for a target without
// antialiasing, whose drawing went straight to the texture.
void GlDevice::Resolve(const RenderTexture& texture) {
    auto* g = Mine<GpuRenderTexture>(texture.gpu, id_);
    if (!g || !g->msFramebuffer) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g->msFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g->framebuffer);
    // The scissor rectangle would limit the copy too. It is left disabled.
    glDisable(GL_SCISSOR_TEST);
    // Only colour is copied, so the depth is not available afterwards. ES 3.0 requires equal
    // rectangles when resolving, hence no scaling.
    glBlitFramebuffer(0, 0, g->size.x, g->size.y, 0, 0, g->size.x, g->size.y, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
}

// Returns RGBA bytes with the top row first. Half-float targets are read as floats, limited to
// 0..1 and rounded: 0.5 becomes 127.5 and so 128, while 1.7 becomes 255.
Result<std::vector<std::uint8_t>> GlDevice::ReadTexture(const RenderTexture& texture) {
    if (texture.format == RenderTextureFormat::RGBAHalf) {
        auto floats = ReadTextureFloat(texture);
        if (!floats) return floats.status();
        std::vector<std::uint8_t> bytes(floats->size());
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] =
                static_cast<std::uint8_t>(std::lround(std::clamp((*floats)[i], 0.f, 1.f) * 255.f));
        return bytes;
    }
    // Makes sure the GL object exists, so that the pointer taken from the slot below is not null.
    // A texture never drawn to is built here.
    auto target = RenderTarget(texture);
    if (!target) return target.status();
    Resolve(texture);
    auto* g = Mine<GpuRenderTexture>(texture.gpu, id_);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(g->size.x) * g->size.y * 4);
    // The single-sample framebuffer, as glReadPixels cannot read from a multisampled one.
    glBindFramebuffer(GL_FRAMEBUFFER, g->framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, g->size.x, g->size.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL's first row is the bottom one; this undoes that, as BindTexture does the other way round
    // for uploads.
    FlipRows(pixels, g->size.x, g->size.y);
    return pixels;
}

// The same read-back without limiting the range, so values above 1 in a half-float target survive.
Result<std::vector<float>> GlDevice::ReadTextureFloat(const RenderTexture& texture) {
    auto target = RenderTarget(texture);
    if (!target) return target.status();
    Resolve(texture);
    auto* g = Mine<GpuRenderTexture>(texture.gpu, id_);
    const std::size_t n = static_cast<std::size_t>(g->size.x) * g->size.y * 4;
    std::vector<float> pixels(n);
    glBindFramebuffer(GL_FRAMEBUFFER, g->framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (texture.format == RenderTextureFormat::RGBAHalf) {
        glReadPixels(0, 0, g->size.x, g->size.y, GL_RGBA, GL_FLOAT, pixels.data());
    } else {
        // For an RGBA8 target, ES promises only the unsigned byte read, so the values are
        // converted here: 255 gives 1 and 51 gives 0.2.
        std::vector<std::uint8_t> bytes(n);
        glReadPixels(0, 0, g->size.x, g->size.y, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        for (std::size_t i = 0; i < n; ++i) pixels[i] = bytes[i] / 255.f;
    }
    FlipRows(pixels, g->size.x, g->size.y);
    return pixels;
}

}  // namespace engine::gl
