#pragma once
// A small XML reader for data files: the document element with its attributes, its text and
// its element children, as plain values.
//
//   auto root = engine::ParseXml(fileText, 1);   // the root and its children
//   if (!root) { engine::Log::Error("{0}", root.error()); return; }
//   for (const engine::XmlElement& entry : root->children) use(entry.name, entry.text);
//
// Input is UTF-8 (ill-formed bytes become U+FFFD), or UTF-16/UTF-32 with a byte-order mark.
// Entity and character references are resolved; comments, processing instructions and the
// document type declaration are skipped; all whitespace is kept as written.
// The reader is lenient where no meaning is lost: an unknown reference or a lone "&" stays
// as written, and text outside the root element is ignored.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Status.h"

namespace engine {

struct XmlElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;  // in document order
    // All text and CDATA inside the element, at any depth, in document order, with the
    // markup removed: <a>x<b>y</b>z</a> gives "xyz".
    std::string text;
    // Element children in document order, filled down to the depth asked of ParseXml.
    std::vector<XmlElement> children;

    // The value of the first attribute of that name, or nullptr.
    const std::string* Attribute(std::string_view attributeName) const;
};

// Parses a whole document and returns its document element with `depth` levels of children
// (0: the root alone, 1: the root and its children, ...). Fails for
// malformed XML (unclosed or mismatched tags, bad syntax), for a document without an
// element and for one with more than one top-level element.
Result<XmlElement> ParseXml(std::string_view xml, int depth);

}  // namespace engine
