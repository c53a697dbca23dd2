// Start-up of the application's main scene against a 10,000-item catalogue on the loopback
// content server, until the lists are filled and the download panel has closed, as a ratio
// against downloading and reading the same manifest alone in the same process. Frames run
// back to back on a simulated 1/60 s clock, so the start-up's fixed waits (the AR camera's
// delay, the splash) cost frames, not seconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "arsdk/session/ArSession.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scenemanager/SceneManager.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/SettingsStore.h"
#include "src/app/AppRegister.h"
#include "src/app/MainAppHandler.h"
#include "src/cache/CustomCache.h"
#include "src/catalogue/AppManifestInfo.h"
#include "src/download/AppManifestHandler.h"
#include "src/download/ObjectDownloader.h"
#include "src/ui/MessagePanel.h"
#include "tests/support/TempDir.h"
#include "tests/support/server/ContentServer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kCategories = 20;
constexpr int kItemsPerCategory = 500;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

std::string Catalogue() {
    vireo::CategoryList categories;
    for (int c = 0; c < kCategories; ++c) {
        auto category = std::make_shared<vireo::ArCategory>();
        category->name = "category" + std::to_string(c);
        for (int i = 0; i < kItemsPerCategory; ++i) {
            auto item = std::make_shared<vireo::ArCategoryItem>();
            item->name = category->name + "_item" + std::to_string(i);
            item->categoryItemAddress = "Via Roma " + std::to_string(i) + ", Bergamo";
            item->tags = {"art", "food", "park"};
            if (i % 2 == 0) item->gpsLocations = {{45.69 + i * 1e-4, 9.66 + c * 1e-3}};
            category->items.push_back(item);
        }
        categories.push_back(category);
    }
    const auto bytes = vireo::AppManifestInfo::ApplicationManifest::WriteToBytes(categories, false);
    return std::string(bytes.begin(), bytes.end());
}

// Download and read the manifest alone, through the same download manager.
double ManifestAlone(const std::string& url) {
    engine::World world;
    auto* objects = world.CreateObject("Downloads");
    objects->AddComponent<vireo::ObjectDownloader>();
    auto* handler = objects->AddComponent<vireo::AppManifestHandler>();
    handler->appManifest.manifestUrl = url;
    const auto start = Clock::now();
    handler->DownloadManifest();
    while (!handler->IsDone) world.RunFrame(1 / 60.0);
    auto read = handler->ManifestData->ReadFromBinary();
    const double s = Seconds(start);
    if (!read) std::fprintf(stderr, "manifest: %s\n", read.error.c_str());
    return s;
}

// The main scene from its load until the lists are filled and the panel has closed; the
// scene's teardown afterwards is timed into `teardown`.
double FullStartup(int* frames, double* teardown) {
    arsdk::ArSession::Reset();
    auto world_ = std::make_unique<engine::World>();
    engine::World& world = *world_;
    const auto start = Clock::now();
    std::string error;
    if (!engine::SceneManager::LoadScene(world, 1, &error)) {
        std::fprintf(stderr, "scene: %s\n", error.c_str());
        return 0;
    }
    vireo::MainAppHandler* app = vireo::MainAppHandler::Instance.Get();
    *frames = 0;
    while (!app->categories || app->manifestDownloadPanel->IsOpen()) {
        world.RunFrame(1 / 60.0);
        ++*frames;
    }
    const double s = Seconds(start);
    const auto end = Clock::now();
    world_.reset();
    *teardown = Seconds(end);
    return s;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    engine::Log::SetMinimumLevel(engine::LogLevel::Error);
    vireo::RegisterApplication();
    vireo::test::TempDir data;
    engine::DataFolder::Set(data.Path());
    auto settings = engine::SettingsStore::InMemory();
    engine::Settings::Use(settings.get());
    vireo::CustomCache::CreateCacheFolder();
    engine::SceneManager::SetBuildScenes({"Scenes/Initialization", "Scenes/Main"});

    vireo::test::ContentServer server;
    server.SetContent("/manifest.bin", Catalogue());
    const std::string url = server.Url("/manifest.bin");
    vireo::AppManifestHandler::SetManifestUrlOverride(url);

    std::vector<double> alone, full, teardown;
    int frames = 0;
    for (int run = 0; run < 3; ++run) {
        alone.push_back(ManifestAlone(url));
        double t = 0;
        full.push_back(FullStartup(&frames, &t));
        teardown.push_back(t);
    }
    const double a = Median(alone), f = Median(full);
    std::printf("manifest download + read alone: %.3f s\n", a);
    std::printf("start-up to lists filled (%d items, %d frames): %.3f s\n",
                kCategories * kItemsPerCategory, frames, f);
    std::printf("ratio: %.2fx\n", f / a);
    std::printf("closing the main scene afterwards: %.3f s\n", Median(teardown));
    engine::Settings::Use(nullptr);
    return 0;
}
