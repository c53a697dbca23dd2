/*
 * Keeps the engine-wide table of shaders by name and the global float, vector and texture values,
 * in one function-local Registry. Register and RegisterWhileAlive append an entry to the name's
 * list, and Find walks that list from the newest end to the first shader still alive, so an older
 * shader comes back when a newer one goes. Global values sit in separate maps, so ResetRegistry
 * leaves them alone and ResetGlobals leaves the shaders alone. The tag lookups at the top read
 * just the shader's own data.
 */
#include "engine/render/Shader.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "engine/content/Texture.h"
#include "engine/render/BuiltinShaders.h"

namespace engine {
namespace {

// The transparent hash, with std::equal_to<>, lets find take a string_view without building a
// std::string for the lookup.
struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <class T>
using NameMap = std::unordered_map<std::string, T, StringHash, std::equal_to<>>;

struct Entry {
    // Lookups go through this one; for a shader registered while alive it is the registry's sole
    // link, so it does not keep the shader.
    std::weak_ptr<Shader> shader;
    std::shared_ptr<Shader> owned;  // null for shaders registered while alive
};

struct Registry {
    NameMap<std::vector<Entry>> byName;  // the last registered wins
    NameMap<float> floats;
    NameMap<glm::vec4> vectors;
    NameMap<std::shared_ptr<Texture>> textures;
};

Registry& GetRegistry() {
    static Registry registry;
    return registry;
}

template <class T>
void Put(NameMap<T>& map, std::string_view name, T value) {
    auto it = map.find(name);
    if (it != map.end())
        it->second = std::move(value);
    else
        map.emplace(std::string(name), std::move(value));
}

}  // namespace

std::string_view Shader::Tag(std::string_view name) const {
    auto it = tags.find(name);
    return it == tags.end() ? std::string_view{} : std::string_view{it->second};
}

// A pass's own tag wins even when its value is empty; an index out of range is no error and reads
// the shader's tags.
std::string_view Shader::PassTag(int pass, std::string_view name) const {
    if (pass >= 0 && pass < static_cast<int>(passes.size())) {
        const auto& own = passes[static_cast<std::size_t>(pass)].tags;
        if (auto it = own.find(name); it != own.end()) return it->second;
    }
    return Tag(name);
}

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
    auto& map = GetRegistry().byName;
    auto it = map.find(name);
    if (it == map.end()) return nullptr;
    for (auto e = it->second.rbegin(); e != it->second.rend(); ++e)
        if (auto shader = e->shader.lock()) return shader;
    return nullptr;
}

namespace {
void Add(const std::shared_ptr<Shader>& shader, bool owned) {
    auto& list = GetRegistry().byName[shader->Name()];
    // Drops this shader's earlier entry and those of shaders gone.
    std::erase_if(list, [&](const Entry& e) {
        auto s = e.shader.lock();
        return !s || s == shader;
    });
    // Registering again moves a shader to the newest place, and the latest call decides whether
    // the registry owns it.
    list.push_back({shader, owned ? shader : nullptr});
}
}  // namespace

void Shader::Register(std::shared_ptr<Shader> shader) {
    if (shader) Add(shader, true);
}

void Shader::RegisterWhileAlive(const std::shared_ptr<Shader>& shader) {
    if (shader) Add(shader, false);
}

// Dropping an owned entry can release the last hold on the shader, so the caller should not use
// the reference afterwards unless it holds the shader itself.
void Shader::Unregister(const Shader& shader) {
    auto& map = GetRegistry().byName;
    auto it = map.find(shader.Name());
    if (it == map.end()) return;
    std::erase_if(it->second, [&](const Entry& e) {
        auto s = e.shader.lock();
        return !s || s.get() == &shader;
    });
}

void Shader::ResetRegistry() {
    GetRegistry().byName.clear();
    RegisterBuiltinShaders();
}

void Shader::SetGlobalFloat(std::string_view name, float value) {
    Put(GetRegistry().floats, name, value);
}
void Shader::SetGlobalVector(std::string_view name, glm::vec4 value) {
    Put(GetRegistry().vectors, name, value);
}
void Shader::SetGlobalTexture(std::string_view name, std::shared_ptr<Texture> texture) {
    Put(GetRegistry().textures, name, std::move(texture));
}
std::optional<float> Shader::GetGlobalFloat(std::string_view name) {
    auto& m = GetRegistry().floats;
    auto it = m.find(name);
    return it == m.end() ? std::nullopt : std::optional<float>(it->second);
}
std::optional<glm::vec4> Shader::GetGlobalVector(std::string_view name) {
    auto& m = GetRegistry().vectors;
    auto it = m.find(name);
    return it == m.end() ? std::nullopt : std::optional<glm::vec4>(it->second);
}
std::shared_ptr<Texture> Shader::GetGlobalTexture(std::string_view name) {
    auto& m = GetRegistry().textures;
    auto it = m.find(name);
    return it == m.end() ? nullptr : it->second;
}
void Shader::ResetGlobals() {
    auto& r = GetRegistry();
    r.floats.clear();
    r.vectors.clear();
    r.textures.clear();
}

}  // namespace engine
