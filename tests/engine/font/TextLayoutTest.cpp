/*
 * Checks the text layout from request to quads: wrapping, alignment, tags, scaling, right-to-left
 * text, bad input, the growing glyph atlas and missing fonts. A test fills a TextRequest,
 * LayoutText turns it into lines and glyph quads, and the lines refer to ranges of the one glyph
 * array. Quads carry positions in box units, with y growing downwards, and uv coordinates into the
 * atlas that GlyphAtlas hands out. The atlas and the loaded fonts outlive a single layout, so uv
 * values of two layouts are comparable only while the atlas keeps its size.
 */
#include "engine/font/TextLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/content/Texture.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "tests/engine/font/TextPicture.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

using test::TextPicture;

constexpr std::string_view kSentence = "The quick brown fox jumps over the lazy dog";

// The default box of zero sets no width to wrap at, which the tests use to measure a text at its
// natural size.
TextRequest Request(std::string_view text, glm::vec2 box = {0.f, 0.f}, int size = 20) {
    TextRequest r;
    r.text = text;
    r.boxSize = box;
    r.fontSize = size;
    return r;
}

TextLayout Layout(const TextRequest& r) {
    TextLayout layout;
    LayoutText(r, layout);
    return layout;
}

// The horizontal extent of the quads of one line.
std::pair<float, float> LineInk(const TextLayout& layout, int line) {
    const TextLine& l = layout.lines[static_cast<std::size_t>(line)];
    // Both start far beyond any coordinate, so the first quad sets them. A line without glyphs
    // gives back left greater than right, so callers should pass lines that have glyphs.
    float left = 1e9f, right = -1e9f;
    for (int i = l.firstGlyph; i < l.firstGlyph + l.glyphCount; ++i) {
        left = std::min(left, layout.glyphs[static_cast<std::size_t>(i)].min.x);
        right = std::max(right, layout.glyphs[static_cast<std::size_t>(i)].max.x);
    }
    return {left, right};
}

float Height(const GlyphQuad& q) {
    return q.max.y - q.min.y;
}

TEST(TextLayout, EveryGlyphLiesInsideItsBoxWhateverTheAlignment) {
    struct Case {
        HorizontalAlign h;
        VerticalAlign v;
        glm::vec2 box;
    };
    // The odd and fractional sizes matter: aligning in 181 or 121.5 pixels can give offsets that
    // are not whole, and the quads must still land on whole pixels inside the box. The box 31
    // pixels high has room for a single line at size 20.
    const Case cases[] = {
        {HorizontalAlign::Left, VerticalAlign::Top, {300, 200}},
        {HorizontalAlign::Center, VerticalAlign::Middle, {300, 200}},
        {HorizontalAlign::Right, VerticalAlign::Bottom, {300, 200}},
        {HorizontalAlign::Right, VerticalAlign::Top, {181, 151}},
        {HorizontalAlign::Center, VerticalAlign::Bottom, {121.5f, 400}},
        {HorizontalAlign::Left, VerticalAlign::Middle, {640, 31}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "align " << static_cast<int>(c.h) << "," << static_cast<int>(c.v) << " box "
                     << c.box.x << "x" << c.box.y);
        TextRequest r = Request(kSentence, c.box);
        r.horizontal = c.h;
        r.vertical = c.v;
        const TextLayout layout = Layout(r);
        ASSERT_EQ(layout.glyphs.size(), 35u);  // every letter, no spaces
        EXPECT_FALSE(layout.overflow);
        for (const GlyphQuad& q : layout.glyphs) {
            EXPECT_GE(q.min.x, 0.f);
            EXPECT_GE(q.min.y, 0.f);
            EXPECT_LE(q.max.x, c.box.x);
            EXPECT_LE(q.max.y, c.box.y);
            EXPECT_LT(q.min.x, q.max.x);
            EXPECT_LT(q.min.y, q.max.y);
            EXPECT_GE(q.uvMin.x, 0.f);
            EXPECT_GE(q.uvMin.y, 0.f);
            EXPECT_LE(q.uvMax.x, 1.f);
            EXPECT_LE(q.uvMax.y, 1.f);
            EXPECT_EQ(q.min.x, std::floor(q.min.x)) << "quads sit on whole pixels";
            EXPECT_EQ(q.min.y, std::floor(q.min.y));
        }
        // The uv values are fractions of this size, so a layout has to report the size the atlas
        // had when they were worked out.
        EXPECT_EQ(layout.atlasSize, glm::ivec2(GlyphAtlas()->Width(), GlyphAtlas()->Height()));
    }
}

TEST(TextLayout, WrapsAtSpacesAndALongerTextTakesMoreLines) {
    const glm::vec2 box{200, 400};
    const TextLayout shorter = Layout(Request("The quick brown fox", box));
    const TextLayout longer = Layout(Request(kSentence, box));
    EXPECT_GE(shorter.lineCount, 1);
    EXPECT_GT(longer.lineCount, shorter.lineCount);
    EXPECT_EQ(longer.lineCount, static_cast<int>(longer.lines.size()));
    // Lines break between words: each line's glyphs are whole words of the sentence.
    std::size_t glyphs = 0;
    for (const TextLine& line : longer.lines) glyphs += static_cast<std::size_t>(line.glyphCount);
    EXPECT_EQ(glyphs, longer.glyphs.size());
    for (std::size_t l = 1; l < longer.lines.size(); ++l) {
        EXPECT_GT(longer.lines[l].baseline, longer.lines[l - 1].baseline);
        EXPECT_LE(longer.lines[l].max.x - longer.lines[l].min.x, box.x);
    }
    // Without wrapping it is one line, wider than the box, which is reported.
    TextRequest r = Request(kSentence, box);
    r.wrap = false;
    const TextLayout unwrapped = Layout(r);
    EXPECT_EQ(unwrapped.lineCount, 1);
    EXPECT_GT(unwrapped.size.x, box.x);
    EXPECT_TRUE(unwrapped.overflow);
}

TEST(TextLayout, ExplicitNewlinesStartLinesAndEmptyLinesKeepTheirHeight) {
    const TextLayout layout = Layout(Request("one\ntwo\n\nfour\n", {400, 400}));
    ASSERT_EQ(layout.lineCount, 5);
    const int counts[] = {3, 3, 0, 4, 0};
    for (int l = 0; l < 5; ++l) EXPECT_EQ(layout.lines[l].glyphCount, counts[l]) << l;
    const float pitch = layout.lines[1].baseline - layout.lines[0].baseline;
    EXPECT_GT(pitch, 20.f);
    EXPECT_LT(pitch, 26.f);
    for (int l = 1; l < 5; ++l)
        EXPECT_FLOAT_EQ(layout.lines[l].baseline - layout.lines[l - 1].baseline, pitch);
    EXPECT_FLOAT_EQ(layout.size.y, layout.lines[4].max.y);
    // "\r\n" is a newline too, and line spacing spreads the lines.
    TextRequest r = Request("one\r\ntwo", {400, 400});
    // Three letters on each line; the carriage return must not show up as a seventh glyph.
    EXPECT_EQ(Layout(r).glyphs.size(), 6u);
    r.lineSpacing = 2.f;
    const TextLayout spaced = Layout(r);
    EXPECT_NEAR(spaced.lines[1].baseline - spaced.lines[0].baseline, 2 * pitch, 1.f);
}

TEST(TextLayout, AWordLongerThanTheBoxBreaksBetweenGlyphs) {
    const glm::vec2 box{60, 300};
    const TextLayout layout = Layout(Request("Supercalifragilistic ok", box));
    EXPECT_GE(layout.lineCount, 4);
    for (const GlyphQuad& q : layout.glyphs) {
        EXPECT_GE(q.min.x, 0.f);
        EXPECT_LE(q.max.x, box.x);
    }
    std::size_t glyphs = 0;
    for (const TextLine& line : layout.lines) {
        EXPECT_GT(line.glyphCount, 0);  // no empty line where the word broke
        glyphs += static_cast<std::size_t>(line.glyphCount);
    }
    // 20 letters of the long word and 2 of "ok"; the space has no quad.
    EXPECT_EQ(glyphs, 22u);
    // A box narrower than one glyph still shows every glyph, one per line.
    const TextLayout narrow = Layout(Request("abc", {2, 300}));
    EXPECT_EQ(narrow.lineCount, 3);
    EXPECT_TRUE(narrow.overflow);
}

TEST(TextLayout, BoldGlyphsAreWiderThanRegularOnesAndItalicLeans) {
    TextRequest r = Request("Catalogue");
    const float regular = Layout(r).size.x;
    r.bold = true;
    const float bold = Layout(r).size.x;
    EXPECT_GT(bold, regular * 1.05f);
    TextRequest rich = Request("<b>Catalogue</b>");
    rich.richText = true;
    EXPECT_FLOAT_EQ(Layout(rich).size.x, bold);
    // The oblique face is another face: its glyphs differ from the regular ones.
    r.bold = false;
    r.italic = true;
    const TextLayout italic = Layout(r);
    r.italic = false;
    const TextLayout upright = Layout(r);
    ASSERT_EQ(italic.glyphs.size(), upright.glyphs.size());
    EXPECT_NE(italic.glyphs[0].uvMin, upright.glyphs[0].uvMin);
}

TEST(TextLayout, ColourAndSizeTagsChangeTheGlyphs) {
    TextRequest r = Request(
        "<color=#FF0000>R</color>W<color=blue>B<color=#00FF0080>G</color>B</color>"
        "<size=40>H</size>H<#00FFFF>C</color>");
    r.richText = true;
    r.color = {1, 1, 1, 1};
    const TextLayout layout = Layout(r);
    ASSERT_EQ(layout.glyphs.size(), 8u);
    // One entry per visible letter: R W B G B H H C. Tags nest, so closing the green inside the
    // blue gives blue back, not the white of the request; the last colour is opened by the short
    // form and closed by the ordinary tag.
    const Color expected[] = {{1, 0, 0, 1}, {1, 1, 1, 1}, {0, 0, 1, 1}, {0, 1, 0, 128 / 255.f},
                              {0, 0, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {0, 1, 1, 1}};
    for (std::size_t i = 0; i < 8; ++i) {
        const Color& c = layout.glyphs[i].color;
        EXPECT_NEAR(c.r, expected[i].r, 1e-3) << i;
        EXPECT_NEAR(c.g, expected[i].g, 1e-3) << i;
        EXPECT_NEAR(c.b, expected[i].b, 1e-3) << i;
        EXPECT_NEAR(c.a, expected[i].a, 1e-3) << i;
    }
    // <size=40>H is twice the height of the H at 20 pixels, on the same baseline.
    const GlyphQuad& big = layout.glyphs[5];
    const GlyphQuad& small = layout.glyphs[6];
    EXPECT_NEAR(Height(big), 2 * Height(small), 2.f);
    EXPECT_FLOAT_EQ(big.max.y, small.max.y);
    // The line is as tall as its biggest glyphs.
    EXPECT_GT(layout.size.y, Layout(Request("H")).size.y * 1.8f);
}

TEST(TextLayout, UnknownTagsAndPlainTextsShowTheirAngleBrackets) {
    const std::string text = "<u>x</u> <size=big>y <b=1> <color=nope> </ b>";
    TextRequest rich = Request(text);
    rich.richText = true;
    const std::size_t plainGlyphs = Layout(Request(text)).glyphs.size();
    // Equal counts mean that not one of these brackets was swallowed as a tag.
    EXPECT_EQ(Layout(rich).glyphs.size(), plainGlyphs);
    EXPECT_EQ(Layout(Request("<b>x</b>")).glyphs.size(), 8u);  // not rich: tags are text
}

TEST(TextLayout, AlignedLinesMeetTheBoxEdgesAndCentre) {
    const glm::vec2 box{400, 300};
    TextRequest r = Request("Spritz\nCampari soda\nAmaro", box, 24);
    r.horizontal = HorizontalAlign::Right;
    r.vertical = VerticalAlign::Bottom;
    const TextLayout right = Layout(r);
    ASSERT_EQ(right.lineCount, 3);
    for (int l = 0; l < 3; ++l) EXPECT_NEAR(LineInk(right, l).second, box.x, 1.f) << l;
    EXPECT_NEAR(right.lines[2].max.y, box.y, 1.f);

    r.horizontal = HorizontalAlign::Center;
    r.vertical = VerticalAlign::Middle;
    const TextLayout centred = Layout(r);
    for (int l = 0; l < 3; ++l) {
        const auto [left, rightEdge] = LineInk(centred, l);
        // Centred means equal margins: with ink from 150 to 250 in the box 400 wide, left is 150
        // and 400 - 250 is 150 too.
        EXPECT_NEAR(left, box.x - rightEdge, 1.f) << l;
    }
    EXPECT_NEAR(centred.lines[0].min.y, box.y - centred.lines[2].max.y, 1.f);

    r.horizontal = HorizontalAlign::Left;
    r.vertical = VerticalAlign::Top;
    const TextLayout left = Layout(r);
    // Two pixels of slack, because a letter's ink may begin a little after the pen position.
    for (int l = 0; l < 3; ++l) EXPECT_NEAR(LineInk(left, l).first, 0.f, 2.f) << l;
    EXPECT_FLOAT_EQ(left.lines[0].min.y, 0.f);
}

TEST(TextLayout, ThePreferredSizeHoldsTheTextUnwrapped) {
    const TextRequest r = Request(kSentence, {}, 18);
    const glm::vec2 preferred = PreferredTextSize(r);
    EXPECT_GT(preferred.x, 300.f);
    EXPECT_LT(preferred.x, 450.f);
    EXPECT_GT(preferred.y, 18.f);
    EXPECT_LT(preferred.y, 26.f);
    // The box is exactly as wide as the text, so the wrap and overflow checks must accept a text
    // that just fits; a strict comparison or a stray rounding would break the line.
    TextRequest boxed = Request(kSentence, preferred, 18);
    const TextLayout fitted = Layout(boxed);
    EXPECT_EQ(fitted.lineCount, 1);
    EXPECT_FALSE(fitted.overflow);
    EXPECT_EQ(fitted.size, preferred);
    EXPECT_NEAR(PreferredTextSize(Request("a\nb", {}, 18)).y, 2 * preferred.y, 1.f);
    EXPECT_GT(PreferredTextSize(Request(kSentence, {}, 36)).x, 1.9f * preferred.x);
}

// A canvas scale changes the pixels, not the layout: the lines break alike at every scale,
// so a text keeps its lines in a box of its preferred size, and its glyphs stay in the box.
TEST(TextLayout, AScaledLayoutKeepsItsLinesAndPutsGlyphsOnScreenPixels) {
    // Chosen for what could upset the widths: a bold face from a tag, kerned capitals, an accent,
    // a newline and a long line. Five texts at the sizes 11, 14, 17, 20 and 23 and six scales give
    // 150 layouts.
    const std::string_view texts[] = {"Accademia Carrara", "<b>12</b> EUR", "WAVE mm ii",
                                      "Città Alta, the upper town\nof Bergamo", kSentence};
    for (std::string_view text : texts) {
        for (int size = 11; size <= 23; size += 3) {
            TextRequest r = Request(text, {}, size);
            r.richText = true;
            const glm::vec2 preferred = PreferredTextSize(r);
            const int lines = Layout(r).lineCount;
            for (float scale : {1.f, 1.25f, 1.5f, 2.f, 2.75f, 3.f}) {
                SCOPED_TRACE(testing::Message() << text << " at " << size << " scale " << scale);
                TextRequest scaled = r;
                // The box stays in unscaled units while only the scale changes. If advances were
                // rounded per scale, a text could outgrow its preferred width by a fraction and
                // wrap.
                scaled.boxSize = preferred;
                scaled.scale = scale;
                scaled.horizontal = HorizontalAlign::Right;
                const TextLayout layout = Layout(scaled);
                EXPECT_EQ(layout.lineCount, lines);
                EXPECT_EQ(layout.size, preferred);
                for (const GlyphQuad& q : layout.glyphs) {
                    EXPECT_GE(q.min.x, 0.f);
                    EXPECT_LE(q.max.x, preferred.x + 1e-3f);
                    EXPECT_GE(q.min.y, -1.f / scale);  // an accent may reach a pixel higher
                    EXPECT_LE(q.max.y, preferred.y + 1e-3f);
                    // Quads are in box units, so only the scaled position is whole: at scale 1.5 a
                    // quad on pixel 2 has a min of 1.333.
                    const glm::vec2 pixel = q.min * scale;
                    EXPECT_NEAR(pixel.x, std::round(pixel.x), 1e-3f);
                    EXPECT_NEAR(pixel.y, std::round(pixel.y), 1e-3f);
                }
            }
        }
    }
    // Rasterised at the scale: the glyphs are as large in box units, with more pixels.
    TextRequest r = Request("H", {}, 20);
    const GlyphQuad one = Layout(r).glyphs[0];
    r.scale = 2.f;
    const GlyphQuad two = Layout(r).glyphs[0];
    EXPECT_NEAR(Height(two), Height(one), 1.f);
    // The uv span times the atlas height is the glyph's height in texels, which must double with
    // the scale although the quad itself keeps its size.
    EXPECT_NEAR((two.uvMax.y - two.uvMin.y) * GlyphAtlas()->Height(), 2 * Height(one), 2.f);
}

// A right-to-left text breaks between its words as read (the first word on the first line)
// and each line runs from right to left.
TEST(TextLayout, RightToLeftTextsBreakAsTheyAreRead) {
    const std::string first = "\u05E9\u05DC\u05D5\u05DD";   // shalom
    const std::string second = "\u05E2\u05D5\u05DC\u05DD";  // olam
    const TextLayout word = Layout(Request(first, {}, 30));
    ASSERT_EQ(word.glyphs.size(), 4u);
    // Each Hebrew letter takes two bytes in UTF-8, so the first two bytes are one letter.
    const TextLayout letter = Layout(Request(first.substr(0, 2), {}, 30));  // its first letter
    ASSERT_EQ(letter.glyphs.size(), 1u);
    // The first letter read is the rightmost.
    float rightmost = -1e9f;
    glm::vec2 rightmostUv{0.f};
    for (const GlyphQuad& q : word.glyphs) {
        if (q.max.x > rightmost) {
            rightmost = q.max.x;
            rightmostUv = q.uvMin;
        }
    }
    EXPECT_EQ(rightmostUv, letter.glyphs[0].uvMin);

    // Four pixels more than the first word: enough for it, too little for the second as well, so
    // the break must fall between them.
    const TextLayout both = Layout(Request(first + " " + second, {word.size.x + 4.f, 200}, 30));
    ASSERT_EQ(both.lineCount, 2);
    ASSERT_EQ(both.lines[0].glyphCount, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(both.glyphs[i].uvMin, word.glyphs[i].uvMin) << i;
}

TEST(TextLayout, EmptyAndInvalidTextsAreHandled) {
    TextLayout layout = Layout(Request(kSentence, {300, 300}));
    LayoutText(Request(""), layout);  // the same layout, emptied
    EXPECT_TRUE(layout.glyphs.empty());
    EXPECT_TRUE(layout.lines.empty());
    // An empty text has no line at all, whereas a text ending in a newline gets an empty last
    // line.
    EXPECT_EQ(layout.lineCount, 0);
    EXPECT_EQ(layout.size, glm::vec2(0.f));
    EXPECT_EQ(PreferredTextSize(Request("")), glm::vec2(0.f));

    // Bytes that never occur in UTF-8, sequences cut short after one or two bytes, an overlong
    // form and a surrogate half, and a zero byte in the middle, which needs the explicit length 3
    // to get into the string.
    const std::string invalid[] = {"\xff\xfe", "ab\xc3", "\xe2\x82", "\xc0\x80 x \xed\xa0\x80",
                                   std::string("a\0b", 3)};
    for (const std::string& text : invalid) {
        TextRequest r = Request(text, {200, 100});
        r.richText = true;
        const TextLayout l = Layout(r);
        EXPECT_EQ(l.lineCount, 1) << testing::PrintToString(text);
        for (const GlyphQuad& q : l.glyphs) EXPECT_LE(q.max.x, 200.f);
    }
    // Sizes out of range are clamped, never a crash or a huge glyph.
    EXPECT_GT(PreferredTextSize(Request("x", {}, 0)).y, 0.f);
    EXPECT_LT(PreferredTextSize(Request("x", {}, 100000)).y, 700.f);
}

TEST(TextLayout, TheAtlasGrowsKeepingItsGlyphs) {
    const std::shared_ptr<Texture>& atlas = GlyphAtlas();
    const TextLayout first = Layout(Request("Bergamo", {}, 30));
    const glm::ivec2 before = first.atlasSize;
    const GlyphQuad q = first.glyphs[0];
    // Copies out the alpha bytes of one glyph. The uv values are turned back into pixels with the
    // atlas size they were made for, rounded because the fractions are not exact. With four bytes
    // per pixel and alpha last, pixel x 10, y 2 of an atlas 512 wide is read at (2 * 512 + 10) * 4
    // + 3 = 4139.
    auto coverage = [&](const GlyphQuad& g, glm::ivec2 size) {
        std::vector<std::uint8_t> alpha;
        const int x0 = static_cast<int>(std::lround(g.uvMin.x * size.x));
        const int y0 = static_cast<int>(std::lround(g.uvMin.y * size.y));
        const int x1 = static_cast<int>(std::lround(g.uvMax.x * size.x));
        const int y1 = static_cast<int>(std::lround(g.uvMax.y * size.y));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                alpha.push_back(
                    atlas->Pixels()[(static_cast<std::size_t>(y) * size.x + x) * 4 + 3]);
        return alpha;
    };
    // Has to be read before the atlas grows: the width is also the length of a row, so the old
    // size would no longer fit the pixels afterwards.
    const std::vector<std::uint8_t> pixels = coverage(q, before);
    // Rules out a blank cell, with which the comparison after the growth would prove nothing.
    EXPECT_GT(*std::max_element(pixels.begin(), pixels.end()), 200);

    const std::uint64_t version = atlas->gpu.Version();
    for (int size = 60; size <= 160; size += 20) Layout(Request(kSentence, {}, size));
    const TextLayout again = Layout(Request("Bergamo", {}, 30));
    EXPECT_GT(again.atlasSize.x * again.atlasSize.y, before.x * before.y);
    EXPECT_EQ(again.atlasSize, glm::ivec2(atlas->Width(), atlas->Height()));
    EXPECT_GT(atlas->gpu.Version(), version);
    // The uv values can differ from the first ones, being fractions of a larger atlas, but they
    // must lead to the same pixels.
    EXPECT_EQ(coverage(again.glyphs[0], again.atlasSize), pixels);
    EXPECT_EQ(again.glyphs[0].min, q.min);
}

TEST(TextLayout, AMissingFontIsReportedOnceAndTextsLayOutToNothing) {
    vireo::test::TempDir dir;
    Resources::SetRoot(dir.Path());
    // Drops faces that are already loaded; otherwise the texts could still lay out and the empty
    // root would go unnoticed.
    ResetFonts();
    LogCapture log;
    EXPECT_TRUE(Layout(Request(kSentence, {300, 300})).glyphs.empty());
    EXPECT_EQ(PreferredTextSize(Request(kSentence)), glm::vec2(0.f));
    EXPECT_EQ(Layout(Request("again")).lineCount, 0);
    EXPECT_EQ(log.Count("The font Fonts/DejaVuSans.ttf could not be loaded"), 1);

    // Only a bold face missing: bold texts use the regular face, with one error.
    Resources::ResetRoot();
    // Looked up while the default root is back in place, since the next root is built from a copy
    // of this file.
    const std::filesystem::path regular = *Resources::Find("Fonts/DejaVuSans.ttf");
    std::filesystem::create_directories(dir.Path() / "Fonts");
    std::filesystem::copy_file(regular, dir.Path() / "Fonts" / "DejaVuSans.ttf");
    Resources::SetRoot(dir.Path());
    ResetFonts();
    log.Clear();
    TextRequest r = Request("Catalogue");
    const float width = Layout(r).size.x;
    r.bold = true;
    EXPECT_FLOAT_EQ(Layout(r).size.x, width);
    EXPECT_FLOAT_EQ(Layout(r).size.x, width);
    EXPECT_EQ(log.Count("The font Fonts/DejaVuSans-Bold.ttf could not be loaded"), 1);
}

TEST(TextLayout, APictureOfALayoutReadsRight) {
    const glm::vec2 box{360, 150};
    TextRequest r = Request(
        "<b>Città Alta</b> <color=#FFC040>4.5 km</color>\nThe upper town, reached by the "
        "<i>funicular</i> from the lower town. AVAWAY kerning.",
        box, 20);
    r.richText = true;
    const TextLayout layout = Layout(r);
    // Ten pixels of margin on each side, so the 360 by 150 box gives a picture of 380 by 170 and
    // the layout is drawn from 10,10.
    TextPicture picture(static_cast<int>(box.x) + 20, static_cast<int>(box.y) + 20);
    picture.Outline({10, 10}, box + 10.f, 0x606060FF);
    picture.Draw(layout, {10, 10});
    EXPECT_TRUE(picture.WritePng(testing::TempDir() + "vireo-text-layout.png"));
    EXPECT_TRUE(picture.WritePng("/tmp/vireo-text-layout.png"));
    // The same at twice the pixels: the same lines, sharper.
    r.scale = 2.f;
    const TextLayout sharp = Layout(r);
    EXPECT_EQ(sharp.lineCount, layout.lineCount);
    TextPicture big(2 * picture.Width(), 2 * picture.Height());
    big.Outline({20, 20}, 2.f * box + 20.f, 0x606060FF);
    // The layout is still in box units; the picture is given the scale so that the quads fill
    // twice the pixels.
    big.Draw(sharp, {20, 20}, 2.f);
    EXPECT_TRUE(big.WritePng("/tmp/vireo-text-layout-2x.png"));

    EXPECT_GE(layout.lineCount, 3);
    EXPECT_FALSE(layout.overflow);
    // Ink only inside the box, and on every line's row of pixels.
    int inside = 0;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const bool inBox = x >= 10 && y >= 10 && x < 10 + box.x && y < 10 + box.y;
            if (!inBox) continue;
            inside += picture.Ink(x, y) > 64;
        }
    }
    EXPECT_GT(inside, 1500);
    for (const TextLine& line : layout.lines) {
        // Margin, then baseline, then five pixels up: a baseline of 19 is looked at in row 24.
        const int y = 10 + static_cast<int>(line.baseline) - 5;  // through the x-height
        int ink = 0;
        for (int x = 0; x < picture.Width(); ++x) ink += picture.Ink(x, y) > 64;
        EXPECT_GT(ink, 20) << "line at " << line.baseline;
    }
    // The distance is drawn in its colour: some pixel of its first glyph is orange.
    const GlyphQuad& four = layout.glyphs[9];  // "Città Alta" is 9 glyphs
    // Edge pixels are blended with the background, so only a fully covered one has the exact
    // colour, and one is enough.
    bool orange = false;
    for (int y = static_cast<int>(four.min.y); y < static_cast<int>(four.max.y); ++y)
        for (int x = static_cast<int>(four.min.x); x < static_cast<int>(four.max.x); ++x)
            orange |= picture.At(10 + x, 10 + y) == 0xFFC040FF;
    EXPECT_TRUE(orange);
    // Kerning: V sits closer to A than H does (their own bearings taken out).
    auto gap = [](std::string_view pair) {
        const TextLayout both = Layout(Request(pair, {}, 100));
        const TextLayout alone = Layout(Request(pair.substr(1), {}, 100));
        return both.glyphs[1].min.x - both.glyphs[0].min.x - alone.glyphs[0].min.x;
    };
    EXPECT_LT(gap("AV"), gap("AH") - 2.f);
}

}  // namespace
}  // namespace engine
