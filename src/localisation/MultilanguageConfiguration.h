#pragma once
// The languages the application has texts for, read from the built-in resource
// "MultilanguageConfig":
//
//   <MultilanguageConfiguration>
//     <SupportedLanguages>
//       <MultiLanguageInfo Language="English" TextSource="Languages/English"/>
//       <MultiLanguageInfo Language="Italian" TextSource="Languages/Italian"/>
//     </SupportedLanguages>
//   </MultilanguageConfiguration>
//
//   auto config = vireo::MultilanguageConfiguration::Read(xml);
//   if (!config) engine::Log::Error("{0}", config.error());
//   config->Find(engine::SystemLanguage::Italian)->TextSource;   // "Languages/Italian"
//
// `Language` is a language name as engine::ParseSystemLanguage spells it; `TextSource` is the
// name of the built-in resource that holds that language's table.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Status.h"
#include "engine/text/SystemLanguage.h"

namespace vireo {

struct MultiLanguageInfo {
    engine::SystemLanguage Language = engine::SystemLanguage::Unknown;
    std::string TextSource;
};

struct MultilanguageConfiguration {
    std::vector<MultiLanguageInfo> SupportedLanguages;  // in configuration order

    // The first entry for `language`, or nullptr.
    const MultiLanguageInfo* Find(engine::SystemLanguage language) const;

    // Reads the XML form above. Malformed XML or another root element are errors; an entry with an
    // unknown language or without a text source is left out, with an error in the log.
    static engine::Result<MultilanguageConfiguration> Read(std::string_view xml);
};

}  // namespace vireo
