#pragma once
// A file's MD5 digest (32 lowercase hexadecimal digits) and size, read in chunks.
//
//   auto digest = vireo::tools::DigestFile("bundles/lamp.bundle");
//   if (!digest) fail(digest.error()); else use(digest->md5, digest->size);
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/core/Status.h"

namespace vireo::tools {

struct FileDigest {
    std::string md5;
    std::int64_t size = 0;
};

engine::Result<FileDigest> DigestFile(const std::filesystem::path& file);

}  // namespace vireo::tools
