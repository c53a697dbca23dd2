/*
 * Offers two kinds of text matching. Comparison and case-insensitive equality follow the current
 * culture through ICU collators cached per thread, and fall back to byte order when ICU fails.
 * Lower-casing, folding and substring search ignore the culture, so their results stay the same
 * when it changes.
 */
#include "engine/text/TextCompare.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <memory>

#include "engine/text/Culture.h"

namespace engine {
namespace {

// ICU lengths are 32-bit, so the text must be shorter than 2 GiB. Malformed UTF-8 turns into
// replacement characters.
icu::UnicodeString FromUtf8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string ToUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// The current culture's collators, made again only when the culture changes.
struct Collators {
    // The culture both collators were made for, compared with the current one on each call.
    std::string locale;
    std::unique_ptr<icu::Collator> tertiary;   // case and accents count
    std::unique_ptr<icu::Collator> secondary;  // accents count, case does not
};

std::unique_ptr<icu::Collator> MakeCollator(const std::string& locale,
                                            icu::Collator::ECollationStrength strength) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale loc = locale.empty() ? icu::Locale::getRoot() : icu::Locale(locale.c_str());
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(loc, status));
    if (U_FAILURE(status) || collator == nullptr) {
        // ICU functions return at once when given a failed status, so it has to be cleared before
        // trying the root locale. If that fails too, the null result makes Compare use bytes.
        status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) return nullptr;
    }
    collator->setStrength(strength);
    // With normalization on, "é" as one code point equals "e" followed by a combining acute
    // accent.
    collator->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
    return collator;
}

Collators& CurrentCollators() {
    thread_local Collators collators;
    std::string locale = Culture::Current();
    // A missing tertiary collator also triggers a rebuild, so a failed creation is tried again on
    // the next call.
    if (!collators.tertiary || collators.locale != locale) {
        collators.tertiary = MakeCollator(locale, icu::Collator::TERTIARY);
        collators.secondary = MakeCollator(locale, icu::Collator::SECONDARY);
        // Moved last because both MakeCollator calls still read `locale`.
        collators.locale = std::move(locale);
    }
    return collators;
}

int Compare(icu::Collator* collator, std::string_view a, std::string_view b) {
    // Byte order puts "Z" before "a" and counts case, even for callers that asked to ignore it.
    if (collator == nullptr) return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result =
        collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                              icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    if (U_FAILURE(status)) return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    return result == UCOL_LESS ? -1 : (result == UCOL_EQUAL ? 0 : 1);
}

}  // namespace

std::string ToLowerInvariant(std::string_view text) {
    icu::UnicodeString s = FromUtf8(text);
    // The root locale keeps "I" lowering to "i" under a Turkish culture too, where it would
    // otherwise become a dotless i.
    s.toLower(icu::Locale::getRoot());
    return ToUtf8(s);
}

int CultureCompare(std::string_view a, std::string_view b) {
    return Compare(CurrentCollators().tertiary.get(), a, b);
}

bool CultureEqualsIgnoreCase(std::string_view a, std::string_view b) {
    // At secondary strength "RÉSUMÉ" equals "résumé" but not "resume".
    return Compare(CurrentCollators().secondary.get(), a, b) == 0;
}

// Full case folding can change the length: "Straße" becomes "strasse". The result is meant for
// matching, and positions in it need not fit the original text.
std::string FoldCase(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    icu::UnicodeString s = FromUtf8(text);
    if (U_FAILURE(status)) return ToUtf8(s.foldCase());
    // Composed before folding so that a decomposed capital folds like a precomposed one, and
    // composed again because folding can leave decomposed sequences.
    icu::UnicodeString folded = nfc->normalize(s, status).foldCase();
    icu::UnicodeString composed = nfc->normalize(folded, status);
    return ToUtf8(U_SUCCESS(status) ? composed : folded);
}

bool ContainsIgnoreCase(std::string_view text, std::string_view part) {
    if (part.empty()) return true;
    // Both sides are folded alike, so "STRASSE" is found in "Straße". Since both are composed as
    // well, "e" is not found in "é".
    return FoldCase(text).find(FoldCase(part)) != std::string::npos;
}

}  // namespace engine
