// The vireo program as a user runs it: options, the simulated clock, signals, and settings
// that survive from one run to the next.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "engine/storage/SettingsStore.h"
#include "src/catalogue/AppManifestInfo.h"
#include "tests/support/Process.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TempDir.h"
#include "tests/support/server/ContentServer.h"

namespace {

using vireo::test::Process;

// Runs the built binary as a child process and judges it from outside, by its exit code, its
// output and the files it leaves behind. A test either waits for the run to end and then reads its
// output, or watches the output for a line that shows how far the program has come and sends a
// signal after that. Runs influence each other only through their data folder, so a test gives two
// runs the same folder when the second is to find what the first saved, and separate folders when
// it must not.
bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A script file in `dir` holding `text`; returns its path.
std::string WriteScript(const vireo::test::TempDir& dir, const std::string& name,
                        const std::string& text) {
    const auto path = dir.Path() / name;
    // The stream is a temporary that closes at the end of this statement, so the whole text is on
    // disk before the path is handed to a program. A second call with the same name replaces the
    // earlier text.
    std::ofstream(path) << text;
    return path.string();
}

TEST(Program, FastRunsAreExactlySixtyFramesASimulatedSecond) {
    vireo::test::TempDir dir;
    Process run(
        {VIREO_BINARY, "run", "--fast", "--seconds", "10", "--data-dir", dir.Path().string()});
    ASSERT_EQ(run.Wait(), 0) << run.Output();
    // 10 simulated seconds at 60 frames each give the 600 frames. With --fast the count does not
    // depend on how quickly the machine gets through them.
    EXPECT_TRUE(Has(run.Output(), "Stopped after 600 frames (10.00 s)")) << run.Output();
    {
        // The first start showed the tutorial prompt, and the settings were saved at the end.
        auto store = engine::SettingsStore::Open(dir.Path() / "settings.db");
        ASSERT_TRUE(store) << store.error();
        // The store lives only inside this block, so it is gone before the second run opens the
        // same folder.
        EXPECT_EQ(store.value()->GetInt("tutorialwatched"), 1);
    }
    Process again(
        {VIREO_BINARY, "run", "--fast", "--frames", "5", "--data-dir", dir.Path().string()});
    ASSERT_EQ(again.Wait(), 0) << again.Output();
    EXPECT_TRUE(Has(again.Output(), "Stopped after 5 frames"));
}

TEST(Program, SignalsEndTheRunCleanlyWithQuitCallbacksAndSettingsSaved) {
    // A new folder for each signal: with a shared one, the key saved by the SIGINT run would
    // satisfy the check after SIGTERM.
    for (int sig : {SIGINT, SIGTERM}) {
        vireo::test::TempDir dir;
        // The limit of 600 s lies far beyond the 60 s wait below, which leaves the signal to end
        // the run.
        Process run({VIREO_BINARY, "run", "--seconds", "600", "--data-dir", dir.Path().string()});
        // The splash's fade and the first manifest attempt start together; the fade ends, and
        // the first-run prompt stores its key, 1.25 s later on the run's clock, before the
        // second attempt fails (2 s after the first).
        const std::string retry = "retrying in 2 seconds";
        // Waits for the second retry message, because the first may come before the prompt has
        // stored its key. The inner search starts behind the first match, so one message is not
        // counted twice.
        ASSERT_TRUE(vireo::test::WaitUntil(
            [&] {
                const std::string& out = run.Output();
                const auto first = out.find(retry);
                return first != std::string::npos &&
                       out.find(retry, first + retry.size()) != std::string::npos;
            },
            60))
            << run.Output();
        run.Signal(sig);
        // Exit code 0 needs the program to handle the signal itself, as the default action of
        // SIGINT and SIGTERM is to kill the process.
        EXPECT_EQ(run.Wait(10), 0) << run.Output();
        EXPECT_TRUE(Has(run.Output(), "interrupted")) << run.Output();
        // Opened only after the run has ended, since the settings are saved on the way out.
        auto store = engine::SettingsStore::Open(dir.Path() / "settings.db");
        ASSERT_TRUE(store) << store.error();
        EXPECT_EQ(store.value()->GetInt("tutorialwatched"), 1);
    }
}

TEST(Program, TheLanguageOfTheFirstStartIsKept) {
    // The scripts get a folder of their own, so the data folder holds nothing but what the program
    // put there.
    vireo::test::TempDir dir, scripts;
    // Runs the program once with the given device language and lets a script look for the text.
    // The script's expectation fails the run, so the exit code is all that has to be checked here.
    // For Italian the script's last line is "expect text Caricamento del catalogo...".
    auto run = [&](const vireo::test::TempDir& data, const char* language, const char* text) {
        const std::string script = WriteScript(
            scripts, "language.script",
            std::string("until visible ManifestPanel 20\nwait 0.2\nexpect text ") + text + "\n");
        Process p({VIREO_BINARY, "run", "--fast", "--language", language, "--data-dir",
                   data.Path().string(), "--script", script});
        EXPECT_EQ(p.Wait(), 0) << language << ": " << p.Output();
    };
    run(dir, "Italian", "Caricamento del catalogo...");
    run(dir, "English", "Caricamento del catalogo...");  // the device changed; the choice stays
    // A fresh folder is needed because `dir` already holds the Italian choice, which would win
    // over German just as it won over English.
    vireo::test::TempDir other;
    run(other, "German", "Loading the catalogue...");  // no German texts: English
}

TEST(Program, TheManifestIsDownloadedAtStartUpAndRetriedUntilTheServerAnswers) {
    vireo::test::ContentServer server;
    // Set before the program starts, so that its very first request already meets the 404.
    server.SetRule("/manifest.bin", {.status = 404});
    vireo::test::TempDir dir;
    Process run({VIREO_BINARY, "run", "--manifest-url", server.Url("/manifest.bin"), "--data-dir",
                 dir.Path().string()});
    // The status line in the message shows that the request did reach the server, and that an HTTP
    // error leads to a retry as well.
    ASSERT_TRUE(run.WaitForOutput(
        "Could not download manifest file - HTTP/1.1 404 Not Found retrying in 2 seconds"))
        << run.Output();
    // One category with one item, which gives the counts "1 categories, 1 items" expected below.
    // The bytes come from the program's own manifest writer, so the server hands out the format
    // that the program reads.
    auto category = std::make_shared<vireo::ArCategory>();
    category->name = "Museums";
    category->items.push_back(std::make_shared<vireo::ArCategoryItem>());
    category->items.back()->name = "Gallery";
    const auto bytes = vireo::AppManifestInfo::ApplicationManifest::WriteToBytes({category}, false);
    // Both calls are needed before a retry can succeed: the rule still answers 404 for this path,
    // and no content has been set for it yet.
    server.ClearRules();
    server.SetContent("/manifest.bin", std::string(bytes.begin(), bytes.end()));
    // The program announced a retry after 2 seconds, so 10 leave room for it and for the download.
    EXPECT_TRUE(run.WaitForOutput("Manifest arrived: 1 categories, 1 items", 10)) << run.Output();
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(10), 0);
    // The downloaded manifest is also kept in the data folder, and is still there after the
    // program has ended.
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "CustomCache" / "manifest.bin"));
}

TEST(Program, ScriptsDriveTheScreenAndFailWithTheLine) {
    const std::string data = VIREO_E2E_DATA;
    vireo::test::TempDir dir;
    Process pass({VIREO_BINARY, "run", "--fast", "--screen", "1080x1920", "--scene",
                  data + "/screen.json", "--script", data + "/walk.script", "--data-dir",
                  dir.Path().string()});
    EXPECT_EQ(pass.Wait(), 0) << pass.Output();
    EXPECT_TRUE(Has(pass.Output(), "Catalogue")) << pass.Output();  // the dump
    Process fail({VIREO_BINARY, "run", "--fast", "--scene", data + "/screen.json", "--script",
                  data + "/failing.script", "--data-dir", dir.Path().string()});
    EXPECT_EQ(fail.Wait(), 1) << fail.Output();
    EXPECT_TRUE(Has(fail.Output(), "failing.script:2")) << fail.Output();
}

TEST(Program, TheToolkitScreensWalkThroughAndAFalseExpectationFailsWithItsLine) {
    const std::string demo = VIREO_E2E_DATA;
    // Two folders, because the language of a first start is kept: in a shared one the Italian run
    // would come up in English and the script would pass.
    vireo::test::TempDir english, italian;
    Process pass({VIREO_BINARY, "run", "--fast", "--language", "English", "--scene",
                  demo + "/ui-demo.json", "--script", demo + "/ui-demo.script", "--data-dir",
                  english.Path().string()});
    EXPECT_EQ(pass.Wait(), 0) << pass.Output();
    for (const char* shown : {"page navigator, current Home", "toggle interactable, on",
                              "value 1 \"Italiano\"", "Panel  not drawn"}) {
        EXPECT_TRUE(Has(pass.Output(), shown)) << shown << "\n" << pass.Output();
    }
    // On an Italian device the English text is not there: the script stops at that line.
    Process fail({VIREO_BINARY, "run", "--fast", "--language", "Italian", "--scene",
                  demo + "/ui-demo.json", "--script", demo + "/ui-demo.script", "--data-dir",
                  italian.Path().string()});
    // The same script as in the passing run, so the device language is the only thing that can
    // make it fail.
    EXPECT_EQ(fail.Wait(), 1);
    EXPECT_TRUE(Has(fail.Output(), "ui-demo.script:3: expect text Loading the catalogue..."))
        << fail.Output();
    EXPECT_TRUE(Has(fail.Output(), "Caricamento del catalogo...")) << fail.Output();  // the dump
}

TEST(Program, TheDemoServesItsCatalogueAndItsWalkThroughPasses) {
    // In the phone layout and in the tablet one (its own category buttons, another slider).
    for (const char* screen : {"1080x1920", "1536x2048"}) {
        // Names the layout in each failure message, since both passes run the same checks.
        SCOPED_TRACE(screen);
        vireo::test::TempDir data;
        // The script comes from the demo's content folder instead of the test data, so this also
        // checks the walk-through that belongs to the demo.
        Process demo({VIREO_BINARY, "demo", "--language", "English", "--location", "45.6983,9.6773",
                      "--screen", screen, "--data-dir", data.Path().string(), "--script",
                      std::string(VIREO_DEMO_CONTENT) + "/demo.script"});
        EXPECT_EQ(demo.Wait(120), 0) << demo.Output();
        const std::string& out = demo.Output();
        for (const char* shown :
             {"Manifest arrived: 5 categories, 16 items", "text \"Museums\"",
              "AccademiaCarrara  image", "image 'cover'", " Km\"", "Script ", " passed"}) {
            EXPECT_TRUE(Has(out, shown)) << shown << "\n" << out;
        }
        // Shows that the requested screen size took effect; otherwise both passes could have
        // tested the same layout.
        EXPECT_TRUE(Has(out, std::string("screen ") + screen)) << out;
    }
}

TEST(Program, TheKidsEditionShowsItsOwnTitle) {
    vireo::test::TempDir data, scripts;
    // Each row has the edition, the title it must show and the one it must hide. The two editions
    // share a data folder, so the second run also shows that the kids edition does not stick.
    for (const auto& [edition, shown, hidden] :
         {std::tuple{"kids", "KidsTitle", "Title"}, std::tuple{"vireo", "Title", "KidsTitle"}}) {
        const std::string script = WriteScript(
            scripts, "edition.script",
            std::string("frames 5\nexpect visible ") + shown + "\nexpect hidden " + hidden + "\n");
        Process p({VIREO_BINARY, "run", "--fast", "--edition", edition, "--data-dir",
                   data.Path().string(), "--script", script});
        EXPECT_EQ(p.Wait(), 0) << edition << ": " << p.Output();
    }
}

TEST(Program, HelpAndBadOptions) {
    // One command line without the program's name, whether it should succeed, and a piece of text
    // its output must contain in either case.
    struct Case {
        std::vector<std::string> args;
        bool succeeds;
        const char* output;
    };
    const std::vector<Case> cases = {
        {{"--help"}, true, "demo"},
        {{"run", "--help"}, true, "--data-dir"},
        {{"run", "--frames", "-3"}, false, "--frames: must be a number between 1 and"},
        {{"run", "--seconds", "1e30"}, false, "--seconds: must be a number between 0 and"},
        // Later options win over earlier ones, as ./run demo's extra arguments over its own.
        {{"run", "--fast", "--frames", "9", "--frames", "2", "--language", "English", "--language",
          "Italian", "--location", "off", "--location", "45,9"},
         true,
         "Stopped after 2 frames"},
        {{"demo", "--manifest-url", "http://example.invalid/m.bin"},
         false,
         "the demo serves its own catalogue"},
        {{"run", "--frames", "3", "--seconds", "1"}, false, "excludes"},
        {{"run", "--log-level", "loud"}, false, "--log-level"},
        {{"run", "--language", "Klingon"}, false, "--language"},
        {{"run", "--resources", "/no/such/folder"}, false, "--resources"},
        {{"run", "--screen", "wide"}, false, "--screen"},
        {{"run", "--edition", "adults"}, false, "--edition"},
        {{"run", "--location", "91,0"}, false, "latitude 91 is outside -90..90"},
        {{"run", "--frames", "1", "--location", "off", "--ar-error", "3"},
         true,
         "Stopped after 1 frames"},
        {{"fly"}, false, "unknown command 'fly'"},
    };
    vireo::test::TempDir data;
    for (const Case& c : cases) {
        std::vector<std::string> argv{VIREO_BINARY};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // A lone word such as "--help" or "fly" is passed as it stands. Longer command lines get a
        // temporary data folder at the end, after the command and its own options, so the rows
        // that do run keep their settings out of the home folder.
        if (c.args.size() > 1) argv.insert(argv.end(), {"--data-dir", data.Path().string()});
        Process p(argv);
        const int code = p.Wait();
        // Compares success only, so a row that must fail accepts any exit code other than 0.
        EXPECT_EQ(code == 0, c.succeeds) << c.args[0] << ": " << p.Output();
        EXPECT_TRUE(Has(p.Output(), c.output)) << p.Output();
    }
}

TEST(Program, ARunWithoutADataFolderKeepsItsSettingsInTheTestsOwnHome) {
    // Tests run with HOME and XDG_DATA_HOME in a temporary folder, and so do their programs.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* testTmp = std::getenv("VIREO_TEST_TMP");
    // Both pointers are checked before the next assertion builds a std::string from one of them,
    // which a null pointer does not allow.
    ASSERT_NE(dataHome, nullptr);
    ASSERT_NE(testTmp, nullptr);
    // Checked before the program starts: if the data home lay elsewhere, the run below would write
    // its settings there.
    ASSERT_TRUE(std::string(dataHome).starts_with(testTmp)) << dataHome;
    Process p({VIREO_BINARY, "run", "--fast", "--frames", "1"});
    ASSERT_EQ(p.Wait(), 0) << p.Output();
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dataHome) / "vireo" / "settings.db"));
}

TEST(Program, UnwritableDataFolderIsAClearError) {
    vireo::test::TempDir dir;
    const auto file = dir.Path() / "not-a-folder";
    {
        FILE* f = std::fopen(file.c_str(), "w");
        std::fclose(f);
    }
    // The data folder is to be made below a plain file, which the system refuses to every user,
    // root included. Taking away write permission would not stop root.
    Process p({VIREO_BINARY, "run", "--frames", "1", "--data-dir", (file / "sub").string()});
    EXPECT_EQ(p.Wait(), 1);
    EXPECT_TRUE(Has(p.Output(), "cannot create the data folder")) << p.Output();
}

}  // namespace
