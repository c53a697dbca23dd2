// Names from outside data reach the file system only confined under their folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/content/SafePath.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

// Names are first judged on their own, as strings with an expected verdict, and then joined to a
// real temporary folder that holds a subfolder and a link leading out of it. Both tests also want
// a non-empty reason with each refusal in their tables.
TEST(SafePath, RelativeNamesAreCheckedPartByPart) {
    struct Case {
        const char* path;
        bool safe;
    };
    // Dots are refused only as a whole part: "a..b/c" and "..." pass, while "a/.." fails although
    // it would not leave the root.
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
        const Status safe = IsSafeRelativePath(c.path);
        EXPECT_EQ(safe.ok(), c.safe) << "\"" << c.path << "\" " << safe.error();
        if (!c.safe) {
            EXPECT_FALSE(safe.error().empty()) << c.path;
        }
    }
    // The explicit length keeps the bytes after the NUL; without it the view would end at "a", an
    // acceptable name.
    EXPECT_FALSE(IsSafeRelativePath(std::string_view("a\0b", 3)));  // a NUL inside
}

TEST(SafePath, ConfinedPathStaysInsideItsRootEvenThroughLinks) {
    vireo::test::TempDir dir;
    const auto root = dir.Path() / "root";
    std::filesystem::create_directories(root / "sub");
    std::filesystem::create_directories(dir.Path() / "elsewhere");
    // The target lies outside root, so "link/x" looks harmless as text and is refused only because
    // the link is followed.
    std::filesystem::create_directory_symlink(dir.Path() / "elsewhere", root / "link");

    const Result<std::filesystem::path> inSub = ConfinedPath(root, "sub/a.mp4");
    EXPECT_EQ(inSub.value_or({}), root / "sub" / "a.mp4") << inSub.error();
    // Neither a trailing slash on the root nor a folder that does not exist yet is a reason to
    // refuse.
    const Result<std::filesystem::path> slashed = ConfinedPath(root.string() + "/", "new/b.mp4");
    EXPECT_EQ(slashed.value_or({}), root / "new" / "b.mp4") << slashed.error();
    for (const char* bad : {"../x", "/tmp/x", "link/x", "link", "sub/../../x"}) {
        const Result<std::filesystem::path> refused = ConfinedPath(root, bad);
        EXPECT_FALSE(refused) << bad;
        EXPECT_FALSE(refused.error().empty()) << bad;
    }
    EXPECT_EQ(ConfinedPath("", "a").error(), "no folder given");
}

}  // namespace
}  // namespace engine
