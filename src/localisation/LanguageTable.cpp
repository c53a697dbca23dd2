/*
 * Turns one XML document into a sorted map from key to text, moving the names and texts out of the
 * parsed tree instead of copying them.
 */
#include "src/localisation/LanguageTable.h"

#include "engine/core/Log.h"
#include "engine/text/Xml.h"

namespace vireo {

engine::Result<LanguageTable> ReadLanguageTable(std::string_view xml, std::string_view assetName) {
    engine::Result<engine::XmlElement> root = engine::ParseXml(xml, 1);
    if (!root) return root.status();
    LanguageTable table;
    if (root->name != assetName) {
        engine::Log::Warning("Language table {0} has the root element {1}: it holds no texts",
                             assetName, root->name);
        return table;
    }
    for (engine::XmlElement& entry : root->children) {
        auto [it, added] = table.try_emplace(std::move(entry.name), std::move(entry.text));
        // try_emplace keeps the earlier entry, so the message takes the key from the map; the
        // table filled so far is dropped by this return.
        if (!added) return engine::Status::Error(fmt::format("duplicate key {0}", it->first));
    }
    return table;
}

}  // namespace vireo
