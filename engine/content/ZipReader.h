#pragma once
// Reads a zip archive (from a file or from bytes in memory) with sizes checked: every entry
// name is checked to be a safe relative path when the archive opens, and an entry is read
// only up to a limit, counting the bytes actually inflated as well as the declared size.
//
//   auto zip = engine::ZipReader::OpenFile("content.bundle", 1000);
//   if (!zip) return zip.status();
//   if (auto i = (*zip)->Find("bundle.json")) {
//       std::vector<std::uint8_t> bytes;
//       if (Status read = (*zip)->Read(*i, 1 << 20, bytes); !read) Log::Error("{0}", read.error());
//   }
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Status.h"

struct zip;  // libzip's archive handle

namespace engine {

class ZipReader {
public:
    struct Entry {
        std::string name;    // as stored; folders end with "/"
        std::uint64_t size;  // declared uncompressed size
        std::uint64_t compressedSize;
    };

    // Fails when the archive is damaged, holds more than `maxEntries` entries, or names an
    // entry unsafely ("..", absolute, backslash) or twice.
    static Result<std::unique_ptr<ZipReader>> OpenFile(const std::filesystem::path& path,
                                                       std::size_t maxEntries);
    static Result<std::unique_ptr<ZipReader>> OpenMemory(std::vector<std::uint8_t> bytes,
                                                         std::size_t maxEntries);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    const std::vector<Entry>& Entries() const { return entries_; }
    std::optional<std::size_t> Find(std::string_view name) const;

    // Hands the entry's bytes to `sink` in pieces. Fails when the entry is declared or
    // inflates larger than `limit`, differs from its declared size, fails its checksum, or
    // when `sink` returns false.
    Status Stream(std::size_t index, std::uint64_t limit,
                  const std::function<bool(const std::uint8_t*, std::size_t)>& sink) const;
    // The entry's bytes in `out` (emptied on failure), checked as Stream checks them.
    Status Read(std::size_t index, std::uint64_t limit, std::vector<std::uint8_t>& out) const;

private:
    ZipReader() = default;
    Status Scan(std::size_t maxEntries);
    // Reads an entry through `pull(remaining, read)`, which reads at most `remaining` bytes
    // with `read(to, n)` and returns what read returned (-2: stop).
    template <class Pull>
    Status ReadEntry(std::size_t index, std::uint64_t limit, Pull&& pull) const;

    zip* archive_ = nullptr;
    std::vector<std::uint8_t> memory_;  // the archive's bytes when opened from memory
    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t> byName_;
};

}  // namespace engine
