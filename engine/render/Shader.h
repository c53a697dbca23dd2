#pragma once
// Shaders: GLSL ES 3.00 programs found by name. The renderer brings a built-in set; content
// bundles may carry their own, registered under their name while the bundle's assets live.
// A shader has one or more passes (vertex and fragment source plus render state) and tags
// ("RenderType", "Queue", ...) that replacement rendering matches. Keywords enabled on a
// material are given to the source as `#define NAME`.
//
//   auto shader = engine::Shader::Find("Unlit/Color");
//   engine::Shader::SetGlobalFloat("_Time", t);
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/core/Asset.h"
#include "engine/core/GpuSlot.h"

namespace engine {

class Texture;

enum class BlendMode { Opaque = 0, Alpha = 1, Premultiplied = 2, Additive = 3 };
enum class CullMode { Off = 0, Front = 1, Back = 2 };
enum class DepthTest { Always = 0, Less = 1, LessEqual = 2, Equal = 3 };

// Render queue values: lower draws first; from Transparent on, back to front.
namespace RenderQueue {
inline constexpr int Background = 1000;
inline constexpr int Geometry = 2000;
inline constexpr int AlphaTest = 2450;
inline constexpr int Transparent = 3000;
inline constexpr int Overlay = 4000;
}  // namespace RenderQueue

struct ShaderPass {
    std::string name;
    std::string vertexSource;  // GLSL ES 3.00, without the #version line
    std::string fragmentSource;
    BlendMode blend = BlendMode::Opaque;
    CullMode cull = CullMode::Back;
    DepthTest depthTest = DepthTest::LessEqual;
    bool depthWrite = true;
    // The pass's own tags (over the shader's): replacement rendering picks passes by them.
    std::map<std::string, std::string, std::less<>> tags;
};

class Shader final : public Asset {
public:
    static constexpr AssetType kType = AssetType::Shader;
    explicit Shader(std::string name) : Asset(std::move(name)) {}
    AssetType Type() const override { return kType; }

    std::vector<ShaderPass> passes;
    std::map<std::string, std::string, std::less<>> tags;
    int renderQueue = RenderQueue::Geometry;

    std::string_view Tag(std::string_view name) const;
    // A tag of pass `pass`: its own, else the shader's.
    std::string_view PassTag(int pass, std::string_view name) const;

    // A registered shader by name (the built-in set and bundles' shaders), or null.
    static std::shared_ptr<Shader> Find(std::string_view name);
    // Makes a shader findable by its name; a later one of the same name wins.
    static void Register(std::shared_ptr<Shader> shader);
    // The same, for as long as others hold the shader (a bundle's shader asset): once the
    // last holder lets go, the name finds the shader registered before it again.
    static void RegisterWhileAlive(const std::shared_ptr<Shader>& shader);
    static void Unregister(const Shader& shader);
    // Back to the built-in set only (the one RegisterBuiltinShaders makes).
    static void ResetRegistry();

    // Values every material sees unless it sets its own (engine-wide).
    static void SetGlobalFloat(std::string_view name, float value);
    static void SetGlobalVector(std::string_view name, glm::vec4 value);
    static void SetGlobalTexture(std::string_view name, std::shared_ptr<Texture> texture);
    static std::optional<float> GetGlobalFloat(std::string_view name);
    static std::optional<glm::vec4> GetGlobalVector(std::string_view name);
    static std::shared_ptr<Texture> GetGlobalTexture(std::string_view name);
    static void ResetGlobals();

    GpuSlot gpu;  // the compiled programs, one per pass and keyword set
};

}  // namespace engine
