/*
 * Turns a format string into a count of decimals and a grouping flag, then hands both with the
 * current culture to a cached ICU formatter. The culture is read on each call, so a change shows
 * in the next number formatted. Format strings are tried as N, then F, then a zero pattern, and
 * whatever is left gets the round-trip format.
 */
#include "engine/text/NumberFormat.h"

#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/unistr.h>

#include <charconv>
#include <map>
#include <tuple>

#include "engine/text/Culture.h"

namespace engine {
namespace {

namespace number = icu::number;

constexpr int kMaxDecimals = 15;
constexpr int kShortest = -1;  // "decimals" of the round-trip format

struct Style {
    std::string locale;
    int decimals;
    bool grouping;
    bool operator<(const Style& o) const {
        // Every field must take part in the ordering, or two different styles would share one
        // cached formatter.
        return std::tie(locale, decimals, grouping) < std::tie(o.locale, o.decimals, o.grouping);
    }
};

// Builds a formatter once per style and thread. The returned reference stays valid as the cache
// grows, because std::map does not move its nodes and nothing is erased here.
const number::LocalizedNumberFormatter& Formatter(const Style& style) {
    thread_local std::map<Style, number::LocalizedNumberFormatter> cache;
    auto it = cache.find(style);
    if (it != cache.end()) return it->second;
    const icu::Locale loc =
        style.locale.empty() ? icu::Locale::getRoot() : icu::Locale(style.locale.c_str());
    number::UnlocalizedNumberFormatter f =
        number::NumberFormatter::with()
            .roundingMode(UNUM_ROUND_HALFUP)
            .grouping(style.grouping ? UNUM_GROUPING_ON_ALIGNED : UNUM_GROUPING_OFF);
    f = style.decimals == kShortest ? f.precision(number::Precision::unlimited())
                                    : f.precision(number::Precision::fixedFraction(style.decimals));
    return cache.emplace(style, f.locale(loc)).first->second;
}

// Reads the digits after a format letter: "" gives `fallback`; false when not 0..15.
bool ReadDecimals(std::string_view digits, int fallback, int& decimals) {
    if (digits.empty()) {
        decimals = fallback;
        return true;
    }
    // Two characters are enough for 0 to 15, so "N015" is refused while "N05" means 5. from_chars
    // accepts a minus sign, hence the check for negatives below.
    if (digits.size() > 2) return false;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), decimals);
    return ec == std::errc() && end == digits.data() + digits.size() && decimals >= 0 &&
           decimals <= kMaxDecimals;
}

// "0", "0.0", "0.00", ...: the number of zeros after the point.
bool ReadZeroPattern(std::string_view format, int& decimals) {
    if (format == "0") {
        decimals = 0;
        return true;
    }
    // A bare "0." is too short to match and ends up in the round-trip format.
    if (format.size() < 3 || format.substr(0, 2) != "0.") return false;
    const std::string_view zeros = format.substr(2);
    if (zeros.size() > kMaxDecimals || zeros.find_first_not_of('0') != std::string_view::npos) {
        return false;
    }
    decimals = static_cast<int>(zeros.size());
    return true;
}

std::string Format(double value, int decimals, bool grouping) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = Formatter({Culture::Current(), decimals, grouping})
                                        .formatDouble(value, status)
                                        .toString(status);
    // ICU calls do nothing once the status holds a failure, so one check covers both steps. The
    // fallback ignores the requested decimals: 1.5 becomes "1.500000".
    if (U_FAILURE(status)) return std::to_string(value);
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace

std::string FormatNumber(double value, int decimals, bool groupSeparators) {
    // Clamping also keeps a caller's -1 from being taken as kShortest: it gives no decimals
    // instead.
    if (decimals < 0) decimals = 0;
    if (decimals > kMaxDecimals) decimals = kMaxDecimals;
    return Format(value, decimals, groupSeparators);
}

std::string FormatNumber(double value, std::string_view format) {
    int decimals = 0;
    if (!format.empty() && (format[0] == 'N' || format[0] == 'n') &&
        ReadDecimals(format.substr(1), 2, decimals)) {
        return Format(value, decimals, true);
    }
    if (!format.empty() && (format[0] == 'F' || format[0] == 'f') &&
        ReadDecimals(format.substr(1), 2, decimals)) {
        return Format(value, decimals, false);
    }
    if (ReadZeroPattern(format, decimals)) return Format(value, decimals, false);
    // A failed read such as "N99" may leave 99 in `decimals`, so this path passes its own value.
    return Format(value, kShortest, false);
}

}  // namespace engine
