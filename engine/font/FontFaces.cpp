/*
 * Loads the font faces on demand into slots indexed by FontStyle and remembers each outcome, so a
 * missing file is not searched for on every request. The FreeType and HarfBuzz objects of a face
 * read straight from the bytes stored beside them, so those bytes must stay unchanged until
 * Release has destroyed both objects.
 */
#include "engine/font/FontFaces.h"

#include <fstream>
#include <iterator>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

namespace engine {
namespace {

// The order must follow the FontStyle values, which index this table.
constexpr std::array<std::string_view, 4> kFaceFiles{
    "Fonts/DejaVuSans.ttf",
    "Fonts/DejaVuSans-Bold.ttf",
    "Fonts/DejaVuSans-Oblique.ttf",
    "Fonts/DejaVuSans-BoldOblique.ttf",
};

}  // namespace

FontFaces::FontFaces() {
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
}

FontFaces::~FontFaces() {
    // Faces go before the library, because FT_Done_FreeType destroys the faces still open and
    // releasing them afterwards would touch freed memory.
    for (Slot& slot : slots_) Release(slot.face);
    if (library_) FT_Done_FreeType(library_);
}

void FontFaces::Reset() {
    for (Slot& slot : slots_) {
        Release(slot.face);
        slot = Slot{};
    }
    // A reloaded face has no size set; a remembered one would make SetSize skip the call it needs.
    sizes_.fill(0);
}

const FontFace* FontFaces::Get(FontStyle style) {
    Slot& slot = slots_[static_cast<std::size_t>(style)];
    if (!slot.tried) {
        slot.tried = true;
        slot.loaded = Load(style, slot.face);
    }
    if (slot.loaded) return &slot.face;
    // Recurses once at most, since the regular style returns null here.
    return style == FontStyle::Regular ? nullptr : Get(FontStyle::Regular);
}

void FontFaces::SetSize(const FontFace& face, int size64) {
    int& current = sizes_[static_cast<std::size_t>(face.style)];
    if (current == size64) return;
    FT_Set_Char_Size(face.ft, 0, size64, 72, 72);  // at 72 dots per inch a point is a pixel
    current = size64;
}

bool FontFaces::Load(FontStyle style, FontFace& face) {
    const std::string_view name = kFaceFiles[static_cast<std::size_t>(style)];
    const Result<std::filesystem::path> file = Resources::Find(name);
    if (!file) {
        Log::Error("The font {0} could not be loaded: {1}", name, file.error());
        return false;
    }
    std::ifstream in(*file, std::ios::binary);
    face.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!library_ || face.bytes.empty() ||
        FT_New_Memory_Face(library_, face.bytes.data(), static_cast<FT_Long>(face.bytes.size()), 0,
                           &face.ft) != 0) {
        face.ft = nullptr;
        Release(face);
        Log::Error("The font {0} could not be loaded: {1} is not a font FreeType reads", name,
                   file->string());
        return false;
    }
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(face.bytes.data()),
                                     static_cast<unsigned>(face.bytes.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* hbFace = hb_face_create(blob, 0);
    face.hb = hb_font_create(hbFace);
    // The font holds its own reference to the face, and the face to the blob, so dropping these
    // leaves hb_font_destroy to free all three.
    hb_face_destroy(hbFace);
    hb_blob_destroy(blob);
    face.style = style;
    const float unitsPerEm = static_cast<float>(face.ft->units_per_EM);
    face.ascender = static_cast<float>(face.ft->ascender) / unitsPerEm;
    // FreeType gives the descender as negative below the baseline; the sign is flipped, so -512 of
    // 2048 units becomes 0.25.
    face.descender = -static_cast<float>(face.ft->descender) / unitsPerEm;
    return true;
}

void FontFaces::Release(FontFace& face) {
    if (face.hb) hb_font_destroy(face.hb);
    if (face.ft) FT_Done_Face(face.ft);
    face.hb = nullptr;
    face.ft = nullptr;
    face.bytes.clear();
    face.bytes.shrink_to_fit();
}

}  // namespace engine
