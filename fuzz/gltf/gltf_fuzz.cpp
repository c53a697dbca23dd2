// Arbitrary bytes as a glTF model (.gltf or .glb) in a content bundle, together with the
// entries it may refer to. The input is the model's bytes, then for each further entry a
// line "\n--entry NAME\n" and its bytes; everything sits under "assets/".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "engine/content/Bundle.h"
#include "engine/content/BundleWriter.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/gltf/ModelAsset.h"
#include "engine/gltf/Register.h"

namespace {

constexpr std::string_view kMarker = "\n--entry ";

struct Scratch {
    engine::World world;
    std::filesystem::path file;
    Scratch() {
        engine::Log::SetTerminalEnabled(false);
        engine::GltfOptions caps;
        caps.maxVertices = 1u << 20;
        caps.maxIndices = 3u << 20;
        caps.maxTexturePixels = 1u << 20;
        engine::RegisterGltfAssets(caps);
        std::error_code ec;
        file = std::filesystem::temp_directory_path(ec) /
               ("vireo-gltf-fuzz-" + std::to_string(::getpid()) + ".bundle");
        static std::filesystem::path* removed = &file;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove(*removed, ignored);
        });
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Never destroyed: a world torn down among the static destructors at exit would outlive
    // the object registry it reports to.
    static Scratch& scratch = *new Scratch;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    engine::BundleWriter writer("fuzz");
    std::size_t end = input.find(kMarker);
    const std::string_view model = input.substr(0, end);
    const bool binary = model.starts_with("glTF");
    const std::string modelPath = binary ? "assets/model.glb" : "assets/model.gltf";
    writer.Add(modelPath, engine::AssetType::Model, modelPath,
               std::vector<std::uint8_t>(model.begin(), model.end()));
    while (end != std::string_view::npos) {
        const std::size_t nameAt = end + kMarker.size();
        const std::size_t bytesAt = input.find('\n', nameAt);
        if (bytesAt == std::string_view::npos) break;
        end = input.find(kMarker, bytesAt);
        const std::string path = "assets/" + std::string(input.substr(nameAt, bytesAt - nameAt));
        const std::string_view bytes = input.substr(bytesAt + 1, end - std::min(end, bytesAt + 1));
        writer.Add(path, engine::AssetType::Bytes, path,
                   std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    }
    if (!writer.Write(scratch.file)) return 0;  // an unusable entry name
    engine::BundleOptions options;
    options.maxTextureSize = 256;
    options.world = &scratch.world;
    auto bundle = engine::Bundle::LoadFromFile(scratch.file, options);
    if (bundle) {
        // Refusals are the expected outcome of most inputs: only crashes and leaks count.
        (*bundle)->LoadAsset<engine::ModelAsset>(modelPath).IgnoreError();
        (*bundle)->Unload(true);
    }
    scratch.world.RunFrame(1 / 60.0);
    return 0;
}
