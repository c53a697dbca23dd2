/*
 * Checks how a single rich text tag is recognised and measured, and how the colour values inside
 * tags are read. Both tests run a table through one parser call per row. ReadRichTextTag takes the
 * text and a start position and fills in a tag when it returns true; ParseTagColor fills in a
 * colour in the same way.
 */
#include "engine/font/RichTextTags.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace engine {
namespace {

using Kind = RichTextTag::Kind;

TEST(RichTextTags, ReadsTheTagsTheLayoutAppliesAndNothingElse) {
    struct Case {
        std::string_view text;
        std::optional<Kind> kind;  // none: not a tag
        bool closing = false;
    };
    const Case cases[] = {
        {"<b>", Kind::Bold},
        {"</b>", Kind::Bold, true},
        {"<B>", Kind::Bold},
        {"<i>", Kind::Italic},
        {"</I>", Kind::Italic, true},
        {"<color=red>", Kind::Color},
        {"<Color=#FFF>", Kind::Color},
        {"</color>", Kind::Color, true},
        {"<#00FF00>", Kind::Color},
        {"<size=40>", Kind::Size},
        {"</size>", Kind::Size, true},
        {"<b=1>", std::nullopt},
        {"</b=1>", std::nullopt},
        {"< b>", std::nullopt},
        {"<b", std::nullopt},
        {"<u>", std::nullopt},
        {"<bold>", std::nullopt},
        {"<color=>", std::nullopt},
        {"<color=reddish>", std::nullopt},
        {"<color=#12345>", std::nullopt},
        {"<color=#GG0000>", std::nullopt},
        {"<#GG0000>", std::nullopt},
        {"<size=0>", std::nullopt},
        {"<size=501>", std::nullopt},
        {"<size=12px>", std::nullopt},
        {"<size=-3>", std::nullopt},
        {"<>", std::nullopt},
        {"</>", std::nullopt},
    };
    for (const Case& c : cases) {
        RichTextTag tag;
        const bool read = ReadRichTextTag(c.text, 0, tag);
        EXPECT_EQ(read, c.kind.has_value()) << c.text;
        // A row that expects no tag ends here, as does one that was wrongly refused: there is
        // nothing in tag to compare then.
        if (!read || !c.kind) continue;
        EXPECT_EQ(tag.kind, *c.kind) << c.text;
        EXPECT_EQ(tag.closing, c.closing) << c.text;
        EXPECT_EQ(tag.length, c.text.size()) << c.text;
    }
    // A tag is read where it starts, up to its own '>'.
    RichTextTag tag;
    // The tag starts at index 2 and "<size=12>" has 9 characters, so the length stops before "c>"
    // although a second '>' follows.
    EXPECT_TRUE(ReadRichTextTag("ab<size=12>c>", 2, tag));
    EXPECT_EQ(tag.length, 9u);
    EXPECT_EQ(tag.size, 12);
    EXPECT_FALSE(ReadRichTextTag("ab<size=12>", 0, tag));
    EXPECT_FALSE(ReadRichTextTag("<color=<b>", 0, tag));
}

TEST(RichTextTags, ReadsColoursInEveryForm) {
    struct Case {
        std::string_view value;
        Color color;
    };
    // Three, six and eight hex digits are all read: "#F00" gives a full red of 1, and the last
    // pair of "#0000FF80" is alpha, 0x80 = 128 of 255.
    const Case cases[] = {
        {"#F00", {1, 0, 0, 1}},
        {"#00ff00", {0, 1, 0, 1}},
        {"#0000FF80", {0, 0, 1, 128 / 255.f}},
        {"white", {1, 1, 1, 1}},
        {"Grey", {0.5f, 0.5f, 0.5f, 1}},
        {"transparent", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Color color;
        ASSERT_TRUE(ParseTagColor(c.value, color)) << c.value;
        // The tolerance is fine enough to tell grey 0.5 from the byte value 128/255, about 0.502.
        EXPECT_NEAR(color.r, c.color.r, 1e-3) << c.value;
        EXPECT_NEAR(color.g, c.color.g, 1e-3) << c.value;
        EXPECT_NEAR(color.b, c.color.b, 1e-3) << c.value;
        EXPECT_NEAR(color.a, c.color.a, 1e-3) << c.value;
    }
}

}  // namespace
}  // namespace engine
