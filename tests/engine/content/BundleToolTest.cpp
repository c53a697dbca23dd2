// The vireo-bundle program as a content author runs it: pack a folder, list and verify the
// result, and the errors on bad input.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/content/Bundle.h"
#include "engine/content/Texture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/Template.h"
#include "tests/engine/content/BundleFixtures.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

using vireo::test::Process;

// Runs the bundle program as a separate process and judges it by its exit code and printed text.
// Tool starts the program and fills a ToolRun, and Has and HasLine search the text for a phrase or
// a table row. Each test first writes a source folder into its own temporary directory, packs it,
// and then lists or verifies the result. The first test also opens the packed file with Bundle,
// which ties the program's output to what the engine can read.
struct ToolRun {
    int code;
    std::string output;
};
// Puts the program's path in front of the arguments, so callers pass only what a user would type
// after the program's name.
ToolRun Tool(std::vector<std::string> args) {
    args.insert(args.begin(), VIREO_BUNDLE_BINARY);
    Process p(args);
    // Waiting comes first, so the output is read only after the program has ended and is complete.
    const int code = p.Wait();
    return {code, p.Output()};
}
bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}
// True when some line of `text` has exactly these words, apart from the spacing.
bool HasLine(const std::string& text, const std::vector<std::string>& words) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Reading with >> swallows any run of blanks, so column widths do not matter. A name
        // containing a space would come out as two words.
        std::istringstream in(line);
        std::vector<std::string> got;
        for (std::string w; in >> w;) got.push_back(w);
        // The whole row has to match: an additional or missing column makes the vectors differ.
        if (got == words) return true;
    }
    return false;
}

TEST(BundleTool, PackListVerifyAndLoad) {
    vireo::test::TempDir dir;
    const auto src = dir.Path() / "lamp";
    std::filesystem::create_directories(src / "ui");
    // The hidden folder gets a file of its own below. Seven files are written in all, but only six
    // may be packed.
    std::filesystem::create_directories(src / ".git");
    // The capital extension must still be recognised as a picture. It is dropped from the asset's
    // name but kept in the entry path.
    test::WriteFile(src / "cover.PNG", test::MakePng(4, 4));
    test::WriteFile(src / "ui" / "star.jpg", test::MakeJpeg(8, 8));
    // This text is 63 bytes long, a number the listing below repeats, so editing the text means
    // updating that row.
    test::WriteFile(
        src / "Lamp.json",
        test::Text(R"({"objects": [{"name": "Lamp", "children": [{"name": "Bulb"}]}]})"));
    test::WriteFile(src / "intro.mp4", test::Text("film"));
    test::WriteFile(src / "notes.txt", test::Text("hello"));
    // An extension with no special meaning is packed as plain bytes.
    test::WriteFile(src / "targets.dat", test::Text("db"));
    test::WriteFile(src / ".git" / "config", test::Text("skipped"));
    const std::string out = (dir.Path() / "lamp.bundle").string();

    ToolRun pack = Tool({"pack", src.string(), "-o", out});
    ASSERT_EQ(pack.code, 0) << pack.output;
    EXPECT_TRUE(Has(pack.output, "packed 6 assets")) << pack.output;

    ToolRun list = Tool({"list", out});
    ASSERT_EQ(list.code, 0) << list.output;
    EXPECT_TRUE(Has(list.output, "bundle \"lamp\": 6 assets")) << list.output;
    // The picture is encoded a second time just to learn its size, which relies on the encoder
    // giving the same result for the same input.
    const std::string starSize = std::to_string(test::MakeJpeg(8, 8).size());
    for (const std::vector<std::string>& line : std::vector<std::vector<std::string>>{
             {"name", "type", "bytes", "entry"},
             {"cover", "texture", std::to_string(test::MakePng(4, 4).size()), "assets/cover.PNG"},
             {"ui/star", "texture", starSize, "assets/ui/star.jpg"},
             {"Lamp", "template", "63", "assets/Lamp.json"},
             {"intro", "video", "4", "assets/intro.mp4"},
             {"notes", "text", "5", "assets/notes.txt"},
             {"targets", "bytes", "2", "assets/targets.dat"}})
        EXPECT_TRUE(HasLine(list.output, line)) << line[0] << "\n" << list.output;
    EXPECT_FALSE(Has(list.output, "config"));

    ToolRun verify = Tool({"verify", out});
    EXPECT_EQ(verify.code, 0) << verify.output;
    EXPECT_TRUE(Has(verify.output, "all 6 assets of bundle \"lamp\" load")) << verify.output;

    // What the tool packed, the engine loads.
    World world;
    LogCapture log;
    auto bundle = Bundle::LoadFromFile(out);
    ASSERT_TRUE(bundle) << bundle.error();
    const auto star = (*bundle)->LoadAsset<Texture>("ui/star");
    ASSERT_TRUE(star) << star.error();
    auto lamp = (*bundle)->LoadAsset<TemplateAsset>("Lamp");
    ASSERT_TRUE(lamp) << lamp.error();
    EXPECT_EQ(Instantiate(*(*lamp)->Root())->GetTransform().ChildCount(), 1);

    // Packs over the existing file. Without --name the bundle took its name from the folder,
    // "lamp".
    ToolRun named = Tool({"pack", src.string(), "-o", out, "--name", "other"});
    ASSERT_EQ(named.code, 0) << named.output;
    EXPECT_TRUE(Has(Tool({"list", out}).output, "bundle \"other\""));
}

TEST(BundleTool, AnimationFilesPackAsClipsAndControllers) {
    vireo::test::TempDir dir;
    const auto src = dir.Path() / "panel";
    std::filesystem::create_directories(src);
    const auto clip = test::Text(R"({"curves": [{"component": "CanvasGroup",
        "property": "alpha", "keys": [{"time": 0, "value": 0}]}]})");
    const auto controller =
        test::Text(R"({"layers": [{"states": [{"name": "In", "clip": "Fade"}]}]})");
    // Both parts of the ending ".clip.json" are removed, leaving "Fade", the name the controller
    // uses for its clip. The next file shows that the case of the ending does not matter.
    test::WriteFile(src / "Fade.clip.json", clip);
    test::WriteFile(src / "Panel.Controller.json", controller);
    test::WriteFile(src / "Broken.controller.json",
                    test::Text(R"({"layers": [{"states": [{"name": "In", "clip": "Gone"}]}]})"));
    const std::string out = (dir.Path() / "panel.bundle").string();
    // Packing succeeds although one controller names a clip that is not in the folder. Only
    // verify, which loads the assets, finds that out.
    ASSERT_EQ(Tool({"pack", src.string(), "-o", out}).code, 0);
    ToolRun list = Tool({"list", out});
    EXPECT_TRUE(HasLine(list.output, {"Fade", "animationClip", std::to_string(clip.size()),
                                      "assets/Fade.clip.json"}))
        << list.output;
    EXPECT_TRUE(
        HasLine(list.output, {"Panel", "animatorController", std::to_string(controller.size()),
                              "assets/Panel.Controller.json"}))
        << list.output;
    ToolRun verify = Tool({"verify", out});  // the controller naming a missing clip fails
    EXPECT_NE(verify.code, 0);
    EXPECT_TRUE(Has(verify.output, "no animation clip \"Gone\"")) << verify.output;
    // The quotes and the capital letter matter: the bundle itself is called "panel", and only the
    // controller "Panel" must stay out of the output.
    EXPECT_FALSE(Has(verify.output, "\"Panel\"")) << verify.output;
}

TEST(BundleTool, BadInputGivesAClearErrorAndAFailingExit) {
    vireo::test::TempDir dir;
    const auto clash = dir.Path() / "clash";
    std::filesystem::create_directories(clash);
    test::WriteFile(clash / "a.png", test::MakePng(1, 1));
    // Without their extensions both files would be the asset "a", and names within a bundle must
    // be unique.
    test::WriteFile(clash / "a.jpg", test::MakeJpeg(1, 1));
    const auto broken = dir.Path() / "broken";
    std::filesystem::create_directories(broken);
    // Starts with a real PNG signature, so it looks like a picture until it is decoded.
    test::WriteFile(broken / "bad.png", test::Text("\x89PNG\r\n\x1a\n but nothing after"));
    test::WriteFile(broken / "tree.json", test::Text("{\"objects\": "));
    test::WriteFile(broken / "fine.txt", test::Text("fine"));
    // Packing accepts the two damaged files, since it does not decode what it stores. The verify
    // cases below depend on this archive.
    ASSERT_EQ(Tool({"pack", broken.string(), "-o", (dir.Path() / "broken.bundle").string()}).code,
              0);
    test::WriteFile(dir.Path() / "junk.bundle", test::Text("junk"));

    struct Case {
        std::vector<std::string> args;
        std::string expected;
    };
    const std::string missing = (dir.Path() / "nothing").string();
    // Each row pairs the arguments with a part of the expected message. The path "clash/../clash"
    // is spelled differently from the source folder but leads to the same place, so the check
    // cannot be a plain comparison of text.
    const std::vector<Case> cases = {
        {{}, "A subcommand is required"},
        {{"explode"}, "unknown command \"explode\""},
        {{"pack", missing, "-o", (dir.Path() / "x.bundle").string()}, "is not a folder"},
        {{"pack", clash.string()}, "--output is required"},
        {{"pack", clash.string(), "-o", (dir.Path() / "c.bundle").string()},
         "would both be named \"a\""},
        {{"pack", clash.string(), "-o", (clash / ".." / "clash").string()},
         "is the folder being packed"},
        {{"list", missing}, "cannot open"},
        {{"list", (dir.Path() / "junk.bundle").string()}, "zip archive"},
        {{"verify", (dir.Path() / "junk.bundle").string()}, "zip archive"},
        {{"verify", (dir.Path() / "broken.bundle").string()}, "2 of 3 assets failed"},
    };
    for (const Case& c : cases) {
        ToolRun r = Tool(c.args);
        EXPECT_NE(r.code, 0) << r.output;
        EXPECT_TRUE(Has(r.output, c.expected)) << c.expected << "\n" << r.output;
    }
    // Verify goes on after a failure and reports each asset on its own line, so "fine" is still
    // listed as ok next to the two that failed.
    ToolRun v = Tool({"verify", (dir.Path() / "broken.bundle").string()});
    EXPECT_TRUE(Has(v.output, "FAILED  bad: ")) << v.output;
    EXPECT_TRUE(Has(v.output, "FAILED  tree: not valid JSON")) << v.output;
    EXPECT_TRUE(Has(v.output, "ok      fine")) << v.output;
}

TEST(BundleTool, HelpOnEveryCommand) {
    // Only the first list spells out its type; the compiler takes the element type of the others
    // from it.
    for (std::vector<std::string> args : {std::vector<std::string>{"--help"},
                                          {"pack", "--help"},
                                          {"list", "--help"},
                                          {"verify", "--help"}}) {
        ToolRun r = Tool(args);
        EXPECT_EQ(r.code, 0) << r.output;
        EXPECT_TRUE(Has(r.output, "Usage")) << r.output;
    }
    // The help text must show how names are formed: the subfolder stays and the extension goes.
    EXPECT_TRUE(Has(Tool({"pack", "--help"}).output, "'ui/star.png' is \"ui/star\""));
}

}  // namespace
}  // namespace engine
