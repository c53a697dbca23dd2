/*
 * Derives file names from identifiers in two steps: Base64 makes the text usable as one path
 * component, and Fit shortens what is too long, using Digest to keep long names with the same
 * beginning apart. The functions share no state, so the same input gives the same name in every
 * run.
 */
#include "src/cache/CacheNames.h"

#include <cstdint>

namespace vireo {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+_";
// "/" of the standard alphabet is written as "_": a name is one path component.
constexpr char kPad = '=';
constexpr char kShortenedMark = '-';  // not in the alphabet: a shortened name is never Base64

// The compiler's 128-bit integer is not standard C++; __extension__ keeps pedantic builds from
// warning about it.
__extension__ typedef unsigned __int128 Uint128;

}  // namespace

// The output is cleared first, so the identifier must not be a view into it.
void CacheNames::Base64Into(std::string_view identifier, std::string& out) {
    out.clear();
    out.reserve((identifier.size() + 2) / 3 * 4);
    const auto* p = reinterpret_cast<const std::uint8_t*>(identifier.data());
    std::size_t i = 0;
    for (; i + 3 <= identifier.size(); i += 3) {
        const std::uint32_t v = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One leftover byte gives two symbols and two pads, "a" becoming "YQ=="; two give three
    // symbols and one pad, "ab" becoming "YWI=".
    const std::size_t rest = identifier.size() - i;
    if (rest == 1) {
        const std::uint32_t v = p[i] << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kPad;
        out += kPad;
    } else if (rest == 2) {
        const std::uint32_t v = (p[i] << 16) | (p[i + 1] << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kPad;
    }
}

std::string CacheNames::Base64(std::string_view identifier) {
    std::string out;
    Base64Into(identifier, out);
    return out;
}

std::string CacheNames::Digest(std::string_view bytes) {
    // These are the standard FNV-1a offset basis and prime for 128 bits. The product wraps modulo
    // 2^128, as the algorithm requires; changing either value would rename every shortened file.
    Uint128 h = (Uint128(0x6c62272e07bb0142ULL) << 64) | 0x62b821756295c58dULL;
    const Uint128 prime = (Uint128(0x0000000001000000ULL) << 64) | 0x000000000000013bULL;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= prime;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(kDigestDigits, '0');
    for (std::size_t i = 0; i < kDigestDigits; ++i) {
        // The lowest four bits come out first, so the digits are filled in from the right.
        out[kDigestDigits - 1 - i] = kHex[static_cast<unsigned>(h & 0xf)];
        h >>= 4;
    }
    return out;
}

// A shortened name has at most 200 + 1 + 32 = 233 bytes, so fitting it again leaves it unchanged.
std::string CacheNames::Fit(std::string name) {
    if (name.size() <= kMaxNameBytes) return name;
    std::size_t keep = kKeptPrefixBytes;
    // Do not cut a UTF-8 sequence of a plain name in two.
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xc0) == 0x80) --keep;
    // Taken before the resize, because the digest must cover the part that is cut off.
    std::string digest = Digest(name);
    name.resize(keep);
    name += kShortenedMark;
    name += digest;
    return name;
}

std::string CacheNames::ResourceFileName(std::string_view identifier) {
    return Fit(Base64(identifier));
}

}  // namespace vireo
