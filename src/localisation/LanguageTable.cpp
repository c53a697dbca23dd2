#include "src/localisation/LanguageTable.h"

#include "engine/core/Log.h"
#include "engine/text/Xml.h"

namespace vireo {

std::optional<LanguageTable> ReadLanguageTable(std::string_view xml, std::string_view assetName,
                                               std::string* error) {
    std::string parseError;
    std::optional<engine::XmlElement> root = engine::ParseXml(xml, 1, &parseError);
    if (!root) {
        if (error != nullptr) *error = std::move(parseError);
        return std::nullopt;
    }
    LanguageTable table;
    if (root->name != assetName) {
        engine::Log::Warning("Language table {0} has the root element {1}: it holds no texts",
                             assetName, root->name);
        return table;
    }
    for (engine::XmlElement& entry : root->children) {
        auto [it, added] = table.try_emplace(std::move(entry.name), std::move(entry.text));
        if (!added) {
            if (error != nullptr) *error = fmt::format("duplicate key {0}", it->first);
            return std::nullopt;
        }
    }
    return table;
}

}  // namespace vireo
