/*
 * Checks that a path names a regular file, then records it when headless or passes it to
 * LinkHandler::OpenFile, listing the files for which either succeeded.
 */
#include "engine/device/ShareSheet.h"

#include "engine/core/Log.h"

namespace engine {
namespace {

std::vector<std::filesystem::path>& Shared() {
    static std::vector<std::filesystem::path> shared;
    return shared;
}

}  // namespace

LinkResult ShareSheet::Share(const std::filesystem::path& file) {
    std::error_code ec;
    // Made absolute before it is recorded, so a later change of working directory does not alter
    // what the list means.
    const std::filesystem::path absolute = std::filesystem::absolute(file, ec).lexically_normal();
    if (ec || !std::filesystem::is_regular_file(absolute, ec)) {
        Log::Warning("Nothing to share (not a file): {0}", file.string());
        return LinkResult::Refused;
    }
    if (LinkHandler::IsHeadless()) {
        Shared().push_back(absolute);
        Log::Info("Share (headless): {0}", absolute.string());
        return LinkResult::Recorded;
    }
    const LinkResult opened = LinkHandler::OpenFile(absolute);
    // Any other result is returned without recording the file.
    if (opened == LinkResult::Opened) Shared().push_back(absolute);
    return opened;
}

const std::vector<std::filesystem::path>& ShareSheet::SharedFiles() {
    return Shared();
}

void ShareSheet::Reset() {
    Shared().clear();
}

}  // namespace engine
