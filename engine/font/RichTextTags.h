#pragma once
// The markup tags of rich text, read one at a time. The text layout applies them and the UI's
// StripRichText removes them, so what is drawn and what the screen queries see agree.
//
//   <b> </b>                  bold
//   <i> </i>                  italic
//   <color=V> </color>        V: #RGB, #RRGGBB, #RRGGBBAA or a name (red, white, grey, ...)
//   <#RRGGBB> (or #RGB, #RRGGBBAA)   the same as <color=#RRGGBB>, closed with </color>
//   <size=N> </size>          N: the font size in pixels, 1 to 500
//
// Names are read without regard to case. Anything else in angle brackets (an unknown name, a
// value that cannot be read, "<b=1>", "</b=1>", "< b>") is not a tag and stays as text.
//
//   engine::RichTextTag tag;
//   if (engine::ReadRichTextTag(text, i, tag)) i += tag.length;   // text[i] == '<'
#include <cstddef>
#include <string_view>

#include "engine/core/Color.h"

namespace engine {

struct RichTextTag {
    enum class Kind { Bold, Italic, Color, Size };
    Kind kind = Kind::Bold;
    bool closing = false;
    std::size_t length = 0;  // bytes, from '<' to '>' included
    Color color;             // Color, when opening
    int size = 0;            // Size, when opening
};

// Reads the tag starting at text[at] (a '<'); false when there is none there.
bool ReadRichTextTag(std::string_view text, std::size_t at, RichTextTag& tag);

// Reads a colour: #RGB, #RRGGBB, #RRGGBBAA or a colour name; false when it is none of them.
bool ParseTagColor(std::string_view value, Color& color);

}  // namespace engine
