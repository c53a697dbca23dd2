#pragma once
// The glyph quads of texts (private to engine/uidraw): each text's layout is kept between
// builds, keyed by the text component, and made again only when what it was laid out from
// changes (string, size, box, alignment, colour, the atlas's size). Entries of texts not
// drawn for a while are dropped.
#include <cstdint>
#include <unordered_map>

#include "engine/font/TextLayout.h"
#include "engine/uidraw/ImageGeometry.h"
#include "engine/uidraw/UiDrawBuilder.h"

namespace engine {

class TextBase;
struct UiNode;

struct UiDrawBuilder::TextCache {
    struct Entry {
        std::uint64_t key = 0;
        std::uint64_t lastBuild = 0;
        TextLayout layout;
    };
    std::unordered_map<std::uint64_t, Entry> entries;  // by the text's handle
    std::uint64_t build = 0;
    std::uint64_t lastSweep = 0;
};

void BeginTextFrame(UiDrawBuilder::TextCache& cache, std::uint64_t build);
void EndTextFrame(UiDrawBuilder::TextCache& cache, std::uint64_t build);
// `scale`: screen pixels per unit (glyphs are rasterised at their size on the screen).
// The writer's colour is replaced by each glyph's, times `alpha`.
void AppendTextQuads(UiDrawBuilder::TextCache& cache, const TextBase& text, const UiNode& node,
                     float scale, float alpha, UiQuadWriter& w);
// The atlas texture the glyph quads sample, and its size (width and height in one number:
// glyphs placed before it grew have moved).
const std::shared_ptr<Texture>* TextTexture();
std::uint64_t TextAtlasSize();

}  // namespace engine
