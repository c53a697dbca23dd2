// Item rows' covers against the loopback content server: fetched only while the row is on
// screen and its page is drawn, released when it scrolls away, when its page closes and
// when it is destroyed; and the clear-cache row, which always loads its cover and deletes
// the item's cached files.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/content/BundleWriter.h"
#include "engine/storage/DataFolder.h"
#include "src/cache/CustomCache.h"
#include "src/download/ObjectDownloader.h"
#include "src/ui/ArCachedCategoryItemUi.h"
#include "tests/src/ui/ItemListScene.h"
#include "tests/support/CoverBundle.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TempDir.h"
#include "tests/support/server/ContentServer.h"

namespace vireo {
namespace {

using test::ItemListScene;

struct RowCovers : ::testing::Test {
    test::TempDir data;
    std::unique_ptr<test::ContentServer> server = std::make_unique<test::ContentServer>();
    std::unique_ptr<ItemListScene> scene;
    std::shared_ptr<ArCategoryItem> lamp = ItemListScene::Item("Lamp");
    std::shared_ptr<ArCategoryItem> chair = ItemListScene::Item("Chair");

    RowCovers() {
        engine::DataFolder::Set(data.Path());
        CustomCache::CreateCacheFolder();
        scene = std::make_unique<ItemListScene>();
        scene->world->CreateObject("Downloads")->AddComponent<ObjectDownloader>();
        int n = 0;
        for (const auto& item : {lamp, chair}) {
            const std::string path = "/" + item->name + ".bundle";
            server->SetContent(path, test::CoverBundleBytes(item->name));
            item->resourceHandler.AddResource(
                item->name + "_Copertina", server->Url(path),
                "00112233445566778899aabbccddee0" + std::to_string(n++), 100);
        }
    }
    ~RowCovers() override {
        scene.reset();  // clients before the server
        server.reset();
    }

    bool Held(const ArCategoryItem& item) const {
        ObjectDownload* found = nullptr;
        return ObjectDownloader::Instance->GetDownloaded(server->Url("/" + item.name + ".bundle"),
                                                         found);
    }
    static bool ShowsCover(ArCategoryItemUI* row) {
        return row->categoryItemImage->sprite != nullptr;
    }
    bool BothShown() { return ShowsCover(scene->Row("Lamp")) && ShowsCover(scene->Row("Chair")); }
    void ScrollTo(float y) { scene->content->anchoredPosition = {0.f, y}; }
};

TEST_F(RowCovers, LoadedOnlyOnScreenAndReleasedWhenScrolledAway) {
    ScrollTo(5000.f);  // far above the screen
    scene->list->SetupList({lamp, chair}, nullptr, true);
    ArCategoryItemUI* row = scene->Row("Lamp");
    EXPECT_FALSE(row->IsVisible());
    scene->Frames(5);
    EXPECT_EQ(server->TotalRequestCount(), 0);
    EXPECT_TRUE(row->downloadStatus->ActiveSelf());
    // The spinner turns clockwise, once a second.
    EXPECT_NEAR(row->downloadStatus->GetTransform().LocalEulerAngles().z, 360.f - 5 * 22.5f, 1e-3);

    ScrollTo(0.f);
    EXPECT_TRUE(row->IsVisible());
    ASSERT_TRUE(test::RunUntil(*scene->world, [&] { return BothShown(); }));
    EXPECT_EQ(server->RequestCount("/Lamp.bundle"), 1);
    EXPECT_EQ(server->RequestCount("/Chair.bundle"), 1);
    EXPECT_EQ(row->categoryItemImage->sprite->Width(), 1);
    EXPECT_FALSE(row->downloadStatus->ActiveSelf());

    // Partly on screen still counts: one corner inside is enough.
    ScrollTo(1000.f + 49.f);
    scene->Frames(2);
    EXPECT_TRUE(ShowsCover(row));

    ScrollTo(5000.f);
    scene->Frames(1);
    EXPECT_FALSE(ShowsCover(row));
    EXPECT_TRUE(row->downloadStatus->ActiveSelf());
    EXPECT_FALSE(Held(*lamp));
    EXPECT_FALSE(Held(*chair));

    // Back on screen: from the content cache, without a new transfer.
    ScrollTo(0.f);
    ASSERT_TRUE(test::RunUntil(*scene->world, [&] { return BothShown(); }));
    EXPECT_EQ(server->TotalRequestCount(), 2);

    // A hidden row is not on screen.
    scene->Row("Chair")->GetGameObject().SetActive(false);
    EXPECT_FALSE(scene->Row("Chair")->IsVisible());
}

TEST_F(RowCovers, NothingLoadsWhileThePageIsNotDrawnAndClosingItReleasesTheCovers) {
    scene->page->pageCanvas->SetEnabled(false);
    scene->list->SetupList({lamp, chair}, nullptr, true);
    scene->Frames(5);
    EXPECT_EQ(server->TotalRequestCount(), 0);

    scene->page->pageCanvas->SetEnabled(true);
    ASSERT_TRUE(test::RunUntil(*scene->world, [&] { return BothShown(); }));
    ASSERT_TRUE(Held(*lamp));

    // Another page closing changes nothing.
    scene->pages->pageClosed.Raise(scene->world->CreateObject("Other")->AddComponent<Page>());
    EXPECT_TRUE(Held(*lamp));
    scene->page->pageCanvas->SetEnabled(false);
    scene->pages->pageClosed.Raise(scene->page);
    EXPECT_FALSE(Held(*lamp));
    EXPECT_FALSE(Held(*chair));
    EXPECT_FALSE(ShowsCover(scene->Row("Lamp")));
}

TEST_F(RowCovers, ReplacedRowsReleaseTheirCoversAndTwoRowsShareOne) {
    scene->list->SetupList({lamp, chair}, nullptr, true);
    scene->list->SetupList({lamp}, nullptr, false);  // a second row of the same item
    ASSERT_TRUE(test::RunUntil(*scene->world, [&] { return BothShown(); }));
    EXPECT_EQ(server->RequestCount("/Lamp.bundle"), 1);

    scene->list->SetupList({chair}, nullptr, true);
    scene->Frames(2);
    EXPECT_FALSE(Held(*lamp));
    EXPECT_TRUE(Held(*chair));
}

TEST_F(RowCovers, ClearCacheRowLoadsItsCoverAnywhereAndDeletesTheCachedFiles) {
    engine::GameObject* o = scene->world->CreateObject("CachedRow");
    auto* image = o->AddComponent<engine::Image>();
    auto* row = o->AddComponent<ArCachedCategoryItemUi>();
    row->categoryItemCoverImage = image;
    row->Setup(lamp);
    ASSERT_TRUE(test::RunUntil(*scene->world, [&] { return image->sprite != nullptr; }));
    EXPECT_TRUE(lamp->HasCachedResources());
    EXPECT_TRUE(Held(*lamp));
    scene->Frames(3);
    EXPECT_EQ(server->RequestCount("/Lamp.bundle"), 1);

    row->DeleteCategoryCachedResources();
    scene->Frames(1);  // the cache's listing is taken once per frame
    EXPECT_FALSE(lamp->HasCachedResources());
    EXPECT_EQ(engine::FindUiObject(*scene->world, "CachedRow"), nullptr);
    EXPECT_FALSE(Held(*lamp));
}

}  // namespace
}  // namespace vireo
