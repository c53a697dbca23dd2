/*
 * Opens a zip archive, lists its entries once and reads them by index within a byte limit. Both
 * open functions run Scan before handing out a reader, so a caller's reader has a complete list of
 * checked names. Read and Stream differ in where the bytes go; both pass a callback to ReadEntry,
 * which owns the loop, the limits and the error messages.
 */
#include "engine/content/ZipReader.h"

#include <zip.h>

#include <algorithm>

#include "engine/content/SafePath.h"

namespace engine {
namespace {

std::string ErrorText(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    std::string text = zip_error_strerror(&e);
    zip_error_fini(&e);
    return text;
}

// No ZIP_CHECKCONS: it doubles the opening time of a bundle with many entries, and safety
// does not rest on it: every entry name is checked here, the declared sizes are capped one
// by one and in all, and reads count the bytes actually inflated.
constexpr int kOpenFlags = ZIP_RDONLY;

}  // namespace

Result<std::unique_ptr<ZipReader>> ZipReader::OpenFile(const std::filesystem::path& path,
                                                       std::size_t maxEntries) {
    int code = 0;
    std::unique_ptr<ZipReader> reader(new ZipReader);
    reader->archive_ = zip_open(path.c_str(), kOpenFlags, &code);
    if (!reader->archive_) {
        return Status::Error("cannot open \"" + path.string() +
                             "\" as a zip archive: " + ErrorText(code));
    }
    // Returning here destroys reader, whose destructor discards the open archive.
    if (Status scanned = reader->Scan(maxEntries); !scanned) return scanned;
    return reader;
}

Result<std::unique_ptr<ZipReader>> ZipReader::OpenMemory(std::vector<std::uint8_t> bytes,
                                                         std::size_t maxEntries) {
    if (bytes.empty())
        return Status::Error("cannot read the bytes as a zip archive: there are none");
    std::unique_ptr<ZipReader> reader(new ZipReader);
    // The bytes move in before the source is made because libzip reads straight from this buffer
    // for as long as the archive is open.
    reader->memory_ = std::move(bytes);
    zip_error_t e;
    zip_error_init(&e);
    zip_source_t* source =
        zip_source_buffer_create(reader->memory_.data(), reader->memory_.size(), 0, &e);
    if (source) reader->archive_ = zip_open_from_source(source, kOpenFlags, &e);
    if (!reader->archive_) {
        Status failed = Status::Error(std::string("cannot read the bytes as a zip archive: ") +
                                      zip_error_strerror(&e));
        // Opening from a source takes it over only on success, so here it is still ours to free.
        if (source) zip_source_free(source);
        zip_error_fini(&e);
        return failed;
    }
    zip_error_fini(&e);
    if (Status scanned = reader->Scan(maxEntries); !scanned) return scanned;
    return reader;
}

// The body runs before the members are destroyed, so memory_ still exists while libzip lets go of
// it. archive_ is null when opening failed.
ZipReader::~ZipReader() {
    if (archive_) zip_discard(archive_);
}

// Fills entries_ in archive order, one element per entry or an error, so a position in entries_ is
// also libzip's index for that entry. ReadEntry relies on this.
Status ZipReader::Scan(std::size_t maxEntries) {
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    if (count < 0) return Status::Error("cannot count the archive's entries");
    // Checked before the reserve, so that the archive's own count can't demand an unbounded
    // allocation.
    if (static_cast<std::uint64_t>(count) > maxEntries)
        return Status::Error("the archive holds " + std::to_string(count) + " entries (at most " +
                             std::to_string(maxEntries) + " allowed)");
    entries_.reserve(static_cast<std::size_t>(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // The raw flag gives names as stored, without conversion. Both sizes must be known, since
        // ReadEntry measures its reads against the declared one.
        if (zip_stat_index(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &st) != 0 ||
            !st.name || !(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE))
            return Status::Error("cannot read archive entry " + std::to_string(i) + ": " +
                                 zip_strerror(archive_));
        Entry entry{st.name, st.size, st.comp_size};
        std::string_view checked = entry.name;
        // "assets/" is checked as "assets", since its trailing slash would count as an empty part.
        // A lone "/" is left whole and refused as absolute.
        if (checked.size() > 1 && checked.back() == '/') checked.remove_suffix(1);  // a folder
        if (Status safe = IsSafeRelativePath(checked); !safe)
            return Status::Error("unsafe archive entry name: " + safe.error());
        // entries_.size() is the position the entry takes at the push_back below, so this has to
        // come first.
        if (!byName_.emplace(entry.name, entries_.size()).second)
            return Status::Error("archive entry \"" + entry.name + "\" appears twice");
        entries_.push_back(std::move(entry));
    }
    return {};
}

// Matches the stored name exactly; a folder is found only with its trailing "/".
std::optional<std::size_t> ZipReader::Find(std::string_view name) const {
    const auto it = byName_.find(std::string(name));
    if (it == byName_.end()) return std::nullopt;
    return it->second;
}

namespace {

// Closes an entry when it goes out of scope.
struct EntryFile {
    zip_file_t* file;
    ~EntryFile() {
        if (file) zip_fclose(file);
    }
};

}  // namespace

template <class Pull>
Status ZipReader::ReadEntry(std::size_t index, std::uint64_t limit, Pull&& pull) const {
    if (index >= entries_.size()) return Status::Error("no archive entry " + std::to_string(index));
    const Entry& entry = entries_[index];
    const std::string quoted = "\"" + entry.name + "\"";
    if (entry.size > limit)
        return Status::Error("archive entry " + quoted + " declares " + std::to_string(entry.size) +
                             " bytes (at most " + std::to_string(limit) + " allowed)");
    // Closed on every return, but only after the returned message has been built from it.
    EntryFile file{zip_fopen_index(archive_, index, 0)};
    if (!file.file)
        return Status::Error("cannot open archive entry " + quoted + ": " + zip_strerror(archive_));
    auto read = [&file](std::uint8_t* to, std::size_t n) { return zip_fread(file.file, to, n); };
    std::uint64_t total = 0;
    // An entry declared as 0 bytes skips the loop and still goes through the extra read below.
    while (total < entry.size) {
        const zip_int64_t n = pull(entry.size - total, read);
        // The callback's own signal; zip_fread reports its errors as -1.
        if (n == -2) return Status::Error("stopped reading archive entry " + quoted);
        if (n < 0)
            return Status::Error("cannot read archive entry " + quoted + ": " +
                                 zip_file_strerror(file.file));
        if (n == 0)
            return Status::Error("archive entry " + quoted + " holds " + std::to_string(total) +
                                 " of its declared " + std::to_string(entry.size) + " bytes");
        total += static_cast<std::uint64_t>(n);
    }
    // Whatever inflates beyond the declared size is refused, never stored.
    std::uint8_t extra;
    // This read also reaches the end of the data, where libzip compares the checksum, so a
    // mismatch shows up here as n < 0.
    const zip_int64_t n = zip_fread(file.file, &extra, 1);
    if (n > 0)
        return Status::Error("archive entry " + quoted + " inflates beyond its declared " +
                             std::to_string(entry.size) + " bytes");
    if (n < 0)
        return Status::Error("cannot read archive entry " + quoted + ": " +
                             zip_file_strerror(file.file));
    return {};
}

// The sink gets pieces before the entry is fully checked, so on failure the caller has to drop
// what it took. The pointer holds good only during the call, as the buffer is reused.
Status ZipReader::Stream(std::size_t index, std::uint64_t limit,
                         const std::function<bool(const std::uint8_t*, std::size_t)>& sink) const {
    // Reads the entry in pieces through a buffer of at most 64 KiB.
    std::vector<std::uint8_t> buffer;
    return ReadEntry(index, limit, [&buffer, &sink](std::uint64_t remaining, auto&& read) {
        // With full reads, 150,000 bytes arrive as 65,536, 65,536 and 18,928.
        buffer.resize(static_cast<std::size_t>(std::min<std::uint64_t>(remaining, 64 * 1024)));
        const zip_int64_t n = read(buffer.data(), buffer.size());
        if (n > 0 && !sink(buffer.data(), static_cast<std::size_t>(n))) return zip_int64_t{-2};
        return n;
    });
}

Status ZipReader::Read(std::size_t index, std::uint64_t limit,
                       std::vector<std::uint8_t>& out) const {
    out.clear();
    // Grows as the bytes arrive (up to the declared size): the declared size is not trusted
    // with an allocation of its own.
    Status read = ReadEntry(index, limit, [&out](std::uint64_t remaining, auto&& read) {
        const std::size_t filled = out.size();
        // Each step at most doubles what is there: 1,000,000 bytes take steps of 65,536, 65,536,
        // 131,072, 262,144 and finally the remaining 475,712.
        const std::size_t step = static_cast<std::size_t>(
            std::min<std::uint64_t>(remaining, std::max<std::size_t>(filled, 64 * 1024)));
        out.resize(filled + step);
        const zip_int64_t n = read(out.data() + filled, step);
        // Cuts off the part the read did not fill; an error (n < 0) counts as nothing read.
        out.resize(filled + static_cast<std::size_t>(std::max<zip_int64_t>(n, 0)));
        return n;
    });
    // Bytes gathered before a late failure, such as a bad checksum, are not left for the caller.
    if (!read) out.clear();
    return read;
}

}  // namespace engine
