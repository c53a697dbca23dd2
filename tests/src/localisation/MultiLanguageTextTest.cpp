// Localised texts: plain and rich elements follow the current language from first enabling
// on, replacement characters show as spaces, and a destroyed component stops listening.
#include "src/localisation/MultiLanguageText.h"

#include "tests/src/localisation/LocalisedScene.h"

namespace vireo {
namespace {

using engine::SystemLanguage;

struct MultiLanguageTextTest : test::LocalisedScene {};

// The four objects cover a plain element, a rich one, both on one object, and a key found in no
// table. The last starts with the text "old" so that the test can see it being replaced.
const char* kLabels = R"({"objects": [
  {"name": "Plain", "components": [{"type": "Text"},
     {"type": "MultiLanguageText", "fields": {"LanguageKey": "hello"}}]},
  {"name": "Rich", "components": [{"type": "RichText"},
     {"type": "MultiLanguageText", "fields": {"LanguageKey": "hello"}}]},
  {"name": "Both", "components": [{"type": "Text"}, {"type": "RichText"},
     {"type": "MultiLanguageText", "fields": {"LanguageKey": "odd"}}]},
  {"name": "Unknown", "components": [{"type": "Text", "fields": {"text": "old"}},
     {"type": "MultiLanguageText", "fields": {"LanguageKey": "missing"}}]}
]})";

TEST_F(MultiLanguageTextTest, TextsFollowTheLanguageFromFirstEnablingOn) {
    Start(SystemLanguage::English);
    auto roots = Load(kLabels);
    ASSERT_EQ(roots.size(), 4u);
    auto* plain = roots[0]->GetComponent<engine::Text>();
    auto* rich = roots[1]->GetComponent<engine::RichText>();
    // Loading alone initialises the component, while the texts are checked only after a frame.
    EXPECT_TRUE(roots[0]->GetComponent<MultiLanguageText>()->IsInit());
    // TextComponent returns the rich element, so it is null for an object that has only a plain
    // one.
    EXPECT_EQ(roots[1]->GetComponent<MultiLanguageText>()->TextComponent(), rich);
    EXPECT_EQ(roots[0]->GetComponent<MultiLanguageText>()->TextComponent(), nullptr);

    Frame();
    EXPECT_EQ(plain->text, "Hello");
    EXPECT_EQ(rich->text, "Hello");
    // The English entry is a and b, each followed by a three-byte replacement character. Each
    // sequence turns into one space, the trailing one included, and both elements on the object
    // get the result.
    EXPECT_EQ(roots[2]->GetComponent<engine::Text>()->text, "a b ");
    EXPECT_EQ(roots[2]->GetComponent<engine::RichText>()->text, "a b ");
    // An unknown key clears the element, whereas localised images and audio keep their old content
    // when an entry is missing.
    EXPECT_EQ(roots[3]->GetComponent<engine::Text>()->text, "");  // a key without text

    LanguageManager::SetLanguage(SystemLanguage::Italian);
    EXPECT_EQ(plain->text, "Ciao");
    EXPECT_EQ(rich->text, "Ciao");
    EXPECT_EQ(roots[2]->GetComponent<engine::Text>()->text, "x");
}

TEST_F(MultiLanguageTextTest, DestroyedComponentsStopListening) {
    Start(SystemLanguage::English);
    // The count is taken before loading and compared relatively, so listeners that were already
    // there don't matter.
    const std::size_t before = LanguageManager::onRefresh.Count();
    auto roots = Load(kLabels);
    // Each of the four components subscribes once during loading, with no frame needed.
    EXPECT_EQ(LanguageManager::onRefresh.Count(), before + 4);
    Frame();
    // Destroy is followed by a frame before the count is checked, because removal is carried out
    // while the world runs.
    for (auto* root : roots) world.Destroy(root);
    Frame();
    EXPECT_EQ(LanguageManager::onRefresh.Count(), before);
    LanguageManager::Refresh();  // nothing left to call
}

// Subscribing depends on the object being active. Destroying a component that never subscribed
// must also leave the count as it was and not take away somebody else's listener.
TEST_F(MultiLanguageTextTest, ComponentOnAnInactiveObjectNeverSubscribes) {
    Start(SystemLanguage::English);
    const std::size_t before = LanguageManager::onRefresh.Count();
    auto roots = Load(R"({"objects": [{"name": "Hidden", "active": false, "components": [
        {"type": "Text"}, {"type": "MultiLanguageText", "fields": {"LanguageKey": "hello"}}]}]})");
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(LanguageManager::onRefresh.Count(), before);
    world.Destroy(roots[0]);
    Frame();
    EXPECT_EQ(LanguageManager::onRefresh.Count(), before);
}

// The bytes EF BF BD are U+FFFD in UTF-8, and each whole sequence becomes exactly one space, so
// two of them give two. Other multi-byte characters, such as the C3 A0 in the fourth case, must
// come through unchanged.
TEST(ReplacementCharacters, BecomeSpaces) {
    EXPECT_EQ(ReplaceReplacementCharacters(""), "");
    EXPECT_EQ(ReplaceReplacementCharacters("plain"), "plain");
    EXPECT_EQ(ReplaceReplacementCharacters("\xEF\xBF\xBD\xEF\xBF\xBD"), "  ");
    EXPECT_EQ(ReplaceReplacementCharacters("Citt\xC3\xA0\xEF\xBF\xBDok"), "Citt\xC3\xA0 ok");
    EXPECT_EQ(ReplaceReplacementCharacters("\xEF\xBF"), "\xEF\xBF");  // a cut-off sequence stays
}

}  // namespace
}  // namespace vireo
