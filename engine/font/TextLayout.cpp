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

constexpr int kMaxFontSize = 500;
constexpr std::size_t kMaxShapedTexts = 4096;  // beyond it the shaped texts are forgotten
constexpr std::uint32_t kNoInk = std::numeric_limits<std::uint32_t>::max();
constexpr float kFitSlack = 0.01f;

enum class GlyphKind : std::uint8_t { Ink, Space, Newline };

// One shaped glyph, in pixels, positioned from the pen.
struct ShapedGlyph {
    float advance = 0.f;
    float offsetX = 0.f;
    float offsetY = 0.f;  // down
    std::uint32_t atlas = kNoInk;
    std::int16_t ascent = 0;  // of the glyph's size, whole pixels
    std::int16_t descent = 0;
    GlyphKind kind = GlyphKind::Ink;
    bool hasColor = false;  // a colour tag's colour, else the request's
    Color color;
};

// A text shaped with its tags applied; the box, alignment and colour are applied per layout.
struct ShapedText {
    std::string text;
    bool richText = false;
    bool bold = false;
    bool italic = false;
    int fontSize = 0;
    std::int16_t ascent = 0;  // of the text's own size, for a line without glyphs
    std::int16_t descent = 0;
    std::vector<ShapedGlyph> glyphs;

    bool Matches(const TextRequest& r, int size) const {
        return richText == r.richText && bold == r.bold && italic == r.italic && fontSize == size &&
               text == r.text;
    }
};

// A line while breaking: glyphs [begin, end) of the shaped text.
struct LineSpan {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    std::int16_t ascent = 0;
    std::int16_t descent = 0;
};

// The open tags while shaping: bold and italic nesting depths, colours and sizes innermost last.
struct Style {
    int bold = 0;
    int italic = 0;
    std::vector<Color> colors;
    std::vector<int> sizes;
};

class TextEngine {
public:
    TextEngine() : atlas_(faces_), buffer_(hb_buffer_create()) {}
    ~TextEngine() { hb_buffer_destroy(buffer_); }

    void Layout(const TextRequest& request, TextLayout& out);
    Atlas& GetAtlas() { return atlas_; }
    void Reset() {
        shaped_.clear();
        atlas_.Clear();
        faces_.Reset();
    }

private:
    const ShapedText* Shape(const TextRequest& request, int size);
    void ShapeRun(ShapedText& out, std::string_view run, const Style& style);
    void Break(const ShapedText& shaped, float maxWidth);
    // The horizontal ink of an ink glyph whose pen is at `pen`; false when it has none.
    bool Ink(const ShapedGlyph& g, float pen, int& left, int& right) const {
        if (g.atlas == kNoInk) return false;
        const AtlasGlyph& a = atlas_.Glyph(g.atlas);
        if (a.w == 0) return false;
        left = static_cast<int>(std::lround(pen + g.offsetX)) + a.left;
        right = left + a.w;
        return true;
    }

    FontFaces faces_;
    Atlas atlas_;
    hb_buffer_t* buffer_;
    std::unordered_map<std::uint64_t, ShapedText> shaped_;
    Style style_;
    std::vector<LineSpan> lines_;
};

TextEngine& Engine() {
    static TextEngine engine;
    return engine;
}

std::int16_t Pixels(float ems, int size) {
    return static_cast<std::int16_t>(std::ceil(ems * static_cast<float>(size) - 0.01f));
}

std::uint64_t RequestKey(const TextRequest& r, int size) {
    std::uint64_t h = std::hash<std::string_view>()(r.text);
    h ^= (static_cast<std::uint64_t>(size) << 3 | static_cast<std::uint64_t>(r.richText) << 2 |
          static_cast<std::uint64_t>(r.bold) << 1 | static_cast<std::uint64_t>(r.italic)) *
         0x9e3779b97f4a7c15ull;
    return h;
}

const ShapedText* TextEngine::Shape(const TextRequest& request, int size) {
    const FontFace* regular = faces_.Get(FontStyle::Regular);
    if (!regular) return nullptr;
    const std::uint64_t key = RequestKey(request, size);
    if (const auto it = shaped_.find(key); it != shaped_.end() && it->second.Matches(request, size))
        return &it->second;
    if (shaped_.size() >= kMaxShapedTexts) shaped_.clear();

    ShapedText& s = shaped_[key];
    s.text.assign(request.text);
    s.richText = request.richText;
    s.bold = request.bold;
    s.italic = request.italic;
    s.fontSize = size;
    s.ascent = Pixels(regular->ascender, size);
    s.descent = Pixels(regular->descender, size);
    s.glyphs.clear();

    style_.bold = style_.italic = 0;
    style_.colors.clear();
    style_.sizes.assign(1, size);
    const std::string_view text = s.text;
    std::size_t runStart = 0;
    auto flush = [&](std::size_t end) {
        if (end > runStart) ShapeRun(s, text.substr(runStart, end - runStart), style_);
    };
    for (std::size_t i = 0; i < text.size();) {
        RichTextTag tag;
        if (request.richText && text[i] == '<' && ReadRichTextTag(text, i, tag)) {
            flush(i);
            const int step = tag.closing ? -1 : 1;
            switch (tag.kind) {
                case RichTextTag::Kind::Bold:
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
            i += tag.length;
            runStart = i;
        } else if (text[i] == '\n') {
            flush(i > runStart && text[i - 1] == '\r' ? i - 1 : i);
            ShapedGlyph newline;
            newline.kind = GlyphKind::Newline;
            newline.ascent = Pixels(regular->ascender, style_.sizes.back());
            newline.descent = Pixels(regular->descender, style_.sizes.back());
            s.glyphs.push_back(newline);
            runStart = ++i;
        } else {
            ++i;
        }
    }
    flush(text.size());
    atlas_.Publish();
    return &s;
}

void TextEngine::ShapeRun(ShapedText& out, std::string_view run, const Style& style) {
    const FontFace* face =
        faces_.Get(StyleOf(out.bold || style.bold > 0, out.italic || style.italic > 0));
    if (!face) return;
    const int size = style.sizes.back();
    hb_buffer_clear_contents(buffer_);
    hb_buffer_add_utf8(buffer_, run.data(), static_cast<int>(run.size()), 0,
                       static_cast<int>(run.size()));
    hb_buffer_guess_segment_properties(buffer_);
    hb_font_set_scale(face->hb, size * 64, size * 64);
    hb_shape(face->hb, buffer_, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer_, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer_, &count);
    const std::int16_t ascent = Pixels(face->ascender, size);
    const std::int16_t descent = Pixels(face->descender, size);
    for (unsigned i = 0; i < count; ++i) {
        ShapedGlyph g;
        g.advance = static_cast<float>(positions[i].x_advance) / 64.f;
        g.offsetX = static_cast<float>(positions[i].x_offset) / 64.f;
        g.offsetY = -static_cast<float>(positions[i].y_offset) / 64.f;
        g.ascent = ascent;
        g.descent = descent;
        g.hasColor = !style.colors.empty();
        if (g.hasColor) g.color = style.colors.back();
        const char c = infos[i].cluster < run.size() ? run[infos[i].cluster] : '\0';
        if (c == ' ' || c == '\t') {
            g.kind = GlyphKind::Space;
        } else {
            g.atlas = atlas_.Find(*face, size, infos[i].codepoint);
        }
        out.glyphs.push_back(g);
    }
}

// Splits the shaped glyphs into lines no wider than maxWidth: at the last space that has ink
// before it on the line, else between glyphs; and at every newline.
void TextEngine::Break(const ShapedText& shaped, float maxWidth) {
    lines_.clear();
    const std::vector<ShapedGlyph>& glyphs = shaped.glyphs;
    const auto n = static_cast<std::uint32_t>(glyphs.size());
    std::uint32_t begin = 0;
    float pen = 0.f;
    int lineLeft = 0;
    bool inkOnLine = false;
    std::uint32_t lastBreak = 0;  // 0: no space with ink before it on this line
    auto endLine = [&](std::uint32_t end, std::uint32_t metricsFrom) {
        LineSpan line{begin, end, 0, 0};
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
        lineLeft = 0;
        inkOnLine = false;
        lastBreak = 0;
        for (std::uint32_t i = start; i < upTo; ++i) {
            int left, right;
            if (Ink(glyphs[i], pen, left, right)) {
                lineLeft = std::min(lineLeft, left);
                inkOnLine = true;
            }
            pen += glyphs[i].advance;
        }
    };
    for (std::uint32_t i = 0; i < n; ++i) {
        const ShapedGlyph& g = glyphs[i];
        if (g.kind == GlyphKind::Newline) {
            endLine(i, i);
            restart(i + 1, i + 1);
            continue;
        }
        if (g.kind == GlyphKind::Space) {
            pen += g.advance;
            if (inkOnLine) lastBreak = i + 1;
            continue;
        }
        int left, right;
        while (inkOnLine && Ink(g, pen, left, right) &&
               static_cast<float>(right - std::min(lineLeft, left)) > maxWidth + kFitSlack) {
            const std::uint32_t at = lastBreak > begin ? lastBreak : i;
            endLine(at, at);
            restart(at, i);
        }
        if (Ink(g, pen, left, right)) {
            lineLeft = std::min(lineLeft, left);
            inkOnLine = true;
        }
        pen += g.advance;
    }
    const std::uint32_t previous = n > 0 && glyphs[n - 1].kind == GlyphKind::Newline ? n - 1 : n;
    endLine(n, previous);
}

float Along(int align, float room) {
    return std::floor(static_cast<float>(align) * 0.5f * room);
}

void TextEngine::Layout(const TextRequest& request, TextLayout& out) {
    out.glyphs.clear();
    out.lines.clear();
    out.lineCount = 0;
    out.size = {0.f, 0.f};
    out.overflow = false;
    out.atlasSize = atlas_.Size();
    if (request.text.empty()) return;
    const int size = std::clamp(request.fontSize, 1, kMaxFontSize);
    const ShapedText* shaped = Shape(request, size);
    out.atlasSize = atlas_.Size();
    if (!shaped) return;

    const bool wraps = request.wrap && request.boxSize.x > 0.f;
    Break(*shaped, wraps ? request.boxSize.x : std::numeric_limits<float>::infinity());

    // Each line's baseline and ink extent, from the top of the first line and its pen.
    struct Extent {
        int left = 0, right = 0;
        float baseline = 0.f;
    };
    const std::vector<ShapedGlyph>& glyphs = shaped->glyphs;
    float baseline = 0.f, width = 0.f;
    for (std::size_t l = 0; l < lines_.size(); ++l) {
        const LineSpan& line = lines_[l];
        baseline += l == 0 ? line.ascent
                           : std::round(static_cast<float>(lines_[l - 1].descent + line.ascent) *
                                        request.lineSpacing);
        int left = 0, right = 0;
        float pen = 0.f;
        for (std::uint32_t i = line.begin; i < line.end; ++i) {
            int gl, gr;
            if (Ink(glyphs[i], pen, gl, gr)) {
                left = std::min(left, gl);
                right = std::max(right, gr);
            }
            pen += glyphs[i].advance;
        }
        TextLine t;
        t.baseline = baseline;
        t.min = {static_cast<float>(left), baseline - line.ascent};
        t.max = {static_cast<float>(right), baseline + line.descent};
        out.lines.push_back(t);
        width = std::max(width, static_cast<float>(right - left));
    }
    const float height = out.lines.back().max.y;
    const float boxWidth = request.boxSize.x > 0.f ? request.boxSize.x : width;
    const float boxHeight = request.boxSize.y > 0.f ? request.boxSize.y : height;
    const float top = Along(static_cast<int>(request.vertical), boxHeight - height);

    const glm::vec2 atlasSize = atlas_.Size();
    for (std::size_t l = 0; l < lines_.size(); ++l) {
        const LineSpan& line = lines_[l];
        TextLine& t = out.lines[l];
        const float lineWidth = t.max.x - t.min.x;
        const float x0 =
            Along(static_cast<int>(request.horizontal), boxWidth - lineWidth) - t.min.x;
        t.firstGlyph = static_cast<int>(out.glyphs.size());
        float pen = 0.f;
        for (std::uint32_t i = line.begin; i < line.end; ++i) {
            const ShapedGlyph& g = glyphs[i];
            int left, right;
            if (Ink(g, pen, left, right)) {
                const AtlasGlyph& a = atlas_.Glyph(g.atlas);
                GlyphQuad q;
                q.min = {x0 + static_cast<float>(left),
                         top + t.baseline + std::round(g.offsetY) - static_cast<float>(a.top)};
                q.max = q.min + glm::vec2(a.w, a.h);
                q.uvMin = glm::vec2(a.x, a.y) / atlasSize;
                q.uvMax = glm::vec2(a.x + a.w, a.y + a.h) / atlasSize;
                q.color = g.hasColor ? g.color : request.color;
                out.glyphs.push_back(q);
            }
            pen += g.advance;
        }
        t.glyphCount = static_cast<int>(out.glyphs.size()) - t.firstGlyph;
        t.baseline += top;
        t.min += glm::vec2(x0, top);
        t.max += glm::vec2(x0, top);
    }
    out.lineCount = static_cast<int>(out.lines.size());
    out.size = {width, height};
    out.overflow = (request.boxSize.x > 0.f && width > request.boxSize.x + kFitSlack) ||
                   (request.boxSize.y > 0.f && height > request.boxSize.y + kFitSlack);
}

}  // namespace

void LayoutText(const TextRequest& request, TextLayout& out) {
    Engine().Layout(request, out);
}

glm::vec2 PreferredTextSize(const TextRequest& request) {
    static TextLayout scratch;
    TextRequest unwrapped = request;
    unwrapped.wrap = false;
    unwrapped.boxSize = {0.f, 0.f};
    Engine().Layout(unwrapped, scratch);
    return scratch.size;
}

const std::shared_ptr<Texture>& GlyphAtlas() {
    return Engine().GetAtlas().AtlasTexture();
}

void ResetFonts() {
    Engine().Reset();
}

}  // namespace engine
