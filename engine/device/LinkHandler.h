#pragma once
// The system's link handler: opens web, mail, telephone and map addresses in the desktop's
// opener (xdg-open), started directly (no shell) with the address as its one argument.
// Only allow-listed schemes are opened; anything else is refused with a warning. Headless
// runs (no display, or set so) open nothing: they log the address and record it.
//
//   engine::LinkHandler::OpenURL("https://example.com/menu");   // LinkResult::Opened
//   engine::LinkHandler::OpenURL("javascript:alert(1)");        // Refused, warning logged
//   engine::LinkHandler::SetHeadless(true);
//   engine::LinkHandler::OpenURL("tel:+390212345");             // Recorded, info logged
//   engine::LinkHandler::OpenedUrls();                           // {"tel:+390212345"}
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Status.h"

namespace engine {

enum class LinkResult {
    Opened = 0,    // handed to the desktop's opener
    Recorded = 1,  // headless: logged and recorded only
    Refused = 2,   // not an allowed address
    Failed = 3     // allowed, but the opener could not be started
};

class LinkHandler {
public:
    // Web pages, mail, telephone, geographic positions, and the map applications' links.
    static std::span<const std::string_view> AllowedSchemes();

    static LinkResult OpenURL(std::string_view address);
    // Opens an existing regular file in the desktop's opener as a file: URL (absolute,
    // percent-encoded); headless runs record that URL. Files are opened only this way: a
    // file: address given to OpenURL is refused.
    static LinkResult OpenFile(const std::filesystem::path& file);
    static std::string FileUrl(const std::filesystem::path& absolute);
    // Whether the address (surrounding white space ignored) would be opened; says why not.
    static Status IsAllowed(std::string_view address);

    // Headless unless set: when neither DISPLAY nor WAYLAND_DISPLAY is in the environment.
    static void SetHeadless(std::optional<bool> headless);
    static bool IsHeadless();
    // The opener program, looked up on PATH unless it contains a slash ("xdg-open").
    static void SetOpener(std::string program);

    // Every address opened or recorded in this run, in order (trimmed).
    static const std::vector<std::string>& OpenedUrls();
    static void ClearOpened();
    // Default setting, opener and an empty record (tests).
    static void Reset();
};

inline LinkResult OpenURL(std::string_view address) {
    return LinkHandler::OpenURL(address);
}

}  // namespace engine
