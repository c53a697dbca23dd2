/*
 * Prepares strings for display, measurement and layout. Stripping and the content test read tags
 * with the same reader, so they agree on what counts as markup. Measuring and drawing both go
 * through LayoutRequest, which keeps the preferred size consistent with what is laid out.
 */
#include "engine/ui/Text.h"

#include "engine/core/Describe.h"
#include "engine/font/RichTextTags.h"
#include "engine/font/TextLayout.h"

namespace engine {
std::string StripRichText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        RichTextTag tag;
        // A '<' that does not start a readable tag falls through and is copied like an ordinary
        // character.
        if (text[i] == '<' && ReadRichTextTag(text, i, tag)) {
            i += tag.length;
            continue;
        }
        out += text[i++];
    }
    return out;
}

std::string TextBase::DisplayedText() const {
    return richText ? StripRichText(text) : text;
}

bool TextBase::HasContent() const {
    if (color.a <= 0.f || text.empty()) return false;
    if (!richText) return true;
    // Something outside the tags, found without a copy (drawing asks every frame).
    for (std::size_t i = 0; i < text.size();) {
        RichTextTag tag;
        if (text[i] != '<' || !ReadRichTextTag(text, i, tag)) return true;
        i += tag.length;
    }
    return false;
}

glm::vec2 TextBase::PreferredSize() const {
    // The string comparison comes last because it can cost the most. Colour and alignment are not
    // part of the key, so changing them does not cause a new measurement.
    if (measuredFontSize_ != fontSize || measuredRichText_ != richText || measuredText_ != text) {
        measuredSize_ = PreferredTextSize(LayoutRequest({0.f, 0.f}));
        measuredText_ = text;
        measuredFontSize_ = fontSize;
        measuredRichText_ = richText;
    }
    return measuredSize_;
}

TextRequest TextBase::LayoutRequest(glm::vec2 boxSize, float scale) const {
    TextRequest request;
    request.text = text;
    request.richText = richText;
    request.fontSize = fontSize;
    // Both alignments are packed as vertical * 3 + horizontal: 5 splits into horizontal 2 and
    // vertical 1. Renumbering the enums would break this.
    const int anchor = static_cast<int>(alignment);
    request.horizontal = static_cast<HorizontalAlign>(anchor % 3);
    request.vertical = static_cast<VerticalAlign>(anchor / 3);
    request.boxSize = boxSize;
    request.color = color;
    request.scale = scale;
    return request;
}

void TextBase::AppendDumpState(std::string& out) const {
    out += richText ? "rich text " : "text ";
    out += QuoteForDump(DisplayedText());
}

void TextBase::Describe(TypeBuilder<TextBase>& t) {
    t.Base<Graphic>()
        .Field("text", &TextBase::text)
        .Field("fontSize", &TextBase::fontSize)
        .Field("alignment", &TextBase::alignment)
        .Field("richText", &TextBase::richText);
}

void Text::Describe(TypeBuilder<Text>& t) {
    t.Base<TextBase>();
}

void RichText::Describe(TypeBuilder<RichText>& t) {
    t.Base<TextBase>();
}

}  // namespace engine
