// Arbitrary bytes as a content bundle: opened from memory, every asset loaded (clips written
// to a scratch folder, models decoded as glTF), then unloaded with its objects.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "engine/content/Bundle.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/gltf/Register.h"

namespace {

std::filesystem::path& ScratchFolder() {
    static std::filesystem::path folder;
    return folder;
}

struct Scratch {
    engine::World world;
    Scratch() {
        engine::Log::SetTerminalEnabled(false);
        engine::RegisterGltfAssets();
        std::error_code ec;
        ScratchFolder() = std::filesystem::temp_directory_path(ec) /
                          ("vireo-bundle-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(ScratchFolder(), ec);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(ScratchFolder(), ignored);
        });
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Never destroyed: a world torn down among the static destructors at exit would outlive
    // the object registry it reports to.
    static Scratch& scratch = *new Scratch;
    engine::BundleOptions options;
    options.maxEntryBytes = 8u << 20;
    options.maxTotalBytes = 32u << 20;
    options.maxTextureSize = 512;
    options.fileFolder = ScratchFolder();
    options.world = &scratch.world;
    // Refused archives and assets are the expected outcome of most inputs: only crashes and
    // leaks count here.
    auto bundle =
        engine::Bundle::LoadFromMemory(std::vector<std::uint8_t>(data, data + size), options);
    if (bundle) {
        for (const auto& asset : (*bundle)->Assets())
            (*bundle)->LoadAsset(asset.name).IgnoreError();
        (*bundle)->Unload(true);
    }
    scratch.world.RunFrame(1 / 60.0);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(ScratchFolder(), ec))
        std::filesystem::remove_all(entry.path(), ec);
    return 0;
}
