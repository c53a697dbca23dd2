/*
 * Opens a bundle file and either prints a table of its assets or tries to load them one by one.
 * Both entry points go through Open, which turns a load error into a message on the error stream
 * and a null pointer, on which they return 1. Verification passes an asset's info to CheckAsset,
 * which picks a check by type and answers with a Status. A failed asset is counted and reported,
 * and the loop goes on to the next one.
 */
#include "tools/vireo-bundle/Inspect.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iomanip>
#include <string>
#include <vector>

#include "engine/content/Bundle.h"
#include "engine/content/Texture.h"
#include "engine/core/World.h"

namespace vireo::bundletool {
namespace {

std::shared_ptr<engine::Bundle> Open(const std::filesystem::path& file, std::ostream& err) {
    auto bundle = engine::Bundle::LoadFromFile(file);
    if (bundle) return std::move(bundle).value();
    err << "vireo-bundle: " << bundle.error() << "\n";
    return nullptr;
}

engine::Status CheckTemplate(const std::vector<std::uint8_t>& bytes) {
    // The last argument turns exceptions off, so malformed text gives a discarded value instead of
    // a throw.
    const auto doc = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (doc.is_discarded()) return engine::Status::Error("not valid JSON");
    // The order of the tests matters: the const [] needs a key that exists, so it comes after
    // contains.
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
        return engine::Status::Error("no \"objects\" list");
    return {};
}

engine::Status CheckAsset(engine::Bundle& bundle, const engine::Bundle::AssetInfo& a) {
    std::vector<std::uint8_t> bytes;
    switch (a.type) {
        case engine::AssetType::Texture:
            return bundle.LoadAsset<engine::Texture>(a.name).status();
        case engine::AssetType::Template:
            // A failed read returns its own error, so CheckTemplate sees only bytes that were
            // read.
            if (engine::Status read = bundle.ReadAssetBytes(a.name, bytes); !read) return read;
            return CheckTemplate(bytes);
        case engine::AssetType::Text:
        case engine::AssetType::Bytes:
        case engine::AssetType::Video:
        case engine::AssetType::Audio:
            return bundle.ReadAssetBytes(a.name, bytes);
        case engine::AssetType::Mesh:
        case engine::AssetType::Material:
        case engine::AssetType::Shader:
        case engine::AssetType::Model:
        case engine::AssetType::AnimationClip:
        case engine::AssetType::AnimatorController:
            // Decoded by the libraries the tool registered; read whole otherwise.
            if (engine::FindAssetDecoder(a.type)) return bundle.LoadAsset(a.name).status();
            return bundle.ReadAssetBytes(a.name, bytes);
        case engine::AssetType::RenderTexture:
            return engine::Status::Error("render textures are not stored in bundles");
    }
    // Reached by a value outside the listed enumerators. Leaving out a default label lets
    // compilers warn when a new type has no case.
    return engine::Status::Error("unknown asset type");
}

}  // namespace

int ListBundle(const std::filesystem::path& file, std::ostream& out, std::ostream& err) {
    auto bundle = Open(file, err);
    if (!bundle) return 1;
    const auto& assets = bundle->Assets();
    out << "bundle \"" << bundle->Name() << "\": " << assets.size() << " asset"
        << (assets.size() == 1 ? "" : "s") << "\n";
    // 4 is the length of the "name" heading, so the column fits it even when the asset names are
    // shorter or the bundle is empty.
    std::size_t width = 4;
    std::size_t typeWidth = 8;
    for (const auto& a : assets) {
        width = std::max(width, a.name.size());
        typeWidth = std::max(typeWidth, engine::AssetTypeName(a.type).size());
    }
    // setw holds for the next item only and is repeated per column, while left and right stay in
    // force until changed.
    out << std::left << std::setw(static_cast<int>(width)) << "name"
        << "  " << std::setw(static_cast<int>(typeWidth)) << "type"
        << "  " << std::right << std::setw(12) << "bytes"
        << "  "
        << "entry\n";
    for (const auto& a : assets) {
        out << std::left << std::setw(static_cast<int>(width)) << a.name << "  "
            << std::setw(static_cast<int>(typeWidth)) << engine::AssetTypeName(a.type) << "  "
            << std::right << std::setw(12) << a.size << "  " << a.path << "\n";
    }
    return 0;
}

int VerifyBundle(const std::filesystem::path& file, std::ostream& out, std::ostream& err) {
    engine::World world;  // where models build their object trees
    auto bundle = Open(file, err);
    if (!bundle) return 1;
    std::size_t failed = 0;
    for (const auto& a : bundle->Assets()) {
        // A Status tests true on success, so the else branch is the one with an error to print.
        if (engine::Status checked = CheckAsset(*bundle, a)) {
            out << "ok      " << a.name << "\n";
        } else {
            ++failed;
            out << "FAILED  " << a.name << ": " << checked.error() << "\n";
        }
    }
    const std::size_t n = bundle->Assets().size();
    if (failed) {
        err << "vireo-bundle: " << failed << " of " << n << " assets failed in " << file.string()
            << "\n";
        return 1;
    }
    // An empty bundle also ends here, with "all 0 assets" and exit code 0.
    out << "all " << n << " assets of bundle \"" << bundle->Name() << "\" load\n";
    return 0;
}

}  // namespace vireo::bundletool
