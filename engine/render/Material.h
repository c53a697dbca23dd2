#pragma once
// Materials: a shader plus named properties (colours, floats, vectors, textures) and
// keywords. Property names follow the shader's uniforms: "_Color", "_MainTex",
// "_EmissionColor", "_Metallic", "_Glossiness", "_Cutoff", ... A texture property also has a
// scale and offset ("_MainTex_ST" in the shader: xy scale, zw offset).
//
//   auto m = std::make_shared<engine::Material>("red", engine::Shader::Find("Unlit/Color"));
//   m->SetColor("_Color", {1, 0, 0, 1});
//   m->EnableKeyword("_EMISSION");
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Asset.h"
#include "engine/core/Color.h"

namespace engine {

class Shader;
class Texture;

class Material final : public Asset {
public:
    static constexpr AssetType kType = AssetType::Material;
    Material(std::string name, std::shared_ptr<Shader> shader);
    AssetType Type() const override { return kType; }

    const std::shared_ptr<Shader>& GetShader() const { return shader_; }
    void SetShader(std::shared_ptr<Shader> shader);

    // The shader's queue unless set (-1).
    int renderQueue = -1;
    int RenderQueue() const;

    void SetColor(std::string_view name, Color value);
    void SetFloat(std::string_view name, float value);
    void SetVector(std::string_view name, glm::vec4 value);
    void SetTexture(std::string_view name, std::shared_ptr<Texture> texture);
    void SetTextureScale(std::string_view name, glm::vec2 scale);
    void SetTextureOffset(std::string_view name, glm::vec2 offset);
    bool HasProperty(std::string_view name) const;
    // Unset: white, 0, zero vector, null texture.
    Color GetColor(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    glm::vec4 GetVector(std::string_view name) const;
    std::shared_ptr<Texture> GetTexture(std::string_view name) const;
    glm::vec4 GetTextureScaleOffset(std::string_view name) const;  // xy scale, zw offset

    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;
    const std::vector<std::string>& Keywords() const { return keywords_; }  // sorted

    enum class PropertyKind { Float, Vector, Texture };
    struct Property {
        std::string name;
        PropertyKind kind = PropertyKind::Float;
        glm::vec4 value{0.f};  // a float in x; a colour as rgba
        glm::vec4 scaleOffset{1.f, 1.f, 0.f, 0.f};
        std::shared_ptr<Texture> texture;
    };
    const std::vector<Property>& Properties() const { return properties_; }
    // Counts changes to the shader, properties and keywords.
    std::uint64_t Version() const { return version_; }

    // A copy with its own properties (the per-renderer instance), named "<name> (Instance)".
    std::shared_ptr<Material> Clone() const;

private:
    Property& Slot(std::string_view name, PropertyKind kind);
    const Property* FindProperty(std::string_view name) const;

    std::shared_ptr<Shader> shader_;
    std::vector<Property> properties_;
    std::vector<std::string> keywords_;
    std::uint64_t version_ = 1;
};

}  // namespace engine
