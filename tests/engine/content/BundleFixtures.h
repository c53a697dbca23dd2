#pragma once
// Test material for content bundles: pictures encoded in memory, raw zip archives written
// entry by entry (so that tests can build damaged and hostile ones), and file helpers.
//
//   auto png = MakePng(2, 2);
//   WriteZip(dir / "x.zip", {{"bundle.json", Text(kIndex)}, {"assets/a.png", png}});
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine::test {

using Bytes = std::vector<std::uint8_t>;

// RGBA pixels with a recognisable pattern: pixel (x, y) = (x, y, seed, 255).
Bytes Pattern(int width, int height, std::uint8_t seed);
Bytes MakePng(int width, int height, std::uint8_t seed = 7);
Bytes MakeJpeg(int width, int height);
// A valid PNG whose header is rewritten to claim another size.
Bytes PngClaimingSize(std::uint32_t width, std::uint32_t height);

Bytes Text(std::string_view text);
Bytes ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const Bytes& bytes);

struct ZipEntry {
    std::string name;
    Bytes bytes;
    bool compress = true;
};
void WriteZip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries);

// Rewrites the uncompressed size of the archive's first entry named `name` in both its local
// and its central header (a "zip bomb" that lies about its size).
void PatchDeclaredSize(Bytes& zip, std::string_view name, std::uint32_t size);

// The index text for (name, type, path) triples.
std::string IndexFor(const std::vector<std::vector<std::string>>& assets,
                     std::string_view name = "test");

}  // namespace engine::test
