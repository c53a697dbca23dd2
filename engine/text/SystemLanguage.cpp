/*
 * One table ties each language to its name and locale codes, and the lookups scan it from the top
 * and return the first match. A locale name is cut down to its language code, lower-cased and
 * searched for among the codes. Chinese leaves that path early, because its code alone does not
 * tell which script is meant.
 */
#include "engine/text/SystemLanguage.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace engine {
namespace {

struct LanguageInfo {
    SystemLanguage language;
    // These views point at string literals, so a name handed out by SystemLanguageName lives as
    // long as the program.
    std::string_view name;
    std::string_view codes;  // ISO 639 codes, space-separated
};

// The size must match the number of rows. With too few rows the rest are zero-filled, which reads
// as Afrikaans with an empty name, and ParseSystemLanguage("") would then succeed. Row order is
// also the order AllSystemLanguages reports.
constexpr std::array<LanguageInfo, 46> kLanguages{{
    {SystemLanguage::Afrikaans, "Afrikaans", "af"},
    {SystemLanguage::Arabic, "Arabic", "ar"},
    {SystemLanguage::Basque, "Basque", "eu"},
    {SystemLanguage::Belarusian, "Belarusian", "be"},
    {SystemLanguage::Bulgarian, "Bulgarian", "bg"},
    {SystemLanguage::Catalan, "Catalan", "ca"},
    {SystemLanguage::ChineseSimplified, "ChineseSimplified", "zh"},
    {SystemLanguage::ChineseTraditional, "ChineseTraditional", ""},
    {SystemLanguage::Croatian, "Croatian", "hr"},
    {SystemLanguage::Czech, "Czech", "cs"},
    {SystemLanguage::Danish, "Danish", "da"},
    {SystemLanguage::Dutch, "Dutch", "nl"},
    {SystemLanguage::English, "English", "en"},
    {SystemLanguage::Estonian, "Estonian", "et"},
    {SystemLanguage::Faroese, "Faroese", "fo"},
    {SystemLanguage::Finnish, "Finnish", "fi"},
    {SystemLanguage::French, "French", "fr"},
    {SystemLanguage::German, "German", "de"},
    {SystemLanguage::Greek, "Greek", "el"},
    {SystemLanguage::Hebrew, "Hebrew", "he iw"},
    {SystemLanguage::Hindi, "Hindi", "hi"},
    {SystemLanguage::Hungarian, "Hungarian", "hu"},
    {SystemLanguage::Icelandic, "Icelandic", "is"},
    {SystemLanguage::Indonesian, "Indonesian", "id in"},
    {SystemLanguage::Irish, "Irish", "ga"},
    {SystemLanguage::Italian, "Italian", "it"},
    {SystemLanguage::Japanese, "Japanese", "ja"},
    {SystemLanguage::Korean, "Korean", "ko"},
    {SystemLanguage::Latvian, "Latvian", "lv"},
    {SystemLanguage::Lithuanian, "Lithuanian", "lt"},
    {SystemLanguage::Malay, "Malay", "ms"},
    {SystemLanguage::Norwegian, "Norwegian", "no nb nn"},
    {SystemLanguage::Polish, "Polish", "pl"},
    {SystemLanguage::Portuguese, "Portuguese", "pt"},
    {SystemLanguage::Romanian, "Romanian", "ro mo"},
    {SystemLanguage::Russian, "Russian", "ru"},
    {SystemLanguage::Serbian, "Serbian", "sr"},
    {SystemLanguage::Slovak, "Slovak", "sk"},
    {SystemLanguage::Slovenian, "Slovenian", "sl"},
    {SystemLanguage::Spanish, "Spanish", "es"},
    {SystemLanguage::Swedish, "Swedish", "sv"},
    {SystemLanguage::Thai, "Thai", "th"},
    {SystemLanguage::Turkish, "Turkish", "tr"},
    {SystemLanguage::Ukrainian, "Ukrainian", "uk"},
    {SystemLanguage::Vietnamese, "Vietnamese", "vi"},
    {SystemLanguage::Unknown, "Unknown", ""},
}};

// Derived from the table at compile time, so the two cannot drift apart; its static storage lets
// AllSystemLanguages return a span over it.
constexpr std::array<SystemLanguage, kLanguages.size()> kAll = [] {
    std::array<SystemLanguage, kLanguages.size()> all{};
    for (std::size_t i = 0; i < kLanguages.size(); ++i) all[i] = kLanguages[i].language;
    return all;
}();

// Compares whole codes, not substrings. For "nn" in "no nb nn" it tests "no", drops three
// characters, tests "nb", drops three more and matches. An empty list matches nothing.
bool HasCode(std::string_view codes, std::string_view code) {
    while (!codes.empty()) {
        const auto space = codes.find(' ');
        if (codes.substr(0, space) == code) return true;
        // Must come before remove_prefix: npos + 1 wraps to 0, which would remove nothing and loop
        // forever on the last code.
        if (space == std::string_view::npos) break;
        codes.remove_prefix(space + 1);
    }
    return false;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char is needed because passing a negative char to tolower is undefined.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Chinese is told apart by script, or else by the region that uses traditional characters.
SystemLanguage Chinese(std::string_view rest) {
    std::string tags = Lower(rest);
    std::replace(tags.begin(), tags.end(), '-', '_');
    // Underscores at both ends let each search match a complete tag wherever it stands: "Hant-HK"
    // becomes "_hant_hk_". With no tags at all the result is "__", which matches nothing and ends
    // as simplified.
    const std::string padded = "_" + tags + "_";
    // An explicit script outranks the region, so this test comes first: "zh_Hans_HK" is simplified
    // although "_hk_" is present as well.
    if (padded.find("_hans_") != std::string::npos) return SystemLanguage::ChineseSimplified;
    for (std::string_view traditional : {"_hant_", "_tw_", "_hk_", "_mo_"}) {
        if (padded.find(traditional) != std::string::npos) {
            return SystemLanguage::ChineseTraditional;
        }
    }
    return SystemLanguage::ChineseSimplified;
}

}  // namespace

std::span<const SystemLanguage> AllSystemLanguages() {
    return kAll;
}

std::string_view SystemLanguageName(SystemLanguage language) {
    for (const auto& info : kLanguages) {
        if (info.language == language) return info.name;
    }
    return "Unknown";
}

bool ParseSystemLanguage(std::string_view name, SystemLanguage& language) {
    for (const auto& info : kLanguages) {
        // "Unknown" is a row like the others, so parsing it returns true; only the return value
        // tells it from a failed parse.
        if (info.name == name) {
            language = info.language;
            return true;
        }
    }
    return false;
}

SystemLanguage SystemLanguageFromLocale(std::string_view locale) {
    // "ll_RR.charset@modifier": the encoding and the modifier say nothing of the language.
    locale = locale.substr(0, locale.find_first_of(".@"));
    const auto end = locale.find_first_of("_-");
    const std::string code = Lower(locale.substr(0, end));
    // For "zh-Hant-HK" the code is "zh" and the rest "Hant-HK"; without a separator the whole name
    // is the code.
    const std::string_view rest = end == std::string_view::npos ? "" : locale.substr(end + 1);
    if (code.empty() || code == "c" || code == "posix") return SystemLanguage::Unknown;
    // Returns before the table is searched, so the traditional row can do without a code.
    if (code == "zh") return Chinese(rest);
    for (const auto& info : kLanguages) {
        // Codes must match in full: "fil" does not count as "fi" and gives Unknown.
        if (HasCode(info.codes, code)) return info.language;
    }
    return SystemLanguage::Unknown;
}

}  // namespace engine
