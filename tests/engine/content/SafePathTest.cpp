// Names from outside data reach the file system only confined under their folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/content/SafePath.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

TEST(SafePath, RelativeNamesAreCheckedPartByPart) {
    struct Case {
        const char* path;
        bool safe;
    };
    const Case cases[] = {
        {"a.png", true},     {"clips/intro.mp4", true},
        {"a..b/c", true},    {"...", true},
        {"", false},         {"/etc/passwd", false},
        {"../a", false},     {"a/../../b", false},
        {"a/..", false},     {"./a", false},
        {"a//b", false},     {"a/", false},
        {"a\\..\\b", false}, {"C:/x", false},
        {"a\nb", false},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(IsSafeRelativePath(c.path, &error), c.safe) << "\"" << c.path << "\" " << error;
        if (!c.safe) {
            EXPECT_FALSE(error.empty()) << c.path;
        }
    }
    EXPECT_FALSE(IsSafeRelativePath(std::string_view("a\0b", 3), nullptr));  // a NUL inside
}

TEST(SafePath, ConfinedPathStaysInsideItsRootEvenThroughLinks) {
    vireo::test::TempDir dir;
    const auto root = dir.Path() / "root";
    std::filesystem::create_directories(root / "sub");
    std::filesystem::create_directories(dir.Path() / "elsewhere");
    std::filesystem::create_directory_symlink(dir.Path() / "elsewhere", root / "link");

    std::string error;
    EXPECT_EQ(ConfinedPath(root, "sub/a.mp4", &error), root / "sub" / "a.mp4") << error;
    EXPECT_EQ(ConfinedPath(root.string() + "/", "new/b.mp4", &error), root / "new" / "b.mp4")
        << error;
    for (const char* bad : {"../x", "/tmp/x", "link/x", "link", "sub/../../x"}) {
        error.clear();
        EXPECT_TRUE(ConfinedPath(root, bad, &error).empty()) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    EXPECT_TRUE(ConfinedPath("", "a", &error).empty());
}

}  // namespace
}  // namespace engine
