/*
 * Holds one process-wide optional override in a function-local static; while it is empty, each
 * query reads the environment again, and names from either source pass through Normalise.
 */
#include "engine/text/Culture.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace engine {
namespace {

std::optional<std::string>& Override() {
    static std::optional<std::string> locale;
    return locale;
}

}  // namespace

std::string Culture::Normalise(std::string_view locale) {
    std::string name(locale.substr(0, locale.find_first_of(".@")));
    std::replace(name.begin(), name.end(), '-', '_');
    if (name == "C" || name == "POSIX") return {};
    return name;
}

std::string Culture::Device() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // The first non-empty variable decides even when it cleans to "": LC_ALL=C with LANG=it_IT
        // gives the invariant culture.
        if (value != nullptr && *value != '\0') return Normalise(value);
    }
    return {};
}

std::string Culture::Current() {
    // SetCurrent("C") stores "" as an override, which hides the environment until UseDevice resets
    // it.
    return Override() ? *Override() : Device();
}

void Culture::SetCurrent(std::string_view locale) {
    Override() = Normalise(locale);
}

void Culture::UseDevice() {
    Override().reset();
}

SystemLanguage Culture::CurrentLanguage() {
    return SystemLanguageFromLocale(Current());
}

}  // namespace engine
