// Localised images and audio: the entry named by the key's text is applied on first enabling
// and after each reload; a missing entry logs an error and keeps what was there.
#include "engine/media/AudioSource.h"
#include "engine/ui/Image.h"
#include "src/localisation/MultiLanguageAudio.h"
#include "src/localisation/MultiLanguageImage.h"
#include "tests/src/localisation/LocalisedScene.h"

namespace vireo {
namespace {

using engine::LogLevel;
using engine::SystemLanguage;

// The base fixture is constructed first, so its asset map is ready when these initialisers add to
// it. The kept pointers are what the tests compare against.
struct MultiLanguageMediaTest : test::LocalisedScene {
    std::shared_ptr<engine::Texture> flagEn =
        assets.Add<engine::Texture>("flag_en", 1, 1, std::vector<std::uint8_t>(4, 255));
    std::shared_ptr<engine::Texture> flagIt =
        assets.Add<engine::Texture>("flag_it", 1, 1, std::vector<std::uint8_t>(4, 0));
    std::shared_ptr<engine::AudioClip> voiceEn = assets.Add<engine::AudioClip>("voice_en", 2.f);
    std::shared_ptr<engine::AudioClip> voiceIt = assets.Add<engine::AudioClip>("voice_it", 3.f);
};

// Keys and assets are parallel lists joined by position: EN goes with the first asset and IT with
// the second. The key "code" yields EN, IT, DE, ES or FR depending on the table, so German,
// Spanish and French have no entry here.
const char* kMedia = R"({"objects": [
  {"name": "Flag", "components": [{"type": "Image"},
     {"type": "MultiLanguageImage", "fields": {"LanguageKey": "code",
        "ImageKeys": ["EN", "IT"], "ImageSprites": [{"asset": "flag_en"}, {"asset": "flag_it"}]}}]},
  {"name": "Voice", "components": [{"type": "AudioSource"},
     {"type": "MultiLanguageAudio", "fields": {"LanguageKey": "code",
        "AudioKeys": ["EN", "IT"], "AudioClips": [{"asset": "voice_en"}, {"asset": "voice_it"}]}}]}
]})";

TEST_F(MultiLanguageMediaTest, EntryNamedByTheKeysTextIsApplied) {
    Start(SystemLanguage::English);
    auto roots = Load(kMedia);
    ASSERT_EQ(roots.size(), 2u);
    auto* image = roots[0]->GetComponent<engine::Image>();
    auto* source = roots[1]->GetComponent<engine::AudioSource>();
    // The two scene lists are already joined into entries once loading returns, before a frame has
    // run.
    EXPECT_EQ(roots[0]->GetComponent<MultiLanguageImage>()->Images.size(), 2u);
    Frame();
    EXPECT_EQ(image->sprite, flagEn);
    EXPECT_EQ(source->clip, voiceEn);
    EXPECT_FALSE(source->IsPlaying());

    // No frame runs between this call and the checks, so the new sprite and clip must be in place
    // when SetLanguage returns.
    LanguageManager::SetLanguage(SystemLanguage::Italian);
    EXPECT_EQ(image->sprite, flagIt);
    EXPECT_EQ(source->clip, voiceIt);
    EXPECT_FALSE(source->IsPlaying());  // the clip is given, not started
    EXPECT_FALSE(log.Contains(LogLevel::Error, ""));
}

TEST_F(MultiLanguageMediaTest, MissingEntryLogsAnErrorAndKeepsTheContent) {
    // Starting in Italian gives both elements real content first. Without it, keeping the old
    // content could not be told apart from never having set any.
    Start(SystemLanguage::Italian);
    auto roots = Load(kMedia);
    ASSERT_EQ(roots.size(), 2u);
    Frame();
    auto* image = roots[0]->GetComponent<engine::Image>();
    auto* source = roots[1]->GetComponent<engine::AudioSource>();
    ASSERT_EQ(image->sprite, flagIt);

    LanguageManager::SetLanguage(SystemLanguage::German);  // "DE": no entry
    EXPECT_EQ(image->sprite, flagIt);
    EXPECT_EQ(source->clip, voiceIt);
    // The image and the audio component each report their own miss, and the message quotes the
    // text that was looked up, not the key "code".
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no image for 'DE'"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no audio clip for 'DE'"));
}

// Two keys meet one sprite: IT pairs with flag_it, and EN is left over and dropped with a warning,
// so one entry remains.
TEST_F(MultiLanguageMediaTest, EntriesSetInCodeAndUnevenSceneListsPair) {
    Start(SystemLanguage::English);
    auto roots = Load(R"({"objects": [{"name": "Flag", "components": [{"type": "Image"},
        {"type": "MultiLanguageImage", "fields": {"LanguageKey": "code",
         "ImageKeys": ["IT", "EN"], "ImageSprites": [{"asset": "flag_it"}]}}]}]})");
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "2 image keys for 1 sprites"));
    auto* ml = roots[0]->GetComponent<MultiLanguageImage>();
    ASSERT_EQ(ml->Images.size(), 1u);
    // The entry is added before the first frame, so the first application already finds it. The
    // table gives "EN" for English, and only this entry carries that key.
    ml->Images.push_back({"EN", flagEn});
    Frame();
    EXPECT_EQ(roots[0]->GetComponent<engine::Image>()->sprite, flagEn);
}

// Neither object has an Image or an AudioSource, and the entry lists are empty too. Both the first
// enabling and a later refresh must pass without an error, unlike a missing entry for an element
// that exists.
TEST_F(MultiLanguageMediaTest, WithoutAnElementNothingHappens) {
    Start(SystemLanguage::English);
    auto roots = Load(R"({"objects": [{"name": "Bare", "components": [
        {"type": "MultiLanguageImage", "fields": {"LanguageKey": "code"}},
        {"type": "MultiLanguageAudio", "fields": {"LanguageKey": "code"}}]}]})");
    ASSERT_EQ(roots.size(), 1u);
    Frame();
    LanguageManager::Refresh();
    EXPECT_FALSE(log.Contains(LogLevel::Error, ""));
}

}  // namespace
}  // namespace vireo
