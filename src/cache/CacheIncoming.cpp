/*
 * Names transfer files after the process that runs them and later uses those names to clear out
 * leftovers. SweepAbandoned walks the folder and asks OwnerOf for a process id; the file goes if
 * that process no longer exists. Names without an owner are judged by their last write time
 * instead.
 */
#include "src/cache/CacheIncoming.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <system_error>

#include "engine/core/Log.h"
#include "src/cache/CustomCache.h"

namespace vireo {
namespace {

constexpr std::string_view kTransferPrefix = "transfer-";
constexpr std::string_view kPartMarker = ".part-";
constexpr auto kOwnerlessAge = std::chrono::hours(1);

// The decimal number at the start of `text` when a '-' follows it.
std::optional<long> NumberBeforeDash(std::string_view text) {
    long n = 0;
    std::size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Checked before multiplying, so the result is at most 1,000,000,009 and fits a 32-bit
        // long.
        if (n > 100'000'000) return std::nullopt;
        n = n * 10 + (text[i] - '0');
    }
    // Zero is refused because kill with pid 0 addresses the caller's whole process group, not one
    // process.
    if (i == 0 || i == text.size() || text[i] != '-' || n <= 0) return std::nullopt;
    return n;
}

// Signal 0 delivers nothing and only tests for existence. A permission error still means that the
// process exists, so only ESRCH counts as gone.
bool ProcessIsAlive(long pid) {
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

bool Abandoned(const std::filesystem::directory_entry& entry) {
    if (auto owner = CacheIncoming::OwnerOf(entry.path().filename().string())) {
        return !ProcessIsAlive(*owner);
    }
    std::error_code ec;
    const auto written = entry.last_write_time(ec);
    // When the write time cannot be read, the file is kept.
    return !ec && std::filesystem::file_time_type::clock::now() - written > kOwnerlessAge;
}

}  // namespace

std::filesystem::path CacheIncoming::Folder() {
    return std::filesystem::path(CustomCache::FullPath()) / kFolderName;
}

// The process id separates processes and the counter separates calls within one: the first call in
// process 4321 gives "transfer-4321-1".
std::filesystem::path CacheIncoming::NewTransferPath() {
    static std::uint64_t counter = 0;
    return Folder() / (std::string(kTransferPrefix) + std::to_string(::getpid()) + "-" +
                       std::to_string(++counter));
}

std::optional<long> CacheIncoming::OwnerOf(std::string_view name) {
    // The part suffix names the writer; a finished transfer's name starts with its owner.
    const std::size_t part = name.rfind(kPartMarker);
    // The last marker decides: "transfer-12-3.part-45-1" belongs to 45, not 12.
    if (part != std::string_view::npos)
        return NumberBeforeDash(name.substr(part + kPartMarker.size()));
    if (!name.starts_with(kTransferPrefix)) return std::nullopt;
    return NumberBeforeDash(name.substr(kTransferPrefix.size()));
}

std::size_t CacheIncoming::SweepAbandoned() {
    std::size_t removed = 0;
    std::error_code ec;
    std::filesystem::directory_iterator it(Folder(), ec), end;
    // If the folder does not exist, ec is set at once and the sweep returns 0.
    for (; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || !Abandoned(*it)) continue;
        std::error_code gone;
        // remove returns false without an error when the file has already vanished; that is
        // neither counted nor reported.
        if (std::filesystem::remove(it->path(), gone)) {
            ++removed;
        } else if (gone) {
            engine::Log::Warning("Could not remove the abandoned transfer file {0}: {1}",
                                 it->path().string(), gone.message());
        }
    }
    if (removed > 0) engine::Log::Info("Removed {0} abandoned transfer files", removed);
    return removed;
}

}  // namespace vireo
