/*
 * Parses XML with pugixml and copies the result into plain values, so nothing returned refers to
 * the parser's document. ParseXml settles on the single top-level element, then Convert copies it
 * and, level by level, its element children. Each element's text is gathered by TextContent over
 * its whole subtree, so a child's text also appears in its parent's.
 */
#include "engine/text/Xml.h"

#include <fmt/core.h>

#include <pugixml.hpp>

#include "engine/text/Utf8.h"

namespace engine {
namespace {

// Whitespace-only text is kept: in "<b>one</b> <i>two</i>" the space is part of the text.
constexpr unsigned kOptions = pugi::parse_default | pugi::parse_ws_pcdata;

bool IsText(const pugi::xml_node& node) {
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

// Every text node under `element`, walked without recursion so that deep nesting is safe.
std::string TextContent(const pugi::xml_node& element) {
    std::string text;
    pugi::xml_node node = element.first_child();
    while (node) {
        if (IsText(node)) text += node.value();
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node != element && !node.next_sibling()) node = node.parent();
        // Climbing back to the starting element ends the walk; going on to its next sibling would
        // leave the subtree. For x, then b holding y, then z, the walk visits x, b and y, climbs
        // to b, moves to z and climbs to the start.
        if (node == element) break;
        node = node.next_sibling();
    }
    return ToValidUtf8(text);
}

XmlElement Convert(const pugi::xml_node& node, int depth) {
    XmlElement element;
    element.name = ToValidUtf8(node.name());
    for (const pugi::xml_attribute& a : node.attributes()) {
        element.attributes.emplace_back(ToValidUtf8(a.name()), ToValidUtf8(a.value()));
    }
    element.text = TextContent(node);
    // At depth 0 children stays empty even when the element has some; the limit also bounds the
    // recursion.
    if (depth > 0) {
        for (const pugi::xml_node& child : node.children()) {
            if (child.type() == pugi::node_element)
                element.children.push_back(Convert(child, depth - 1));
        }
    }
    return element;
}

}  // namespace

const std::string* XmlElement::Attribute(std::string_view attributeName) const {
    for (const auto& [key, value] : attributes) {
        if (key == attributeName) return &value;
    }
    return nullptr;
}

Result<XmlElement> ParseXml(std::string_view xml, int depth) {
    pugi::xml_document document;
    const pugi::xml_parse_result result =
        document.load_buffer(xml.data(), xml.size(), kOptions, pugi::encoding_auto);
    if (!result) {
        return Status::Error(
            fmt::format("malformed XML at offset {0}: {1}", result.offset, result.description()));
    }
    pugi::xml_node root;
    // Top-level nodes other than elements are passed over, whatever their number.
    for (const pugi::xml_node& node : document.children()) {
        if (node.type() != pugi::node_element) continue;
        if (root) return Status::Error("malformed XML: more than one root element");
        root = node;
    }
    if (!root) return Status::Error("malformed XML: no root element");
    return Convert(root, depth < 0 ? 0 : depth);
}

}  // namespace engine
