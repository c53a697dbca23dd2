// The application as a user meets it: the vireo program with its main scene, driven by
// scripts, against a loopback content server holding a small catalogue with covers.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/content/BundleWriter.h"
#include "src/catalogue/AppManifestInfo.h"
#include "tests/support/CoverBundle.h"
#include "tests/support/Process.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TempDir.h"
#include "tests/support/server/ContentServer.h"

namespace vireo {
namespace {

using test::Process;

// Dismisses the first-run prompts and waits for the catalogue.
constexpr const char* kReady = R"(until visible Splash 10
until hidden Splash 10
wait 0.3
tap AcceptDisclaimer
wait 0.3
tap SkipTutorial
wait 0.3
until hidden ManifestPanel 20
wait 0.3
)";

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The dump line of an item's row starts with the item's name.
std::string Row(const std::string& name) {
    // The text behind the name keeps a name from matching where a longer one merely begins with
    // it.
    return " " + name + "  image #";
}

// Where each row first appears in `text` (npos when absent).
std::vector<std::size_t> Places(const std::string& text, const std::vector<std::string>& names) {
    std::vector<std::size_t> at;
    for (const auto& n : names) at.push_back(text.find(Row(n)));
    return at;
}

// A missing row fails the check as much as a misplaced one: places 10, 40, 25 fail because 25 is
// below 40, and npos fails anywhere. An empty list passes.
bool InOrder(const std::vector<std::size_t>& at) {
    for (std::size_t i = 0; i < at.size(); ++i) {
        if (at[i] == std::string::npos || (i > 0 && at[i] < at[i - 1])) return false;
    }
    return true;
}

struct App : ::testing::Test {
    test::TempDir data, files;
    std::unique_ptr<test::ContentServer> server = std::make_unique<test::ContentServer>();
    std::string coverBundle;
    // Every run of a test is a new process on this same folder, so a later run sees what an
    // earlier one stored. A test that needs another first start points this to a fresh folder.
    std::filesystem::path dataDir = data.Path();  // the device's data folder for the runs

    App() {
        // The bundle must exist before Manifest() runs, because Item serves these bytes and
        // records their size.
        coverBundle = test::CoverBundleBytes("cover");
        server->SetContent("/manifest.bin", Manifest());
    }

    // Besides building the item, this puts its cover on the server, so a request count can be read
    // for each item although all covers share the same bytes.
    std::shared_ptr<ArCategoryItem> Item(const std::string& name,
                                         std::vector<std::string> tags = {},
                                         std::vector<HighPrecisionPosition> places = {}) {
        auto item = std::make_shared<ArCategoryItem>();
        item->name = name;
        item->categoryItemName = name;  // shown as it is: no such text key
        item->tags = std::move(tags);
        item->gpsLocations = std::move(places);
        const std::string path = "/covers/" + name + ".bundle";
        server->SetContent(path, coverBundle);
        item->resourceHandler.AddAssetBundleResource(
            name + "_Copertina", name + "_Copertina", server->Url(path),
            "00112233445566778899aabbccddeeff", static_cast<std::int64_t>(coverBundle.size()));
        return item;
    }

    // museums: twelve items (more than a screen); food: the search example; outdoors: places
    // at known distances from 45.0, 9.0 and a trackerless-only item; theatre: one item.
    std::string Manifest() {
        auto museums = std::make_shared<ArCategory>();
        museums->name = "museums";
        for (int i = 1; i <= 12; ++i) {
            // Numbers are padded to two digits, Museum01 to Museum12; the tests build the same
            // names for rows and cover paths.
            museums->items.push_back(
                Item(std::string("Museum") + (i < 10 ? "0" : "") + std::to_string(i)));
        }
        auto food = std::make_shared<ArCategory>();
        food->name = "food";
        food->items = {Item("Red Car Diner"), Item("Car Red Grill"), Item("Bus Stop Cafe", {"CAR"}),
                       Item("Tram Shelter", {"Red"}), Item("Green Kiosk", {"green"})};
        // All places share the longitude 9.0, so only latitude counts, at about 111 km a degree:
        // 0.018 degrees are 2 km. Two Gates also has a place a whole degree away, so its 2 km hold
        // only if the nearest place is taken. The order here is not that of the distances, which
        // lets a sort show.
        auto outdoors = std::make_shared<ArCategory>();
        outdoors->name = "outdoors";
        outdoors->items = {Item("Far Belvedere", {}, {{45.45, 9.0}}),            // 50 km
                           Item("Near Park", {}, {{45.0045, 9.0}}),              // 0.5 km
                           Item("Two Gates", {}, {{46.0, 9.0}, {45.018, 9.0}}),  // 2 km
                           Item("Mid Lake", {}, {{45.045, 9.0}}),                // 5 km
                           Item("Floor Piece", {}, {{45.09, 9.0}})};             // 10 km
        // Refers to Floor Piece by its position, so that item has to stay last in the list.
        outdoors->items.back()->arEnabledModes = ArEnabledModes::Trackerless;
        auto theatre = std::make_shared<ArCategory>();
        theatre->name = "theatre";
        theatre->items = {Item("Opera House")};
        const auto bytes = AppManifestInfo::ApplicationManifest::WriteToBytes(
            {museums, food, outdoors, theatre}, false);
        return std::string(bytes.begin(), bytes.end());
    }

    // Each call overwrites the same file, so a test must be done with one script before it writes
    // the next.
    std::string Script(const std::string& text) {
        const auto path = files.Path() / "run.script";
        std::ofstream(path) << text;
        return path.string();
    }

    // Also writes the script file, as the program is given its path. Extra options go to the end.
    std::vector<std::string> Args(const std::string& script, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {VIREO_BINARY,     "run",
                                         "--language",     "English",
                                         "--manifest-url", server->Url("/manifest.bin"),
                                         "--data-dir",     dataDir.string(),
                                         "--script",       Script(script)};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    // Waits for the program to end and expects exit code 0. Some tests have no other check than
    // this, and rely on a failed step in the script changing the code.
    std::string Run(const std::string& script, std::vector<std::string> extra = {}) {
        Process p(Args(script, std::move(extra)));
        EXPECT_EQ(p.Wait(120), 0) << p.Output();
        return p.Output();
    }
};

// Four starts on one data folder. The first shows both prompts and touches neither; the second no
// longer shows the tutorial but asks for the disclaimer again; the third accepts it; the fourth
// shows neither prompt.
TEST_F(App, FirstStartPromptsForDisclaimerAndTutorialThenOnlyTheDisclaimerUntilAccepted) {
    const std::string splash = "until visible Splash 10\nuntil hidden Splash 10\nwait 0.3\n";
    Run(splash + "expect visible DisclaimerPanel\nexpect visible TutorialPanel\n");
    Run(splash + "expect visible DisclaimerPanel\nexpect hidden TutorialPanel\n");
    Run(splash + "expect visible DisclaimerPanel\nexpect hidden TutorialPanel\n" +
        "tap AcceptDisclaimer\nwait 0.3\n");
    // The extra wait gives a prompt that appears late the time to show up before it is expected to
    // be hidden.
    Run(splash + "wait 0.3\nexpect hidden DisclaimerPanel\nexpect hidden TutorialPanel\n");
}

TEST_F(App, TheDownloadPanelStaysUpWhileTheServerIsDownAndClosesWhenItAnswers) {
    // The rule is set before the program starts, so that its very first request is refused.
    server->SetRule("/manifest.bin", {.status = 503});
    // The dump shows that the panel was still up after three seconds of refused requests.
    Process p(
        Args("until visible ManifestPanel 15\nwait 3\nexpect visible ManifestPanel\n"
             "expect text Loading the catalogue...\ndump\nuntil hidden ManifestPanel 30\n"));
    ASSERT_TRUE(p.WaitForOutput("HTTP/1.1 503 Service Unavailable retrying in 2 seconds", 20))
        << p.Output();
    // The dump comes after the script's three seconds and its checks, so the server is not allowed
    // to recover before the panel has been seen staying up.
    ASSERT_TRUE(p.WaitForOutput("\nscreen ", 30)) << p.Output();
    // A second request shows that the program really tries again and does not just announce it.
    EXPECT_TRUE(test::WaitUntil([&] { return server->RequestCount("/manifest.bin") >= 2; }, 20));
    // With the rule gone, the manifest set in the fixture's constructor is served again and the
    // next attempt succeeds.
    server->ClearRules();
    EXPECT_EQ(p.Wait(60), 0) << p.Output();
    // 12 museums, 5 food items, 5 outdoors and 1 theatre make 23.
    EXPECT_TRUE(Has(p.Output(), "Manifest arrived: 4 categories, 23 items")) << p.Output();
}

TEST_F(App, TheSearchListHoldsEveryItemInOrderAndTrackerlessOnlyItemsNeedAnchors) {
    // Lists the names in the order in which Manifest() adds them, category by category.
    std::vector<std::string> all;
    for (int i = 1; i <= 12; ++i)
        all.push_back((i < 10 ? "Museum0" : "Museum") + std::to_string(i));
    for (const char* name :
         {"Red Car Diner", "Car Red Grill", "Bus Stop Cafe", "Tram Shelter", "Green Kiosk",
          "Far Belvedere", "Near Park", "Two Gates", "Mid Lake", "Floor Piece", "Opera House"}) {
        all.push_back(name);
    }
    // Every name holds an "e": a tall screen shows the whole search list.
    const std::string script = std::string(kReady) + "type SearchField e\nwait 0.8\ndump\n";
    const std::string out = Run(script, {"--screen", "1080x8000"});
    EXPECT_TRUE(InOrder(Places(out, all))) << out;

    // A fresh data folder makes this a first start again; kReady taps SkipTutorial, and the
    // tutorial is only shown on the first start.
    test::TempDir other;
    dataDir = other.Path();
    const std::string noAnchors = Run(script, {"--screen", "1080x8000", "--no-anchors"});
    // Removing just this name also checks that the other rows keep their order without it.
    std::vector<std::string> without = all;
    without.erase(std::find(without.begin(), without.end(), "Floor Piece"));
    EXPECT_TRUE(InOrder(Places(noAnchors, without))) << noAnchors;
    EXPECT_FALSE(Has(noAnchors, Row("Floor Piece"))) << noAnchors;
}

TEST_F(App, SearchFindsNamesAndTagsAndClearingShowsTheCategoriesAgain) {
    // The script waits for Museum01 to leave the list, a sign that the search has taken effect,
    // before it dumps the screen.
    const std::string out = Run(
        std::string(kReady) +
            "type SearchField \"red car\"\nuntil hidden \"SearchListRows/Museum01\" 10\nwait 0.3\n"
            "dump\nclear SearchField\nuntil visible \"Category museums\" 10\n"
            "expect hidden SearchList\n",
        {"--screen", "1080x8000"});
    // Only the text from the dump on is searched, so that earlier output cannot count as a row.
    const std::size_t dump = out.find("screen 1080x8000");
    ASSERT_NE(dump, std::string::npos) << out;
    const std::string screen = out.substr(dump);
    // The first matches by its name, the other two by a single tag, "CAR" or "Red": one word of
    // the search is enough for a tag, and case does not matter.
    for (const char* shown : {"Red Car Diner", "Bus Stop Cafe", "Tram Shelter"}) {
        EXPECT_TRUE(Has(screen, Row(shown))) << shown << "\n" << screen;
    }
    // "Car Red Grill" has both words in its name but in the other order, and no tags, so a name
    // has to contain the phrase as typed.
    for (const char* hidden : {"Car Red Grill", "Green Kiosk", "Museum01"}) {
        EXPECT_FALSE(Has(screen, Row(hidden))) << hidden << "\n" << screen;
    }
}

TEST_F(App, TheNearbyListSortsByDistanceWithinTheChosenThreshold) {
    const std::string out =
        Run(std::string(kReady) +
                "tap NearbyButton\nuntil visible \"NearbyListRows/Near Park/Distance\" 15\n"
                "wait 0.3\ndump\ntap DistanceButton\nuntil visible ConfirmDistance 10\n"
                "wait 0.3\nexpect text inf\ndrag 880 920 100 920 0.3\nwait 0.3\n"
                "tap ConfirmDistance\nuntil hidden \"NearbyListRows/Two Gates\" 15\n"
                "wait 0.3\ndump\n",
            {"--location", "45.0,9.0"});
    const std::size_t first = out.find("screen 1080x1920");
    // The script dumps twice, and the second search starts one character after the first hit. If
    // there is no dump at all, npos + 1 wraps to 0 and this search fails too, so asserting second
    // covers both.
    const std::size_t second = out.find("screen 1080x1920", first + 1);
    ASSERT_NE(second, std::string::npos) << out;
    const std::string sorted = out.substr(first, second - first);
    EXPECT_TRUE(InOrder(Places(sorted, {"Near Park", "Two Gates", "Mid Lake", "Floor Piece"})))
        << sorted;
    // The quotes are part of the match, so "5.0 Km" cannot be found inside "15.0 Km". The 2.0
    // belongs to the nearer place of Two Gates.
    for (const char* km : {"\"0.5 Km\"", "\"2.0 Km\"", "\"5.0 Km\"", "\"10.0 Km\""}) {
        EXPECT_TRUE(Has(sorted, km)) << km << "\n" << sorted;
    }
    // At the slider's low end only places within 1 km stay.
    const std::string near = out.substr(second);
    // Near Park is 0.5 km away and stays; the nearest of the others checked below, Two Gates, is 2
    // km away.
    EXPECT_TRUE(Has(near, Row("Near Park"))) << near;
    for (const char* gone : {"Two Gates", "Mid Lake", "Far Belvedere"}) {
        EXPECT_FALSE(Has(near, Row(gone))) << gone << "\n" << near;
    }
}

TEST_F(App, ACategorysDistanceSwitchSortsItsListAndRestoresItsOrder) {
    const std::string out =
        Run(std::string(kReady) +
                "tap \"Category outdoors\"\nuntil visible \"CategoryListRows/Near Park\" 10\n"
                "wait 0.5\ntap DistanceSort\n"
                "until visible \"CategoryListRows/Near Park/Distance\" 15\n"
                "wait 0.3\ndump\ntap DistanceSort\nwait 0.5\ndump\n",
            {"--location", "45.0,9.0"});
    // The first dump is taken with the switch on, the second after another tap has turned it off.
    const std::size_t first = out.find("screen 1080x1920");
    const std::size_t second = out.find("screen 1080x1920", first + 1);
    ASSERT_NE(second, std::string::npos) << out;
    EXPECT_TRUE(
        InOrder(Places(out.substr(first, second - first),
                       {"Near Park", "Two Gates", "Mid Lake", "Floor Piece", "Far Belvedere"})))
        << out;
    // This is the order in which Manifest() lists the items, so switching off brings back the
    // catalogue's order and not just some other one.
    EXPECT_TRUE(InOrder(Places(out.substr(second), {"Far Belvedere", "Near Park", "Two Gates",
                                                    "Mid Lake", "Floor Piece"})))
        << out;
}

TEST_F(App, CoversAreFetchedOnlyForRowsOnScreen) {
    // Started as a Process and not through Run, because the counts must be read while the program
    // is still running: its script scrolls later and would fetch the remaining covers.
    Process p(Args(std::string(kReady) +
                   "tap \"Category museums\"\n"
                   "until hidden \"CategoryListRows/Museum06/Cover/CoverSpinner\" 20\n"
                   "wait 0.5\ndump\nwait 3\ndrag 540 300 540 1500 0.5\n"
                   "until hidden \"CategoryListRows/Museum12/Cover/CoverSpinner\" 20\n"));
    auto count = [&](int i) {
        return server->RequestCount(std::string("/covers/Museum") + (i < 10 ? "0" : "") +
                                    std::to_string(i) + ".bundle");
    };
    // While the script waits after its dump, the rows on screen have asked for their covers.
    ASSERT_TRUE(p.WaitForOutput("CategoryListHeader", 40)) << p.Output();
    // A request may reach the server a little after the dump is printed, so the counts are polled
    // before they are checked.
    EXPECT_TRUE(test::WaitUntil([&] {
        for (int i = 1; i <= 6; ++i)
            if (count(i) != 1) return false;
        return true;
    }));
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(count(i), 1) << i;
    // Rows 7 and 8 are left out, so the test does not depend on how far the list reaches beyond
    // the sixth row.
    for (int i = 9; i <= 12; ++i) EXPECT_EQ(count(i), 0) << i;
    // Items of other categories were never on screen.
    EXPECT_EQ(server->RequestCount("/covers/Opera House.bundle"), 0);
    // Waiting for the program to end makes sure that the scrolling is over before the last counts
    // are read.
    EXPECT_EQ(p.Wait(60), 0) << p.Output();
    // Exactly one request each also shows that no cover was asked for twice.
    for (int i = 9; i <= 12; ++i) EXPECT_EQ(count(i), 1) << i;  // scrolled into view
}

}  // namespace
}  // namespace vireo
