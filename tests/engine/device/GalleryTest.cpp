// The gallery: where it is, names by time that never replace a file, whole files only, clear
// errors; and the share sheet that hands a saved file to the link handler's opener.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/Log.h"
#include "engine/device/Gallery.h"
#include "engine/device/ShareSheet.h"
#include "engine/render/Graphics.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

// Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty string, which
// the polling loop in the opener test relies on.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Sorted because a directory is listed in no fixed order. Throws if the folder does not exist, so
// callers must know that it does.
std::vector<std::string> Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// 2 x 2 pixels at 4 bytes each make the 16 bytes.
Picture TwoByTwo() {
    return {2, 2, std::vector<std::uint8_t>(16, 200)};
}

struct GalleryTest : ::testing::Test {
    vireo::test::TempDir dir;
    vireo::test::ScopedEnvironment env;
    void SetUp() override {
        // 24 December 2026, 10:30:21 local time, for every save of the test.
        std::tm t{};
        // tm counts years from 1900 and months from 0, so 126 is 2026 and 11 is December. With
        // tm_isdst at -1, mktime works out itself whether summer time applies.
        t.tm_year = 126, t.tm_mon = 11, t.tm_mday = 24, t.tm_hour = 10, t.tm_min = 30;
        t.tm_sec = 21, t.tm_isdst = -1;
        const auto at = std::chrono::system_clock::from_time_t(std::mktime(&t));
        // Captures the time by copy, since the clock is called after SetUp has returned.
        Gallery::SetClock([at] { return at; });
    }
};

TEST_F(GalleryTest, TheFolderComesFromTheRunThenTheEnvironmentThenUserDirs) {
    // Each step of this test adds a source that outranks those before it: the default under HOME,
    // then user-dirs.dirs, then XDG_PICTURES_DIR, then SetFolder.
    env.Set("HOME", dir.Path().c_str());
    env.Set("XDG_CONFIG_HOME", nullptr);
    env.Set("XDG_PICTURES_DIR", nullptr);
    EXPECT_EQ(Gallery::Folder(), dir.Path() / "Pictures" / "Vireo");

    std::filesystem::create_directories(dir.Path() / ".config");
    std::ofstream(dir.Path() / ".config" / "user-dirs.dirs")
        << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
           "XDG_PICTURES_DIR=\"$HOME/Immagini\"\n";
    // The reader must skip the comment and the desktop line and replace $HOME. The folder was
    // already asked for once above, so an answer kept from that call would fail here.
    EXPECT_EQ(Gallery::Folder(), dir.Path() / "Immagini" / "Vireo");

    env.Set("XDG_PICTURES_DIR", "/srv/pictures");
    EXPECT_EQ(Gallery::Folder(), std::filesystem::path("/srv/pictures/Vireo"));

    Gallery::SetFolder(dir.Path() / "run");
    // A folder set for the run is used as given, without the "Vireo" subfolder that the other
    // sources get.
    EXPECT_EQ(Gallery::Folder(), dir.Path() / "run");
    Gallery::SetFolder(std::nullopt);
    // Clearing the setting brings back the environment's answer.
    EXPECT_EQ(Gallery::Folder(), std::filesystem::path("/srv/pictures/Vireo"));
}

TEST_F(GalleryTest, SavesWithinOneSecondKeepEveryFile) {
    // Neither level exists yet, so the first save has to create both.
    const auto folder = dir.Path() / "made" / "on demand";
    Gallery::SetFolder(folder);
    auto first = Gallery::SavePicture(TwoByTwo());
    auto second = Gallery::SavePicture(TwoByTwo());
    const std::vector<std::uint8_t> other = {'v', 'i', 'd'};
    // Numbering goes by name and not by content: these bytes are no picture, but they share the
    // second and the extension, so they get _3.
    auto third = Gallery::SaveBytes(other, ".png");
    ASSERT_TRUE(first) << first.error();
    ASSERT_TRUE(second) << second.error();
    ASSERT_TRUE(third) << third.error();
    EXPECT_EQ(Names(folder),
              (std::vector<std::string>{"Vireo_20261224_103021.png", "Vireo_20261224_103021_2.png",
                                        "Vireo_20261224_103021_3.png"}));
    // The eight bytes that open every PNG file.
    EXPECT_EQ(ReadAll(*first).substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(ReadAll(*first), ReadAll(*second));
    EXPECT_EQ(ReadAll(*third), "vid");  // the third did not replace the first two

    // A file copied in (a video) keeps its extension; nothing temporary is left behind.
    const auto video = dir.Path() / "recording.mp4";
    // One odd byte deep inside a long run makes a copy with a lost or misplaced block compare
    // unequal.
    std::string big(200000, 'x');
    big[123456] = 'y';
    std::ofstream(video, std::ios::binary) << big;
    auto copied = Gallery::SaveFile(video);
    ASSERT_TRUE(copied) << copied.error();
    // No number is added, because the earlier files of this second end in .png and the .mp4 name
    // is free.
    EXPECT_EQ(copied->filename(), "Vireo_20261224_103021.mp4");
    EXPECT_EQ(ReadAll(*copied), big);
    // Three .png files and one .mp4; a leftover temporary file would be a fifth.
    EXPECT_EQ(Names(folder).size(), 4u);
}

TEST_F(GalleryTest, FailuresSayWhatAndWhere) {
    // A regular file where a parent folder is needed makes creating the folder fail for any user,
    // which missing permissions would not do for root.
    const auto blocker = dir.Path() / "a file";
    std::ofstream(blocker) << "not a folder";
    Gallery::SetFolder(blocker / "Vireo");
    auto saved = Gallery::SavePicture(TwoByTwo());
    ASSERT_FALSE(saved);
    EXPECT_NE(saved.error().find("Cannot save to the gallery " + (blocker / "Vireo").string()),
              std::string::npos)
        << saved.error();

    Gallery::SetFolder(dir.Path() / "g");
    auto empty = Gallery::SavePicture(Picture{});
    ASSERT_FALSE(empty);
    EXPECT_NE(empty.error().find("the picture is empty"), std::string::npos) << empty.error();
    auto missing = Gallery::SaveFile(dir.Path() / "no such.mp4");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("cannot read"), std::string::npos) << missing.error();
    // A failed save may leave the folder absent or empty. The existence test must come first,
    // since Names throws on an absent folder.
    EXPECT_TRUE(!std::filesystem::exists(dir.Path() / "g") || Names(dir.Path() / "g").empty());
}

TEST_F(GalleryTest, HeadlessSharesAreLoggedAndRecorded) {
    Gallery::SetFolder(dir.Path() / "g");
    LinkHandler::SetHeadless(true);
    auto saved = Gallery::SavePicture(TwoByTwo());
    ASSERT_TRUE(saved) << saved.error();
    LogCapture log;
    EXPECT_EQ(ShareSheet::Share(*saved), LinkResult::Recorded);
    EXPECT_EQ(ShareSheet::Share(dir.Path() / "missing.png"), LinkResult::Refused);
    EXPECT_EQ(ShareSheet::Share(dir.Path()), LinkResult::Refused);  // a folder
    // The missing file and the folder were refused, so neither is in the list.
    EXPECT_EQ(ShareSheet::SharedFiles(), std::vector<std::filesystem::path>{*saved});
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Share (headless): " + saved->string()));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Nothing to share"));
    EXPECT_TRUE(LinkHandler::OpenedUrls().empty());  // nothing went to the opener
    // The link handler's own way for files records their URL, as it does for addresses.
    EXPECT_EQ(LinkHandler::OpenFile(*saved), LinkResult::Recorded);
    EXPECT_EQ(LinkHandler::OpenedUrls(), std::vector<std::string>{LinkHandler::FileUrl(*saved)});
    EXPECT_EQ(LinkHandler::OpenFile(dir.Path()), LinkResult::Refused);
}

TEST_F(GalleryTest, ASharedFileReachesTheOpenerAsAFileUrl) {
    const auto opener = dir.Path() / "opener";
    const auto out = dir.Path() / "args";
    {
        // The block closes the stream before the script is started: its text must be on disk, and
        // Linux refuses to execute a file that is still open for writing.
        std::ofstream script(opener);
        // Writes the argument count and the first argument to a .tmp file, then renames it. A
        // reader finds either no file or a complete one, so the loop below can stop at the first
        // text it gets.
        script << "#!/bin/sh\n{ echo \"$#\"; printf '%s' \"$1\"; } > \"$VIREO_LINK_OUT.tmp\"\n"
                  "mv \"$VIREO_LINK_OUT.tmp\" \"$VIREO_LINK_OUT\"\n";
    }
    ::chmod(opener.c_str(), 0755);
    env.Set("VIREO_LINK_OUT", out.c_str());
    LinkHandler::SetHeadless(false);
    LinkHandler::SetOpener(opener.string());
    const auto file = dir.Path() / "my shot;$(id)%.png";
    std::ofstream(file) << "png";
    ASSERT_EQ(ShareSheet::Share(file), LinkResult::Opened);
    std::string args;
    // Share can return before the script has written its file, so this polls for up to 500 x 10
    // ms, about 5 seconds.
    for (int i = 0; i < 500 && args.empty(); ++i) {
        args = ReadAll(out);
        if (args.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A space becomes %20, ; %3B, $ %24, ( %28, ) %29 and % itself %25. The folder is inserted as
    // it is, so this expects a temporary path that needs no escaping.
    const std::string url = "file://" + dir.Path().string() + "/my%20shot%3B%24%28id%29%25.png";
    EXPECT_EQ(args, "1\n" + url);
    EXPECT_EQ(LinkHandler::OpenedUrls(), std::vector<std::string>{url});
    // The share sheet records the plain path, while the link handler records the escaped URL.
    EXPECT_EQ(ShareSheet::SharedFiles(), std::vector<std::filesystem::path>{file});
}

}  // namespace
}  // namespace engine
