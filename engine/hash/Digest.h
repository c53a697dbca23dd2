#pragma once
// MD5 and SHA-512 digests as lowercase hexadecimal text (OpenSSL underneath).
//
//   engine::Md5Hex(bytes);                            // 32 hex digits
//   engine::Sha512Hex(bytes);                         // 128 hex digits
//   auto hex = engine::Md5HexOfFile(path);            // the reason when the file cannot be read
//   engine::Digest md5(engine::DigestKind::Md5);
//   md5.Update(chunk); ...; md5.FinishHex();
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "engine/core/Status.h"

namespace engine {

enum class DigestKind { Md5, Sha512 };

std::string Md5Hex(std::span<const std::uint8_t> data);
std::string Sha512Hex(std::span<const std::uint8_t> data);

// Reads the whole file in bounded chunks; the reason when it cannot be read.
Result<std::string> DigestHexOfFile(DigestKind kind, const std::filesystem::path& path);
inline Result<std::string> Md5HexOfFile(const std::filesystem::path& path) {
    return DigestHexOfFile(DigestKind::Md5, path);
}

// An incremental digest.
class Digest {
public:
    explicit Digest(DigestKind kind);
    ~Digest();
    Digest(const Digest&) = delete;
    Digest& operator=(const Digest&) = delete;
    void Update(std::span<const std::uint8_t> data);
    // The digest of everything so far; starts over afterwards.
    std::string FinishHex();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace engine
