#pragma once
// A file's MD5 digest (32 lowercase hexadecimal digits) and size, read in chunks.
//
//   std::string error;
//   auto digest = vireo::tools::DigestFile("bundles/lamp.bundle", &error);
//   if (!digest) fail(error); else use(digest->md5, digest->size);
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace vireo::tools {

struct FileDigest {
    std::string md5;
    std::int64_t size = 0;
};

std::optional<FileDigest> DigestFile(const std::filesystem::path& file, std::string* error);

}  // namespace vireo::tools
