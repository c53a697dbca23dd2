/*
 * Turns text components into glyph quads, reusing layouts between builds. A build calls
 * BeginTextFrame, then AppendTextQuads for each text drawn, which stamps its cache entry with the
 * build number, then EndTextFrame, which drops entries left unstamped for long. Glyphs sample one
 * shared atlas, whose size is part of each layout's key.
 */
#include "engine/uidraw/TextQuads.h"

#include <bit>

#include "engine/content/Texture.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiNode.h"

namespace engine {

namespace {

// Builds after which a text not drawn lets its layout go.
constexpr std::uint64_t kKeepBuilds = 600;

struct Mix {
    std::uint64_t h = 0x84222325cbf29ce4ull;
    void Add(std::uint64_t v) {
        h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        h *= 0xff51afd7ed558ccdull;
    }
    void Add(float f) { Add(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(f))); }
};

// Anchors count row by row, three to a row: 5 gives horizontal 2 and vertical 1. The alignment
// enums must be numbered to match.
HorizontalAlign Horizontal(TextAnchor a) {
    return static_cast<HorizontalAlign>(static_cast<int>(a) % 3);
}
VerticalAlign Vertical(TextAnchor a) {
    return static_cast<VerticalAlign>(static_cast<int>(a) / 3);
}

}  // namespace

// Needs a build number above 0, since a lastBuild of 0 marks an entry without a layout.
void BeginTextFrame(UiDrawBuilder::TextCache& cache, std::uint64_t build) {
    cache.build = build;
}

void EndTextFrame(UiDrawBuilder::TextCache& cache, std::uint64_t build) {
    // Sweeps at most once per kKeepBuilds, so an unused entry can outlive that limit: last drawn
    // at 601, it survives the sweep at 1200 and goes at 1800.
    if (build - cache.lastSweep < kKeepBuilds) return;
    cache.lastSweep = build;
    for (auto it = cache.entries.begin(); it != cache.entries.end();) {
        if (build - it->second.lastBuild >= kKeepBuilds)
            it = cache.entries.erase(it);
        else
            ++it;
    }
}

const std::shared_ptr<Texture>* TextTexture() {
    return &GlyphAtlas();
}

std::uint64_t TextAtlasSize() {
    const Texture* atlas = GlyphAtlas().get();
    if (!atlas) return 0;
    return static_cast<std::uint64_t>(atlas->Width()) << 32 |
           static_cast<std::uint32_t>(atlas->Height());
}

void AppendTextQuads(UiDrawBuilder::TextCache& cache, const TextBase& text, const UiNode& node,
                     float scale, float alpha, UiQuadWriter& w) {
    const float s = scale > 0.f ? scale : 1.f;
    TextRequest r;
    r.text = text.text;
    r.richText = text.richText;
    r.fontSize = text.fontSize;
    r.horizontal = Horizontal(text.alignment);
    r.vertical = Vertical(text.alignment);
    r.boxSize = node.rect.Size();  // laid out in the rectangle's units, as its preferred size
    r.color = text.color;
    r.scale = s;  // and rasterised at the screen's pixels

    // Whatever LayoutText reads from the request must be mixed in here, or a change to it leaves
    // the old layout in place. The fade alpha stays out: it is applied per glyph below, so fading
    // costs no new layout.
    Mix key;
    key.Add(std::hash<std::string_view>{}(r.text));
    key.Add(static_cast<std::uint64_t>(r.richText));
    key.Add(static_cast<std::uint64_t>(r.fontSize));
    key.Add(static_cast<std::uint64_t>(text.alignment));
    key.Add(r.boxSize.x);
    key.Add(r.boxSize.y);
    key.Add(r.scale);
    key.Add(r.color.r);
    key.Add(r.color.g);
    key.Add(r.color.b);
    key.Add(r.color.a);
    key.Add(TextAtlasSize());

    const ObjectHandle id = text.Handle();
    auto& e = cache.entries[static_cast<std::uint64_t>(id.index) << 32 | id.generation];
    if (e.lastBuild == 0 || e.key != key.h) {
        LayoutText(r, e.layout);
        // The key holds the atlas size from before LayoutText ran, so a layout that grew the atlas
        // is made again next time.
        e.key = key.h;
    }
    e.lastBuild = cache.build;

    // Box space (units from the top-left, y down) to the rectangle's own space.
    const Rect& box = node.rect;
    const glm::vec2 topLeft{box.x, box.y + box.height};
    for (const GlyphQuad& g : e.layout.glyphs) {
        w.color = PackColor(g.color, alpha);
        // Flips y: with the top at 20, a glyph from 4 to 14 down lands at 6 to 16.
        const glm::vec2 lo{topLeft.x + g.min.x, topLeft.y - g.max.y};
        const glm::vec2 hi{topLeft.x + g.max.x, topLeft.y - g.min.y};
        // The layout's v runs down the atlas's rows; the texture's v runs up.
        w.Box(Rect::FromMinMax(lo, hi), {g.uvMin.x, 1.f - g.uvMax.y}, {g.uvMax.x, 1.f - g.uvMin.y});
    }
}

}  // namespace engine
