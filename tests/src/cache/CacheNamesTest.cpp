// How the content cache names files: Base64 with "_" for "/", and one shortening rule for
// names too long for a file system.
#include <gtest/gtest.h>

#include <set>

#include "src/cache/CacheNames.h"

namespace vireo {
namespace {

// "f" is 0x66, bits 01100110: the first six give 25, "Z", and the last two padded with zeros give
// 32, "g", then "==" fills the group. A slash would split the name into folders, so value 63 is
// written "_" instead. Padding is kept.
TEST(CacheNames, Base64IsTheStandardAlphabetWithPaddingAndUnderscoreForSlash) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foobar", "Zm9vYmFy"},
        {"manifest.bin", "bWFuaWZlc3QuYmlu"},
        {"\xff\xff", "__8="},  // standard "//8="
        {"\xfb", "+w=="},      // "+" stays
        {"?\?>", "Pz8+"},
        {"?\?\?", "Pz8_"},  // standard "Pz8/"
        {"è", "w6g="},      // UTF-8 bytes
        {"https://cdn.example/a?b=c", "aHR0cHM6Ly9jZG4uZXhhbXBsZS9hP2I9Yw=="},
    };
    for (const Case& c : cases) EXPECT_EQ(CacheNames::Base64(c.in), c.out) << c.in;
}

// The two addresses have 936 bytes each, 1248 in Base64, and differ only in the last four. The
// kept prefix is therefore the same for both, and only the digest tells them apart.
TEST(CacheNames, LongNamesAreShortenedByOneDeterministicRule) {
    const std::string base = "https://cdn.example/signed/" + std::string(900, 'q');
    const std::string a = base + "?sig=AAAA";
    const std::string b = base + "?sig=BBBB";
    const std::string na = CacheNames::ResourceFileName(a);
    const std::string nb = CacheNames::ResourceFileName(b);
    EXPECT_LE(na.size(), CacheNames::kMaxNameBytes);
    EXPECT_NE(na, nb) << "addresses that share a long prefix still get their own names";
    EXPECT_EQ(na, CacheNames::ResourceFileName(a));
    EXPECT_EQ(na.substr(0, CacheNames::kKeptPrefixBytes),
              CacheNames::Base64(a).substr(0, CacheNames::kKeptPrefixBytes));
    // The digest is taken over the whole Base64 name, not over the raw address or the part cut
    // off.
    EXPECT_EQ(na.substr(CacheNames::kKeptPrefixBytes),
              "-" + CacheNames::Digest(CacheNames::Base64(a)));
    EXPECT_EQ(CacheNames::Fit(na), na) << "a shortened name stays as it is";

    // At the limit a name is kept whole.
    const std::string limit(CacheNames::kMaxNameBytes, 'A');
    EXPECT_EQ(CacheNames::Fit(limit), limit);
    EXPECT_NE(CacheNames::Fit(limit + "A"), limit + "A");

    // A plain name is not cut inside a UTF-8 sequence.
    std::string plain(CacheNames::kKeptPrefixBytes - 1, 'x');
    plain += "èèèèèèèèèèèèèèèèèèèèèèèèèèèèèèèèèèèèèèèèèè";
    const std::string fitted = CacheNames::Fit(plain);
    // The half character is dropped, so the dash comes one byte earlier than usual.
    EXPECT_EQ(fitted.substr(0, CacheNames::kKeptPrefixBytes),
              std::string(CacheNames::kKeptPrefixBytes - 1, 'x') + "-");
}

TEST(CacheNames, DigestsDifferForNearbyInputs) {
    std::set<std::string> seen;
    // One collision would leave the set with fewer than 2000 entries.
    for (int i = 0; i < 2000; ++i) seen.insert(CacheNames::Digest("name" + std::to_string(i)));
    EXPECT_EQ(seen.size(), 2000u);
    // 32 hex digits are 128 bits. Empty input mixes nothing in, so the starting value itself comes
    // out.
    EXPECT_EQ(CacheNames::Digest("").size(), 32u);
    EXPECT_EQ(CacheNames::Digest(""), "6c62272e07bb014262b821756295c58d") << "FNV-1a offset basis";
}

}  // namespace
}  // namespace vireo
