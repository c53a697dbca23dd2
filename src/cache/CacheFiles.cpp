/*
 * Turns outside names into paths under the cache root and replaces or removes the files there.
 * Confine comes first: the other methods take a finished path and do not check it again. Both
 * replacing methods go through a rename, so a reader of the target finds the old file or the new
 * one. Failures come back as a Status whose text quotes the names involved.
 */
#include "src/cache/CacheFiles.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "engine/content/SafePath.h"
#include "src/cache/CacheNames.h"

namespace vireo {
namespace {

// Writes control bytes as \x and two hex digits so that a name cannot break up the message it
// appears in: a newline, 0x0a, comes out as the four characters \x0a.
std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Writes all of `data` to `fd` and syncs it; false with errno set on failure.
bool WriteAll(int fd, std::span<const std::uint8_t> data) {
    std::size_t done = 0;
    while (done < data.size()) {
        // write may accept only part of the data, so the loop continues from what is done; an
        // interrupted call is simply repeated.
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return ::fsync(fd) == 0;
}

}  // namespace

// Checks run from the plain name to the whole path, and the first that fails gives the reason.
// Nothing is created on disk here.
engine::Result<std::string> CacheFiles::Confine(const std::string& root, std::string_view cachePath,
                                                std::string_view fileName) {
    const auto refuse = [&](const std::string& reason) {
        return engine::Status::Error("refused cache file " + Quoted(fileName) + " in " +
                                     Quoted(cachePath) + ": " + reason);
    };
    if (fileName.empty()) return refuse("empty file name");
    if (fileName.find('/') != std::string_view::npos) return refuse("\"/\" in a file name");
    if (fileName == "." || fileName == "..") return refuse("not a file name");
    if (engine::Status safe = engine::IsSafeRelativePath(fileName); !safe)
        return refuse(safe.error());
    // A file stored as "x.part" would share its path with the temporary file for "x", and
    // CacheListing skips both suffixes. The test uses the name as given, because Fit may replace
    // its ending with digest digits.
    if (EndsWith(fileName, kHashSuffix) || EndsWith(fileName, kTempSuffix))
        return refuse("the name ends with a suffix the cache keeps for its own files");
    if (!cachePath.empty() && cachePath.front() == '/') return refuse("absolute sub-folder");
    if (cachePath.find('\0') != std::string_view::npos) return refuse("NUL byte in the sub-folder");

    std::string relative;
    std::size_t start = 0;
    // For "a//b/" the parts are "a", "", "b" and "", which gives "a/b/". An empty sub-folder takes
    // one pass and adds nothing, so the file lands directly under the root.
    while (start <= cachePath.size()) {
        std::size_t end = cachePath.find('/', start);
        if (end == std::string_view::npos) end = cachePath.size();
        const std::string_view part = cachePath.substr(start, end - start);
        if (!part.empty()) {  // empty parts ("a//b", a trailing "/") name no folder
            relative.append(part);
            relative += '/';
        }
        start = end + 1;
    }
    relative.append(CacheNames::Fit(std::string(fileName)));

    // The confined result serves only as a verdict; the returned path keeps the root as the caller
    // spelled it.
    if (auto confined = engine::ConfinedPath(root, relative); !confined)
        return refuse(confined.error());
    return root + "/" + relative;
}

std::string CacheFiles::TempPath(const std::string& path) {
    return path + std::string(kTempSuffix);
}

// The order matters: write, sync, close, then rename. Until the rename succeeds the old file is
// untouched, and each failure after the open removes the temporary file.
engine::Status CacheFiles::WriteReplacing(const std::string& path,
                                          std::span<const std::uint8_t> data) {
    const std::string temp = TempPath(path);
    // O_TRUNC lets a temporary file left by an interrupted run be reused, and O_NOFOLLOW makes the
    // open fail when that name is a symbolic link.
    const int fd =
        ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return engine::Status::Error("cannot create " + Quoted(temp) + ": " + std::strerror(errno));
    const bool written = WriteAll(fd, data);
    // close may change errno, so the error of the write is saved first. The close happens even
    // after a failed write, or the descriptor would leak.
    const int writeErrno = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        const int e = written ? errno : writeErrno;
        ::unlink(temp.c_str());
        return engine::Status::Error("cannot write " + Quoted(temp) + ": " + std::strerror(e));
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int e = errno;
        ::unlink(temp.c_str());
        return engine::Status::Error("cannot rename " + Quoted(temp) +
                                     " into place: " + std::strerror(e));
    }
    return {};
}

engine::Status CacheFiles::MoveReplacing(const std::filesystem::path& source,
                                         const std::string& path) {
    if (::rename(source.c_str(), path.c_str()) == 0) return {};
    // EXDEV means the two paths are on different file systems, where rename cannot work; other
    // errors are final.
    if (errno != EXDEV)
        return engine::Status::Error("cannot move " + Quoted(source.string()) + " to " +
                                     Quoted(path) + ": " + std::strerror(errno));
    // Another file system: copy beside the target, then rename.
    const std::string temp = TempPath(path);
    std::error_code ec;
    std::filesystem::copy_file(source, temp, std::filesystem::copy_options::overwrite_existing, ec);
    if (!ec) {
        // copy_file does not promise that the data has reached the disk, so the copy is reopened
        // and synced before the rename makes it visible.
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0) ec = std::error_code(errno, std::generic_category());
        if (fd >= 0) ::close(fd);
    }
    if (!ec && ::rename(temp.c_str(), path.c_str()) != 0)
        ec = std::error_code(errno, std::generic_category());
    if (ec) {
        // The remove below reuses ec, so the reason is taken out before it is overwritten.
        const std::string reason = ec.message();
        std::filesystem::remove(temp, ec);
        return engine::Status::Error("cannot copy " + Quoted(source.string()) + " to " +
                                     Quoted(path) + ": " + reason);
    }
    // The target is already in place, so failing to remove the source does not fail the move.
    std::filesystem::remove(source, ec);
    return {};
}

// A missing file counts as success, so removing twice is fine.
engine::Status CacheFiles::RemoveIfPresent(const std::string& path) {
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return {};
    return engine::Status::Error("cannot remove " + Quoted(path) + ": " + std::strerror(errno));
}

}  // namespace vireo
