#pragma once
// MD5 and SHA-512 digests as lowercase hexadecimal text (OpenSSL underneath).
//
//   engine::Md5Hex(bytes);                      // 32 hex digits
//   engine::Sha512Hex(bytes);                   // 128 hex digits
//   std::string error;
//   auto hex = engine::Md5HexOfFile(path, &error);   // nothing when the file cannot be read
//   engine::Md5 md5; md5.Update(chunk); ...; md5.FinishHex();
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace engine {

std::string Md5Hex(std::span<const std::uint8_t> data);
std::string Sha512Hex(std::span<const std::uint8_t> data);
// Reads the whole file in bounded chunks; nothing (with the reason) when it cannot be read.
std::optional<std::string> Md5HexOfFile(const std::filesystem::path& path,
                                        std::string* error = nullptr);

// An incremental digest.
class Md5 {
public:
    Md5();
    ~Md5();
    Md5(const Md5&) = delete;
    Md5& operator=(const Md5&) = delete;
    void Update(std::span<const std::uint8_t> data);
    std::string FinishHex();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace engine
