/*
 * Stores pictures, raw bytes and copies of files as new files in one folder. Encoded pictures go
 * through the byte path, and bytes and file copies both end in one save routine, differing only in
 * the callback that fills the descriptor. That routine asks for the folder and the time on each
 * call, so an override takes effect with the next save. Both overrides sit in one static state,
 * where an empty value means the desktop folder or the system clock.
 */
#include "engine/device/Gallery.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/FileWrite.h"
#include "engine/core/Log.h"
#include "engine/render/Screenshot.h"

namespace engine {
namespace {

struct State {
    std::optional<std::filesystem::path> folder;
    Gallery::Clock clock;
};

State& TheState() {
    static State s;
    return s;
}

std::filesystem::path Home() {
    const char* home = std::getenv("HOME");
    return home && *home ? std::filesystem::path(home) : std::filesystem::path("/");
}

// XDG_PICTURES_DIR="$HOME/Pictures" from user-dirs.dirs (a shell assignment, $HOME the only
// variable it may use), or empty.
std::filesystem::path PicturesFromUserDirs() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::filesystem::path file =
        (config && *config ? std::filesystem::path(config) : Home() / ".config") / "user-dirs.dirs";
    std::ifstream in(file);
    std::string line;
    std::filesystem::path found;
    constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
    // The loop runs to the end of the file, so a later assignment replaces an earlier one, as in a
    // shell. A value starting with neither $HOME nor a slash leaves the result as it was, and a
    // file that can't be opened gives an empty path.
    while (std::getline(in, line)) {
        std::string_view v(line);
        while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
        if (!v.starts_with(kKey)) continue;
        v.remove_prefix(kKey.size());
        while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r'))
            v.remove_suffix(1);
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        // With $HOME/Pictures the slash must go too: the remaining Pictures is appended to the
        // home folder, while /Pictures would replace it, since joining an absolute path discards
        // the left side.
        if (v.starts_with("$HOME")) {
            v.remove_prefix(5);
            while (v.starts_with("/")) v.remove_prefix(1);
            found = Home() / std::string(v);
        } else if (v.starts_with("/")) {
            found = std::string(v);
        }
    }
    return found;
}

std::string TimeStem() {
    const State& s = TheState();
    const auto now = s.clock ? s.clock() : std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    // Gives 21 characters, such as Vireo_20261224_103021, which fit the 32 bytes with their
    // terminator.
    std::strftime(text, sizeof text, "Vireo_%Y%m%d_%H%M%S", &local);
    return text;
}

// A value from the environment is used as it stands, with no $HOME expansion; the settings file is
// read only when the variable is unset or empty.
std::filesystem::path DesktopFolder() {
    const char* pictures = std::getenv("XDG_PICTURES_DIR");
    std::filesystem::path base =
        pictures && *pictures ? std::filesystem::path(pictures) : PicturesFromUserDirs();
    if (base.empty()) base = Home() / "Pictures";
    return base / "Vireo";
}

// Writes a new file of the gallery through `write` (given the temporary file's descriptor).
Result<std::filesystem::path> Save(const std::function<Status(int)>& write,
                                   std::string_view extension) {
    const std::filesystem::path folder = Gallery::Folder();
    auto fail = [&](const std::string& why) -> Result<std::filesystem::path> {
        return Status::Error("Cannot save to the gallery " + folder.string() + ": " + why);
    };
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return fail(ec.message());
    const std::string stem = TimeStem();
    // Placed in the target folder so that the rename stays within one directory. The process id
    // keeps apart two processes that save in the same second.
    const std::filesystem::path temporary =
        folder / fmt::format(".{}.{}.tmp", stem, static_cast<long>(::getpid()));
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail(std::strerror(errno));
    Status written = write(fd);
    // The data is flushed before the rename gives it its final name. fsync and close run even
    // after a failed write, and the first error is the one reported.
    if (::fsync(fd) != 0 && written) written = Status::Error(std::strerror(errno));
    if (::close(fd) != 0 && written) written = Status::Error(std::strerror(errno));
    if (!written) {
        ::unlink(temporary.c_str());
        return fail(written.error());
    }
    // RENAME_NOREPLACE: the new name is taken only if no file has it, even one another
    // process saved a moment ago.
    for (int n = 1;; ++n) {
        const std::filesystem::path target =
            folder / (n == 1 ? fmt::format("{}{}", stem, extension)
                             : fmt::format("{}_{}{}", stem, n, extension));
        if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) ==
            0) {
            Log::Info("Saved to the gallery: {0}", target.string());
            return target;
        }
        // Only a taken name moves on to the next number, up to _1000; another error ends the
        // search. errno is copied first because unlink may change it.
        if (errno != EEXIST || n >= 1000) {
            const int error = errno;
            ::unlink(temporary.c_str());
            return fail(std::strerror(error));
        }
    }
}

}  // namespace

std::filesystem::path Gallery::Folder() {
    if (const auto& f = TheState().folder) return *f;
    return DesktopFolder();
}

void Gallery::SetFolder(std::optional<std::filesystem::path> folder) {
    TheState().folder = std::move(folder);
}

Result<std::filesystem::path> Gallery::SaveBytes(std::span<const std::uint8_t> bytes,
                                                 std::string_view extension) {
    return Save([&](int fd) { return WriteAll(fd, bytes); }, extension);
}

Result<std::filesystem::path> Gallery::SavePicture(const Picture& picture) {
    Result<std::vector<std::uint8_t>> png = Screenshot::EncodePng(picture);
    if (!png) return Status::Error("Cannot save to the gallery: " + png.error());
    return SaveBytes(*png, ".png");
}

Result<std::filesystem::path> Gallery::SaveFile(const std::filesystem::path& source) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return Status::Error("Cannot save to the gallery: cannot read " + source.string() + ": " +
                             std::strerror(errno));
    std::vector<std::uint8_t> buffer(1 << 16);
    // Copying through a 64 KiB buffer keeps memory use independent of the file's size. The
    // extension includes its dot and is empty for a source without one.
    Result<std::filesystem::path> saved = Save(
        [&](int out) -> Status {
            for (;;) {
                const ssize_t n = ::read(in, buffer.data(), buffer.size());
                // An interrupted read is repeated, while a read of zero bytes is the end of the
                // file and counts as success.
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) return Status::Error("cannot read " + source.string());
                if (n == 0) return {};
                if (Status s = WriteAll(out, std::span(buffer).first(static_cast<std::size_t>(n)));
                    !s)
                    return s;
            }
        },
        source.extension().string());
    ::close(in);
    return saved;
}

void Gallery::SetClock(Clock clock) {
    TheState().clock = std::move(clock);
}

void Gallery::Reset() {
    TheState() = State{};
}

}  // namespace engine
