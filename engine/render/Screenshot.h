#pragma once
// Screenshots: the frame as the user sees it, read back to RGBA. A headless run renders the
// world for the capture (it draws nothing otherwise).
//
//   auto shot = engine::Screenshot::Capture(world);
//   if (shot) engine::Screenshot::WritePng(*shot, "menu.png").IgnoreError();
#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/core/Status.h"
#include "engine/render/Graphics.h"

namespace engine {

class World;

class Screenshot {
public:
    static Result<Picture> Capture(World& world);
    // The picture as the bytes of a PNG file.
    static Result<std::vector<std::uint8_t>> EncodePng(const Picture& picture);
    // Writes through a temporary file next to `path`, then renames it.
    static Status WritePng(const Picture& picture, const std::filesystem::path& path);
};

}  // namespace engine
