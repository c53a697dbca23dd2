// Content bundles: every kind of asset, from a file and from memory; asynchronous loads
// delivered on a later frame; unloading.
#include <gtest/gtest.h>

#include <memory>

#include "engine/content/Bundle.h"
#include "engine/content/BundleWriter.h"
#include "engine/content/BytesAsset.h"
#include "engine/content/TextAsset.h"
#include "engine/content/Texture.h"
#include "engine/content/VideoClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/media/AudioClip.h"
#include "tests/engine/content/BundleFixtures.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

using test::Bytes;

// Packs five small assets into a bundle on disk and checks what the loading calls give back. The
// constructor writes the archive afresh for each test, and Open reads it into a new Bundle, so a
// test may unload or drop one bundle and open another. Synchronous loads return their result at
// once, while a request from LoadAssetAsync normally waits for a World to run a frame. Videos
// differ from the other kinds in that loading one writes a file into the folder given in the
// options. Audio is tested at the end with an archive of its own.
struct BundleTest : ::testing::Test {
    vireo::test::TempDir dir;
    LogCapture log;
    std::filesystem::path file = dir.Path() / "lamp.bundle";
    // Only a path: the fixture does not create the folder, so loading a clip has to.
    std::filesystem::path videos = dir.Path() / "videos";
    Bytes clip = test::Text("not really a film, but bytes all the same");

    BundleTest() {
        BundleWriter w("lamp");
        w.Add("cover", AssetType::Texture, "assets/cover.png", test::MakePng(3, 2, 9));
        w.Add("photo", AssetType::Texture, "assets/photo.jpg", test::MakeJpeg(8, 4));
        w.Add("notes", AssetType::Text, "assets/notes.txt", test::Text("hello\nworld"));
        w.Add("db", AssetType::Bytes, "assets/db.bin", Bytes{0, 1, 2, 255});
        w.Add("intro", AssetType::Video, "assets/clips/intro.mp4", clip);
        EXPECT_EQ(w.Write(file).error(), "");
    }
    // With the default options there is no folder for videos, so "intro" cannot be loaded from a
    // bundle opened that way.
    std::shared_ptr<Bundle> Open(BundleOptions options = {}) {
        auto b = Bundle::LoadFromFile(file, std::move(options));
        EXPECT_TRUE(b) << b.error();
        return b.value_or(nullptr);
    }
};

TEST_F(BundleTest, LoadsEveryKindOfAssetFromAFileAndFromMemory) {
    for (bool fromMemory : {false, true}) {
        SCOPED_TRACE(fromMemory ? "memory" : "file");
        // Clears the clip written by the pass before, so that the second pass has to write its
        // own.
        std::filesystem::remove_all(videos);
        BundleOptions options{.fileFolder = videos};
        auto opened = fromMemory ? Bundle::LoadFromMemory(test::ReadFile(file), options)
                                 : Bundle::LoadFromFile(file, options);
        ASSERT_TRUE(opened) << opened.error();
        const std::shared_ptr<Bundle> bundle = *opened;
        EXPECT_EQ(bundle->Name(), "lamp");
        ASSERT_EQ(bundle->Assets().size(), 5u);
        // The size is that of the unpacked content: "hello", a newline and "world" make 5 + 1 + 5
        // = 11 bytes.
        EXPECT_EQ(bundle->FindInfo("notes")->size, 11u);
        EXPECT_EQ(bundle->FindInfo("intro")->type, AssetType::Video);

        auto cover = bundle->LoadAsset<Texture>("cover").value_or(nullptr);
        ASSERT_NE(cover, nullptr);
        EXPECT_EQ(cover->Name(), "cover");
        EXPECT_EQ(cover->Width(), 3);
        EXPECT_EQ(cover->Height(), 2);
        EXPECT_EQ(cover->Pixels(), test::Pattern(3, 2, 9));
        auto photo = bundle->LoadAsset<Texture>("photo").value_or(nullptr);
        ASSERT_NE(photo, nullptr);
        EXPECT_EQ(photo->Width(), 8);
        EXPECT_EQ(photo->Height(), 4);
        EXPECT_NEAR(photo->Pixels()[0], 200, 3);  // lossy, but close

        ASSERT_NE(bundle->LoadAsset<TextAsset>("notes").value_or(nullptr), nullptr);
        EXPECT_EQ(bundle->LoadAsset<TextAsset>("notes").value_or(nullptr)->Text(), "hello\nworld");
        ASSERT_NE(bundle->LoadAsset<BytesAsset>("db").value_or(nullptr), nullptr);
        EXPECT_EQ(bundle->LoadAsset<BytesAsset>("db").value_or(nullptr)->Bytes(),
                  (Bytes{0, 1, 2, 255}));

        auto intro = bundle->LoadAsset<VideoClip>("intro").value_or(nullptr);
        ASSERT_NE(intro, nullptr);
        // The file's place comes from the path inside the archive, "assets/clips/intro.mp4", and
        // not from the asset's name "intro".
        EXPECT_EQ(intro->Path(), videos / "assets" / "clips" / "intro.mp4");
        EXPECT_EQ(test::ReadFile(intro->Path()), clip);
        EXPECT_EQ(intro->Size(), clip.size());
        // No partly written file may be left beside the finished clip.
        EXPECT_FALSE(std::filesystem::exists(intro->Path().string() + ".part"));

        // Loaded once: a second load, typed or not, gives the same object.
        EXPECT_EQ(bundle->LoadAsset("cover").value_or(nullptr), cover);
        // The results follow the order in which the assets were added, so "cover" comes before
        // "photo".
        auto textures = bundle->LoadAllAssets<Texture>();
        ASSERT_EQ(textures.size(), 2u);
        EXPECT_EQ(textures[0], cover);
        EXPECT_EQ(textures[1], photo);
        EXPECT_EQ(bundle->LoadAllAssets<VideoClip>().size(), 1u);
    }
}

TEST_F(BundleTest, WrongTypesUnknownNamesAndMissingFoldersFailWithAReason) {
    auto bundle = Open();
    struct Case {
        Status loaded;
        std::string expected;
    };
    // All three loads run while this array is being filled, so their messages are already in the
    // log when the loop starts. Each takes another way to fail: a type mismatch, an unknown name
    // and a missing folder option.
    const Case cases[] = {
        {bundle->LoadAsset<TextAsset>("cover").status(), "it is a texture, not a text"},
        {bundle->LoadAsset("nothing").status(), "no such asset"},
        {bundle->LoadAsset<VideoClip>("intro").status(), "no folder for video clips"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.loaded) << c.expected;
        EXPECT_NE(c.loaded.error().find(c.expected), std::string::npos) << c.loaded.error();
        // The message has to name the bundle as well as the reason, so that a log line can be
        // traced to its source.
        EXPECT_NE(c.loaded.error().find("bundle \"lamp\""), std::string::npos) << c.loaded.error();
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.expected));
    }
}

// Starts a load in its first Update and notes, each frame, whether it is done.
class Loader : public Component {
public:
    // Must be set before the first frame, because Update uses it without a check.
    std::shared_ptr<Bundle> bundle;
    std::shared_ptr<AssetLoadRequest> request;
    // Gets one entry per Update, so its length is also the number of updates so far.
    std::vector<bool> doneAtUpdate;
    // Starts as true so that the test's check for false passes only if LateUpdate really ran and
    // saw an unfinished request.
    bool doneAtLateUpdate = true;

protected:
    void Update() override {
        if (!request) {
            request = bundle->LoadAssetAsync("cover");
            doneAtUpdate.push_back(request->IsDone());
        } else {
            doneAtUpdate.push_back(request->IsDone());
        }
    }
    void LateUpdate() override {
        // Size 1 means the frame in which the request was made. Without this test the second frame
        // would overwrite the answer with true.
        if (doneAtUpdate.size() == 1) doneAtLateUpdate = request->IsDone();
    }
};

TEST_F(BundleTest, AsynchronousLoadsCompleteOnALaterFrameAtDeliverCompletions) {
    World world;
    auto bundle = Open();

    // Asked between frames: done at the next frame's delivery step (after input, before rendering).
    auto early = bundle->LoadAssetAsync("cover");
    EXPECT_FALSE(early->IsDone());
    EXPECT_EQ(early->Asset(), nullptr);
    // Both start as the opposite of what is expected, so a hook that never ran would fail the
    // test.
    bool doneBeforeDelivery = true, doneAfterDelivery = false;
    // The hooks store their answer again on every frame, so the two flags must be checked after
    // the first RunFrame and before the second.
    world.AddFrameHook(FrameStep::CollectInput, [&] { doneBeforeDelivery = early->IsDone(); });
    world.AddFrameHook(FrameStep::Render, [&] { doneAfterDelivery = early->IsDone(); });

    // Asked in an update: done on the frame after.
    Loader* loader = world.CreateObject("loader")->AddComponent<Loader>();
    loader->bundle = bundle;
    world.RunFrame(1 / 60.0);
    EXPECT_FALSE(doneBeforeDelivery);
    EXPECT_TRUE(doneAfterDelivery);
    ASSERT_TRUE(early->IsDone());
    EXPECT_EQ(early->Get<Texture>()->Width(), 3);
    EXPECT_TRUE(early->Error().empty());
    EXPECT_FALSE(loader->doneAtLateUpdate);

    world.RunFrame(1 / 60.0);
    // The first Update makes the request and notes false; by the second Update the delivery has
    // happened and it notes true.
    EXPECT_EQ(loader->doneAtUpdate, (std::vector<bool>{false, true}));
    EXPECT_EQ(loader->request->Asset(), early->Asset());  // the same loaded texture

    // An unknown name still yields a request. The failure arrives through Error, with a null
    // asset, once the request is done.
    auto missing = bundle->LoadAssetAsync("nothing");
    world.RunFrame(1 / 60.0);
    ASSERT_TRUE(missing->IsDone());
    EXPECT_EQ(missing->Asset(), nullptr);
    EXPECT_NE(missing->Error().find("no such asset"), std::string::npos);
}

TEST_F(BundleTest, RequestsOutstandingWhenTheBundleGoesFailOnDelivery) {
    World world;
    auto bundle = Open();
    auto unloaded = bundle->LoadAssetAsync("cover");
    bundle->Unload(false);
    auto fresh = Open();
    auto gone = fresh->LoadAssetAsync("cover");
    // Drops the last handle to the bundle. The waiting request does not keep it alive, so delivery
    // must cope with a bundle that no longer exists, and it reports this differently from one that
    // was unloaded.
    fresh.reset();
    world.RunFrame(1 / 60.0);
    ASSERT_TRUE(unloaded->IsDone());
    EXPECT_EQ(unloaded->Asset(), nullptr);
    EXPECT_NE(unloaded->Error().find("unloaded"), std::string::npos) << unloaded->Error();
    ASSERT_TRUE(gone->IsDone());
    EXPECT_NE(gone->Error().find("gone"), std::string::npos) << gone->Error();
}

TEST_F(BundleTest, ABundlesWorldThatEndedFirstLeavesItWithoutOne) {
    // Held by pointer so that the world can be ended while the bundle lives on.
    auto world = std::make_unique<World>();
    BundleOptions options;
    options.world = world.get();
    auto bundle = Open(options);
    world.reset();
    World other;  // not the bundle's world, though it is now the current one
    auto request = bundle->LoadAssetAsync("cover");
    // Done without any frame having run: with no world left to deliver it, the request fails at
    // once and does not wait for ever.
    ASSERT_TRUE(request->IsDone());
    EXPECT_NE(request->Error().find("no world"), std::string::npos) << request->Error();
    other.RunFrame(1 / 60.0);
    EXPECT_EQ(request->Asset(), nullptr);
}

TEST_F(BundleTest, UnloadKeepsHeldValuesAndUnloadAllRemovesWrittenClips) {
    auto bundle = Open({.fileFolder = videos});
    auto cover = bundle->LoadAsset<Texture>("cover").value_or(nullptr);
    auto intro = bundle->LoadAsset<VideoClip>("intro").value_or(nullptr);
    ASSERT_TRUE(cover && intro);
    bundle->Unload(false);
    EXPECT_TRUE(bundle->IsUnloaded());
    EXPECT_EQ(cover->Pixels(), test::Pattern(3, 2, 9));
    // Unload(false) leaves the written clip on disk, so the held VideoClip still has a file to
    // play.
    EXPECT_TRUE(std::filesystem::exists(intro->Path()));
    const auto unloaded = bundle->LoadAsset("cover");
    EXPECT_FALSE(unloaded);
    EXPECT_NE(unloaded.error().find("unloaded"), std::string::npos) << unloaded.error();

    auto again = Open({.fileFolder = videos});
    // Hides the fixture's member of the same name, which holds the clip's bytes. The first
    // bundle's file is still in the folder, so this load also meets an existing file at its path.
    auto clip = again->LoadAsset<VideoClip>("intro").value_or(nullptr);
    auto texture = again->LoadAsset<Texture>("cover").value_or(nullptr);
    ASSERT_TRUE(clip && texture);
    again->Unload(true);
    // The file goes even though clip is still held. The object itself stays usable, and its Path
    // can still be asked for.
    EXPECT_FALSE(std::filesystem::exists(clip->Path()));
    EXPECT_EQ(texture->Width(), 3);  // values held elsewhere stay valid
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Four bytes are no playable sound, yet the load succeeds and returns them unchanged, because the
// content is not decoded at this point.
TEST(BundleAudio, AudioClipsLoadKeptEncoded) {
    vireo::test::TempDir dir;
    BundleWriter writer("sounds");
    writer.Add("chime", AssetType::Audio, "chime.wav", {'R', 'I', 'F', 'F'});
    ASSERT_EQ(writer.Write(dir.Path() / "s.bundle").error(), "");
    auto bundle = Bundle::LoadFromFile(dir.Path() / "s.bundle");
    ASSERT_TRUE(bundle) << bundle.error();
    auto clip = (*bundle)->LoadAsset<AudioClip>("chime").value_or(nullptr);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Bytes(), (std::vector<std::uint8_t>{'R', 'I', 'F', 'F'}));
    EXPECT_FALSE((*bundle)->LoadAsset<Texture>("chime"));  // the wrong type is refused
}

}  // namespace
}  // namespace engine
