// The link handler: which addresses are opened, headless recording, and the opener started
// without a shell with the address as its one argument.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/Log.h"
#include "engine/device/LinkHandler.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

struct Links : ::testing::Test {};

TEST_F(Links, OnlyAllowListedAddressesOpen) {
    struct Case {
        const char* address;
        bool allowed;
        // The exact error text expected.
        const char* why;
    };
    // Schemes match in either case. Blanks and line ends are trimmed before the check for control
    // characters, so a newline at the end passes while one in the middle is refused. "--help:x"
    // has a colon but no scheme, since a scheme starts with a letter; an opener could take such
    // text for an option.
    const std::vector<Case> cases = {
        {"https://example.com/menu?x=1", true, ""},
        {"http://example.com", true, ""},
        {"HTTPS://EXAMPLE.COM", true, ""},
        {"  https://example.com/trailing  \n", true, ""},
        {"mailto:info@example.com?subject=Hello there", true, ""},
        {"tel:+39 02 1234567", true, ""},
        {"geo:45.4642,9.1900?q=Duomo", true, ""},
        {"comgooglemaps://?q=Duomo", true, ""},
        {"maps:?q=Duomo", true, ""},
        {"https://www.google.com/maps/place/45.46,9.19", true, ""},
        {"", false, "empty address"},
        {"   ", false, "empty address"},
        {"javascript:alert(1)", false, "scheme 'javascript' is not allowed"},
        {"file:///etc/passwd", false, "scheme 'file' is not allowed"},
        {"ftp://example.com", false, "scheme 'ftp' is not allowed"},
        {"intent://scan#Intent;end", false, "scheme 'intent' is not allowed"},
        {"example.com", false, "no scheme"},
        {"-h", false, "no scheme"},
        {"--help:x", false, "no scheme"},
        {":nothing", false, "no scheme"},
        {"https:", false, "nothing after the scheme"},
        {"https:example.com", false, "a web address needs //host"},
        {"https:///path", false, "a web address needs a host"},
        {"https://example.com/\nX-Injected: 1", false, "control character in the address"},
        {"tel:123\x7f", false, "control character in the address"},
    };
    for (const Case& c : cases) {
        const Status allowed = LinkHandler::IsAllowed(c.address);
        EXPECT_EQ(allowed.ok(), c.allowed) << c.address;
        EXPECT_EQ(allowed.error(), c.why) << c.address;
    }
    // 20 characters plus 9000 make 9020. The address is otherwise well formed, so its length alone
    // is the reason.
    EXPECT_EQ(LinkHandler::IsAllowed("https://example.com/" + std::string(9000, 'a')).error(),
              "address too long");
}

TEST_F(Links, HeadlessRunsLogAndRecord) {
    LinkHandler::SetHeadless(true);
    LogCapture log;
    // The blanks around the address are gone from both the recorded and the logged form.
    EXPECT_EQ(OpenURL(" tel:+390212345 "), LinkResult::Recorded);
    EXPECT_EQ(OpenURL("javascript:alert(1)\n"), LinkResult::Refused);
    // The escape byte followed by [31m is the terminal code for red text; written raw, it would
    // recolour a terminal that shows the log.
    EXPECT_EQ(OpenURL("https://example.com/\x1b[31mred"), LinkResult::Refused);
    EXPECT_EQ(LinkHandler::OpenedUrls(), std::vector<std::string>{"tel:+390212345"});
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Link (headless): tel:+390212345"));
    // The reason is the scheme and not the newline, because the trimmed text is judged. The
    // message still shows the address as passed, with the newline written as \x0A.
    EXPECT_TRUE(log.Contains(
        LogLevel::Warning,
        "Link refused (scheme 'javascript' is not allowed): javascript:alert(1)\\x0A"));
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning, "https://example.com/\\x1B[31mred"));  // escaped, not raw
    LinkHandler::ClearOpened();
    EXPECT_TRUE(LinkHandler::OpenedUrls().empty());
}

TEST_F(Links, TheOpenerGetsTheAddressAsItsOneArgumentWithoutAShell) {
    vireo::test::TempDir dir;
    const auto opener = dir.Path() / "opener";
    const auto out = dir.Path() / "args";
    {
        std::ofstream script(opener);
        // $# tells whether the address arrived as one argument, and printf '%s' writes it without
        // interpreting anything in it.
        script << "#!/bin/sh\n{ echo \"$#\"; printf '%s' \"$1\"; } > \"$VIREO_LINK_OUT.tmp\"\n"
                  "mv \"$VIREO_LINK_OUT.tmp\" \"$VIREO_LINK_OUT\"\n";
    }
    ::chmod(opener.c_str(), 0755);
    ::setenv("VIREO_LINK_OUT", out.c_str(), 1);
    LinkHandler::SetHeadless(false);
    LinkHandler::SetOpener(opener.string());
    // Passes the address check, as it has a web scheme, a host and no control characters. A shell
    // would split it at the blanks and run the touch commands, leaving the two files looked for
    // below.
    const std::string hostile = "https://example.com/a b;touch " + (dir.Path() / "pwned").string() +
                                ";$(touch " + (dir.Path() / "pwned2").string() + ")`id`'\"&|>x";
    LogCapture log;
    ASSERT_EQ(OpenURL(hostile), LinkResult::Opened);
    std::string args;
    for (int i = 0; i < 500 && args.empty(); ++i) {
        std::ifstream in(out);
        std::stringstream ss;
        ss << in.rdbuf();
        args = ss.str();
        if (args.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One argument, byte for byte: an address is handed on unescaped, unlike a path that is turned
    // into a file URL.
    EXPECT_EQ(args, "1\n" + hostile);
    // Looked for only after the script's output has arrived, so the opener has already run.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "pwned"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "pwned2"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Opening link https://example.com/a b"));
    EXPECT_EQ(LinkHandler::OpenedUrls(), std::vector<std::string>{hostile});

    LinkHandler::SetOpener((dir.Path() / "missing-opener").string());
    // A program that cannot be started must be noticed before OpenURL returns, as the caller gets
    // Failed and not Opened.
    EXPECT_EQ(OpenURL("https://example.com"), LinkResult::Failed);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Could not start"));
    ::unsetenv("VIREO_LINK_OUT");
}

TEST_F(Links, HeadlessByDefaultWithoutADisplay) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // Copied into strings because setenv and unsetenv may invalidate the pointers that getenv
    // returned.
    const std::string savedDisplay = display ? display : "";
    const std::string savedWayland = wayland ? wayland : "";
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    EXPECT_TRUE(LinkHandler::IsHeadless());
    ::setenv("DISPLAY", ":0", 1);
    // DISPLAY alone is enough; WAYLAND_DISPLAY is still unset here.
    EXPECT_FALSE(LinkHandler::IsHeadless());
    // An explicit setting outranks the environment, since DISPLAY is still set.
    LinkHandler::SetHeadless(true);
    EXPECT_TRUE(LinkHandler::IsHeadless());
    // The old pointers are only tested for null, not read. That test tells an absent variable,
    // which is removed again, from one that was set but empty.
    if (display)
        ::setenv("DISPLAY", savedDisplay.c_str(), 1);
    else
        ::unsetenv("DISPLAY");
    // Needs no else branch: the variable was unset above and has not been set since.
    if (wayland) ::setenv("WAYLAND_DISPLAY", savedWayland.c_str(), 1);
}

}  // namespace
}  // namespace engine
