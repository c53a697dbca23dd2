/*
 * Keeps the registered look-up in a function-local static and tests it before the call, because
 * calling an empty std::function throws.
 */
#include "src/catalogue/TextLookup.h"

namespace vireo {
namespace {

TextLookup::Function& Current() {
    static TextLookup::Function lookup;
    return lookup;
}

}  // namespace

void TextLookup::Set(Function lookup) {
    Current() = std::move(lookup);
}

std::string TextLookup::GetText(const std::string& key) {
    const Function& lookup = Current();
    return lookup ? lookup(key) : std::string();
}

}  // namespace vireo
