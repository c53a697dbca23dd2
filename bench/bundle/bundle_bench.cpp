// Loading a content bundle of 1,000 small textures (16x16 PNG) against reading the same
// picture files' bytes from disk, measured in the same run; and the bundle's reads without
// the picture decoding, to show where the time goes; and the check every received bundle
// passes before it becomes current (each entry streamed with its checksum). Goals: at most 3x
// with decoding, 1.5x without, 2x for the check.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include "bench/support/Goals.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/content/Bundle.h"
#include "engine/content/BundleWriter.h"
#include "engine/content/Texture.h"
#include "engine/net/BundleCheck.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace {

constexpr int kTextures = 1000;
// A picture has 16 * 16 = 256 pixels, so the pixel index written as red just fits in one byte.
constexpr int kSize = 16;

// Write callback for stb, which passes the encoded PNG on through it; appending gives the right
// bytes however many calls it takes.
void Append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    out->insert(out->end(), static_cast<std::uint8_t*>(data),
                static_cast<std::uint8_t*>(data) + size);
}

// The picture files and the bundle made of them, in a scratch folder removed at exit.
struct Material {
    std::filesystem::path folder;
    std::vector<std::filesystem::path> files;
    std::filesystem::path bundle;

    Material() {
        char pattern[] = "/tmp/vireo-bundle-bench-XXXXXX";
        // mkdtemp overwrites the X's in place, which is why the pattern is a writable array and
        // not a pointer to a literal.
        folder = mkdtemp(pattern);
        engine::BundleWriter writer("textures");
        for (int i = 0; i < kTextures; ++i) {
            std::vector<std::uint8_t> rgba;
            // Red counts through the pixels while green and blue hold the low and high byte of the
            // picture's number, so no two pictures are equal: number 300 gives green 44 and blue
            // 1.
            for (int p = 0; p < kSize * kSize; ++p)
                rgba.insert(rgba.end(),
                            {std::uint8_t(p), std::uint8_t(i), std::uint8_t(i >> 8), 255});
            std::vector<std::uint8_t> png;
            stbi_write_png_to_func(Append, &png, kSize, kSize, 4, rgba.data(), kSize * 4);
            files.push_back(folder / ("t" + std::to_string(i) + ".png"));
            // The file has to be written before writer.Add below, which is handed the vector by
            // move; png must not be read after that.
            std::FILE* f = std::fopen(files.back().c_str(), "wb");
            std::fwrite(png.data(), 1, png.size(), f);
            std::fclose(f);
            writer.Add("t" + std::to_string(i), engine::AssetType::Texture,
                       "assets/t" + std::to_string(i) + ".png", std::move(png));
        }
        bundle = folder / "textures.bundle";
        if (engine::Status written = writer.Write(bundle); !written)
            std::fprintf(stderr, "%s\n", written.error().c_str());
    }
    ~Material() {
        // The error_code overload reports failure without throwing, as an exception must not leave
        // a destructor.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

Material& Files() {
    // Built on the first call and shared by all the benchmarks, then destroyed at normal program
    // exit, which removes the folder.
    static Material m;
    return m;
}

void BM_ReadFiles(benchmark::State& state) {
    // Fetched before the timed loop, so writing the pictures and the bundle is not counted in this
    // baseline.
    const auto& files = Files().files;
    // Kept across files and iterations, so after the first growth the loop measures file access
    // and not allocation.
    std::vector<std::uint8_t> buffer;
    for (auto _ : state) {
        std::size_t total = 0;
        for (const auto& path : files) {
            std::FILE* f = std::fopen(path.c_str(), "rb");
            // The size comes from the end position; without the seek back to the start, fread
            // would return nothing.
            std::fseek(f, 0, SEEK_END);
            buffer.resize(static_cast<std::size_t>(std::ftell(f)));
            std::fseek(f, 0, SEEK_SET);
            total += std::fread(buffer.data(), 1, buffer.size(), f);
            std::fclose(f);
            benchmark::DoNotOptimize(buffer.data());
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_ReadFiles)->Unit(benchmark::kMillisecond);

void BM_BundleBytes(benchmark::State& state) {
    for (auto _ : state) {
        // Opened anew in each iteration, so the cost of opening counts here as it does for the
        // separate files.
        auto bundle = engine::Bundle::LoadFromFile(Files().bundle).value();
        std::vector<std::uint8_t> bytes;
        for (const auto& a : bundle->Assets()) {
            if (engine::Status read = bundle->ReadAssetBytes(a.name, bytes); !read)
                state.SkipWithError(read.error().c_str());
        }
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_BundleBytes)->Unit(benchmark::kMillisecond);

void BM_BundleTextures(benchmark::State& state) {
    for (auto _ : state) {
        auto bundle = engine::Bundle::LoadFromFile(Files().bundle).value();
        auto textures = bundle->LoadAllAssets<engine::Texture>();
        // A load that drops textures would look fast, so a short count marks the run as an error.
        if (textures.size() != kTextures) state.SkipWithError("textures failed to load");
        benchmark::DoNotOptimize(textures.data());
    }
}
BENCHMARK(BM_BundleTextures)->Unit(benchmark::kMillisecond);

void BM_CheckReceivedBundle(benchmark::State& state) {
    for (auto _ : state) {
        if (!engine::CheckReceivedBundle(Files().bundle, {})) state.SkipWithError("check");
    }
}
BENCHMARK(BM_CheckReceivedBundle)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    vireo::bench::Results r = vireo::bench::RunAll(argc, argv);
    vireo::bench::Goals goals(&r);
    // The names must match the benchmark functions registered above, and all three goals divide by
    // the same BM_ReadFiles time.
    goals.RatioAtMost("loading and decoding a bundle of 1000 16x16 textures / reading the files",
                      "BM_BundleTextures", "BM_ReadFiles", 3.0);
    goals.RatioAtMost("the bundle's reads alone / reading the files", "BM_BundleBytes",
                      "BM_ReadFiles", 1.5);
    goals.RatioAtMost("checking it as a received bundle / reading the files",
                      "BM_CheckReceivedBundle", "BM_ReadFiles", 2.0);
    return goals.Finish();
}
