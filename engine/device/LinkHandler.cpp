/*
 * Opens web, mail, phone and map links, and local files, by starting an external program with the
 * URL as its argument. Links must first pass a check of their form and scheme; files skip that
 * check, since "file" is not a listed scheme, and must instead exist as regular files. In headless
 * mode the URL is only recorded. The static state holds the settings, the recorded URLs and the
 * ids of started processes, which are collected at the next start or reset.
 */
#include "engine/device/LinkHandler.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <spawn.h>
#include <sys/wait.h>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"

extern char** environ;

namespace engine {
namespace {

constexpr std::array<std::string_view, 7> kSchemes = {"http", "https",         "mailto", "tel",
                                                      "geo",  "comgooglemaps", "maps"};
constexpr std::size_t kMaxAddress = 8192;

struct State {
    // Unset means that the display variables of the environment decide.
    std::optional<bool> headless;
    std::string opener = "xdg-open";
    std::vector<std::string> opened;
    std::vector<pid_t> children;  // openers not yet reaped
};

State& TheState() {
    static State s;
    return s;
}

// Plain comparisons, here and in the helpers below, don't depend on the locale and accept negative
// char values, which the standard character functions don't.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The address for a log line: control characters escaped, long ones shortened.
std::string Printable(std::string_view s) {
    std::string out;
    for (char c : s.substr(0, 300)) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters without the cast.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            out += fmt::format("\\x{:02X}", u);
        else
            out += c;
    }
    if (s.size() > 300) out += "...";
    return out;
}

// A zero from waitpid means the child still runs, so its id stays for a later pass. ECHILD means
// there is nothing left to wait for, and the id is dropped as well. The exit status is not looked
// at.
void ReapChildren() {
    auto& children = TheState().children;
    std::erase_if(children, [](pid_t pid) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        return r == pid || (r < 0 && errno == ECHILD);
    });
}

// Starts the opener on `url` without a shell, stdin from /dev/null; the child is reaped later.
LinkResult StartOpener(const std::string& url) {
    State& s = TheState();
    ReapChildren();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // A local copy, because argv takes pointers to mutable characters.
    std::string program = s.opener;
    std::array<char*, 3> argv{program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawnp searches PATH and returns the error number itself instead of setting errno,
    // hence strerror(rc) below.
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        Log::Warning("Could not start {0} for {1}: {2}", program, url, std::strerror(rc));
        return LinkResult::Failed;
    }
    // Reached only once the process has started, so a failed start leaves no record. Opened
    // therefore says that the opener was launched, not that it showed the link.
    s.children.push_back(pid);
    s.opened.push_back(url);
    Log::Info("Opening link {0}", url);
    return LinkResult::Opened;
}

}  // namespace

std::span<const std::string_view> LinkHandler::AllowedSchemes() {
    return kSchemes;
}

Status LinkHandler::IsAllowed(std::string_view address) {
    auto refuse = [](std::string reason) { return Status::Error(std::move(reason)); };
    const std::string_view a = Trim(address);
    if (a.empty()) return refuse("empty address");
    if (a.size() > kMaxAddress) return refuse("address too long");
    for (char c : a) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return refuse("control character in the address");
    }
    // Finds the colon that ends the scheme: a letter first, then letters, digits, plus, minus or
    // dot. "//host" stops at its first slash and has no scheme, while "localhost:80" gets through
    // with the scheme "localhost" and is refused by the list below.
    std::size_t colon = 0;
    while (colon < a.size() && a[colon] != ':') {
        const char c = a[colon];
        const bool ok = IsAlpha(c) ||
                        (colon > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!ok) return refuse("no scheme");
        ++colon;
    }
    if (colon == 0 || colon == a.size()) return refuse("no scheme");
    std::string scheme;
    for (char c : a.substr(0, colon)) scheme += Lower(c);
    bool listed = false;
    for (std::string_view s : kSchemes) listed = listed || s == scheme;
    if (!listed) return refuse("scheme '" + scheme + "' is not allowed");
    const std::string_view rest = a.substr(colon + 1);
    if (rest.empty()) return refuse("nothing after the scheme");
    if (scheme == "http" || scheme == "https") {
        if (rest.substr(0, 2) != "//") return refuse("a web address needs //host");
        // For "//host/a" the search from index 2 finds the slash at 6, so the length is 4 and the
        // host is "host". With no delimiter, npos - 2 is still beyond the end and substr cuts it
        // to what is there. "///a" gives an empty host.
        const std::string_view host = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
        if (host.empty()) return refuse("a web address needs a host");
    }
    return {};
}

LinkResult LinkHandler::OpenURL(std::string_view address) {
    if (Status allowed = IsAllowed(address); !allowed) {
        Log::Warning("Link refused ({0}): {1}", allowed.error(), Printable(address));
        return LinkResult::Refused;
    }
    // Trimmed the same way as in the check, so the text opened is the text that was checked.
    const std::string url(Trim(address));
    State& s = TheState();
    if (IsHeadless()) {
        s.opened.push_back(url);
        Log::Info("Link (headless): {0}", url);
        return LinkResult::Recorded;
    }
    return StartOpener(url);
}

std::string LinkHandler::FileUrl(const std::filesystem::path& absolute) {
    std::string url = "file://";
    for (char c : absolute.string()) {
        const auto u = static_cast<unsigned char>(c);
        const bool plain = IsAlpha(c) || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
                           c == '_' || c == '.' || c == '~';
        url += plain ? std::string(1, c) : fmt::format("%{:02X}", u);
    }
    return url;
}

LinkResult LinkHandler::OpenFile(const std::filesystem::path& file) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(file, ec).lexically_normal();
    // The error code from making the path absolute is tested before is_regular_file overwrites it.
    // Folders and missing files are refused.
    if (ec || !std::filesystem::is_regular_file(absolute, ec)) {
        Log::Warning("File not opened (not a file): {0}", Printable(file.string()));
        return LinkResult::Refused;
    }
    const std::string url = FileUrl(absolute);
    if (IsHeadless()) {
        TheState().opened.push_back(url);
        Log::Info("Link (headless): {0}", url);
        return LinkResult::Recorded;
    }
    return StartOpener(url);
}

void LinkHandler::SetHeadless(std::optional<bool> headless) {
    TheState().headless = headless;
}

// Without an override, headless means that both display variables are unset or empty; they are
// read on each call.
bool LinkHandler::IsHeadless() {
    if (const auto& h = TheState().headless) return *h;
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return !(x && *x) && !(w && *w);
}

void LinkHandler::SetOpener(std::string program) {
    TheState().opener = std::move(program);
}

// Refers to the live list, which later opens extend and ClearOpened empties; copy it to keep a
// snapshot.
const std::vector<std::string>& LinkHandler::OpenedUrls() {
    return TheState().opened;
}

void LinkHandler::ClearOpened() {
    TheState().opened.clear();
}

// Resets field by field rather than assigning a new State, because the ids of openers still
// running must be kept to be reaped later.
void LinkHandler::Reset() {
    ReapChildren();
    State& s = TheState();
    s.headless.reset();
    s.opener = "xdg-open";
    s.opened.clear();
}

}  // namespace engine
