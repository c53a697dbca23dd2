/*
 * Checks the MD5 and SHA-512 helpers against known digests, then the file version of MD5 against
 * the in-memory one. Both tests hash text through one view helper.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string_view>

#include "engine/hash/Digest.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

// The view does not own its bytes: the string must outlive it.
std::span<const std::uint8_t> Bytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(Digest, KnownValues) {
    struct Case {
        std::string_view input;
        const char* md5;
        const char* sha512Prefix;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e", "cf83e1357eefb8bdf1542850d66d8007"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72", "ddaf35a193617abacc417349ae204131"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Md5Hex(Bytes(c.input)), c.md5);
        const std::string sha = Sha512Hex(Bytes(c.input));
        EXPECT_EQ(sha.size(), 128u);
        EXPECT_EQ(sha.substr(0, 32), c.sha512Prefix);
    }
}

TEST(Digest, FilesInChunksMatchTheWholeAndMissingFilesSaySo) {
    vireo::test::TempDir dir;
    // 3145745 bytes: the odd 17 leave a short last piece for any power-of-two chunk above 16
    // bytes.
    std::string big(3 * (1 << 20) + 17, 'x');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31);
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is hashed.
    std::ofstream(dir.Path() / "f", std::ios::binary) << big;
    const Result<std::string> whole = Md5HexOfFile(dir.Path() / "f");
    EXPECT_EQ(whole.value_or(whole.error()), Md5Hex(Bytes(big)));
    const Result<std::string> missing = Md5HexOfFile(dir.Path() / "missing");
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.error().find("cannot open"), std::string::npos) << missing.error();
}

}  // namespace
}  // namespace engine
