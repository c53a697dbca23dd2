#pragma once
// Texts: a string with a size and an alignment. A plain Text shows its string as it is
// unless its richText flag is set; a RichText always reads markup tags ("<b>", "<color=#F00>",
// "<size=40>"; engine/font/RichTextTags.h) out of it. The strings are what the screen queries
// and the dump see, with tags removed from rich ones; engine/font lays them out, and a text's
// preferred size (for layout groups and size fitters) is its unwrapped laid-out size.
//
//   auto* title = header->AddComponent<engine::Text>();
//   title->text = "Catalogue";
//   title->PreferredSize();             // {width, height} of "Catalogue" at 14 pixels
//   auto* price = row->AddComponent<engine::RichText>();
//   price->text = "<b>12</b> EUR";
//   price->DisplayedText();             // "12 EUR"
//   engine::LayoutText(price->LayoutRequest(rect->GetRect().Size(), canvasScale), layout);
#include <string>
#include <string_view>

#include "engine/core/DescribeFwd.h"
#include "engine/font/TextLayout.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class TextBase : public Graphic {
public:
    std::string text;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool richText = false;

    // The text as shown: markup tags removed when richText is set.
    std::string DisplayedText() const;
    bool HasContent() const override;
    // Its size laid out unwrapped, measured again only when the string, size or richText
    // flag changed.
    glm::vec2 PreferredSize() const override;
    // The layout request that draws it in a box of this size, at `scale` screen pixels per
    // unit (its string, size, alignment and colour); it refers to `text`, so it is used
    // before the text changes.
    TextRequest LayoutRequest(glm::vec2 boxSize, float scale = 1.f) const;
    void AppendDumpState(std::string& out) const override;

    static void Describe(TypeBuilder<TextBase>& t);

private:
    mutable std::string measuredText_;
    mutable int measuredFontSize_ = -1;
    mutable bool measuredRichText_ = false;
    mutable glm::vec2 measuredSize_{0.f};
};

class Text : public TextBase {
public:
    static void Describe(TypeBuilder<Text>& t);
};

class RichText : public TextBase {
public:
    RichText() { richText = true; }
    static void Describe(TypeBuilder<RichText>& t);
};

// Removes the markup tags the text layout reads (engine/font/RichTextTags.h): "<b>", "<i>",
// "<color=...>", "<#RRGGBB>", "<size=N>" and their closings; anything else in angle brackets
// (an unknown tag, a value that cannot be read) stays, as it is drawn.
std::string StripRichText(std::string_view text);

}  // namespace engine
