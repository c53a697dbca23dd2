#pragma once
// The share sheet on the desktop: a saved file (a gallery picture or video) is handed to the
// link handler's opener as a file: URL (`LinkHandler::OpenFile`). Headless runs open nothing:
// they log "Share (headless): PATH" and record the path.
//
//   if (auto saved = engine::Gallery::SavePicture(picture)) engine::ShareSheet::Share(*saved);
//   engine::ShareSheet::SharedFiles();   // every file shared in this run, in order
#include <filesystem>
#include <vector>

#include "engine/device/LinkHandler.h"

namespace engine {

class ShareSheet {
public:
    // Refused (with a warning) for anything but an existing regular file.
    static LinkResult Share(const std::filesystem::path& file);
    // The absolute paths of the files shared (opened or recorded) in this run, in order.
    static const std::vector<std::filesystem::path>& SharedFiles();
    static void Reset();
};

}  // namespace engine
