#pragma once
// The application's main scene in a test world, against a loopback content server serving
// a small catalogue. Frames run in real time (1/60 s each) so transfers can finish.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "arsdk/session/ArSession.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Screen.h"
#include "engine/scenemanager/SceneManager.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/SettingsStore.h"
#include "src/app/AppRegister.h"
#include "src/app/MainAppHandler.h"
#include "src/catalogue/AppManifestInfo.h"
#include "src/download/AppManifestHandler.h"
#include "src/localisation/LanguageManager.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TempDir.h"
#include "tests/support/server/ContentServer.h"

namespace vireo::test {

// Three categories: museums (two items, the second behind the password "vireo"), theatre
// (one item), parks (two items with places).
inline CategoryList SmallCatalogue() {
    auto make = [](std::string name, std::string password = {}) {
        auto item = std::make_shared<ArCategoryItem>();
        item->name = std::move(name);
        item->acessPassword = std::move(password);
        return item;
    };
    auto museums = std::make_shared<ArCategory>();
    museums->name = "museums";
    museums->items = {make("Gallery"), make("Chapel", "vireo")};
    auto theatre = std::make_shared<ArCategory>();
    theatre->name = "theatre";
    theatre->items = {make("Opera")};
    auto parks = std::make_shared<ArCategory>();
    parks->name = "parks";
    parks->items = {make("Garden"), make("Walls")};
    parks->items[0]->gpsLocations = {{45.70, 9.67}};
    parks->items[1]->gpsLocations = {{45.71, 9.66}};
    return {museums, theatre, parks};
}

inline std::string ManifestBytes(const CategoryList& categories) {
    const auto bytes = AppManifestInfo::ApplicationManifest::WriteToBytes(categories, false);
    return std::string(bytes.begin(), bytes.end());
}

struct AppWorld : ::testing::Test {
    TempDir data;
    std::unique_ptr<ContentServer> server = std::make_unique<ContentServer>();
    std::unique_ptr<engine::SettingsStore> settings = engine::SettingsStore::InMemory();
    std::unique_ptr<engine::World> world;

    AppWorld() {
        RegisterApplication();
        engine::DataFolder::Set(data.Path());
        engine::Settings::Use(settings.get());
        engine::SceneManager::SetBuildScenes({"Scenes/Initialization", "Scenes/Main"});
        AppManifestHandler::SetManifestUrlOverride(server->Url("/manifest.bin"));
        server->SetContent("/manifest.bin", ManifestBytes(SmallCatalogue()));
    }
    ~AppWorld() override {
        world.reset();  // clients before the server
        server.reset();
    }

    // A fresh start of the program: a new world with the main scene.
    MainAppHandler* Start() {
        world.reset();
        arsdk::ArSession::Reset();
        world = std::make_unique<engine::World>();
        EXPECT_EQ(engine::SceneManager::LoadScene(*world, 1).error(), "");
        return MainAppHandler::Instance.Get();
    }
    template <class F>
    bool RunUntil(F done, double seconds = 10.0) {
        return test::RunUntil(*world, done, seconds);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->RunFrame(1 / 60.0);
    }
    template <class T>
    T* Get(const std::string& path) const {
        engine::GameObject* o = world->Find(path);
        EXPECT_NE(o, nullptr) << path;
        return o ? o->GetComponent<T>() : nullptr;
    }
};

}  // namespace vireo::test
