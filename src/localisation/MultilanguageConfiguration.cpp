/*
 * Reads the list of supported languages from XML and finds entries in it. Read is strict about the
 * document and its root element but lenient within: a faulty entry is logged and left out while
 * the rest are kept. An empty list is therefore a valid result, and Find may return null.
 */
#include "src/localisation/MultilanguageConfiguration.h"

#include "engine/core/Log.h"
#include "engine/text/Xml.h"

namespace vireo {
namespace {

constexpr std::string_view kRootElement = "MultilanguageConfiguration";
constexpr std::string_view kListElement = "SupportedLanguages";
constexpr std::string_view kEntryElement = "MultiLanguageInfo";

}  // namespace

// The pointer leads into SupportedLanguages, so it is good only while this configuration lives and
// its vector is left unchanged.
const MultiLanguageInfo* MultilanguageConfiguration::Find(engine::SystemLanguage language) const {
    for (const MultiLanguageInfo& info : SupportedLanguages) {
        if (info.Language == language) return &info;
    }
    return nullptr;
}

engine::Result<MultilanguageConfiguration> MultilanguageConfiguration::Read(std::string_view xml) {
    engine::Result<engine::XmlElement> root = engine::ParseXml(xml, 2);
    if (!root) return root.status();
    if (root->name != kRootElement) {
        return engine::Status::Error(
            fmt::format("the root element is {0}, not {1}", root->name, kRootElement));
    }
    MultilanguageConfiguration config;
    for (const engine::XmlElement& list : root->children) {
        // Elements of other names are passed over without a message, and several lists are joined
        // in document order.
        if (list.name != kListElement) continue;
        for (const engine::XmlElement& entry : list.children) {
            if (entry.name != kEntryElement) continue;
            const std::string* language = entry.Attribute("Language");
            const std::string* source = entry.Attribute("TextSource");
            MultiLanguageInfo info;
            // The null test comes first so that a missing attribute is not dereferenced; on
            // success the call has filled info.Language.
            if (language == nullptr || !engine::ParseSystemLanguage(*language, info.Language)) {
                engine::Log::Error("Language configuration: \"{0}\" is not a language",
                                   language ? *language : std::string());
                continue;
            }
            if (source == nullptr || source->empty()) {
                // language cannot be null here, as the test above has already skipped such an
                // entry.
                engine::Log::Error("Language configuration: {0} has no text source", *language);
                continue;
            }
            info.TextSource = *source;
            config.SupportedLanguages.push_back(std::move(info));
        }
    }
    return config;
}

}  // namespace vireo
