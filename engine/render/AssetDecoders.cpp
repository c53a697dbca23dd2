/*
 * Turns JSON bytes into Shader and Material objects and registers a decoder for each kind. Parse
 * checks the document, a Reader pulls out typed members, and ReadShader or ReadMaterial fills the
 * object, returning an error at the first bad value instead of a half-filled object. Optional
 * members that are absent keep the default already in place. A material loads its shaders and
 * textures through its bundle while it is being read, so shaders have to be registered by name
 * before the material looks its own up.
 */
#include "engine/render/AssetDecoders.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <string>

#include "engine/content/Bundle.h"
#include "engine/content/Texture.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// Reads optional members of one JSON object, failing with a sentence naming the member.
class Reader {
public:
    // Holds the object by reference, so the parsed document must outlive the reader; the text
    // starts each message, as in "shader 'Glow', pass 0".
    Reader(const Json& object, std::string what) : object_(object), what_(std::move(what)) {}

    Status Fail(const std::string& key, const char* expected) const {
        return Status::Error(fmt::format("{}: \"{}\" is not {}", what_, key, expected));
    }
    // Null means the key is absent; a JSON null is found as a member and so fails the type checks
    // of the readers below.
    const Json* Member(const std::string& key) const {
        auto it = object_.find(key);
        return it == object_.end() ? nullptr : &*it;
    }
    Status String(const std::string& key, std::string& out) const {
        const Json* v = Member(key);
        // Absent is success with out untouched, which is how callers give defaults: ReadShader
        // passes a name already set to the asset name.
        if (!v) return {};
        if (!v->is_string()) return Fail(key, "a text");
        out = v->get<std::string>();
        return {};
    }
    Status Int(const std::string& key, int& out) const {
        const Json* v = Member(key);
        if (!v) return {};
        // 2000 passes, but 2000.0 is parsed as a floating-point value and fails.
        if (!v->is_number_integer()) return Fail(key, "a whole number");
        out = v->get<int>();
        return {};
    }
    Status Bool(const std::string& key, bool& out) const {
        const Json* v = Member(key);
        if (!v) return {};
        if (!v->is_boolean()) return Fail(key, "true or false");
        out = v->get<bool>();
        return {};
    }
    // An object of texts ("tags").
    Status Tags(const std::string& key,
                std::map<std::string, std::string, std::less<>>& out) const {
        const Json* v = Member(key);
        if (!v) return {};
        if (!v->is_object()) return Fail(key, "an object of texts");
        // Merges into the map: a key already there is overwritten and the others stay. A number
        // under RenderType is reported as "tags.RenderType" is not a text.
        for (const auto& [k, value] : v->items()) {
            if (!value.is_string()) return Fail(key + "." + k, "a text");
            out[k] = value.get<std::string>();
        }
        return {};
    }
    // One of `names` (their index in `out`).
    template <class E, std::size_t N>
    Status Choice(const std::string& key, const std::array<const char*, N>& names,
                  const std::array<E, N>& values, E& out) const {
        // Names and values pair by position, and the shared N makes lists of different lengths a
        // compile error. In the blend call "alpha" is at index 1 and gives BlendMode::Alpha;
        // matching is exact, so "Alpha" fails.
        const Json* v = Member(key);
        if (!v) return {};
        if (v->is_string())
            for (std::size_t i = 0; i < N; ++i)
                if (v->get<std::string>() == names[i]) {
                    out = values[i];
                    return {};
                }
        // Reached for an unknown text and for a value that is no text; both get the same message
        // with the choices listed, such as "off, front, back".
        std::string list;
        for (std::size_t i = 0; i < N; ++i) list += (i ? ", " : "") + std::string(names[i]);
        return Status::Error(fmt::format("{}: \"{}\" is not one of {}", what_, key, list));
    }

private:
    const Json& object_;
    std::string what_;
};

Result<Json> Parse(const std::vector<std::uint8_t>& bytes, const std::string& what) {
    // The last argument turns exceptions off, so malformed input comes back as a discarded value
    // and becomes a Status.
    Json doc = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (doc.is_discarded()) return Status::Error(what + ": not valid JSON");
    if (!doc.is_object()) return Status::Error(what + ": not a JSON object");
    return doc;
}

// Only builds the shader; the decoder registers it after success, so a broken file adds no name.
Result<std::shared_ptr<Shader>> ReadShader(const std::string& assetName,
                                           const std::vector<std::uint8_t>& bytes) {
    const std::string what = fmt::format("shader '{}'", assetName);
    auto doc = Parse(bytes, what);
    if (!doc) return doc.status();
    Reader r(*doc, what);
    std::string name = assetName;
    if (Status s = r.String("name", name); !s) return s;
    auto shader = std::make_shared<Shader>(name);
    if (Status s = r.Tags("tags", shader->tags); !s) return s;
    if (Status s = r.Int("queue", shader->renderQueue); !s) return s;
    const Json* passes = r.Member("passes");
    if (!passes || !passes->is_array() || passes->empty())
        return Status::Error(what + ": \"passes\" is not a list of at least one pass");
    for (std::size_t i = 0; i < passes->size(); ++i) {
        const Json& p = (*passes)[i];
        const std::string passWhat = fmt::format("{}, pass {}", what, i);
        if (!p.is_object()) return Status::Error(passWhat + ": not an object");
        Reader pr(p, passWhat);
        ShaderPass pass;
        if (Status s = pr.String("name", pass.name); !s) return s;
        if (Status s = pr.String("vertex", pass.vertexSource); !s) return s;
        if (Status s = pr.String("fragment", pass.fragmentSource); !s) return s;
        // Checked after both reads, since String accepts an absent member; a source that is still
        // empty ends here.
        if (pass.vertexSource.empty() || pass.fragmentSource.empty())
            return Status::Error(passWhat + ": needs \"vertex\" and \"fragment\" sources");
        if (Status s =
                pr.Choice("blend", std::array{"opaque", "alpha", "premultiplied", "additive"},
                          std::array{BlendMode::Opaque, BlendMode::Alpha, BlendMode::Premultiplied,
                                     BlendMode::Additive},
                          pass.blend);
            !s)
            return s;
        if (Status s =
                pr.Choice("cull", std::array{"off", "front", "back"},
                          std::array{CullMode::Off, CullMode::Front, CullMode::Back}, pass.cull);
            !s)
            return s;
        if (Status s = pr.Choice("ztest", std::array{"always", "less", "lequal", "equal"},
                                 std::array{DepthTest::Always, DepthTest::Less,
                                            DepthTest::LessEqual, DepthTest::Equal},
                                 pass.depthTest);
            !s)
            return s;
        if (Status s = pr.Bool("zwrite", pass.depthWrite); !s) return s;
        if (Status s = pr.Tags("tags", pass.tags); !s) return s;
        shader->passes.push_back(std::move(pass));
    }
    return shader;
}

// Accepts from minimum to four numbers and overwrites only the components given, so the caller's
// start value fills the rest: [1, 0, 0] over a colour of ones gives (1, 0, 0, 1), and [2] over a
// zero vector gives (2, 0, 0, 0). The error text is empty because callers use only the failure and
// word their own message. After a failure some components may already be overwritten.
Status ReadNumbers(const Json& v, std::size_t minimum, glm::vec4& out) {
    if (!v.is_array() || v.size() < minimum || v.size() > 4) return Status::Error("");
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) return Status::Error("");
        out[static_cast<int>(i)] = v[i].get<float>();
    }
    return {};
}

Result<std::shared_ptr<Material>> ReadMaterial(const std::string& assetName,
                                               const std::vector<std::uint8_t>& bytes,
                                               Bundle& bundle) {
    const std::string what = fmt::format("material '{}'", assetName);
    auto doc = Parse(bytes, what);
    if (!doc) return doc.status();
    Reader r(*doc, what);
    std::string shaderName = "Standard";
    if (Status s = r.String("shader", shaderName); !s) return s;
    // The bundle's own shaders first: loading one registers it by its name.
    for (const auto& a : bundle.Assets())
        if (a.type == AssetType::Shader) bundle.LoadAsset<Shader>(a.name).IgnoreError();
    // Load errors above are dropped, so a broken shader in the bundle does not stop materials that
    // use another one; a material that names it fails here if nothing else has that name.
    auto shader = Shader::Find(shaderName);
    if (!shader) return Status::Error(fmt::format("{}: no shader named '{}'", what, shaderName));
    auto material = std::make_shared<Material>(assetName, std::move(shader));
    if (Status s = r.Int("queue", material->renderQueue); !s) return s;

    if (const Json* keywords = r.Member("keywords")) {
        if (!keywords->is_array()) return r.Fail("keywords", "a list of texts");
        for (const auto& k : *keywords) {
            if (!k.is_string()) return r.Fail("keywords", "a list of texts");
            material->EnableKeyword(k.get<std::string>());
        }
    }
    // Walks one optional group of named properties, giving each entry to set and stopping at the
    // first error. An absent group is fine; one that is not an object fails under the group's key.
    // The setters below report a mistyped entry by its path, such as "floats._Glossiness".
    auto each = [&](const char* key, auto&& set) -> Status {
        const Json* group = r.Member(key);
        if (!group) return {};
        if (!group->is_object()) return r.Fail(key, "an object");
        for (const auto& [name, value] : group->items())
            if (Status s = set(name, value); !s) return s;
        return {};
    };
    if (Status s = each("colors",
                        [&](const std::string& name, const Json& v) -> Status {
                            glm::vec4 c{1.f};
                            if (!ReadNumbers(v, 3, c))
                                return r.Fail(std::string("colors.") + name,
                                              "a colour [r, g, b] or [r, g, b, a]");
                            material->SetColor(name, {c.x, c.y, c.z, c.w});
                            return {};
                        });
        !s)
        return s;
    if (Status s = each("vectors",
                        [&](const std::string& name, const Json& v) -> Status {
                            glm::vec4 x{0.f};
                            if (!ReadNumbers(v, 1, x))
                                return r.Fail(std::string("vectors.") + name,
                                              "a list of one to four numbers");
                            material->SetVector(name, x);
                            return {};
                        });
        !s)
        return s;
    if (Status s = each("floats",
                        [&](const std::string& name, const Json& v) -> Status {
                            if (!v.is_number())
                                return r.Fail(std::string("floats.") + name, "a number");
                            material->SetFloat(name, v.get<float>());
                            return {};
                        });
        !s)
        return s;
    if (Status s = each("textures",
                        [&](const std::string& name, const Json& v) -> Status {
                            if (!v.is_string())
                                return r.Fail(std::string("textures.") + name,
                                              "a texture's asset name");
                            // The name is resolved through this bundle. A failure fails the whole
                            // material, with a message that holds the material, the property and
                            // the texture's own error.
                            auto texture = bundle.LoadAsset<Texture>(v.get<std::string>());
                            if (!texture)
                                return Status::Error(
                                    fmt::format("{}: texture {}: {}", what, name, texture.error()));
                            material->SetTexture(name, std::move(*texture));
                            return {};
                        });
        !s)
        return s;
    return material;
}

}  // namespace

// Materials need both decoders: reading one loads the bundle's shaders and then finds its own by
// the name the shader decoder registered.
void RegisterRenderAssetDecoders() {
    RegisterAssetDecoder(AssetType::Shader,
                         [](const std::string& name, std::vector<std::uint8_t> bytes,
                            Bundle&) -> Result<std::shared_ptr<Asset>> {
                             auto shader = ReadShader(name, bytes);
                             if (!shader) return shader.status();
                             // Has to come before the next line, which moves the pointer out of
                             // the result. Registering during the load is what lets ReadMaterial
                             // find the shader by name right after loading it.
                             Shader::RegisterWhileAlive(*shader);
                             return std::shared_ptr<Asset>(std::move(*shader));
                         });
    RegisterAssetDecoder(AssetType::Material,
                         [](const std::string& name, std::vector<std::uint8_t> bytes,
                            Bundle& bundle) -> Result<std::shared_ptr<Asset>> {
                             auto material = ReadMaterial(name, bytes, bundle);
                             if (!material) return material.status();
                             return std::shared_ptr<Asset>(std::move(*material));
                         });
}

}  // namespace engine
