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
    std::string error;
    if (const auto table = vireo::ReadLanguageTable(xml, "English", &error)) {
        for (const auto& [key, text] : *table) {
            if (!engine::IsValidUtf8(key) || !engine::IsValidUtf8(text)) std::abort();
        }
    } else if (error.empty()) {
        std::abort();  // a failure always says why
    }
    (void)vireo::MultilanguageConfiguration::Read(xml, &error);
    return 0;
}
