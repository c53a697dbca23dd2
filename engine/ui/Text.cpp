#include "engine/ui/Text.h"

#include <cctype>

#include "engine/core/Describe.h"

namespace engine {
namespace {

bool IsTagName(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s) {
        if (!std::isalpha(static_cast<unsigned char>(c)) && c != '-') return false;
    }
    return true;
}

// The length of a markup tag starting at text[i] ('<'), or 0 when it is not one.
std::size_t TagLength(std::string_view text, std::size_t i) {
    const std::size_t close = text.find('>', i + 1);
    if (close == std::string_view::npos) return 0;
    std::string_view inner = text.substr(i + 1, close - i - 1);
    if (inner.find('<') != std::string_view::npos) return 0;
    if (!inner.empty() && inner[0] == '#') return close - i + 1;  // <#RRGGBB>
    if (!inner.empty() && inner[0] == '/') inner.remove_prefix(1);
    std::string_view name = inner.substr(0, inner.find('='));
    return IsTagName(name) ? close - i + 1 : 0;
}

}  // namespace

std::string StripRichText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            if (const std::size_t n = TagLength(text, i)) {
                i += n;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

std::string TextBase::DisplayedText() const {
    return richText ? StripRichText(text) : text;
}

bool TextBase::HasContent() const {
    return color.a > 0.f && !text.empty() && !DisplayedText().empty();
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
