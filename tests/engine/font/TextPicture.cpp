/*
 * Paints laid-out text into an RGBA byte buffer on the CPU. The constructor fills the buffer with
 * opaque grey, Draw blends glyphs from the shared atlas over it, and Outline overwrites pixels to
 * frame a box. At, Ink and WritePng then read that same buffer. Rows are stored from the top, so y
 * grows downwards, and later calls paint over earlier ones.
 */
#include "tests/engine/font/TextPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <glm/common.hpp>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include "engine/content/Texture.h"

namespace engine::test {
namespace {

constexpr std::uint8_t kBackground = 40;

}  // namespace

TextPicture::TextPicture(int width, int height)
    : width_(width), height_(height), rgba_(static_cast<std::size_t>(width) * height * 4) {
    for (std::size_t i = 0; i < rgba_.size(); i += 4) {
        rgba_[i] = rgba_[i + 1] = rgba_[i + 2] = kBackground;
        rgba_[i + 3] = 255;
    }
}

void TextPicture::Draw(const TextLayout& layout, glm::vec2 origin, float scale) {
    const Texture& atlas = *GlyphAtlas();
    const std::vector<std::uint8_t>& texels = atlas.Pixels();
    for (const GlyphQuad& q : layout.glyphs) {
        // Size and corner are rounded separately, so a glyph covers whole pixels. One that rounds
        // to zero either way skips the loops, which also keeps a zero out of the division by size
        // below.
        const glm::vec2 size = glm::round((q.max - q.min) * scale);
        for (int y = 0; y < static_cast<int>(size.y); ++y) {
            for (int x = 0; x < static_cast<int>(size.x); ++x) {
                const int px = static_cast<int>(std::lround(origin.x + q.min.x * scale)) + x;
                const int py = static_cast<int>(std::lround(origin.y + q.min.y * scale)) + y;
                if (px < 0 || py < 0 || px >= width_ || py >= height_) continue;
                // Samples at pixel centres, nearest texel: in a glyph 4 pixels wide, x = 0 reads
                // 0.5 / 4 = 0.125 of the way across its atlas rectangle.
                const glm::vec2 uv =
                    q.uvMin + (q.uvMax - q.uvMin) * (glm::vec2(x, y) + 0.5f) / size;
                const int tx =
                    std::clamp(static_cast<int>(uv.x * atlas.Width()), 0, atlas.Width() - 1);
                const int ty =
                    std::clamp(static_cast<int>(uv.y * atlas.Height()), 0, atlas.Height() - 1);
                const float coverage =
                    texels[(static_cast<std::size_t>(ty) * atlas.Width() + tx) * 4 + 3] / 255.f *
                    q.color.a;
                std::uint8_t* p = &rgba_[(static_cast<std::size_t>(py) * width_ + px) * 4];
                const float colour[3] = {q.color.r, q.color.g, q.color.b};
                for (int c = 0; c < 3; ++c) {
                    // White at coverage 0.2 over the grey 40 gives 40 x 0.8 + 255 x 0.2 = 83. The
                    // picture's own alpha byte is left alone.
                    const float v = p[c] / 255.f * (1.f - coverage) + colour[c] * coverage;
                    p[c] = static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
                }
            }
        }
    }
}

void TextPicture::Outline(glm::vec2 min, glm::vec2 max, std::uint32_t rgba) {
    auto put = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
        std::uint8_t* p = &rgba_[(static_cast<std::size_t>(y) * width_ + x) * 4];
        for (int c = 0; c < 4; ++c) p[c] = static_cast<std::uint8_t>(rgba >> (24 - 8 * c));
    };
    // The line runs just outside the box: for 10 to 20 it is drawn at 9 and 20, leaving 10..19
    // untouched.
    const int x0 = static_cast<int>(min.x) - 1, y0 = static_cast<int>(min.y) - 1;
    const int x1 = static_cast<int>(max.x), y1 = static_cast<int>(max.y);
    for (int x = x0; x <= x1; ++x) put(x, y0), put(x, y1);
    for (int y = y0; y <= y1; ++y) put(x0, y), put(x1, y);
}

bool TextPicture::WritePng(const std::string& path) const {
    return stbi_write_png(path.c_str(), width_, height_, 4, rgba_.data(), width_ * 4) != 0;
}

std::uint32_t TextPicture::At(int x, int y) const {
    // x and y must lie inside the picture: the index is used as it comes, here and in Ink.
    const std::uint8_t* p = &rgba_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

int TextPicture::Ink(int x, int y) const {
    // Takes the largest difference of the three colour channels and ignores alpha: (83, 40, 30)
    // gives 43. Ink painted in the background's own grey reads as 0.
    const std::uint8_t* p = &rgba_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    return std::max(
        {std::abs(p[0] - kBackground), std::abs(p[1] - kBackground), std::abs(p[2] - kBackground)});
}

}  // namespace engine::test
