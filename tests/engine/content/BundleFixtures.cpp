/*
 * Builds the inputs for content tests in memory or on disk: small images, text, index JSON and zip
 * archives, including images and archives whose headers declare a false size. Encoders and the zip
 * writer throw std::runtime_error on failure, so a broken fixture is not mistaken for a test
 * result. WriteZip produces a file while PatchDeclaredSize edits bytes, so an archive is patched
 * by writing it, reading it back with ReadFile, patching it and storing it with WriteFile.
 */
#include "tests/engine/content/BundleFixtures.h"

#include <zip.h>

#include <cstring>
#include <fstream>
#include <stdexcept>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace engine::test {
namespace {

// stb may deliver an image in several pieces, so each call adds to the end of the Bytes passed as
// context.
void Append(void* context, void* data, int size) {
    auto* out = static_cast<Bytes*>(context);
    const auto* p = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

// The top byte is cast before its shift because it would otherwise be promoted to int, where 0x80
// << 24 does not fit. The caller must make sure that four bytes exist from `at`.
std::uint32_t ReadLe32(const Bytes& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}
std::uint16_t ReadLe16(const Bytes& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
void WriteLe32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

// Red holds x and green holds y, so a pixel tells where it came from; both wrap at 256. The seed
// fills blue and tells images of one size apart.
Bytes Pattern(int width, int height, std::uint8_t seed) {
    Bytes rgba;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rgba.insert(rgba.end(),
                        {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), seed, 255});
    return rgba;
}

Bytes MakePng(int width, int height, std::uint8_t seed) {
    const Bytes rgba = Pattern(width, height, seed);
    Bytes out;
    if (!stbi_write_png_to_func(Append, &out, width, height, 4, rgba.data(), width * 4))
        throw std::runtime_error("cannot encode PNG");
    return out;
}

Bytes MakeJpeg(int width, int height) {
    Bytes rgb(static_cast<std::size_t>(width * height * 3), 200);
    Bytes out;
    if (!stbi_write_jpg_to_func(Append, &out, width, height, 3, rgb.data(), 95))
        throw std::runtime_error("cannot encode JPEG");
    return out;
}

// Only the header changes. The pixel data remains that of a 1 by 1 image, so a huge size can be
// claimed without allocating it.
Bytes PngClaimingSize(std::uint32_t width, std::uint32_t height) {
    Bytes png = MakePng(1, 1);
    // Signature (8), IHDR length (4), "IHDR" (4), then width and height, big-endian.
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
    }
    return png;
}

Bytes Text(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// A file that cannot be opened gives empty bytes, not an exception.
Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

void WriteZip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries) {
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) throw std::runtime_error("cannot create zip");
    for (const ZipEntry& e : entries) {
        // The final 0 means libzip borrows the buffer without freeing it. The data is read in
        // zip_close, so `entries` must stay alive and unchanged until then.
        zip_source_t* source = zip_source_buffer(archive, e.bytes.data(), e.bytes.size(), 0);
        const zip_int64_t at = zip_file_add(archive, e.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (at < 0)
            throw std::runtime_error(std::string("cannot add ") + e.name + ": " +
                                     zip_strerror(archive));
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(at),
                                 e.compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    if (zip_close(archive) != 0) throw std::runtime_error("cannot write zip");
}

void PatchDeclaredSize(Bytes& zip, std::string_view name, std::uint32_t size) {
    bool local = false, central = false;
    // 46 is the fixed size of a central header, the longer of the two, so the fixed fields read
    // below are in range for both kinds. Only the name needs its own check.
    for (std::size_t i = 0; i + 46 <= zip.size(); ++i) {
        const std::uint32_t sig = ReadLe32(zip, i);
        if (sig == 0x04034b50 && !local) {  // local header: name length at 26, name at 30
            const std::uint16_t n = ReadLe16(zip, i + 26);
            if (i + 30 + n <= zip.size() &&
                std::string_view(reinterpret_cast<const char*>(&zip[i + 30]), n) == name) {
                WriteLe32(zip, i + 22, size);
                local = true;
            }
        } else if (sig == 0x02014b50 &&
                   !central) {  // central header: name length at 28, name at 46
            const std::uint16_t n = ReadLe16(zip, i + 28);
            if (i + 46 + n <= zip.size() &&
                std::string_view(reinterpret_cast<const char*>(&zip[i + 46]), n) == name) {
                WriteLe32(zip, i + 24, size);
                central = true;
            }
        }
    }
    // The size is declared in both headers, and a reader may use either, so patching just one
    // counts as failure.
    if (!local || !central) throw std::runtime_error("entry not found for patching");
}

// Each inner list must hold name, type and path in that order. Strings are inserted unescaped, so
// they must not contain quotes or backslashes.
std::string IndexFor(const std::vector<std::vector<std::string>>& assets, std::string_view name) {
    std::string text = "{\"format\": 1, \"name\": \"" + std::string(name) + "\", \"assets\": [";
    for (std::size_t i = 0; i < assets.size(); ++i) {
        if (i) text += ", ";
        text += "{\"name\": \"" + assets[i][0] + "\", \"type\": \"" + assets[i][1] +
                "\", \"path\": \"" + assets[i][2] + "\"}";
    }
    return text + "]}";
}

}  // namespace engine::test
