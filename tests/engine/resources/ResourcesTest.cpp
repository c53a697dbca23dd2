// Built-in resources: look-up by name, the folder they come from, and names that are refused.
#include "engine/resources/Resources.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Fills a temporary folder with small files, makes it the root for resources and checks which
// names find a file and which are refused. Write creates missing parent folders, so a test can
// name a nested file straight away. The root is shared by the whole process: the fixture sets it
// anew for each test, and the last test sets and resets it itself.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

class ResourcesTest : public ::testing::Test {
protected:
    // The two Notes files differ only in extension, to test which one wins. Folder.d is a
    // directory, so that asking for Folder meets a matching name that is not a file.
    ResourcesTest() {
        Write(dir_.Path() / "Config.xml", "<config/>");
        Write(dir_.Path() / "Languages" / "English.xml", "<English/>");
        Write(dir_.Path() / "Languages" / "Notes.txt", "b");
        Write(dir_.Path() / "Languages" / "Notes.md", "a");
        Write(dir_.Path() / "Empty.txt", "");
        fs::create_directories(dir_.Path() / "Folder.d");
        Resources::SetRoot(dir_.Path());
    }

    vireo::test::TempDir dir_;
};

TEST_F(ResourcesTest, FindsResourcesByNameWithOrWithoutExtension) {
    // The asset's name is the last part of the path as it was asked for: an extension stays if it
    // was given and is not added if it was not.
    const struct {
        std::string name, assetName, text;
    } cases[] = {
        {"Config", "Config", "<config/>"},
        {"Config.xml", "Config.xml", "<config/>"},
        {"Languages/English", "English", "<English/>"},
        {"Languages/Notes", "Notes", "a"},  // the first of two extensions in name order
        {"Empty", "Empty", ""},
    };
    for (const auto& c : cases) {
        const auto text = Resources::LoadText(c.name);
        ASSERT_TRUE(text) << c.name << ": " << text.error();
        EXPECT_EQ(text->name, c.assetName);
        EXPECT_EQ(text->text, c.text);
    }
    EXPECT_EQ(Resources::Find("Languages/English").value(),
              dir_.Path() / "Languages" / "English.xml");
}

TEST_F(ResourcesTest, MissingAndRefusedNamesGiveAnError) {
    // This file really exists beside the root, so ../outside can fail only because the name is
    // refused, not because nothing is there.
    Write(dir_.Path().parent_path() / "outside.txt", "secret");
    // Several of these would reach a real file if the path were tidied up first, such as
    // Languages/../Config. The last name gives its length of 7, since the zero byte would
    // otherwise end the text after Con.
    const std::string names[] = {"Missing",
                                 "Languages/Missing",
                                 "Nowhere/English",
                                 "Folder",
                                 "",
                                 "/etc/passwd",
                                 "../outside",
                                 "Languages/../Config",
                                 "./Config",
                                 "Languages//English",
                                 "Languages/",
                                 "Languages\\English",
                                 std::string("Con\0fig", 7)};
    for (const std::string& name : names) {
        const auto text = Resources::LoadText(name);
        EXPECT_FALSE(text) << name;
        EXPECT_FALSE(text.error().empty()) << name;
    }
    // The file lies outside the fixture's own folder, so it is removed by hand.
    fs::remove(dir_.Path().parent_path() / "outside.txt");
}

TEST(ResourcesRootTest, SetRootWinsAndResetFindsTheShippedFolder) {
    vireo::test::TempDir dir;
    Resources::SetRoot(dir.Path());
    EXPECT_EQ(Resources::Root(), dir.Path());
    // The new root is empty, and the shipped folder must not step in for it.
    EXPECT_FALSE(Resources::LoadText("MultilanguageConfig"));

    // Takes back the override, so that the root is searched for again.
    Resources::ResetRoot();
    // Run from the build tree, nothing is installed beside the test, so the shipped folder
    // of the source tree serves.
    const auto config = Resources::LoadText("MultilanguageConfig");
    ASSERT_TRUE(config) << config.error();
    EXPECT_EQ(config->name, "MultilanguageConfig");
    EXPECT_NE(config->text.find("MultilanguageConfiguration"), std::string::npos);
}

}  // namespace
}  // namespace engine
