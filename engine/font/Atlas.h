#pragma once
// The glyph atlas's packing (private to engine/font): glyphs rasterised by FreeType into
// rows of one RGBA picture (white, coverage in alpha), keyed by face, size and glyph id. When
// a glyph does not fit, the picture doubles (height first, up to 4096 by 4096), keeping every
// glyph where it was. Publish hands the picture to the atlas texture when glyphs were added.
//
//   Atlas atlas(faces);
//   const std::uint32_t g = atlas.Find(*face, 20 * 64, glyphId);   // at 20 pixels
//   const AtlasGlyph& a = atlas.Glyph(g);     // where its pixels are, and its bearings
//   atlas.Publish();
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/ext/vector_int2.hpp>

#include "engine/font/FontFaces.h"

namespace engine {

class Texture;

struct AtlasGlyph {
    std::uint16_t x = 0, y = 0;  // its top-left pixel in the atlas
    std::uint16_t w = 0, h = 0;  // 0 for a glyph without ink
    std::int16_t left = 0;       // from the pen to its left edge, rightwards
    std::int16_t top = 0;        // from the baseline up to its top edge
};

class Atlas {
public:
    explicit Atlas(FontFaces& faces);
    ~Atlas();

    // The glyph's index at a size in 1/64 pixels, rasterised and packed when first asked for.
    std::uint32_t Find(const FontFace& face, int size64, std::uint32_t glyphId);
    const AtlasGlyph& Glyph(std::uint32_t index) const { return glyphs_[index]; }
    glm::ivec2 Size() const { return {width_, height_}; }
    // Gives the texture the current pixels when glyphs were added since the last time.
    void Publish();
    const std::shared_ptr<Texture>& AtlasTexture() const { return texture_; }
    // Forgets every glyph and empties the picture (the texture stays the same object).
    void Clear();

private:
    struct Shelf {
        int y = 0;
        int height = 0;
        int x = 0;
    };
    bool Place(int w, int h, int& x, int& y);
    bool Grow(int minWidth);

    FontFaces& faces_;
    std::shared_ptr<Texture> texture_;
    std::unordered_map<std::uint64_t, std::uint32_t> index_;
    std::vector<AtlasGlyph> glyphs_;
    std::vector<Shelf> shelves_;
    std::vector<std::uint8_t> pixels_;
    int width_ = 0;
    int height_ = 0;
    int nextShelfY_ = 0;
    bool changed_ = false;
    bool reportedFull_ = false;
};

}  // namespace engine
