// The content language picker: the first selection from the manager's language limited to
// the offered languages, the Set operations, and language objects that follow the picker.
#include "src/localisation/LanguageSelection.h"

#include "engine/core/Describe.h"
#include "src/localisation/LanguageObject.h"
#include "tests/src/localisation/LocalisedScene.h"

namespace vireo {
namespace {

using engine::SystemLanguage;

struct LanguageSelectionTest : test::LocalisedScene {
    LanguageSelectionTest() {
        // One shared pixel is enough, because a picker offers a language when its sprite field is
        // set, whatever the picture shows.
        assets.Add<engine::Texture>("flag", 1, 1, std::vector<std::uint8_t>(4, 255));
    }
    // A picker offering the languages whose sprite field names are given.
    LanguageSelection* Picker(const std::vector<std::string>& offered) {
        // Joins the names into JSON members with a comma before each one but the first. Two names
        // give "italianSprite": {"asset": "flag"}, "frenchSprite": {"asset": "flag"}.
        std::string fields;
        for (const auto& f : offered)
            fields += (fields.empty() ? "" : ", ") + ("\"" + f + "\": {\"asset\": \"flag\"}");
        auto roots = Load(R"({"objects": [{"name": "Picker", "components": [
            {"type": "LanguageSelection", "fields": {)" +
                          fields + "}}]}]}");
        return roots.empty() ? nullptr : roots[0]->GetComponent<LanguageSelection>();
    }
};

TEST_F(LanguageSelectionTest, FirstSelectionFollowsTheManagerAmongOfferedLanguages) {
    const std::vector<std::string> italianOnly = {"italianSprite"};
    const std::vector<std::string> all = {"germanSprite", "italianSprite", "spanishSprite",
                                          "frenchSprite"};
    // English has no sprite in these lists and is still available: it is the result whenever the
    // manager's language is not offered, even with an empty list.
    const struct {
        SystemLanguage device;
        std::vector<std::string> offered;
        std::string code;
    } cases[] = {
        {SystemLanguage::German, italianOnly, "EN"},  // Italian and English content
        {SystemLanguage::Italian, italianOnly, "IT"}, {SystemLanguage::English, all, "EN"},
        {SystemLanguage::German, all, "DE"},          {SystemLanguage::Italian, all, "IT"},
        {SystemLanguage::Spanish, all, "ES"},         {SystemLanguage::French, all, "FR"},
        {SystemLanguage::French, {}, "EN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code + " for device " + std::to_string(static_cast<int>(c.device)));
        // The device language must be set before the picker is loaded, because the picker makes
        // its first selection during loading. No frame runs before the check below.
        Start(c.device);
        LanguageSelection* picker = Picker(c.offered);
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->CurrentSelectedLanguage, c.code);
        EXPECT_EQ(LanguageSelection::Instance.Get(), picker);  // the latest one wins
    }
}

TEST_F(LanguageSelectionTest, SetOperationsRaiseTheNewCodeAndNeverTouchTheManager) {
    Start(SystemLanguage::English);
    LanguageSelection* picker = Picker({"italianSprite", "frenchSprite"});
    ASSERT_NE(picker, nullptr);
    std::vector<std::string> raised;
    // Added after the first selection, so the list holds only what the Set calls raise.
    picker->languageChanged.Add([&](const std::string& code) { raised.push_back(code); });

    // The operations are looked up by name in the type registry, so renaming or unregistering one
    // breaks this test as it would break a binding.
    const engine::TypeInfo* type = engine::TypeRegistry::Find("LanguageSelection");
    ASSERT_NE(type, nullptr);
    for (const char* method :
         {"SetItalian", "SetGerman", "SetFrench", "SetSpanish", "SetEnglish"}) {
        const engine::MethodInfo* m = type->FindMethod(method);
        ASSERT_NE(m, nullptr) << method;
        m->invoke(*picker, {});  // as a button binding calls it
    }
    // German and Spanish are not offered, so their calls select and raise "EN". The last call
    // raises "EN" again although it was already selected: each call notifies, even without a
    // change.
    EXPECT_EQ(raised, (std::vector<std::string>{"IT", "EN", "FR", "EN", "EN"}));
    EXPECT_EQ(picker->CurrentSelectedLanguage, "EN");
    EXPECT_EQ(LanguageManager::CurrentLanguage(), SystemLanguage::English);
}

// The tests pick these objects by position: 0 is the picker, 1 the English caption, 2 and 3 the
// Italian ones and 4 the one with "de" in lower case. Keep the order when adding objects.
const char* kCaptions = R"({"objects": [
  {"name": "Picker", "components": [{"type": "LanguageSelection",
     "fields": {"italianSprite": {"asset": "flag"}, "germanSprite": {"asset": "flag"}}}]},
  {"name": "CaptionEN", "components": [{"type": "LanguageObject", "fields": {"locale": "EN"}}]},
  {"name": "CaptionIT", "components": [{"type": "LanguageObject", "fields": {"locale": "IT"}}]},
  {"name": "CaptionIT2", "components": [{"type": "LanguageObject", "fields": {"locale": "IT"}}]},
  {"name": "CaptionDE", "components": [{"type": "LanguageObject", "fields": {"locale": "de"}}]}
]})";

std::vector<bool> Shown(const std::vector<engine::GameObject*>& objects) {
    std::vector<bool> out;
    for (auto* o : objects) out.push_back(o->ActiveSelf());
    return out;
}

TEST_F(LanguageSelectionTest, LanguageObjectsShowOnlyTheSelectedCode) {
    Start(SystemLanguage::English);
    auto roots = Load(kCaptions);
    ASSERT_EQ(roots.size(), 5u);
    auto* picker = roots[0]->GetComponent<LanguageSelection>();
    // Skips the picker, so the expected lists below hold the four captions in the order EN, IT,
    // IT2, de.
    const std::vector<engine::GameObject*> captions(roots.begin() + 1, roots.end());
    // The captions subscribe and apply the current code once a frame has run. Later changes reach
    // them inside the Set call, without another frame.
    Frame();
    EXPECT_EQ(Shown(captions), (std::vector<bool>{true, false, false, false}));

    picker->SetItalian();
    // Both Italian captions were hidden until now and still react, so hiding a caption must not
    // end its subscription.
    EXPECT_EQ(Shown(captions), (std::vector<bool>{false, true, true, false}));
    picker->SetGerman();  // "DE" does not match the locale "de": codes are exact
    EXPECT_EQ(Shown(captions), (std::vector<bool>{false, false, false, false}));

    // Created after the change: it applies the current code when first enabled.
    picker->SetItalian();
    auto late = Load(R"({"objects": [
      {"name": "LateEN", "components": [{"type": "LanguageObject", "fields": {"locale": "EN"}}]},
      {"name": "LateIT", "components": [{"type": "LanguageObject", "fields": {"locale": "IT"}}]}]})");
    ASSERT_EQ(late.size(), 2u);
    Frame();
    EXPECT_EQ(Shown(late), (std::vector<bool>{false, true}));
    picker->SetEnglish();
    EXPECT_EQ(Shown(late), (std::vector<bool>{true, false}));
}

TEST_F(LanguageSelectionTest, DestroyedLanguageObjectsAndPickersAreLetGo) {
    Start(SystemLanguage::English);
    auto roots = Load(kCaptions);
    ASSERT_EQ(roots.size(), 5u);
    auto* picker = roots[0]->GetComponent<LanguageSelection>();
    Frame();
    // One listener for each caption, the three hidden ones included.
    EXPECT_EQ(picker->languageChanged.Count(), 4u);
    world.Destroy(roots[2]);
    // Destruction is complete after the next frame, and by then the caption must have removed its
    // listener. Otherwise SetItalian below would call a destroyed object.
    Frame();
    EXPECT_EQ(picker->languageChanged.Count(), 3u);
    picker->SetItalian();
    EXPECT_TRUE(roots[3]->ActiveSelf());

    world.Destroy(roots[0]);
    Frame();
    // The shared reference reads as null once its picker is destroyed, and does not keep pointing
    // to it.
    EXPECT_EQ(LanguageSelection::Instance.Get(), nullptr);
    world.Destroy(roots[1]);  // its picker is gone already
    Frame();
}

TEST_F(LanguageSelectionTest, LanguageObjectListedBeforeItsPickerFollowsIt) {
    Start(SystemLanguage::Italian);
    // Clears a picker that an earlier test may have left, so the caption can only follow the one
    // loaded below.
    LanguageSelection::Instance = nullptr;
    auto roots = Load(R"({"objects": [
      {"name": "CaptionIT", "components": [{"type": "LanguageObject", "fields": {"locale": "IT"}}]},
      {"name": "Picker", "components": [{"type": "LanguageSelection",
         "fields": {"italianSprite": {"asset": "flag"}}}]}]})");
    ASSERT_EQ(roots.size(), 2u);
    // The caption comes first in the scene, so it must look for the picker only when the whole
    // scene is loaded.
    Frame();
    EXPECT_TRUE(roots[0]->ActiveSelf());
    roots[1]->GetComponent<LanguageSelection>()->SetEnglish();
    EXPECT_FALSE(roots[0]->ActiveSelf());
    EXPECT_FALSE(log.Contains(engine::LogLevel::Warning, "no language selection"));
}

TEST_F(LanguageSelectionTest, LanguageObjectWithoutPickerWarnsAndStaysShown) {
    Start(SystemLanguage::English);
    LanguageSelection::Instance = nullptr;
    auto roots = Load(R"({"objects": [{"name": "Lonely", "components": [
        {"type": "LanguageObject", "fields": {"locale": "IT"}}]}]})");
    ASSERT_EQ(roots.size(), 1u);
    Frame();
    // The caption stays visible even though its locale is not the current language: without a
    // picker there is no code to compare with.
    EXPECT_TRUE(roots[0]->ActiveSelf());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no language selection to follow"));
}

}  // namespace
}  // namespace vireo
