// An item's menu textures arrive in its content bundle as a template named after the item
// plus "MenuTextures", whose ArItemMenuTextures refers to the bundle's pictures by name.
#include <gtest/gtest.h>

#include "engine/content/Bundle.h"
#include "engine/content/BundleWriter.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/scene/Template.h"
#include "src/catalogue/ArItemMenuTextures.h"
#include "src/catalogue/Register.h"
#include "tests/engine/content/BundleFixtures.h"
#include "tests/support/TempDir.h"

namespace vireo {
namespace {

TEST(MenuTextures, LoadFromTheItemsBundleWithTheirPictures) {
    // The template below names its component by the string "ArItemMenuTextures", so the type has
    // to be registered before the template is loaded.
    RegisterCatalogueComponents();
    engine::World world;
    test::TempDir dir;
    engine::BundleWriter writer("Gallery");
    // The two pictures differ in size, so the width of 4 checked below can only come from target0.
    writer.Add("target0", engine::AssetType::Texture, "target0.png", engine::test::MakePng(4, 3));
    writer.Add("icon0", engine::AssetType::Texture, "icon0.png", engine::test::MakePng(2, 2));
    // Pictures are referred to by asset name, not by file name. The field loadTrackerTextures is
    // left out on purpose of the check below, which expects it to keep its default of true.
    const std::string menu = R"({"objects": [{"name": "GalleryMenuTextures", "components": [
        {"type": "ArItemMenuTextures", "fields": {
            "targets": [{"asset": "target0"}], "trackerlessSelectionSprites": [{"asset": "icon0"}],
            "originalTargetSizes": [[640, 480]], "useCustomTrackerTextures": true}}]}]})";
    writer.Add("GalleryMenuTextures", engine::AssetType::Template, "menu.json",
               std::vector<std::uint8_t>(menu.begin(), menu.end()));
    ASSERT_EQ(writer.Write(dir.Path() / "gallery.bundle").error(), "");

    auto opened = engine::Bundle::LoadFromFile(dir.Path() / "gallery.bundle");
    ASSERT_TRUE(opened) << opened.error();
    const std::shared_ptr<engine::Bundle> bundle = *opened;
    // The request is not finished when the call returns. It completes during a frame of the world,
    // so code that waits for it without running frames would wait for ever.
    auto request = bundle->LoadAssetAsync("GalleryMenuTextures");
    EXPECT_FALSE(request->IsDone());
    world.RunFrame(1 / 60.0);
    ASSERT_TRUE(request->IsDone());
    auto tpl = request->Get<engine::TemplateAsset>();
    ASSERT_NE(tpl, nullptr) << request->Error();
    auto* textures = tpl->Root()->GetComponent<ArItemMenuTextures>();
    ASSERT_NE(textures, nullptr);
    ASSERT_EQ(textures->targets.size(), 1u);
    // Loading the picture by name gives the very object the component holds, so the reference was
    // resolved within this bundle and not to a second copy.
    EXPECT_EQ(textures->targets[0],
              bundle->LoadAsset<engine::Texture>("target0").value_or(nullptr));
    EXPECT_EQ(textures->targets[0]->Width(), 4);
    EXPECT_EQ(textures->trackerlessSelectionSprites[0]->Name(), "icon0");
    EXPECT_EQ(textures->originalTargetSizes, (std::vector<glm::ivec2>{{640, 480}}));
    EXPECT_TRUE(textures->loadTrackerTextures);
    EXPECT_TRUE(textures->useCustomTrackerTextures);
}

}  // namespace
}  // namespace vireo
