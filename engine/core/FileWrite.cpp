/*
 * Keeps an offset so each retry passes just the unwritten tail: if 4 of 10 bytes go out, the next
 * call asks for 6.
 */
#include "engine/core/FileWrite.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

Status WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Status::Error(std::strerror(n < 0 ? errno : ENOSPC));
        done += static_cast<std::size_t>(n);
    }
    return {};
}

}  // namespace engine
