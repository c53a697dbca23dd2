// Catalogue items and categories: derived keys, display texts, social links, the store
// list filter and the contact-form hooks.
#include <gtest/gtest.h>

#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "src/catalogue/ArCategory.h"
#include "src/catalogue/ArCategoryItemTalvik.h"
#include "src/catalogue/ArItemMenuTextures.h"
#include "src/catalogue/ContactForm.h"
#include "src/catalogue/TextLookup.h"

namespace vireo {
namespace {

class TextsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The lookup captures this and reads the texts member, so it must not outlive the fixture.
        // An unknown key gives an empty string, which the tests below rely on to tell a missing
        // text from a present one.
        TextLookup::Set([this](const std::string& key) {
            auto it = texts.find(key);
            return it == texts.end() ? std::string() : it->second;
        });
    }
    // Removes the lookup before the fixture and its map are destroyed; left in place, the next
    // test to ask for a text would read a dead map.
    void TearDown() override { TextLookup::Set(nullptr); }
    std::map<std::string, std::string> texts = {{"item_lamp", "The Lamp"},
                                                {"categoryName_Museums", "Musei"}};
};

TEST(CatalogueItem, FavouriteAndCoverKeysAppendToTheNameWithNoSeparator) {
    ArCategoryItem item;
    item.name = "Lamp";
    EXPECT_EQ(item.FavouriteSettingsKey(), "Lampis_fav");
    EXPECT_EQ(item.CategoryCoverId(), "Lamp_Copertina");
    item.name = "Other";
    EXPECT_EQ(item.CategoryCoverId(), "Lamp_Copertina") << "the cover id is set on first use";
    EXPECT_EQ(item.categoryCoverId, "Lamp_Copertina");

    // An id that was set by hand wins over the derived one, so several items can share a cover.
    ArCategoryItem given;
    given.name = "X";
    given.categoryCoverId = "SharedCover";
    EXPECT_EQ(given.CategoryCoverId(), "SharedCover");
}

TEST_F(TextsFixture, DisplayNamesComeFromTheTextsOrStandAsWritten) {
    ArCategoryItem item;
    item.categoryItemName = "item_lamp";
    EXPECT_EQ(item.LocalizedCategoryItemName(), "The Lamp");
    // No text has this key, so the item shows the string itself. That lets the same field hold
    // either a key or a finished name.
    item.categoryItemName = "Caffè Torino";
    EXPECT_EQ(item.LocalizedCategoryItemName(), "Caffè Torino");

    ArCategory museums;
    museums.name = "Museums";
    EXPECT_EQ(museums.GetLocalizedName(), "Musei");
    // A category looks up "categoryName_" plus its name, and unlike an item it gives an empty
    // string when the text is missing, not its own name.
    museums.name = "Parks";
    EXPECT_EQ(museums.GetLocalizedName(), "");

    // With no lookup installed the two fallbacks stay the same: the item returns its key and the
    // category returns nothing.
    TextLookup::Set(nullptr);
    item.categoryItemName = "item_lamp";
    EXPECT_EQ(item.LocalizedCategoryItemName(), "item_lamp");
    museums.name = "Museums";
    EXPECT_EQ(museums.GetLocalizedName(), "");
}

TEST(CatalogueItem, SocialInfoIsPresentWhenAnyOfTheThirteenLinksIsSet) {
    EXPECT_FALSE(Social{}.HasSocialInfo());
    ASSERT_EQ(Social::Fields().size(), 13u);
    EXPECT_STREQ(Social::Fields().front().name, "phoneNumber");
    EXPECT_STREQ(Social::Fields().back().name, "LinkedIn");
    // Sets one link at a time on a fresh Social through its member pointer, so a link that
    // HasSocialInfo overlooks fails under its own name.
    for (const auto& f : Social::Fields()) {
        Social s;
        s.*f.member = "x";
        EXPECT_TRUE(s.HasSocialInfo()) << f.name;
    }
}

TEST(CatalogueCategory, StoreItemsAreTheStoreBuildOnesThatTheDeviceCanStart) {
    struct Case {
        ArEnabledModes mode;
        bool inStore;
        bool trackerlessSupported;
        bool listed;
    };
    // Each listed row has allowInStoreBuild set, and only plain Trackerless also depends on the
    // device. {Trackerless, true, false} is left out, while {TrackerAndTrackerless, true, false}
    // is listed although the device has no trackerless support.
    const Case cases[] = {
        {ArEnabledModes::Tracker, true, false, true},
        {ArEnabledModes::Tracker, false, true, false},
        {ArEnabledModes::Trackerless, true, false, false},
        {ArEnabledModes::Trackerless, true, true, true},
        {ArEnabledModes::TrackerAndTrackerless, true, false, true},
        {ArEnabledModes::Aryzon, true, false, true},
        {ArEnabledModes::Aryzon, false, true, false},
    };
    for (const Case& c : cases) {
        ArCategory cat;
        auto item = std::make_shared<ArCategoryItem>();
        item->arEnabledModes = c.mode;
        item->allowInStoreBuild = c.inStore;
        cat.items = {item};
        EXPECT_EQ(cat.GetStoreCategoryItems(c.trackerlessSupported).size(), c.listed ? 1u : 0u)
            << static_cast<int>(c.mode) << " " << c.inStore << " " << c.trackerlessSupported;
    }

    // Dropping "b" must keep the order of the rest: a, c, d, so index 2 is "d". The first check
    // compares pointers, since the filter hands out the same shared items and not copies.
    ArCategory order;
    for (const char* n : {"a", "b", "c", "d"}) {
        auto i = std::make_shared<ArCategoryItem>();
        i->name = n;
        i->allowInStoreBuild = std::string(n) != "b";
        order.items.push_back(i);
    }
    auto listed = order.GetStoreCategoryItems(true);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0], order.items[0]);
    EXPECT_EQ(listed[2]->name, "d");
}

// Counts the openings and publishes itself from Awake. AddComponent has run Awake by the time it
// returns, which is why the test can check Instance() straight away.
class FakeForm : public ContactForm {
public:
    int opened = 0;
    void OpenForm() override { ++opened; }

protected:
    void Awake() override { PublishInstance(); }
};

TEST(CatalogueItem, TalvikItemsOpenAndHideTheContactFormWhenThereIsOne) {
    ArCategoryItemTalvik talvik;
    ArCategoryItem plain;
    talvik.StorePageOpened();  // no form yet: nothing happens
    talvik.StorePageClosed();

    engine::World world;
    engine::GameObject* object = world.CreateObject("TalvikForm");
    auto* form = object->AddComponent<FakeForm>();
    ASSERT_EQ(ContactForm::Instance(), form);

    plain.StorePageOpened();
    plain.StorePageClosed();
    EXPECT_EQ(form->opened, 0);
    EXPECT_TRUE(object->ActiveSelf());

    // Calls through the base type check that the hooks are virtual; otherwise the base versions
    // would run and the form would stay untouched.
    ArCategoryItem& asBase = talvik;
    asBase.StorePageOpened();
    EXPECT_EQ(form->opened, 1);
    // Closing the page hides the form by deactivating the object that carries it; the component
    // itself lives on.
    asBase.StorePageClosed();
    EXPECT_FALSE(object->ActiveSelf());

    // Destroying the object must also clear the published instance, so that the later hook calls
    // find no form and do nothing.
    world.DestroyImmediate(object);
    EXPECT_EQ(ContactForm::Instance(), nullptr);
    talvik.StorePageOpened();
    talvik.StorePageClosed();
}

TEST(CatalogueItem, MenuTexturesLoadTrackerTexturesUnlessToldNot) {
    engine::World world;
    auto* menu = world.CreateObject("LampMenuTextures")->AddComponent<ArItemMenuTextures>();
    EXPECT_TRUE(menu->loadTrackerTextures);
    EXPECT_FALSE(menu->useCustomTrackerTextures);
    // A texture of 2 by 1 pixels is given 8 bytes, four for each pixel.
    menu->targets.push_back(
        std::make_shared<engine::Texture>("t", 2, 1, std::vector<std::uint8_t>(8)));
    menu->originalTargetSizes.push_back({1024, 512});
    EXPECT_EQ(menu->originalTargetSizes[0].x, 1024);
}

}  // namespace
}  // namespace vireo
