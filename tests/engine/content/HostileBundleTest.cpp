// Damaged and hostile archives: refused as a whole with a clear reason when the damage shows
// at load time, or failing only the asset concerned when it shows while decoding; never a
// crash, never a file outside the bundle's folder.
#include <gtest/gtest.h>

#include <functional>

#include "engine/content/Bundle.h"
#include "engine/content/BytesAsset.h"
#include "engine/content/Texture.h"
#include "engine/content/VideoClip.h"
#include "engine/core/Log.h"
#include "tests/engine/content/BundleFixtures.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

using test::Bytes;
using test::IndexFor;
using test::Text;
using test::ZipEntry;

// Feeds damaged or misleading archives to the bundle loader and checks where each one is stopped.
// The first test covers damage that must refuse the whole bundle, trying every archive both from
// memory and from a file. The second opens an archive with one good and six bad assets, and
// expects each bad one to fail by itself. Both use the low limits of SmallLimits, so that an
// archive of modest size can exceed them, and both check that nothing was written where it should
// not be.
constexpr std::uint64_t kMiB = 1 << 20;

// The folder is passed in so that a test can look afterwards at what was written there. An entry
// may have 1048576 bytes, all entries together 3145728, and the index 65536.
BundleOptions SmallLimits(const std::filesystem::path& folder) {
    return {.maxEntryBytes = kMiB,
            .maxTotalBytes = 3 * kMiB,
            .maxIndexBytes = 64 * 1024,
            .maxEntries = 50,
            .maxTextureSize = 1024,
            .fileFolder = folder};
}

// Puts the index in front of the other entries. It counts as an entry too, which matters for the
// limit on their number.
std::vector<ZipEntry> WithIndex(const std::string& index, std::vector<ZipEntry> rest = {}) {
    rest.insert(rest.begin(), ZipEntry{"bundle.json", Text(index)});
    return rest;
}

// A correct index for a single text asset. Cases that are about the archive and not the index
// start from it, so that the index is not what gets them refused.
const std::string kOneText = IndexFor({{"a", "text", "assets/a.txt"}});

TEST(HostileBundle, DamagedArchivesAndIndexesAreRefusedWithAReason) {
    struct Case {
        const char* what;
        // Takes a path because WriteZip works on files: the archive is written there and read
        // back. Cases made of raw bytes ignore it.
        std::function<Bytes(const std::filesystem::path&)> make;  // the archive's bytes
        const char* expected;                                     // part of the error
    };
    // Returns a function that builds the archive when the case runs. The entries are captured by
    // value because that function outlives this call.
    auto zip = [](std::vector<ZipEntry> entries) {
        return [entries](const std::filesystem::path& at) {
            test::WriteZip(at, entries);
            return test::ReadFile(at);
        };
    };
    auto bytes = [](Bytes b) { return [b](const std::filesystem::path&) { return b; }; };
    // One block of 2 MiB is over the limit for a single entry. Blocks of 900 KiB (921600 bytes)
    // are each under it, and three make 2764800, still under the total of 3145728; the fourth
    // brings the sum to 3686400 and over.
    const Bytes zeros2MiB(2 * kMiB, 0), zeros900KiB(900 * 1024, 0);
    // With the index, "assets/a.txt" and the 60 entries added by the loop, this comes to the 62
    // entries the expected message names.
    std::vector<ZipEntry> many = WithIndex(kOneText, {{"assets/a.txt", Text("a")}});
    for (int i = 0; i < 60; ++i) many.push_back({"assets/x" + std::to_string(i), Text("x")});

    // Most rows break one thing and leave the rest in order, so that the expected message can only
    // come from that check. The index that is too large, for example, is still valid JSON: 70000
    // trailing spaces take it past 65536 bytes without changing its meaning.
    const Case cases[] = {
        {"empty input", bytes({}), "zip archive"},
        {"garbage", bytes(Text("this is not a zip archive at all, not even close")), "zip archive"},
        {"truncated archive",
         [&](const std::filesystem::path& at) {
             Bytes b =
                 zip(WithIndex(kOneText, {{"assets/a.txt", Text(std::string(5000, 'a'))}}))(at);
             // A zip archive keeps its central directory at the end, so cutting off the second
             // half removes what a reader needs to find the entries.
             b.resize(b.size() / 2);
             return b;
         },
         "zip archive"},
        {"no index", zip({{"assets/a.txt", Text("a")}}), "no bundle.json"},
        {"malformed JSON", zip(WithIndex("{\"format\": 1, \"name\": ")), "not valid JSON"},
        {"index not UTF-8",
         zip(WithIndex("{\"format\": 1, \"name\": \"\xff\xfe\", \"assets\": []}")),
         "not valid JSON"},
        {"index is an array", zip(WithIndex("[1, 2]")), "top level"},
        {"no format", zip(WithIndex("{\"name\": \"x\", \"assets\": []}")), "\"format\""},
        {"future format", zip(WithIndex("{\"format\": 2, \"name\": \"x\", \"assets\": []}")),
         "unsupported format 2"},
        {"no name", zip(WithIndex("{\"format\": 1, \"assets\": []}")), "\"name\""},
        {"assets not a list", zip(WithIndex("{\"format\": 1, \"name\": \"x\", \"assets\": {}}")),
         "\"assets\""},
        {"asset not an object", zip(WithIndex("{\"format\": 1, \"name\": \"x\", \"assets\": [3]}")),
         "asset 0 is not an object"},
        {"asset name a number",
         zip(WithIndex(
             R"({"format": 1, "name": "x", "assets": [{"name": 5, "type": "text", "path": "a"}]})")),
         "asset 0: \"name\""},
        {"path a number",
         zip(WithIndex(
             R"({"format": 1, "name": "x", "assets": [{"name": "a", "type": "text", "path": 1}]})")),
         "asset 0 (\"a\"): \"path\""},
        {"unknown type",
         zip(WithIndex(IndexFor({{"a", "sprite", "assets/a.txt"}}), {{"assets/a.txt", Text("a")}})),
         "unknown type \"sprite\""},
        {"duplicate names",
         zip(WithIndex(IndexFor({{"a", "text", "assets/a.txt"}, {"a", "bytes", "assets/a.txt"}}),
                       {{"assets/a.txt", Text("a")}})),
         "asset 1 (\"a\"): duplicate name"},
        {"missing entry", zip(WithIndex(kOneText)), "archive entry \"assets/a.txt\" is missing"},
        {"index path with ..", zip(WithIndex(IndexFor({{"a", "video", "../a.mp4"}}))),
         "unsafe path"},
        {"index path absolute", zip(WithIndex(IndexFor({{"a", "video", "/tmp/a.mp4"}}))),
         "absolute path"},
        {"index path with backslash",
         zip(WithIndex(IndexFor({{"a", "video", "a\\\\..\\\\b.mp4"}}))), "backslash"},
        {"entry name with ..",
         zip(WithIndex(kOneText, {{"assets/a.txt", Text("a")}, {"../evil.txt", Text("x")}})),
         "unsafe archive entry name"},
        {"entry name absolute",
         zip(WithIndex(kOneText, {{"assets/a.txt", Text("a")}, {"/evil.txt", Text("x")}})),
         "unsafe archive entry name"},
        {"entry name with backslash",
         zip(WithIndex(kOneText,
                       {{"assets/a.txt", Text("a")}, {"assets\\..\\..\\evil.txt", Text("x")}})),
         "unsafe archive entry name"},
        {"entry declared too large",
         zip(WithIndex(IndexFor({{"a", "bytes", "assets/a.bin"}}), {{"assets/a.bin", zeros2MiB}})),
         "declares 2097152 bytes (at most 1048576 allowed)"},
        {"entries too large together",
         zip(WithIndex(kOneText, {{"assets/a.txt", zeros900KiB},
                                  {"b", zeros900KiB},
                                  {"c", zeros900KiB},
                                  {"d", zeros900KiB}})),
         "more than 3145728 bytes in all"},
        {"index too large",
         zip(WithIndex(kOneText + std::string(70000, ' '), {{"assets/a.txt", Text("a")}})),
         "\"bundle.json\" declares"},
        {"too many entries", zip(many), "holds 62 entries (at most 50 allowed)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so that files left by one cannot affect the next.
        vireo::test::TempDir dir;
        LogCapture log;
        const auto folder = dir.Path() / "files";
        const Bytes archive = c.make(dir.Path() / "made.zip");
        const auto fromMemory = Bundle::LoadFromMemory(archive, SmallLimits(folder));
        EXPECT_FALSE(fromMemory);
        EXPECT_NE(fromMemory.error().find(c.expected), std::string::npos) << fromMemory.error();
        test::WriteFile(dir.Path() / "x.bundle", archive);
        const auto fromFile = Bundle::LoadFromFile(dir.Path() / "x.bundle", SmallLimits(folder));
        EXPECT_FALSE(fromFile);
        EXPECT_NE(fromFile.error().find(c.expected), std::string::npos) << fromFile.error();
        // The output folder was never created, so the refusal came before any asset was written
        // out.
        EXPECT_FALSE(std::filesystem::exists(folder));
    }
}

TEST(HostileBundle, AssetsThatFailToDecodeFailAloneAndWriteNothingOutside) {
    vireo::test::TempDir dir;
    const auto folder = dir.Path() / "files";
    const auto outside = dir.Path() / "outside";
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(outside);
    // The path "linked/clip.mp4" has no ".." and is not absolute, so it passes the name checks
    // when the bundle is opened. Only following this link shows that it leaves the folder.
    std::filesystem::create_directory_symlink(outside, folder / "linked");

    Bytes badPng = test::MakePng(4, 4);
    // The PNG signature takes 8 bytes and the header chunk 25, so 40 bytes keep those 33 and only
    // the first 7 of what follows.
    badPng.resize(40);  // the signature and header survive, the pixels do not
    const std::string index = IndexFor({
        {"good", "texture", "assets/good.png"},
        {"broken", "texture", "assets/broken.png"},
        {"huge", "texture", "assets/huge.png"},
        {"gif", "texture", "assets/anim.gif"},
        {"liar", "bytes", "assets/liar.bin"},
        {"corrupt", "bytes", "assets/corrupt.bin"},
        {"escape", "video", "linked/clip.mp4"},
    });
    // Stored without compression further down, so these 3000 bytes appear as they are in the
    // archive and can be found there by a search.
    const Bytes good = Bytes(3000, 'g');
    test::WriteZip(dir.Path() / "made.zip",
                   WithIndex(index, {{"assets/good.png", test::MakePng(2, 2)},
                                     {"assets/broken.png", badPng},
                                     {"assets/huge.png", test::PngClaimingSize(16000, 16000)},
                                     {"assets/anim.gif", Text("GIF89a....")},
                                     {"assets/liar.bin", Bytes(512 * 1024, 0)},
                                     {"assets/corrupt.bin", good, false},
                                     {"linked/clip.mp4", Text("film")}}));
    Bytes archive = test::ReadFile(dir.Path() / "made.zip");
    // One entry claims 1000 bytes but inflates to half a megabyte; a stored one has a byte
    // changed after its checksum was taken.
    test::PatchDeclaredSize(archive, "assets/liar.bin", 1000);
    const auto at = std::search(archive.begin(), archive.end(), good.begin(), good.end());
    // Stops the test if the run was not found, since the next line writes through the iterator.
    ASSERT_NE(at, archive.end());
    // Changes one byte and no length, so the archive's structure stays intact and only the
    // checksum can tell.
    at[100] = 'X';

    LogCapture log;
    auto opened = Bundle::LoadFromMemory(archive, SmallLimits(folder));
    // Opening must succeed in spite of the six bad assets, because their damage shows only when
    // each is loaded.
    ASSERT_TRUE(opened) << opened.error();
    const std::shared_ptr<Bundle> bundle = *opened;
    EXPECT_NE(bundle->LoadAsset<Texture>("good").value_or(nullptr), nullptr);
    struct Case {
        const char* name;
        const char* expected;
    };
    // The 16000x16000 picture would need 1024000000 bytes as RGBA pixels; it is to be refused for
    // the size its header claims, with the limit named in the message.
    const Case cases[] = {
        {"broken", "cannot decode the picture"},
        {"huge", "picture of 16000x16000 pixels is larger than 1024x1024"},
        {"gif", "not a PNG or JPEG picture"},
        {"liar", "\"assets/liar.bin\""},
        {"corrupt", "CRC"},
        {"escape", "leads outside"},
    };
    for (const Case& c : cases) {
        const auto loaded = bundle->LoadAsset(c.name);
        EXPECT_FALSE(loaded) << c.name;
        EXPECT_NE(loaded.error().find(c.expected), std::string::npos)
            << c.name << ": " << loaded.error();
    }
    // Checks the link's target directly: a clip written through the link would have landed here.
    EXPECT_TRUE(std::filesystem::is_empty(outside));
    EXPECT_NE(bundle->LoadAsset<Texture>("good").value_or(nullptr),
              nullptr);  // the bundle still serves
}

}  // namespace
}  // namespace engine
