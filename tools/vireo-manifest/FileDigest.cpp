/*
 * Computes a file's MD5 and byte count in one pass, so both values describe the same bytes. Any
 * failure comes back as a Result error that starts with the quoted path.
 */
#include "tools/vireo-manifest/FileDigest.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace vireo::tools {

engine::Result<FileDigest> DigestFile(const std::filesystem::path& file) {
    const auto fail = [&](const std::string& reason) {
        return engine::Status::Error("\"" + file.string() + "\": " + reason);
    };
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return fail("no such file");
    // The unique_ptr deleters close the file and free the digest context on each early return
    // below.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(file.c_str(), "rb"),
                                                       &std::fclose);
    if (!in) return fail(std::strerror(errno));
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1)
        return fail("MD5 unavailable");
    std::vector<unsigned char> buffer(1 << 20);
    FileDigest result;
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), in.get())) > 0) {
        EVP_DigestUpdate(ctx.get(), buffer.data(), n);
        result.size += static_cast<std::int64_t>(n);
    }
    // fread returns 0 both at the end of the file and on a read error, so ferror has to tell them
    // apart before the digest is finished.
    if (std::ferror(in.get())) return fail(std::strerror(errno));
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx.get(), md, &length) != 1) return fail("MD5 failed");
    static constexpr char kHex[] = "0123456789abcdef";
    // Each byte gives two digits, high half first: 0x3f becomes "3f".
    for (unsigned int i = 0; i < length; ++i) {
        result.md5 += kHex[md[i] >> 4];
        result.md5 += kHex[md[i] & 15];
    }
    return result;
}

}  // namespace vireo::tools
