#pragma once
// Writing to an open file descriptor: all of the bytes, through short writes and interrupts.
//
//   if (engine::Status s = engine::WriteAll(fd, bytes); !s) return s;   // "No space left ..."
#include <cstdint>
#include <span>

#include "engine/core/Status.h"

namespace engine {

// Fails with the system's reason (a write that makes no progress counts as a full disk).
Status WriteAll(int fd, std::span<const std::uint8_t> bytes);

}  // namespace engine
