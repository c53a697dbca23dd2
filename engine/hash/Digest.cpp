/*
 * Turns bytes into lowercase hexadecimal digests through OpenSSL's EVP interface. Data held in
 * memory is hashed in one call, while the incremental class keeps an EVP context between updates,
 * and the file function feeds that class chunk by chunk. Both ways end in the same hex conversion.
 */
#include "engine/hash/Digest.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace engine {
namespace {

std::string Hex(const unsigned char* digest, unsigned int length) {
    static const char* digits = "0123456789abcdef";
    // Two characters per byte, high half first: 0x3a becomes "3a", and 16 digest bytes become 32
    // characters.
    std::string out(length * 2, '0');
    for (unsigned int i = 0; i < length; ++i) {
        out[2 * i] = digits[digest[i] >> 4];
        out[2 * i + 1] = digits[digest[i] & 0xf];
    }
    return out;
}

const EVP_MD* Algorithm(DigestKind kind) {
    return kind == DigestKind::Md5 ? EVP_md5() : EVP_sha512();
}

std::string OneShot(const EVP_MD* md, std::span<const std::uint8_t> data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, md, nullptr);
    return Hex(digest, length);
}

}  // namespace

std::string Md5Hex(std::span<const std::uint8_t> data) {
    return OneShot(EVP_md5(), data);
}
std::string Sha512Hex(std::span<const std::uint8_t> data) {
    return OneShot(EVP_sha512(), data);
}

struct Digest::State {
    const EVP_MD* md;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    explicit State(const EVP_MD* m) : md(m) { EVP_DigestInit_ex(ctx, md, nullptr); }
    ~State() { EVP_MD_CTX_free(ctx); }
};

Digest::Digest(DigestKind kind) : state_(std::make_unique<State>(Algorithm(kind))) {}
Digest::~Digest() = default;

void Digest::Update(std::span<const std::uint8_t> data) {
    EVP_DigestUpdate(state_->ctx, data.data(), data.size());
}

std::string Digest::FinishHex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(state_->ctx, digest, &length);
    // A finalised context takes no more data until it is initialised again, so this makes the
    // object ready for the next message.
    EVP_DigestInit_ex(state_->ctx, state_->md, nullptr);
    return Hex(digest, length);
}

Result<std::string> DigestHexOfFile(DigestKind kind, const std::filesystem::path& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return Status::Error("cannot open " + path.string() + ": " + std::strerror(errno));
    Digest digest(kind);
    std::vector<std::uint8_t> buffer(1 << 20);
    for (;;) {
        const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), f);
        if (n > 0) digest.Update({buffer.data(), n});
        // A short read means end of file or an error. A file of exactly 1 MiB fills the buffer
        // once, then ends on a read of 0 bytes.
        if (n < buffer.size()) break;
    }
    // Tells an error from the end of the file; it must be asked before fclose, which ends the
    // stream's life.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return Status::Error("cannot read " + path.string());
    return digest.FinishHex();
}

}  // namespace engine
