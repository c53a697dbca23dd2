// Feeds arbitrary bytes to the language-table reader and the language configuration reader:
// neither may crash, hang or leak, and a table that loads holds only well-formed UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/text/Utf8.h"
#include "src/localisation/LanguageTable.h"
#include "src/localisation/MultilanguageConfiguration.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetTerminalEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    if (const auto table = vireo::ReadLanguageTable(xml, "English")) {
        for (const auto& [key, text] : *table) {
            if (!engine::IsValidUtf8(key) || !engine::IsValidUtf8(text)) std::abort();
        }
    } else if (table.error().empty()) {
        std::abort();  // a failure always says why
    }
    if (const auto config = vireo::MultilanguageConfiguration::Read(xml);
        !config && config.error().empty()) {
        std::abort();
    }
    return 0;
}
