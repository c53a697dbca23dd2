#pragma once
// The languages a device can be set to, spelled by name the way settings and command lines
// store them.
//
//   engine::SystemLanguage language;
//   if (engine::ParseSystemLanguage("Italian", language)) { ... }     // language == Italian
//   engine::SystemLanguageName(engine::SystemLanguage::German);       // "German"
//   engine::SystemLanguageFromLocale("it_IT.UTF-8");                  // Italian
//
// Names are exact and case-sensitive ("English", never "english" or a number).
#include <span>
#include <string_view>

namespace engine {

enum class SystemLanguage : int {
    Afrikaans = 0,
    Arabic = 1,
    Basque = 2,
    Belarusian = 3,
    Bulgarian = 4,
    Catalan = 5,
    ChineseSimplified = 6,
    ChineseTraditional = 7,
    Croatian = 8,
    Czech = 9,
    Danish = 10,
    Dutch = 11,
    English = 12,
    Estonian = 13,
    Faroese = 14,
    Finnish = 15,
    French = 16,
    German = 17,
    Greek = 18,
    Hebrew = 19,
    Hindi = 20,
    Hungarian = 21,
    Icelandic = 22,
    Indonesian = 23,
    Irish = 24,
    Italian = 25,
    Japanese = 26,
    Korean = 27,
    Latvian = 28,
    Lithuanian = 29,
    Malay = 30,
    Norwegian = 31,
    Polish = 32,
    Portuguese = 33,
    Romanian = 34,
    Russian = 35,
    Serbian = 36,
    Slovak = 37,
    Slovenian = 38,
    Spanish = 39,
    Swedish = 40,
    Thai = 41,
    Turkish = 42,
    Ukrainian = 43,
    Vietnamese = 44,
    Unknown = 45,
};

// Every value, Unknown last.
std::span<const SystemLanguage> AllSystemLanguages();

// The value's name ("English"); "Unknown" for a number that names no value.
std::string_view SystemLanguageName(SystemLanguage language);

// Parses an exact name; false (and `language` untouched) for anything else.
bool ParseSystemLanguage(std::string_view name, SystemLanguage& language);

// The language of a locale name such as "it_IT", "it_IT.UTF-8@euro", "pt-BR" or "zh_TW";
// Unknown for "", "C", "POSIX" and languages not listed above.
SystemLanguage SystemLanguageFromLocale(std::string_view locale);

}  // namespace engine
