#pragma once
// Texts: a string with a size and an alignment. A plain Text shows its string as it is
// unless its richText flag is set; a RichText always reads markup tags ("<b>", "<color=#F00>",
// "<size=40>") out of it. Nothing is rasterised here: the strings are what the screen
// queries and the dump see, with tags removed from rich ones.
//
//   auto* title = header->AddComponent<engine::Text>();
//   title->text = "Catalogue";
//   auto* price = row->AddComponent<engine::RichText>();
//   price->text = "<b>12</b> EUR";
//   price->DisplayedText();             // "12 EUR"
#include <string>
#include <string_view>

#include "engine/core/DescribeFwd.h"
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
    void AppendDumpState(std::string& out) const override;

    static void Describe(TypeBuilder<TextBase>& t);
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

// Removes markup tags: "<name>", "<name=value>", "</name>" and "<#RRGGBB>" (a name is
// letters and hyphens); anything else in angle brackets stays.
std::string StripRichText(std::string_view text);

}  // namespace engine
