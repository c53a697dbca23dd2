#pragma once
// The culture that culture-aware text follows: comparison, case-insensitive equality and
// number formats. By default it is the device's, read from the environment's locale.
//
//   engine::Culture::Current();            // "it_IT" on a device with LANG=it_IT.UTF-8
//   engine::Culture::CurrentLanguage();    // engine::SystemLanguage::Italian
//   engine::Culture::SetCurrent("de_DE");  // for a test or a run
//   engine::Culture::UseDevice();          // back to the environment's locale
//
// Locale names are POSIX or BCP 47 style ("pt_BR", "pt-BR"); "" is the invariant culture.
// Main thread only, like the rest of the text helpers' settings.
#include <string>
#include <string_view>

#include "engine/text/SystemLanguage.h"

namespace engine {

class Culture {
public:
    // The device's locale: the first of LC_ALL, LC_MESSAGES and LANG that is set and not
    // empty, without its encoding and modifier ("it_IT.UTF-8@euro" gives "it_IT"). "C",
    // "POSIX" and an unset locale give "", the invariant culture.
    static std::string Device();
    // The locale set with SetCurrent, else Device().
    static std::string Current();
    static void SetCurrent(std::string_view locale);
    static void UseDevice();
    // SystemLanguageFromLocale(Current()).
    static SystemLanguage CurrentLanguage();

    // Cleans a locale name the way Device() does: "en_GB.utf8" gives "en_GB", "C" gives "".
    static std::string Normalise(std::string_view locale);
};

}  // namespace engine
