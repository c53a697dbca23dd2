#pragma once
// The built-in font's four faces, loaded from the resources when first asked for (private to
// engine/font: it carries FreeType's and HarfBuzz's types).
//
//   FontFaces faces;
//   if (const FontFace* face = faces.Get(FontStyle::Bold)) Shape(face->hb, ...);
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <array>
#include <cstdint>
#include <vector>

namespace engine {

// Bit 0: bold, bit 1: italic.
enum class FontStyle : std::uint8_t { Regular = 0, Bold = 1, Italic = 2, BoldItalic = 3 };

inline FontStyle StyleOf(bool bold, bool italic) {
    return static_cast<FontStyle>((bold ? 1 : 0) | (italic ? 2 : 0));
}

struct FontFace {
    FontStyle style = FontStyle::Regular;  // the face's own style (a stand-in keeps its own)
    std::vector<unsigned char> bytes;      // the font file, which both libraries read from
    FT_Face ft = nullptr;
    hb_font_t* hb = nullptr;
    float ascender = 0.f;   // above the baseline, in ems
    float descender = 0.f;  // below the baseline, in ems (positive)
};

class FontFaces {
public:
    FontFaces();
    ~FontFaces();
    FontFaces(const FontFaces&) = delete;
    FontFaces& operator=(const FontFaces&) = delete;

    // The face of a style; the regular face stands in for one that could not be loaded, and
    // null when the regular face could not be loaded either. Each face is tried once: a
    // failure is logged as an error then.
    const FontFace* Get(FontStyle style);
    // Forgets the faces, so each is loaded (and its failure logged) again.
    void Reset();
    // Sets the face's FreeType size for rasterising, in 1/64 pixels per em.
    void SetSize(const FontFace& face, int size64);

private:
    struct Slot {
        bool tried = false;
        bool loaded = false;
        FontFace face;
    };
    bool Load(FontStyle style, FontFace& face);
    void Release(FontFace& face);

    FT_Library library_ = nullptr;
    std::array<Slot, 4> slots_;
    std::array<int, 4> sizes_{0, 0, 0, 0};
};

}  // namespace engine
