// The canvas match and the category layout chosen for the screen's shape.
#include <gtest/gtest.h>

#include "src/app/AppVersionImplementation.h"
#include "src/ui/ArCategoryItemList.h"
#include "tests/src/app/AppWorld.h"

namespace vireo {
namespace {

// The match is a straight ramp over width divided by height, held at 0 below 9/16 (0.5625) and at
// 1 above 3/4 (0.75). For 1188x1920 the ratio is 0.61875, so the match is (0.61875 - 0.5625) /
// 0.1875 = 0.3; 1000x1600 gives 0.0625 / 0.1875, a third. Landscape 2048x1536 is past the ramp and
// stays at 1.
TEST(CanvasScaling, FollowsTheAspectRatioBetweenNineSixteenthsAndThreeQuarters) {
    struct Case {
        int width, height;
        float match;
    };
    const Case cases[] = {
        {1080, 1920, 0.f}, {1080, 2340, 0.f},  {720, 1600, 0.f},      {1536, 2048, 1.f},
        {2048, 1536, 1.f}, {1188, 1920, 0.3f}, {1000, 1600, 1.f / 3},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(MainAppHandler::CanvasScalingFor(c.width, c.height), c.match, 1e-5)
            << c.width << "x" << c.height;
    }
}

struct Layout : test::AppWorld {};

TEST_F(Layout, PhoneScreensGetThePhoneLayoutAndTheSwitchIsNearThreeTenths) {
    struct Case {
        int width, height;
        bool tablet;
    };
    // 1187 and 1189 stand one pixel either side of the switch: their matches are about 0.297 and
    // 0.303. Width 1188 lands on 0.3 itself and is left out, so nothing here says which layout it
    // gets.
    const Case cases[] = {
        {1080, 1920, false}, {1187, 1920, false}, {1189, 1920, true}, {1536, 2048, true}};
    for (const Case& c : cases) {
        // The size goes in before Start, so the app started in this pass sees this case's shape
        // from its first frame.
        engine::Screen::SetSize(c.width, c.height);
        MainAppHandler* app = Start();
        Frames(1);
        EXPECT_EQ(app->tabletLayoutCategoryList->ActiveSelf(), c.tablet) << c.width;
        EXPECT_EQ(app->phoneLayoutCategoryList->ActiveSelf(), !c.tablet) << c.width;
        EXPECT_NEAR(app->mainCanvasScaler->matchWidthOrHeight,
                    MainAppHandler::CanvasScalingFor(c.width, c.height), 1e-6);
    }
}

TEST(Editions, EachEditionSwitchesOnItsOwnObjectsAndOffTheOthers) {
    using Version = AppVersionImplementation::CurrentVersion;
    struct Case {
        Version version;
        bool vireoOn, kidsOn;
        bool hasCategories;
    };
    // Both objects start active, so a known edition has to switch the other one's object off. The
    // value 7 matches neither edition: both objects stay as they were and there are no categories.
    const Case cases[] = {{Version::Vireo, true, false, true},
                          {Version::VireoKids, false, true, true},
                          {static_cast<Version>(7), true, true, false}};  // not an edition
    for (const Case& c : cases) {
        engine::World world;
        engine::GameObject* vireo = world.CreateObject("Vireo");
        engine::GameObject* kids = world.CreateObject("Kids");
        engine::GameObject* holder = world.CreateObject("Edition");
        holder->SetActive(false);  // wired before it wakes, as a scene file does
        auto* edition = holder->AddComponent<AppVersionImplementation>();
        edition->version = c.version;
        edition->vireoObjects = {vireo};
        edition->vireoKidsObjects = {kids};
        // Waking the component applies the edition at once, which is why the checks below need no
        // frame.
        holder->SetActive(true);
        EXPECT_EQ(vireo->ActiveSelf(), c.vireoOn) << static_cast<int>(c.version);
        EXPECT_EQ(kids->ActiveSelf(), c.kidsOn) << static_cast<int>(c.version);
        EXPECT_EQ(edition->GetVersionCategories() != nullptr, c.hasCategories);
    }
    // The command line's edition wins over the configured one.
    AppVersionImplementation::SetEditionOverride(Version::VireoKids);
    engine::World world;
    engine::GameObject* kids = world.CreateObject("Kids");
    // Switched off first, so the last check passes only if the edition really switches its objects
    // on; an object left alone would stay inactive.
    kids->SetActive(false);
    engine::GameObject* holder = world.CreateObject("Edition");
    holder->SetActive(false);
    holder->AddComponent<AppVersionImplementation>()->vireoKidsObjects = {kids};
    holder->SetActive(true);
    EXPECT_TRUE(kids->ActiveSelf());
}

}  // namespace
}  // namespace vireo
