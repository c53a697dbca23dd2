#pragma once
// Where catalogue names find their display texts. The language manager registers its
// look-up once at start-up; until then (and for an unknown key) every text is empty.
//
//   vireo::TextLookup::Set([](const std::string& key) { return manager.GetText(key); });
//   vireo::TextLookup::GetText("categoryName_Museums");   // "" when unknown
//   vireo::TextLookup::Set(nullptr);                      // none again
#include <functional>
#include <string>

namespace vireo {

class TextLookup {
public:
    using Function = std::function<std::string(const std::string& key)>;
    static void Set(Function lookup);
    // The text of `key`, or the empty string when no look-up is set or the key is unknown.
    static std::string GetText(const std::string& key);
};

}  // namespace vireo
