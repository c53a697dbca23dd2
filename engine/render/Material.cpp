/*
 * Holds a shader, a list of named properties and a sorted list of keywords. Setters go through
 * Slot, which finds or adds the entry and raises the version; getters go through FindProperty and
 * fall back to a default when the name is missing or holds another kind. The version tells a
 * reader that something changed, but writes to the public renderQueue field do not raise it.
 */
#include "engine/render/Material.h"

#include <algorithm>

#include "engine/render/Shader.h"

namespace engine {

Material::Material(std::string name, std::shared_ptr<Shader> shader)
    : Asset(std::move(name)), shader_(std::move(shader)) {}

void Material::SetShader(std::shared_ptr<Shader> shader) {
    shader_ = std::move(shader);
    ++version_;
}

int Material::RenderQueue() const {
    // Any negative value defers to the shader, and 0 is a valid queue of its own.
    if (renderQueue >= 0) return renderQueue;
    return shader_ ? shader_->renderQueue : engine::RenderQueue::Geometry;
}

const Material::Property* Material::FindProperty(std::string_view name) const {
    for (const auto& p : properties_)
        if (p.name == name) return &p;
    return nullptr;
}

// Raises the version before the caller writes, even if the value turns out the same. Reusing an
// entry under a new kind leaves its other fields alone, so a float set over a texture still holds
// that texture. The reference lasts only until another property is added, since the vector may
// then move its elements.
Material::Property& Material::Slot(std::string_view name, PropertyKind kind) {
    ++version_;
    for (auto& p : properties_)
        if (p.name == name) {
            p.kind = kind;
            return p;
        }
    Property& p = properties_.emplace_back();
    p.name = std::string(name);
    p.kind = kind;
    return p;
}

void Material::SetColor(std::string_view name, Color value) {
    // Colours are stored as vectors, so GetVector can read what SetColor wrote, and the reverse.
    Slot(name, PropertyKind::Vector).value = {value.r, value.g, value.b, value.a};
}
void Material::SetFloat(std::string_view name, float value) {
    Slot(name, PropertyKind::Float).value = {value, 0.f, 0.f, 0.f};
}
void Material::SetVector(std::string_view name, glm::vec4 value) {
    Slot(name, PropertyKind::Vector).value = value;
}
void Material::SetTexture(std::string_view name, std::shared_ptr<Texture> texture) {
    Slot(name, PropertyKind::Texture).texture = std::move(texture);
}
void Material::SetTextureScale(std::string_view name, glm::vec2 scale) {
    // Only the scale half is written, so an offset set earlier survives. Without an earlier entry
    // this adds a texture property whose texture is null, and HasProperty then reports it.
    auto& p = Slot(name, PropertyKind::Texture);
    p.scaleOffset.x = scale.x;
    p.scaleOffset.y = scale.y;
}
void Material::SetTextureOffset(std::string_view name, glm::vec2 offset) {
    auto& p = Slot(name, PropertyKind::Texture);
    p.scaleOffset.z = offset.x;
    p.scaleOffset.w = offset.y;
}

bool Material::HasProperty(std::string_view name) const {
    return FindProperty(name) != nullptr;
}

Color Material::GetColor(std::string_view name) const {
    const Property* p = FindProperty(name);
    if (!p || p->kind != PropertyKind::Vector) return {};
    return {p->value.x, p->value.y, p->value.z, p->value.w};
}
float Material::GetFloat(std::string_view name) const {
    const Property* p = FindProperty(name);
    return p && p->kind == PropertyKind::Float ? p->value.x : 0.f;
}
glm::vec4 Material::GetVector(std::string_view name) const {
    const Property* p = FindProperty(name);
    return p && p->kind == PropertyKind::Vector ? p->value : glm::vec4(0.f);
}
std::shared_ptr<Texture> Material::GetTexture(std::string_view name) const {
    const Property* p = FindProperty(name);
    return p && p->kind == PropertyKind::Texture ? p->texture : nullptr;
}
glm::vec4 Material::GetTextureScaleOffset(std::string_view name) const {
    const Property* p = FindProperty(name);
    return p && p->kind == PropertyKind::Texture ? p->scaleOffset : glm::vec4(1.f, 1.f, 0.f, 0.f);
}

void Material::EnableKeyword(std::string_view keyword) {
    // Finds where the keyword is or belongs, so inserting there keeps the order that the binary
    // searches depend on. A keyword already present returns early, without a version change.
    auto it = std::lower_bound(keywords_.begin(), keywords_.end(), keyword);
    if (it != keywords_.end() && *it == keyword) return;
    keywords_.insert(it, std::string(keyword));
    ++version_;
}
void Material::DisableKeyword(std::string_view keyword) {
    auto it = std::lower_bound(keywords_.begin(), keywords_.end(), keyword);
    if (it == keywords_.end() || *it != keyword) return;
    keywords_.erase(it);
    ++version_;
}
bool Material::IsKeywordEnabled(std::string_view keyword) const {
    return std::binary_search(keywords_.begin(), keywords_.end(), keyword);
}

std::shared_ptr<Material> Material::Clone() const {
    // The shader and textures stay shared with the original; only the property and keyword lists
    // are separate. The copy's version starts again at 1, so versions of different materials can't
    // be compared.
    auto copy = std::make_shared<Material>(Name() + " (Instance)", shader_);
    copy->renderQueue = renderQueue;
    copy->properties_ = properties_;
    copy->keywords_ = keywords_;
    return copy;
}

}  // namespace engine
