// The vireo-manifest program as a publisher runs it: build and dump round trips, store
// builds, resources taken from files, and bad input reported with its place.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

#include "src/catalogue/AppManifestInfo.h"
#include "tests/src/catalogue/CatalogueSamples.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace vireo {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Manifest = AppManifestInfo::ApplicationManifest;
using test::Process;

// A file that cannot be opened gives an empty vector, because the iterator over the failed stream
// is at its end at once. A missing manifest therefore shows up as a failed comparison in the
// calling test, not as an exception.
Bytes ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is closed at the end of the statement, so the bytes are on disk before a
// test starts the tool on them. An existing file is replaced, which lets one name serve for all
// the passes of a loop.
void WriteBytes(const fs::path& p, const Bytes& bytes) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

struct ToolRun {
    int code;
    std::string output;
};

// The program's path becomes argv[0] and the arguments follow as separate strings, so a path or
// address with a space needs no quoting. Tests look for both the dumped JSON and the error
// messages in the one output string. Anything else printed during a successful dump would
// therefore end up in the catalogue that is built from it.
ToolRun Tool(const std::vector<std::string>& args) {
    std::vector<std::string> argv{VIREO_MANIFEST_TOOL};
    argv.insert(argv.end(), args.begin(), args.end());
    Process p(argv);
    const int code = p.Wait(120);
    return {code, p.Output()};
}

TEST(ManifestTool, AGeneratedCatalogueRoundTripsThroughDumpAndBuild) {
    test::TempDir dir;
    CategoryList cats = test::GenerateCatalogue(21, 8, 250);
    // These are the awkward doubles: JSON has no number for NaN or infinity, the sign of -0.0 is
    // easily lost in formatting, and 1e-300 becomes 0 if it passes through a float.
    cats[0]->items[0]->gpsLocations = {
        {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity()},
        {-0.0, 1e-300}};
    const Bytes original = Manifest::WriteToBytes(cats, false);
    WriteBytes(dir.Path() / "original.bin", original);

    const ToolRun dumped = Tool({"dump", (dir.Path() / "original.bin").string()});
    // The dump of a large catalogue is long, so a failure shows at most its first 2000 characters.
    ASSERT_EQ(dumped.code, 0) << dumped.output.substr(0, 2000);
    WriteText(dir.Path() / "catalogue.json", dumped.output);
    // Every item of a manifest is listed by the app, so a store build keeps them all too.
    for (const char* storeBuild : {"", "--store-build"}) {
        SCOPED_TRACE(storeBuild);
        std::vector<std::string> args = {"build", (dir.Path() / "catalogue.json").string(), "-o",
                                         (dir.Path() / "rebuilt.bin").string()};
        // The flag is added only when it is not empty. Pushing "" would hand the tool an extra,
        // empty argument instead of leaving the option out.
        if (*storeBuild) args.push_back(storeBuild);
        const ToolRun built = Tool(args);
        ASSERT_EQ(built.code, 0) << built.output;
        // A successful build prints nothing, so a stray warning fails here even though the exit
        // code is 0.
        EXPECT_EQ(built.output, "");
        // The comparison is on bytes, not on values: NaN never equals itself as a double, while
        // 0.0 and -0.0 do compare equal, so comparing fields would fail on the first and miss a
        // change in the second.
        EXPECT_TRUE(ReadBytes(dir.Path() / "rebuilt.bin") == original);

        const ToolRun again = Tool({"dump", (dir.Path() / "rebuilt.bin").string()});
        // EXPECT_TRUE over == keeps a failure from printing both complete dumps.
        EXPECT_TRUE(again.output == dumped.output);
    }
}

TEST(ManifestTool, RelativeAddressesNeedTheBaseAddress) {
    test::TempDir dir;
    // One address is relative and contains a space, the other is absolute. Each case below changes
    // only the options, so any difference in the result comes from how the relative one is
    // treated.
    WriteText(dir.Path() / "catalogue.json", R"({"categories": [{"name": "Museums", "items": [
      {"name": "Lamp", "resources": [
        {"name": "Lamp_Copertina", "type": 1, "Url": "covers/lamp cover.bundle", "Hash": "h"},
        {"name": "Elsewhere", "type": 0, "Url": "https://other.example/a.png"}]}]}]})");
    // With code 0 the text must equal the cover's address in the built manifest. With code 1 it
    // only has to occur somewhere in the output. The base address is put in front as it stands and
    // the space stays a space, in contrast to names taken from files, which are percent-encoded.
    const struct Case {
        std::vector<std::string> options;
        int code;
        const char* coverUrl;  // of the built manifest, or the error's words
    } cases[] = {
        {{"--base-url", "https://cdn.example/v1/"},
         0,
         "https://cdn.example/v1/covers/lamp cover.bundle"},
        {{},
         1,
         "categories[0].items[0].resources[0].Url: \"covers/lamp cover.bundle\" is a "
         "relative address: give the base address it is relative to (--base-url)"},
        {{"--keep-relative-urls"}, 0, "covers/lamp cover.bundle"},
    };
    for (const Case& c : cases) {
        const fs::path out = dir.Path() / "manifest.bin";
        // The first case leaves a manifest behind. Without this removal the second case, which
        // must write none, would find that old file and fail its existence check.
        fs::remove(out);
        std::vector<std::string> args = {"build", (dir.Path() / "catalogue.json").string(), "-o",
                                         out.string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolRun built = Tool(args);
        ASSERT_EQ(built.code, c.code) << built.output;
        if (c.code != 0) {
            EXPECT_NE(built.output.find(c.coverUrl), std::string::npos) << built.output;
            EXPECT_FALSE(fs::exists(out));
            continue;
        }
        const auto read = Manifest(out).ReadFromBinary();
        ASSERT_TRUE(read) << read.error;
        // This is a reference into the result, so `read` has to stay alive for as long as the
        // look-ups below use it.
        const auto& resources = read.categories[0]->items[0]->resourceHandler;
        EXPECT_EQ(resources.Find("Lamp_Copertina")->Url, c.coverUrl);
        // An absolute address comes through unchanged, with a base address given or with relative
        // ones kept.
        EXPECT_EQ(resources.Find("Elsewhere")->Url, "https://other.example/a.png");
    }
}

TEST(ManifestTool, TheManifestIsNeverWrittenOverItsCatalogue) {
    test::TempDir dir;
    const std::string catalogue = R"({"categories": [{"name": "Museums", "items": []}]})";
    WriteText(dir.Path() / "catalogue.json", catalogue);
    // The folder must really exist: on POSIX systems "sub/.." is resolved through the file system,
    // and a path through a missing folder would name nothing.
    fs::create_directories(dir.Path() / "sub");
    fs::create_symlink(dir.Path() / "catalogue.json", dir.Path() / "link.json");
    // Three spellings lead to the same file: the plain path, a detour through a subfolder and a
    // symbolic link. Comparing the path strings would catch only the first, so the tool has to
    // compare what the paths refer to.
    for (const fs::path& output :
         {dir.Path() / "catalogue.json", dir.Path() / "sub" / ".." / "catalogue.json",
          dir.Path() / "link.json"}) {
        const ToolRun built =
            Tool({"build", (dir.Path() / "catalogue.json").string(), "-o", output.string()});
        EXPECT_EQ(built.code, 1) << output;
        EXPECT_NE(built.output.find("is the catalogue itself"), std::string::npos) << built.output;
        // Reading the catalogue back shows that the refusal came before the output was opened.
        // Opening it for writing would already have cut the catalogue to nothing.
        std::ifstream in(dir.Path() / "catalogue.json", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), catalogue) << output;
    }
}

TEST(ManifestTool, BuildsAStoreManifestWithResourcesTakenFromFiles) {
    test::TempDir dir;
    fs::create_directories(dir.Path() / "content");
    // The content is just three bytes, so the expected length and hash below can be checked by
    // hand.
    WriteText(dir.Path() / "content" / "lamp bundle.bin", "abc");
    // LampHandler takes its address, hash and length from its file, Lamp_Copertina has a file and
    // an address of its own, and Extra has neither. The file path is relative to the catalogue's
    // folder. Draft does not mention allowInStoreBuild and AlsoDraft sets it to false, and a store
    // build drops both.
    WriteText(dir.Path() / "catalogue.json", R"({"categories": [
      {"name": "Museums", "items": [
        {"name": "Lamp", "allowInStoreBuild": true, "arEnabledModes": 1,
         "resources": [
           {"name": "LampHandler", "type": 1, "AssetBundleName": "lamp_handler",
            "file": "content/lamp bundle.bin"},
           {"name": "Lamp_Copertina", "type": 0, "Url": "https://other.example/c.png",
            "file": "content/lamp bundle.bin"},
           {"name": "Extra", "type": 0, "Hash": "h", "ContentLength": 9}]},
        {"name": "Draft"}]},
      {"name": "Empty", "items": [{"name": "AlsoDraft", "allowInStoreBuild": false}]}]})");
    const fs::path out = dir.Path() / "manifest.bin";
    const ToolRun built =
        Tool({"build", (dir.Path() / "catalogue.json").string(), "-o", out.string(),
              "--store-build", "--base-url", "https://cdn.example/v1/"});
    ASSERT_EQ(built.code, 0) << built.output;

    const auto read = Manifest(out).ReadFromBinary();
    ASSERT_TRUE(read) << read.error;
    // The second category stays although its only item was dropped, so a store build thins out
    // items but leaves the list of categories as it is.
    ASSERT_EQ(read.categories.size(), 2u);
    ASSERT_EQ(read.categories[0]->items.size(), 1u);
    EXPECT_TRUE(read.categories[1]->items.empty());
    const auto& item = *read.categories[0]->items[0];
    EXPECT_EQ(item.arEnabledModes, ArEnabledModes::Trackerless);
    const auto* bundle = item.resourceHandler.Find("LampHandler");
    ASSERT_NE(bundle, nullptr);
    // Only the last part of the file path goes into the address: "content/lamp bundle.bin" loses
    // its folder, and the space becomes %20 after the base address.
    EXPECT_EQ(bundle->Url, "https://cdn.example/v1/lamp%20bundle.bin");
    // This is the MD5 of the three bytes "abc" in lower-case hex.
    EXPECT_EQ(bundle->Hash, "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(bundle->ContentLength, 3);
    EXPECT_EQ(bundle->CacheIdentity(), "lamp_handler");
    // The resource's own address wins over the one that would be made from its file and the base
    // address.
    EXPECT_EQ(item.resourceHandler.Find("Lamp_Copertina")->Url, "https://other.example/c.png");
    EXPECT_EQ(item.resourceHandler.Find("Extra")->Url, "") << "a string left out is empty";

    // Without the store flag Draft comes back, which makes two items. No base address is given
    // either, and the build still succeeds: LampHandler has no written address that could be
    // refused as relative.
    const ToolRun all =
        Tool({"build", (dir.Path() / "catalogue.json").string(), "-o", out.string()});
    ASSERT_EQ(all.code, 0) << all.output;
    EXPECT_EQ(Manifest(out).ReadFromBinary().categories[0]->items.size(), 2u);
}

TEST(ManifestTool, BadCataloguesAreReportedWithTheirPlace) {
    struct Case {
        const char* json;
        const char* message;
    };
    // Each message is matched as a substring, so some give only the end of the place. Indices
    // count from 0: the gpsLocations case puts an empty item first, so its error must name
    // items[1]. The value 4 is the first one past the allowed 0 to 3. The missing.bin message
    // stops at the opening quote because the path after it may depend on the temporary folder. In
    // the last case "x" does not exist either, yet the clash with Hash is what must be reported.
    const Case cases[] = {
        {R"({"categories": [)", "parse error"},
        {R"([1, 2])", "top level: expected an object"},
        {R"({"categories": [{"name": 5}]})", "categories[0].name: expected a string"},
        {R"({"categories": [{"items": [{"colour": "red"}]}]})",
         "categories[0].items[0].colour: unknown field"},
        {R"({"categories": [{"items": [{}, {"gpsLocations": [{"x": "north", "y": 1}]}]}]})",
         "categories[0].items[1].gpsLocations[0].x: expected a number"},
        {R"({"categories": [{"items": [{"arEnabledModes": 4}]}]})",
         "categories[0].items[0].arEnabledModes: must be from 0 to 3"},
        {R"({"categories": [{"items": [{"tags": ["a", 1]}]}]})",
         "categories[0].items[0].tags[1]: expected a string"},
        {R"({"categories": [{"items": [{"socialInfo": {"Myspace": ""}}]}]})",
         "categories[0].items[0].socialInfo.Myspace: unknown field"},
        {R"({"categories": [{"items": [{"resources": [{"name": "a"}]}]}]})",
         "categories[0].items[0].resources[0].type: missing"},
        {R"({"categories": [{"items": [{"resources": [{"name": "a", "type": 0},
                                                      {"name": "a", "type": 1}]}]}]})",
         "categories[0].items[0].resources[1].name: resource \"a\" is already in this item"},
        {R"({"categories": [{"items": [{"resources": [{"type": 0, "AssetBundleName": "b"}]}]}]})",
         "resources[0].AssetBundleName: only a content bundle"},
        {R"({"categories": [{"items": [{"resources": [{"type": 0, "ContentLength": -1}]}]}]})",
         "resources[0].ContentLength: must be from 0"},
        {R"({"categories": [{"items": [{"resources": [{"type": 0, "file": "missing.bin"}]}]}]})",
         "resources[0].file: \""},
        {R"({"categories": [{"items": [{"resources": [{"type": 0, "file": "x", "Hash": "h"}]}]}]})",
         "resources[0].file: give either"},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        WriteText(dir.Path() / "bad.json", c.json);
        const ToolRun r = Tool(
            {"build", (dir.Path() / "bad.json").string(), "-o", (dir.Path() / "out.bin").string()});
        EXPECT_EQ(r.code, 1) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("bad.json"), std::string::npos) << r.output;
        // No pass may create this file and nothing removes it, so one wrong write also fails the
        // passes that follow.
        EXPECT_FALSE(fs::exists(dir.Path() / "out.bin"));
    }
}

TEST(ManifestTool, HostileManifestsAreReportedNotDumped) {
    test::TempDir dir;
    const Bytes good = Manifest::WriteToBytes(test::SmallCatalogue(), false);
    struct Case {
        const char* what;
        Bytes bytes;
        const char* message;
    };
    // The bytes 0xff and 0xfe occur in no valid UTF-8 text, so this name cannot be put into JSON.
    Bytes nonUtf8 = {1, 0, 0, 0, 2, 0xff, 0xfe, 0, 0, 0, 0};
    // The truncated case is a well-formed manifest without its last seven bytes, so reading starts
    // normally and fails only near the end. The others are written out by hand, and each must fail
    // with its own message.
    const Case cases[] = {
        {"truncated", Bytes(good.begin(), good.end() - 7), "end of stream at byte"},
        {"huge count", {0xff, 0xff, 0xff, 0x7f, 1, 2, 3}, "format error at byte 0"},
        {"six length bytes", {1, 0, 0, 0, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}, "more than 5 bytes"},
        {"not UTF-8", nonUtf8, "categories[0].name: not valid UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(dir.Path() / "m.bin", c.bytes);
        const ToolRun r = Tool({"dump", (dir.Path() / "m.bin").string()});
        EXPECT_EQ(r.code, 1) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        // The JSON of a dump starts with a brace. Finding none shows that the whole manifest was
        // checked before anything was printed, also when the error lies well inside it.
        EXPECT_EQ(r.output.find('{'), std::string::npos) << "no partial output";
    }
    // This stands outside the table because each case there writes its file first, and here there
    // must be none.
    const ToolRun missing = Tool({"dump", (dir.Path() / "none.bin").string()});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.output.find("none.bin"), std::string::npos);
}

}  // namespace
}  // namespace vireo
