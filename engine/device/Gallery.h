#pragma once
// The device's picture gallery on the desktop: the folder `$XDG_PICTURES_DIR/Vireo` (the
// variable read from the environment, then from `~/.config/user-dirs.dirs`; `~/Pictures/Vireo`
// without either), or the folder set for the run (`vireo run --gallery DIR`). Files are named
// by the local time of the save ("Vireo_20261224_103021.png"; a second save within the same
// second gets "_2", "_3", ...), never written over, and appear whole: each is written to a
// temporary file in the folder, then renamed to a name no file has.
//
//   auto saved = engine::Gallery::SavePicture(picture);           // the PNG's path, or why not
//   auto video = engine::Gallery::SaveFile(recording);            // a copy, same extension
//   if (saved) engine::ShareSheet::Share(*saved);
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "engine/core/Status.h"

namespace engine {

struct Picture;

class Gallery {
public:
    static std::filesystem::path Folder();
    // The folder for this run (null: the desktop's).
    static void SetFolder(std::optional<std::filesystem::path> folder);

    // Saves a picture as PNG; returns the new file's path.
    static Result<std::filesystem::path> SavePicture(const Picture& picture);
    // Saves a copy of a file (a video), keeping its extension.
    static Result<std::filesystem::path> SaveFile(const std::filesystem::path& source);
    // Saves bytes as a new file with this extension (".png", ".mp4").
    static Result<std::filesystem::path> SaveBytes(std::span<const std::uint8_t> bytes,
                                                   std::string_view extension);

    // The clock the names are taken from (null: the system's).
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    static void SetClock(Clock clock);
    // The desktop's folder and the system clock (tests).
    static void Reset();
};

}  // namespace engine
