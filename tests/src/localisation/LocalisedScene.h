/*
 * Prepares everything a localisation test needs before its body runs, then leaves the order of
 * steps to the test. The constructor registers the component types and fills a temporary resource
 * root, Start brings the language manager up on those tables, Load builds objects in the world,
 * and Frame lets them run. The resource root, the settings and the language manager are reached
 * through static calls and so outlive a single test, which is why Start resets them. Assets that a
 * scene names must be added before Load.
 */
#pragma once
// A test fixture for localised components: a language configuration with English, Italian,
// German, Spanish and French tables in a temporary resource folder, an in-memory settings
// store, a world, and scene loading through the component descriptions with a small asset
// source for sprites and audio clips.
//
//   struct MyTest : vireo::test::LocalisedScene {};
//   TEST_F(MyTest, Case) {
//       Start(engine::SystemLanguage::Italian);
//       auto roots = Load(R"({"objects": [...]})");
//       world.RunFrame(1 / 60.0);
//   }
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Texture.h"
#include "engine/core/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/media/AudioClip.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneFile.h"
#include "engine/storage/SettingsStore.h"
#include "src/localisation/LanguageManager.h"
#include "src/localisation/LocalisationRegister.h"
#include "tests/support/TempDir.h"

namespace vireo::test {

// Holds shared ownership of the assets, so a test can compare the pointer it kept with what a
// component received.
class TestAssets : public engine::AssetSource {
public:
    std::map<std::string, std::shared_ptr<engine::Asset>> assets;
    std::shared_ptr<engine::Asset> FindAsset(const std::string& name,
                                             engine::AssetType type) override {
        // An unknown name and a known name of another type both give null, so a clip can't be
        // handed out where a texture was asked for.
        auto it = assets.find(name);
        return it != assets.end() && it->second->Type() == type ? it->second : nullptr;
    }
    template <class T, class... A>
    std::shared_ptr<T> Add(const std::string& name, A&&... args) {
        // The name goes to the asset's constructor as well as into the map. Adding a name again
        // replaces the earlier entry.
        auto a = std::make_shared<T>(name, std::forward<A>(args)...);
        assets[name] = a;
        return a;
    }
};

class LocalisedScene : public ::testing::Test {
protected:
    LocalisedScene() {
        RegisterLocalisationComponents();
        // The root has to point into the temporary folder before a language is looked up, and
        // Write puts its files under that same folder.
        engine::Resources::SetRoot(dir_.Path() / "resources");
        Write("MultilanguageConfig.xml", R"(<MultilanguageConfiguration><SupportedLanguages>
  <MultiLanguageInfo Language="English" TextSource="Languages/English"/>
  <MultiLanguageInfo Language="Italian" TextSource="Languages/Italian"/>
  <MultiLanguageInfo Language="German" TextSource="Languages/German"/>
  <MultiLanguageInfo Language="Spanish" TextSource="Languages/Spanish"/>
  <MultiLanguageInfo Language="French" TextSource="Languages/French"/>
</SupportedLanguages></MultilanguageConfiguration>)");
        // The literal is split after the first three-byte sequence because a hex escape takes in
        // every hex digit that follows, and the letter b is one.
        Write("Languages/English.xml",
              "<English><hello>Hello</hello><code>EN</code><odd>a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD</odd></English>");
        Write("Languages/Italian.xml",
              "<Italian><hello>Ciao</hello><code>IT</code><odd>x</odd></Italian>");
        Write("Languages/German.xml", "<German><hello>Hallo</hello><code>DE</code></German>");
        Write("Languages/Spanish.xml", "<Spanish><hello>Hola</hello><code>ES</code></Spanish>");
        Write("Languages/French.xml", "<French><hello>Salut</hello><code>FR</code></French>");
    }
    void Write(const std::string& name, const std::string& text) {
        const std::filesystem::path file = dir_.Path() / "resources" / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    // The language manager starts for the first time on a device set to `device`.
    void Start(engine::SystemLanguage device) {
        // Settings are emptied and the override is in place before Reset, so nothing stored by an
        // earlier test takes part in the choice checked below.
        engine::Settings::DeleteAll();
        LanguageManager::SetDeviceLanguageOverride(device);
        LanguageManager::Reset();
        ASSERT_EQ(LanguageManager::CurrentLanguage(), device);
    }

    std::vector<engine::GameObject*> Load(const std::string& json) {
        // A scene that fails to load is reported here and comes back as an empty vector, so tests
        // check the size before they index the roots.
        auto roots = engine::LoadScene(world, json, "test.scene", &assets);
        EXPECT_FALSE(roots.value_or({}).empty()) << roots.error();
        return std::move(roots).value_or({});
    }

    void Frame(double seconds = 1 / 60.0) { world.RunFrame(seconds); }

    // Members are destroyed in reverse order: the world and its components go first, while the
    // assets, the log capture and the folder still exist.
    TempDir dir_;
    engine::LogCapture log;
    TestAssets assets;
    engine::World world;
};

}  // namespace vireo::test
