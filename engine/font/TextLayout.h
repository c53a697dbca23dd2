#pragma once
// Text layout: a string shaped (HarfBuzz) and rasterised (FreeType) with the built-in font
// into glyph quads inside a box, wrapped at word boundaries, aligned, with rich text tags
// ("<b>", "<i>", "<color=#RRGGBB[AA]>", "<size=N>"; engine/font/RichTextTags.h) read when
// asked. The glyphs live in one atlas texture shared by every text; it grows as new glyphs
// are met.
//
// The font is DejaVu Sans from the built-in resources ("Fonts/DejaVuSans.ttf" and its Bold,
// Oblique and BoldOblique faces). A face that cannot be loaded is reported once in the log;
// bold and italic texts then use the regular face, and without the regular face texts lay
// out to nothing.
//
// Lines break at spaces (a word longer than the line breaks between glyphs) and at "\n". A
// line is measured by its glyphs' outlines and a pixel and a half either side, so every
// glyph quad lies inside the box when the text fits, at any scale of at least 1, and a text
// laid out in a box of its preferred size keeps its lines. Shaped texts are kept, so laying
// out a text again, in any box, allocates nothing once `out` has held it. Main thread only.
//
//   engine::TextRequest r;
//   r.text = "<b>12</b> EUR";
//   r.richText = true;
//   r.fontSize = 40;
//   r.boxSize = {300, 60};
//   engine::TextLayout layout;
//   engine::LayoutText(r, layout);          // layout.glyphs, layout.lineCount
#include <memory>
#include <string_view>
#include <vector>

#include <glm/ext/vector_int2.hpp>
#include <glm/vec2.hpp>

#include "engine/core/Color.h"

namespace engine {

class Texture;

enum class HorizontalAlign { Left = 0, Center = 1, Right = 2 };
enum class VerticalAlign { Top = 0, Middle = 1, Bottom = 2 };

struct TextRequest {
    std::string_view text;
    bool richText = false;
    int fontSize = 14;
    HorizontalAlign horizontal = HorizontalAlign::Left;
    VerticalAlign vertical = VerticalAlign::Top;
    glm::vec2 boxSize{0.f};  // width 0: no wrapping
    bool wrap = true;        // wrap at the box width
    float lineSpacing = 1.f;
    Color color{1.f, 1.f, 1.f, 1.f};
    bool bold = false;
    bool italic = false;
    // Screen pixels per box unit (a canvas's scale): glyphs are rasterised at fontSize * scale
    // pixels and placed on whole screen pixels, while lines, breaks and sizes stay in box
    // units and are the same at every scale.
    float scale = 1.f;
};

// One glyph: its rectangle in box space (box units from the box's top-left corner, x right,
// y down; whole screen pixels when the box's corner is on one), its rectangle in the atlas
// (0..1, v down) and its colour (rich text colours replace the request's).
struct GlyphQuad {
    glm::vec2 min{0.f};
    glm::vec2 max{0.f};
    glm::vec2 uvMin{0.f};
    glm::vec2 uvMax{0.f};
    Color color;
};

// One laid-out line: its glyphs, its baseline and its extent in box space (x: its glyphs'
// pixels; y: from the line's ascent above the baseline to its descent below it).
struct TextLine {
    int firstGlyph = 0;
    int glyphCount = 0;
    float baseline = 0.f;
    glm::vec2 min{0.f};
    glm::vec2 max{0.f};
};

struct TextLayout {
    std::vector<GlyphQuad> glyphs;
    std::vector<TextLine> lines;
    int lineCount = 0;
    glm::vec2 size{0.f};      // the extent of the laid-out lines
    bool overflow = false;    // the lines are taller or wider than the box
    glm::ivec2 atlasSize{0};  // the atlas's size the uvs are for (see GlyphAtlas)
};

// Lays the text out into `out`, reusing its storage.
void LayoutText(const TextRequest& request, TextLayout& out);
// The size the text takes unwrapped (width: its longest line; height: its lines).
glm::vec2 PreferredTextSize(const TextRequest& request);
// The glyph atlas (one channel coverage in alpha, white RGB); its version changes as it grows.
// Growing keeps each glyph's pixels where they were but changes every glyph's uv: a layout
// whose atlasSize is not the atlas's size any more is laid out again before it is drawn.
const std::shared_ptr<Texture>& GlyphAtlas();
// Forgets the faces, the shaped texts and the atlas's glyphs (the atlas stays the same
// texture, emptied), so the next layout loads the font again from the resources.
void ResetFonts();

}  // namespace engine
