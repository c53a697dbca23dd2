/*
 * Turns the bytes of a PNG or JPEG into an RGBA8 Texture with stb_image. Signature, byte count and
 * header dimensions are checked in that order, and only then are the pixels decoded and copied
 * into the texture.
 */
#include "engine/content/TextureDecoder.h"

#include <algorithm>
#include <climits>

// The decoder is compiled into this file alone, with internal linkage, so that it can never
// clash with another copy of stb_image in the program.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>

namespace engine {
namespace {

bool IsPng(std::span<const std::uint8_t> b) {
    static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The size test comes first because std::equal knows only the signature's end, not the end of
    // b.
    return b.size() >= sizeof kSignature &&
           std::equal(std::begin(kSignature), std::end(kSignature), b.begin());
}

bool IsJpeg(std::span<const std::uint8_t> b) {
    return b.size() >= 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff;
}

}  // namespace

// maxSize is inclusive and applies to each side: with 4096, 4096x4096 passes and 4097x1 fails.
// Zero or less refuses every picture.
Result<std::shared_ptr<Texture>> DecodeTexture(std::string name,
                                               std::span<const std::uint8_t> bytes, int maxSize) {
    if (!IsPng(bytes) && !IsJpeg(bytes)) return Status::Error("not a PNG or JPEG picture");
    // stb_image takes the length as an int, so the cast below must not overflow.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        return Status::Error("picture file too large");
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(data, length, &width, &height, &channels))
        return Status::Error(std::string("cannot read the picture's header: ") +
                             stbi_failure_reason());
    if (width <= 0 || height <= 0 || width > maxSize || height > maxSize)
        return Status::Error("picture of " + std::to_string(width) + "x" + std::to_string(height) +
                             " pixels is larger than " + std::to_string(maxSize) + "x" +
                             std::to_string(maxSize));
    // The final 4 asks for RGBA whatever the file holds; channels still receives the file's own
    // count, so it plays no part in the size below.
    stbi_uc* pixels = stbi_load_from_memory(data, length, &width, &height, &channels, 4);
    if (!pixels)
        return Status::Error(std::string("cannot decode the picture: ") + stbi_failure_reason());
    // Widened before multiplying: 30000x30000x4 is 3,600,000,000, beyond a 32-bit int.
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    std::vector<std::uint8_t> rgba(pixels, pixels + size);
    stbi_image_free(pixels);
    return std::make_shared<Texture>(std::move(name), width, height, std::move(rgba));
}

}  // namespace engine
