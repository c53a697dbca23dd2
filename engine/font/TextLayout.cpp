/*
 * Turns a text request into positioned glyph quads and line boxes. Shape applies the tags and runs
 * HarfBuzz over each stretch of one style, keeping the result in a map by text, style and size.
 * Rasterise then finds atlas entries for one scale, Break cuts the glyphs into lines for one
 * width, and Layout places those lines in the box. All of them work on one engine object whose
 * scratch members are reused from call to call, so one layout has to finish before the next
 * begins. Measuring takes the same path without the rasterising, so it finds the same lines.
 */
#include "engine/font/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <unordered_map>

#include "engine/content/Texture.h"
#include "engine/font/Atlas.h"
#include "engine/font/FontFaces.h"
#include "engine/font/RichTextTags.h"

namespace engine {
namespace {

constexpr int kMaxFontSize = 500;              // pixels, laid out and rasterised
constexpr std::size_t kMaxShapedTexts = 4096;  // beyond it the shaped texts are forgotten
constexpr float kInkMargin = 1.5f;  // box units either side of an outline: its pixels' spill
// Tolerance for rounding in the summed advances: without it a text laid out in a box of exactly
// its measured width could wrap or be reported as overflowing.
constexpr float kFitSlack = 0.001f;
// Marks a glyph without an atlas entry, such as a space or newline. It is the largest index
// because 0 is an ordinary one.
constexpr std::uint32_t kNoGlyph = std::numeric_limits<std::uint32_t>::max();

enum class GlyphKind : std::uint8_t { Ink, Space, Newline };

// One shaped glyph, in box units at the text's own size, positioned from the pen. Glyphs are
// kept in the text's order, right-to-left runs included, so lines break between words as read.
struct ShapedGlyph {
    float advance = 0.f;
    float offsetX = 0.f;
    float offsetY = 0.f;  // down
    float inkLeft = 0.f;  // its outline's horizontal extent from the pen (none: both 0)
    float inkRight = 0.f;
    float ascent = 0.f;  // of its size
    float descent = 0.f;
    std::uint32_t glyphId = 0;
    std::uint16_t size = 0;
    FontStyle face = FontStyle::Regular;
    GlyphKind kind = GlyphKind::Ink;
    bool rightToLeft = false;  // of a right-to-left run: drawn in the reverse order
    bool hasColor = false;     // a colour tag's colour, else the request's
    Color color;

    // False also for a glyph whose outline is empty or whose extents could not be read. Such a
    // glyph moves the pen but takes no room, and only one of kind Space offers a line break.
    bool HasInk() const { return kind == GlyphKind::Ink && inkRight > inkLeft; }
};

// A text shaped with its tags applied; the box, alignment, colour and scale are applied per
// layout. `atlas` holds each glyph's atlas entry at `atlasScale`.
struct ShapedText {
    std::string text;
    bool richText = false;
    bool bold = false;
    bool italic = false;
    int fontSize = 0;
    float ascent = 0.f;  // of the text's own size, for a line without glyphs
    float descent = 0.f;
    std::vector<ShapedGlyph> glyphs;
    // Parallel to glyphs: atlas[i] belongs to glyphs[i]. It means something only while atlasScale
    // equals the scale being laid out.
    std::vector<std::uint32_t> atlas;
    float atlasScale = 0.f;

    // The map is keyed by a hash, so two different requests can meet under one key; this full
    // comparison decides whether the entry really is the request's.
    bool Matches(const TextRequest& r, int size) const {
        return richText == r.richText && bold == r.bold && italic == r.italic && fontSize == size &&
               text == r.text;
    }
};

// A line while breaking: glyphs [begin, end) of the shaped text.
struct LineSpan {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    float ascent = 0.f;
    float descent = 0.f;
};

// The open tags while shaping: bold and italic nesting depths, colours and sizes innermost last.
struct Style {
    int bold = 0;
    int italic = 0;
    std::vector<Color> colors;
    std::vector<int> sizes;
};

// The horizontal room a glyph takes when its pen is at `pen`: its outline and margin.
float InkLeft(const ShapedGlyph& g, float pen) {
    return pen + g.offsetX + g.inkLeft - kInkMargin;
}
float InkRight(const ShapedGlyph& g, float pen) {
    return pen + g.offsetX + g.inkRight + kInkMargin;
}

class TextEngine {
public:
    TextEngine() : atlas_(faces_), buffer_(hb_buffer_create()) {}
    ~TextEngine() { hb_buffer_destroy(buffer_); }

    // Lays the text out; without `glyphs`, only its lines (nothing is rasterised).
    void Layout(const TextRequest& request, TextLayout& out, bool glyphs);
    Atlas& GetAtlas() { return atlas_; }
    // The three go together: shaped texts hold atlas indices and metrics taken from the faces, so
    // keeping them past the other two would draw the wrong glyphs.
    void Reset() {
        shaped_.clear();
        atlas_.Clear();
        faces_.Reset();
    }

private:
    ShapedText* Shape(const TextRequest& request, int size);
    void ShapeRun(ShapedText& out, std::string_view run);
    void Rasterise(ShapedText& shaped, float scale);
    void Break(const ShapedText& shaped, float maxWidth);

    // Declared before atlas_, which is constructed from it; members are initialised in this order.
    FontFaces faces_;
    Atlas atlas_;
    hb_buffer_t* buffer_;
    // Shape hands out pointers into this map. Inserting does not move its elements, so they hold
    // until the map is cleared or the entry is refilled.
    std::unordered_map<std::uint64_t, ShapedText> shaped_;
    Style style_;
    std::vector<LineSpan> lines_;
    std::vector<std::uint32_t> order_;  // a line's glyphs from left to right
};

TextEngine& Engine() {
    static TextEngine engine;
    return engine;
}

// Packs size and flags into one number, then spreads it over the hash's bits: size 14 in bold
// gives 14 * 8 + 2 = 114 before the multiplication. Colour, box, alignment and scale are left out
// because the shaped glyphs do not depend on them.
std::uint64_t RequestKey(const TextRequest& r, int size) {
    std::uint64_t h = std::hash<std::string_view>()(r.text);
    h ^= (static_cast<std::uint64_t>(size) << 3 | static_cast<std::uint64_t>(r.richText) << 2 |
          static_cast<std::uint64_t>(r.bold) << 1 | static_cast<std::uint64_t>(r.italic)) *
         0x9e3779b97f4a7c15ull;
    return h;
}

// Returns the kept shaping or makes it by walking the text once, calling ShapeRun for each stretch
// between tags and newlines. Null when there is no regular face, even for a bold text, as the line
// metrics come from that face.
ShapedText* TextEngine::Shape(const TextRequest& request, int size) {
    const FontFace* regular = faces_.Get(FontStyle::Regular);
    if (!regular) return nullptr;
    const std::uint64_t key = RequestKey(request, size);
    if (const auto it = shaped_.find(key); it != shaped_.end() && it->second.Matches(request, size))
        return &it->second;
    // Everything is dropped at once, so a pointer from an earlier Shape call must not be held
    // across this one.
    if (shaped_.size() >= kMaxShapedTexts) shaped_.clear();

    // Makes a new entry or takes over one whose key is equal but whose text differs, so every
    // field is set again below.
    ShapedText& s = shaped_[key];
    s.text.assign(request.text);
    s.richText = request.richText;
    s.bold = request.bold;
    s.italic = request.italic;
    s.fontSize = size;
    s.ascent = regular->ascender * static_cast<float>(size);
    s.descent = regular->descender * static_cast<float>(size);
    s.glyphs.clear();
    // No layout uses scale 0, so Rasterise cannot mistake the indices of the entry's former text
    // for this one's.
    s.atlasScale = 0.f;

    style_.bold = style_.italic = 0;
    style_.colors.clear();
    // The bottom element is the text's own size and is never popped, so back() is valid
    // throughout.
    style_.sizes.assign(1, size);
    // Views the stored copy, not the request's text.
    const std::string_view text = s.text;
    std::size_t runStart = 0;
    // Shapes what has been passed since runStart in the style now open. It has to run before a tag
    // changes style_, or the text before the tag would take the new style.
    auto flush = [&](std::size_t end) {
        if (end > runStart) ShapeRun(s, text.substr(runStart, end - runStart));
    };
    for (std::size_t i = 0; i < text.size();) {
        RichTextTag tag;
        if (request.richText && text[i] == '<' && ReadRichTextTag(text, i, tag)) {
            flush(i);
            const int step = tag.closing ? -1 : 1;
            switch (tag.kind) {
                case RichTextTag::Kind::Bold:
                    // Depths let tags nest: in "<b><b>x</b>y</b>" the y is still at depth 1 and
                    // stays bold. A stray closing tag stops at 0 instead of cancelling a later
                    // opening one.
                    style_.bold = std::max(style_.bold + step, 0);
                    break;
                case RichTextTag::Kind::Italic:
                    style_.italic = std::max(style_.italic + step, 0);
                    break;
                case RichTextTag::Kind::Color:
                    if (!tag.closing)
                        style_.colors.push_back(tag.color);
                    else if (!style_.colors.empty())
                        style_.colors.pop_back();
                    break;
                case RichTextTag::Kind::Size:
                    if (!tag.closing)
                        style_.sizes.push_back(tag.size);
                    else if (style_.sizes.size() > 1)
                        style_.sizes.pop_back();
                    break;
            }
            // Steps over the markup so that it is never shaped: in "a<b>c" the run "a" is flushed
            // at 1, and the next run starts at 4.
            i += tag.length;
            runStart = i;
        } else if (text[i] == '\n') {
            // Leaves the '\r' of a "\r\n" out of the run. The check against runStart keeps it from
            // looking at a byte that belongs to a tag or an earlier line.
            flush(i > runStart && text[i - 1] == '\r' ? i - 1 : i);
            ShapedGlyph newline;
            newline.kind = GlyphKind::Newline;
            // The newline carries the metrics of the size open here, which give an empty line its
            // height.
            newline.ascent = regular->ascender * static_cast<float>(style_.sizes.back());
            newline.descent = regular->descender * static_cast<float>(style_.sizes.back());
            s.glyphs.push_back(newline);
            runStart = ++i;
        } else {
            ++i;
        }
    }
    flush(text.size());
    return &s;
}

// Shapes one run of a single style and appends its glyphs in reading order. Tags can only add to
// the request's style: "</b>" does not end the bold of a request that is bold itself.
void TextEngine::ShapeRun(ShapedText& out, std::string_view run) {
    const FontStyle style = StyleOf(out.bold || style_.bold > 0, out.italic || style_.italic > 0);
    const FontFace* face = faces_.Get(style);
    if (!face) return;
    const int size = style_.sizes.back();
    hb_buffer_clear_contents(buffer_);
    hb_buffer_add_utf8(buffer_, run.data(), static_cast<int>(run.size()), 0,
                       static_cast<int>(run.size()));
    // Sets direction, script and language from the run's characters, so the text must already be
    // in the buffer.
    hb_buffer_guess_segment_properties(buffer_);
    // Positions come back in 1/64 pixel: at size 40 the em is 2560 units. The scale is set for
    // each run because runs of different sizes share the face's font object.
    hb_font_set_scale(face->hb, size * 64, size * 64);
    hb_shape(face->hb, buffer_, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer_, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer_, &count);
    const bool rightToLeft = hb_buffer_get_direction(buffer_) == HB_DIRECTION_RTL;
    for (unsigned k = 0; k < count; ++k) {
        const unsigned i = rightToLeft ? count - 1 - k : k;  // HarfBuzz gives them left to right
        ShapedGlyph g;
        g.rightToLeft = rightToLeft;
        g.advance = static_cast<float>(positions[i].x_advance) / 64.f;
        g.offsetX = static_cast<float>(positions[i].x_offset) / 64.f;
        // HarfBuzz's y points up, the layout's down.
        g.offsetY = -static_cast<float>(positions[i].y_offset) / 64.f;
        g.ascent = face->ascender * static_cast<float>(size);
        g.descent = face->descender * static_cast<float>(size);
        g.glyphId = infos[i].codepoint;
        g.size = static_cast<std::uint16_t>(size);
        g.face = face->style;
        g.hasColor = !style_.colors.empty();
        if (g.hasColor) g.color = style_.colors.back();
        // The cluster is the byte offset in the run that the glyph came from. Spaces and tabs are
        // told by that byte, since the glyph id alone does not say.
        const char c = infos[i].cluster < run.size() ? run[infos[i].cluster] : '\0';
        if (c == ' ' || c == '\t') {
            g.kind = GlyphKind::Space;
        } else if (hb_glyph_extents_t e; hb_font_get_glyph_extents(face->hb, g.glyphId, &e)) {
            g.inkLeft = static_cast<float>(e.x_bearing) / 64.f;
            g.inkRight = static_cast<float>(e.x_bearing + e.width) / 64.f;
        }
        out.glyphs.push_back(g);
    }
}

// Finds each glyph's atlas entry at this scale, rasterising the glyphs the atlas lacks.
void TextEngine::Rasterise(ShapedText& shaped, float scale) {
    if (shaped.atlasScale == scale && shaped.atlas.size() == shaped.glyphs.size()) return;
    shaped.atlas.assign(shaped.glyphs.size(), kNoGlyph);
    for (std::size_t i = 0; i < shaped.glyphs.size(); ++i) {
        const ShapedGlyph& g = shaped.glyphs[i];
        const FontFace* face = g.HasInk() ? faces_.Get(g.face) : nullptr;
        if (!face) continue;
        // Capped like the font size itself: size 300 at scale 2 asks for 600 pixels and gets 500.
        const float pixels =
            std::min(static_cast<float>(g.size) * scale, static_cast<float>(kMaxFontSize));
        // The atlas takes sizes in 1/64 pixel, at least one whole pixel: size 14 at scale 1.5 is
        // 21 pixels, passed as 1344.
        shaped.atlas[i] =
            atlas_.Find(*face, std::max(64, static_cast<int>(std::lround(pixels * 64))), g.glyphId);
    }
    shaped.atlasScale = scale;
    atlas_.Publish();
}

// Splits the shaped glyphs into lines no wider than maxWidth: at the last space that has ink
// before it on the line, else between glyphs; and at every newline.
void TextEngine::Break(const ShapedText& shaped, float maxWidth) {
    lines_.clear();
    const std::vector<ShapedGlyph>& glyphs = shaped.glyphs;
    const auto n = static_cast<std::uint32_t>(glyphs.size());
    std::uint32_t begin = 0;
    float pen = 0.f;
    float lineLeft = 0.f;
    bool inkOnLine = false;
    std::uint32_t lastBreak = 0;  // 0: no space with ink before it on this line
    // Closes the line [begin, end) with the tallest ascent and descent on it. An empty line takes
    // those of the glyph at metricsFrom, and past the last glyph the text's own.
    auto endLine = [&](std::uint32_t end, std::uint32_t metricsFrom) {
        LineSpan line{begin, end, 0.f, 0.f};
        const std::uint32_t from = end > begin ? begin : metricsFrom;
        const std::uint32_t to = end > begin ? end : metricsFrom + 1;
        if (from < n) {
            for (std::uint32_t i = from; i < to && i < n; ++i) {
                line.ascent = std::max(line.ascent, glyphs[i].ascent);
                line.descent = std::max(line.descent, glyphs[i].descent);
            }
        } else {
            line.ascent = shaped.ascent;
            line.descent = shaped.descent;
        }
        lines_.push_back(line);
    };
    // Restarts the line at `start`, with the glyphs up to `upTo` on it.
    auto restart = [&](std::uint32_t start, std::uint32_t upTo) {
        begin = start;
        pen = 0.f;
        lineLeft = 0.f;
        inkOnLine = false;
        lastBreak = 0;
        for (std::uint32_t i = start; i < upTo; ++i) {
            if (glyphs[i].HasInk()) {
                lineLeft = std::min(lineLeft, InkLeft(glyphs[i], pen));
                inkOnLine = true;
            }
            pen += glyphs[i].advance;
        }
    };
    for (std::uint32_t i = 0; i < n; ++i) {
        const ShapedGlyph& g = glyphs[i];
        if (g.kind == GlyphKind::Newline) {
            // The newline itself belongs to neither line.
            endLine(i, i);
            restart(i + 1, i + 1);
            continue;
        }
        if (!g.HasInk()) {
            pen += g.advance;
            // The break lies after the space, so the space stays on the old line, where it adds no
            // width. Spaces before the first ink offer no break, or a line with nothing visible
            // could result.
            if (g.kind == GlyphKind::Space && inkOnLine) lastBreak = i + 1;
            continue;
        }
        // May run twice for one glyph: first the word moves down as a whole, then, if it is still
        // too wide, the line is cut right before this glyph. That leaves no ink on the new line
        // and ends the loop, so even a box narrower than one glyph gets one inked glyph per line.
        while (inkOnLine &&
               InkRight(g, pen) - std::min(lineLeft, InkLeft(g, pen)) > maxWidth + kFitSlack) {
            const std::uint32_t at = lastBreak > begin ? lastBreak : i;
            endLine(at, at);
            restart(at, i);
        }
        lineLeft = std::min(lineLeft, InkLeft(g, pen));
        inkOnLine = true;
        pen += g.advance;
    }
    // A text ending in a newline has a last, empty line, which takes its height from that newline:
    // "a\n" makes two lines.
    const std::uint32_t previous = n > 0 && glyphs[n - 1].kind == GlyphKind::Newline ? n - 1 : n;
    endLine(n, previous);
}

// The offset that aligns something in the `room` left beside it (align 0, 1, 2: start,
// middle, end), on a whole screen pixel.
float Along(int align, float room, float scale) {
    // Centring in a room of 25 units gives 12 at scale 1 and 12.5, a whole pixel, at scale 2.
    // Negative room is floored too, so an overflowing text starts before the box.
    return std::floor(static_cast<float>(align) * 0.5f * room * scale) / scale;
}

// Clears `out` but keeps its storage, shapes, breaks, then works in two passes: the first measures
// the lines in box units, the second places quads in screen pixels. The second needs the total
// height and width from the first.
void TextEngine::Layout(const TextRequest& request, TextLayout& out, bool withGlyphs) {
    out.glyphs.clear();
    out.lines.clear();
    out.lineCount = 0;
    out.size = {0.f, 0.f};
    out.overflow = false;
    out.atlasSize = atlas_.Size();
    if (request.text.empty()) return;
    const int size = std::clamp(request.fontSize, 1, kMaxFontSize);
    const float scale = request.scale > 0.f ? request.scale : 1.f;
    ShapedText* shaped = Shape(request, size);
    if (!shaped) return;
    if (withGlyphs) Rasterise(*shaped, scale);
    // Read again because rasterising may have grown the atlas.
    out.atlasSize = atlas_.Size();

    const bool wraps = request.wrap && request.boxSize.x > 0.f;
    Break(*shaped, wraps ? request.boxSize.x : std::numeric_limits<float>::infinity());

    // Each line's baseline from the top of the first line, and its extent from its pen.
    const std::vector<ShapedGlyph>& glyphs = shaped->glyphs;
    float baseline = 0.f, width = 0.f;
    for (std::size_t l = 0; l < lines_.size(); ++l) {
        const LineSpan& line = lines_[l];
        // The line spacing scales only the distance between baselines: with ascent 13, descent 3
        // and spacing 1.5 they fall at 13 and 13 + 16 * 1.5 = 37.
        baseline +=
            l == 0 ? line.ascent : (lines_[l - 1].descent + line.ascent) * request.lineSpacing;
        // Starting from 0 matches Break, which also counts the pen's start as part of the line.
        float left = 0.f, right = 0.f, pen = 0.f;
        for (std::uint32_t i = line.begin; i < line.end; ++i) {
            if (glyphs[i].HasInk()) {
                left = std::min(left, InkLeft(glyphs[i], pen));
                right = std::max(right, InkRight(glyphs[i], pen));
            }
            pen += glyphs[i].advance;
        }
        TextLine t;
        t.baseline = baseline;
        t.min = {left, baseline - line.ascent};
        t.max = {right, baseline + line.descent};
        out.lines.push_back(t);
        width = std::max(width, right - left);
    }
    // Break always leaves at least one line, so back() is valid.
    const float height = out.lines.back().max.y;
    const float boxWidth = request.boxSize.x > 0.f ? request.boxSize.x : width;
    const float boxHeight = request.boxSize.y > 0.f ? request.boxSize.y : height;
    const float top = Along(static_cast<int>(request.vertical), boxHeight - height, scale);

    // Glyphs in screen pixels from the line's start, on whole ones; then each line is moved by
    // whole pixels so that its glyphs' pixels meet the box's edge (or centre) it aligns to,
    // and taken back to box units.
    const glm::vec2 atlasSize = atlas_.Size();
    const int align = static_cast<int>(request.horizontal);
    const float screenWidth = boxWidth * scale;
    for (std::size_t l = 0; l < lines_.size(); ++l) {
        const LineSpan& line = lines_[l];
        TextLine& t = out.lines[l];
        const float screenBaseline = std::floor((top + t.baseline) * scale);
        t.firstGlyph = static_cast<int>(out.glyphs.size());
        order_.clear();
        for (std::uint32_t i = line.begin; i < line.end; ++i) order_.push_back(i);
        // Turns each right-to-left stretch round for drawing: with 4 and 5 right-to-left, 3 4 5
        // becomes 3 5 4. This waits until the lines are known, so that the words read first stay
        // on the first line.
        for (auto it = order_.begin(); it != order_.end();) {
            auto end = std::find_if(it, order_.end(),
                                    [&](std::uint32_t i) { return !glyphs[i].rightToLeft; });
            if (it == end) {
                ++it;
                continue;
            }
            std::reverse(it, end);
            it = end;
        }
        float pen = 0.f;
        float inkLeft = std::numeric_limits<float>::infinity(), inkRight = -inkLeft;
        for (std::uint32_t i : order_) {
            // When only measuring, the atlas indices may not be filled in.
            if (!withGlyphs) break;
            const ShapedGlyph& g = glyphs[i];
            const std::uint32_t entry = shaped->atlas[i];
            const AtlasGlyph* a = entry != kNoGlyph ? &atlas_.Glyph(entry) : nullptr;
            if (a && a->w > 0) {
                // Only the glyph's position is rounded, not the pen, so rounding errors do not add
                // up along the line.
                const glm::vec2 origin{std::round((pen + g.offsetX) * scale),
                                       screenBaseline + std::round(g.offsetY * scale)};
                GlyphQuad q;
                q.min = origin + glm::vec2(a->left, -a->top);
                q.max = q.min + glm::vec2(a->w, a->h);
                q.uvMin = glm::vec2(a->x, a->y) / atlasSize;
                q.uvMax = glm::vec2(a->x + a->w, a->y + a->h) / atlasSize;
                q.color = g.hasColor ? g.color : request.color;
                out.glyphs.push_back(q);
                inkLeft = std::min(inkLeft, q.min.x);
                inkRight = std::max(inkRight, q.max.x);
            }
            pen += g.advance;
        }
        t.glyphCount = static_cast<int>(out.glyphs.size()) - t.firstGlyph;
        float shift;  // screen pixels
        if (t.glyphCount == 0) {
            // No quads, so the measured width is aligned instead. Along answers in box units,
            // hence the factor back to pixels.
            shift = Along(align, boxWidth - (t.max.x - t.min.x), scale) * scale;
            inkLeft = inkRight = 0.f;
        } else if (align == 0) {
            // Moves the line only if ink sticks out on the left: inkLeft -2 shifts it by 2,
            // inkLeft 1 leaves the gap as it is.
            shift = std::max(0.f, -inkLeft);
        } else {
            // Right-aligned in 100 pixels, ink from 3 to 43 shifts by 60 - 3 = 57 and ends at 100.
            shift = std::floor(static_cast<float>(align) * 0.5f *
                               (screenWidth - (inkRight - inkLeft))) -
                    inkLeft;
        }
        for (int i = t.firstGlyph; i < t.firstGlyph + t.glyphCount; ++i) {
            GlyphQuad& q = out.glyphs[static_cast<std::size_t>(i)];
            q.min.x += shift;
            q.max.x += shift;
            q.min /= scale;
            q.max /= scale;
        }
        // Not rounded, unlike the baseline the quads stand on, so the two can differ by less than
        // a screen pixel.
        t.baseline += top;
        t.min = {(inkLeft + shift) / scale, t.min.y + top};
        t.max = {(inkRight + shift) / scale, t.max.y + top};
    }
    out.lineCount = static_cast<int>(out.lines.size());
    out.size = {width, height};
    out.overflow = (request.boxSize.x > 0.f && width > request.boxSize.x + kFitSlack) ||
                   (request.boxSize.y > 0.f && height > request.boxSize.y + kFitSlack);
}

}  // namespace

void LayoutText(const TextRequest& request, TextLayout& out) {
    Engine().Layout(request, out, true);
}

// With no box and no wrapping, only newlines end lines. The static layout keeps its storage
// between calls.
glm::vec2 PreferredTextSize(const TextRequest& request) {
    static TextLayout scratch;
    TextRequest unwrapped = request;
    unwrapped.wrap = false;
    unwrapped.boxSize = {0.f, 0.f};
    Engine().Layout(unwrapped, scratch, false);
    return scratch.size;
}

const std::shared_ptr<Texture>& GlyphAtlas() {
    return Engine().GetAtlas().AtlasTexture();
}

void ResetFonts() {
    Engine().Reset();
}

}  // namespace engine
