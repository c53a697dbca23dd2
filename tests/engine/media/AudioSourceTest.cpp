// Audio sources: playing runs for the clip's length on scaled time, looping wraps, pausing
// keeps the position, and scene files wire the clip and the start on creation.
#include "engine/media/AudioSource.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/media/Register.h"
#include "engine/scene/SceneFile.h"

namespace engine {
namespace {

// Plays the part of the asset lookup handed to LoadScene. It yields the clip only if both name and
// type match, and null otherwise. The clip lasts 1 second, which the timings below count against.
struct Clips : AssetSource {
    std::shared_ptr<AudioClip> chime = std::make_shared<AudioClip>("chime", 1.f);
    std::shared_ptr<Asset> FindAsset(const std::string& name, AssetType type) override {
        return name == "chime" && type == AudioClip::kType ? chime : nullptr;
    }
};

struct AudioSourceTest : ::testing::Test {
    World world;
    Clips clips;
    // Initialised from `world`, so `world` must stay declared above it.
    AudioSource* source = world.CreateObject("Speaker")->AddComponent<AudioSource>();
};

TEST_F(AudioSourceTest, PlaysForTheClipsLength) {
    source->Play();
    EXPECT_FALSE(source->IsPlaying());  // no clip
    source->clip = clips.chime;
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    // Five frames of 0.1 s reach 0.5 s. Six more make 1.1 s, past the end of the clip, so playing
    // stops and the position returns to zero.
    world.RunFrames(5, 0.1);
    EXPECT_NEAR(source->PlayTime(), 0.5f, 1e-4f);
    world.RunFrames(6, 0.1);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_FLOAT_EQ(source->PlayTime(), 0.f);
}

TEST_F(AudioSourceTest, LoopsPausesAndStops) {
    source->clip = clips.chime;
    source->loop = true;
    source->Play();
    // 1.5 s on a 1 s clip wraps once and lands at 0.5 s.
    world.RunFrames(15, 0.1);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_NEAR(source->PlayTime(), 0.5f, 1e-3f);
    source->Pause();
    world.RunFrames(3, 0.1);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_NEAR(source->PlayTime(), 0.5f, 1e-3f);
    source->UnPause();
    EXPECT_TRUE(source->IsPlaying());
    source->GetGameObject().SetActive(false);  // disabling stops
    EXPECT_FALSE(source->IsPlaying());
    // Deactivating the object stopped the source rather than pausing it, so UnPause has nothing to
    // resume.
    source->UnPause();
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, SceneFilesWireTheClip) {
    RegisterMediaComponents();
    auto roots = LoadScene(world, R"({"objects": [{"name": "Jingle", "components": [
        {"type": "AudioSource", "fields": {"clip": {"asset": "chime"}, "playOnAwake": true,
                                           "volume": 0.5}}]}]})",
                           "jingle.scene", &clips);
    // A failed load counts as an empty list, so the test ends here with the load error before
    // front() is reached.
    ASSERT_EQ(roots.value_or({}).size(), 1u) << roots.error();
    auto* jingle = roots->front()->GetComponent<AudioSource>();
    EXPECT_EQ(jingle->clip, clips.chime);
    EXPECT_FLOAT_EQ(jingle->volume, 0.5f);
    // No frame has run and Play was not called: playOnAwake started the clip during the load.
    EXPECT_TRUE(jingle->IsPlaying());
}

}  // namespace
}  // namespace engine
