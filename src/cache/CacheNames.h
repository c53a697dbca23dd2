#pragma once
// How the content cache names its files. A resource identifier (an address or a bundle
// name) is stored under its Base64 name: the standard Base64 (RFC 4648, with padding) of
// its UTF-8 bytes with every "/" replaced by "_" — no other character changes, and "_" is
// not in the standard alphabet, so no two identifiers share a name. Any stored name longer
// than kMaxNameBytes is shortened by one rule, the same everywhere: its first
// kKeptPrefixBytes bytes, "-", and 32 hexadecimal digits of a digest of the whole name.
//
//   vireo::CacheNames::Base64("a?>");              // "YT8_" (standard Base64 "YT8/")
//   vireo::CacheNames::ResourceFileName(url);      // Fit(Base64(url))
//   vireo::CacheNames::Fit("manifest.bin");        // unchanged: short enough
#include <cstddef>
#include <string>
#include <string_view>

namespace vireo {

class CacheNames {
public:
    // A stored name, its "_hash" companion and the temporary names used while storing stay
    // within the 255 bytes that file systems allow for one name.
    static constexpr std::size_t kMaxNameBytes = 240;
    static constexpr std::size_t kKeptPrefixBytes = 200;
    static constexpr std::size_t kDigestDigits = 32;

    static std::string Base64(std::string_view identifier);
    // `name` when it has at most kMaxNameBytes bytes, else its shortened form.
    static std::string Fit(std::string name);
    // Fit(Base64(identifier)).
    static std::string ResourceFileName(std::string_view identifier);
    // A 128-bit FNV-1a digest of the bytes as 32 lowercase hexadecimal digits.
    static std::string Digest(std::string_view bytes);

    // Base64 into `out` (reusing its storage), for callers that name many files in a row.
    static void Base64Into(std::string_view identifier, std::string& out);
};

}  // namespace vireo
