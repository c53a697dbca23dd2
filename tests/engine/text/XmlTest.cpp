// The XML reader: text content without markup, depth of the element tree, encodings and
// the documents it refuses.
#include "engine/text/Xml.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

// Checks what ParseXml makes of a document: a tree of elements cut off at a given depth, each with
// its attributes and the joined text of all it contains. The depth argument counts levels of
// children below the root, and text from deeper levels still reaches the elements that are kept.
// Other tests cover refusal with an error message, unusual references, encodings and very deep
// nesting.
TEST(XmlTest, ElementsKeepTheirTextWithoutMarkup) {
    const auto root = ParseXml(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE English>
<!-- user-interface texts -->
<English lang="en" kind="table">
  <plain>Start</plain>
  <marked>Press <b>Start</b> to <i>begin <u>now</u></i>!</marked>
  <escaped>Fish &amp; chips &lt;3 &#x263A; &#233;</escaped>
  <cdata><![CDATA[<b>bold</b> & raw]]> tail</cdata>
  <commented>one<!-- hidden -->two<?pi skipped?></commented>
  <spaced>  two  spaces  </spaced>
  <between><b>one</b> <i>two</i></between>
  <blank>   </blank>
  <empty/>
  <lines>a
b</lines>
</English>)",
                               1);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->name, "English");
    // Attribute returns a pointer, null when the attribute is missing, so it has to be checked
    // before it is read.
    ASSERT_NE(root->Attribute("kind"), nullptr);
    EXPECT_EQ(*root->Attribute("kind"), "table");
    EXPECT_EQ(root->Attribute("missing"), nullptr);

    const struct {
        std::string name, text;
    } expected[] = {
        {"plain", "Start"},
        {"marked", "Press Start to begin now!"},
        {"escaped", "Fish & chips <3 ☺ é"},
        {"cdata", "<b>bold</b> & raw tail"},
        {"commented", "onetwo"},
        {"spaced", "  two  spaces  "},
        {"between", "one two"},
        {"blank", "   "},
        {"empty", ""},
        {"lines", "a\nb"},
    };
    // The sizes must agree before the loop, which indexes both lists by position.
    ASSERT_EQ(root->children.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(root->children[i].name, expected[i].name);
        EXPECT_EQ(root->children[i].text, expected[i].text) << expected[i].name;
        EXPECT_TRUE(root->children[i].children.empty()) << "depth 1 stops here";
    }
}

TEST(XmlTest, DepthLimitsTheTreeButNotTheText) {
    const std::string xml = "<a><b x='1'><c>deep<d>er</d></c></b><b/></a>";
    // Depth 0 keeps only the root, whose text still joins "deep" and "er".
    const auto shallow = ParseXml(xml, 0);
    ASSERT_TRUE(shallow);
    EXPECT_TRUE(shallow->children.empty());
    EXPECT_EQ(shallow->text, "deeper");

    const auto deep = ParseXml(xml, 2);
    ASSERT_TRUE(deep);
    ASSERT_EQ(deep->children.size(), 2u);
    ASSERT_EQ(deep->children[0].children.size(), 1u);
    EXPECT_EQ(deep->children[0].children[0].name, "c");
    EXPECT_EQ(deep->children[0].children[0].text, "deeper");
    // At depth 2 the tree ends at c: its child d is no element of the tree, only part of the text
    // "deeper".
    EXPECT_TRUE(deep->children[0].children[0].children.empty());
}

TEST(XmlTest, RefusesDocumentsThatAreNotWellFormed) {
    for (const std::string bad : {
             "",
             "   ",
             "just text",
             "<a>",
             "<a></b>",
             "<a><b></a></b>",
             "<a x=1/>",
             "<a/><b/>",
             "<a><!-- unclosed </a>",
             "<!-- only a comment -->",
         }) {
        const auto root = ParseXml(bad, 1);
        EXPECT_FALSE(root) << '"' << bad << '"';
        // A refusal must also say why.
        EXPECT_FALSE(root.error().empty()) << '"' << bad << '"';
    }
}

TEST(XmlTest, LoneAmpersandsAndUnknownReferencesStayAsWritten) {
    // Text after the root is accepted, unlike a second root element. The reference to D800 names a
    // surrogate, which would take three bytes in UTF-8; each becomes its own U+FFFD, hence three
    // of them.
    const auto root = ParseXml("<a>Fish & chips &copy; &#xD800;</a>trailing", 0);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->text, "Fish & chips &copy; \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(XmlTest, ReadsUtf16AndMendsIllFormedUtf8) {
    // The length is given because the text holds zero bytes, where a plain literal would end. It
    // is 2 bytes of byte order mark plus 8 characters of 2 bytes each, 18 in all.
    const std::string utf16le("\xFF\xFE<\0a\0>\0\xE0\0<\0/\0a\0>\0", 18);
    const auto wide = ParseXml(utf16le, 0);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->name, "a");
    EXPECT_EQ(wide->text, "à");

    const auto mended = ParseXml("<a>x\xFFy</a>", 0);
    ASSERT_TRUE(mended);
    EXPECT_EQ(mended->text, "x\xEF\xBF\xBDy");
}

TEST(XmlTest, DeepNestingIsSafe) {
    // Spending one call frame per level could exhaust the stack at this depth, so neither reading
    // nor gathering text should recurse with the nesting.
    const int levels = 200000;
    std::string xml;
    for (int i = 0; i < levels; ++i) xml += "<n>";
    xml += "core";
    for (int i = 0; i < levels; ++i) xml += "</n>";
    const auto root = ParseXml(xml, 1);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->text, "core");
    ASSERT_EQ(root->children.size(), 1u);
    // The one child kept at depth 1 still gathers the text from the 199998 levels below it.
    EXPECT_EQ(root->children[0].text, "core");
}

}  // namespace
}  // namespace engine
