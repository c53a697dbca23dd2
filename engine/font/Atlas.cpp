/*
 * Turns a face, size and glyph id into the index of a packed glyph, rasterising on the first
 * request and answering from a map afterwards. Find asks Place for room; Place uses a shelf, opens
 * a new one, or has Grow enlarge the picture and tries again. Pixels are written to memory only,
 * so Publish must run after a batch of Find calls before the texture shows them. Indices hold
 * until Clear.
 */
#include "engine/font/Atlas.h"

#include <algorithm>
#include <cstdlib>

#include "engine/content/Texture.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr int kStartSize = 256;
constexpr int kMaxSize = 4096;
constexpr int kGap = 1;  // transparent pixels between glyphs, so filtering never bleeds

// Colour is white even where alpha is 0, so filtering at a glyph's edge does not blend in a dark
// fringe.
std::vector<std::uint8_t> EmptyPixels(int width, int height) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4, 255);
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 0;
    return pixels;
}

// The style takes bits 62 and 63, the size bits 32 to 61 and the glyph id the low 32, so the size
// must be non-negative and below 2^30 for keys to stay distinct.
std::uint64_t Key(const FontFace& face, int size64, std::uint32_t glyphId) {
    return static_cast<std::uint64_t>(face.style) << 62 | static_cast<std::uint64_t>(size64) << 32 |
           glyphId;
}

}  // namespace

Atlas::Atlas(FontFaces& faces)
    : faces_(faces),
      texture_(std::make_shared<Texture>("GlyphAtlas", 0, 0, std::vector<std::uint8_t>())) {
    Clear();
}

Atlas::~Atlas() = default;

void Atlas::Clear() {
    index_.clear();
    glyphs_.clear();
    shelves_.clear();
    width_ = height_ = kStartSize;
    nextShelfY_ = kGap;
    pixels_ = EmptyPixels(width_, height_);
    reportedFull_ = false;
    changed_ = false;
    texture_->SetPixels(width_, height_, pixels_);
}

std::uint32_t Atlas::Find(const FontFace& face, int size64, std::uint32_t glyphId) {
    const std::uint64_t key = Key(face, size64, glyphId);
    if (const auto it = index_.find(key); it != index_.end()) return it->second;

    AtlasGlyph glyph;
    faces_.SetSize(face, size64);
    if (FT_Load_Glyph(face.ft, glyphId, FT_LOAD_TARGET_LIGHT) == 0 &&
        FT_Render_Glyph(face.ft->glyph, FT_RENDER_MODE_NORMAL) == 0) {
        const FT_GlyphSlot slot = face.ft->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        const int w = static_cast<int>(bitmap.width);
        const int h = static_cast<int>(bitmap.rows);
        int x = 0, y = 0;
        if (w > 0 && h > 0 && bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && Place(w, h, x, y)) {
            for (int row = 0; row < h; ++row) {
                // Rows lie a pitch apart, which can be more than the glyph's width.
                const unsigned char* src = bitmap.buffer + row * std::abs(bitmap.pitch);
                std::uint8_t* dst = &pixels_[(static_cast<std::size_t>(y + row) * width_ + x) * 4];
                for (int col = 0; col < w; ++col) dst[col * 4 + 3] = src[col];
            }
            glyph.x = static_cast<std::uint16_t>(x);
            glyph.y = static_cast<std::uint16_t>(y);
            glyph.w = static_cast<std::uint16_t>(w);
            glyph.h = static_cast<std::uint16_t>(h);
            glyph.left = static_cast<std::int16_t>(slot->bitmap_left);
            glyph.top = static_cast<std::int16_t>(slot->bitmap_top);
            changed_ = true;
        }
    }
    const auto index = static_cast<std::uint32_t>(glyphs_.size());
    // Glyphs without ink, and those that failed to load or fit, are stored too with zero size, so
    // they are not tried again until Clear.
    glyphs_.push_back(glyph);
    index_.emplace(key, index);
    return index;
}

bool Atlas::Place(int w, int h, int& x, int& y) {
    const int cw = w + kGap, ch = h + kGap;
    while (true) {
        Shelf* best = nullptr;
        for (Shelf& s : shelves_) {
            // A shelf may be a little too tall but not wastefully so: a cell 20 high accepts
            // shelves from 20 to 27 (20 + 5 + 2), and the lowest of them wins.
            if (s.height >= ch && s.height <= ch + ch / 4 + 2 && s.x + cw <= width_ &&
                (!best || s.height < best->height))
                best = &s;
        }
        if (!best && cw + kGap <= width_ && nextShelfY_ + ch <= height_) {
            shelves_.push_back({nextShelfY_, ch, kGap});
            nextShelfY_ += ch;
            best = &shelves_.back();
        }
        if (best) {
            x = best->x;
            y = best->y;
            best->x += cw;
            return true;
        }
        // The width asked for includes the gap at the left edge, where a new shelf starts.
        if (!Grow(cw + kGap)) {
            if (!reportedFull_)
                Log::Error("The glyph atlas is full ({0} by {1} pixels): glyphs are left out",
                           width_, height_);
            reportedFull_ = true;
            return false;
        }
    }
}

bool Atlas::Grow(int minWidth) {
    int width = width_, height = height_;
    // From 256 by 256 the height doubles first, then the width catches up; a glyph too wide for
    // the picture makes the width double at once.
    if (width < minWidth || width < height)
        width *= 2;
    else
        height *= 2;
    if (width > kMaxSize || height > kMaxSize) return false;
    std::vector<std::uint8_t> pixels = EmptyPixels(width, height);
    // Copied row by row because a wider picture has a longer stride; each glyph keeps its
    // coordinates.
    for (int row = 0; row < height_; ++row) {
        std::copy_n(&pixels_[static_cast<std::size_t>(row) * width_ * 4], width_ * 4,
                    &pixels[static_cast<std::size_t>(row) * width * 4]);
    }
    pixels_ = std::move(pixels);
    width_ = width;
    height_ = height;
    changed_ = true;
    return true;
}

void Atlas::Publish() {
    if (!changed_) return;
    changed_ = false;
    texture_->SetPixels(width_, height_, pixels_);
}

}  // namespace engine
