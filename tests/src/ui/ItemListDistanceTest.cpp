// Sorting an item list by distance from the device: the great-circle distance, the user's
// threshold, the nearest of several locations, the update routine with the location service
// running, failing or switched off by the user, the distance toggle, and automatic updates.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <numbers>

#include "src/localisation/LanguageManager.h"
#include "tests/src/ui/ItemListScene.h"

namespace vireo {
namespace {

using engine::LocationService;
using engine::LocationServiceStatus;
using test::ItemListScene;
using Type = ArCategoryItemList::CategoryItemListType;
using Names = std::vector<std::string>;

const engine::Color kOn{0, 1, 0, 1};
const engine::Color kOff{1, 0, 0, 1};

TEST(Distance, HaversineOnTheEarthSphere) {
    using L = ArCategoryItemList;
    const double pi = std::numbers::pi;
    EXPECT_DOUBLE_EQ(L::DegreesToRadians(180.0), pi);
    EXPECT_DOUBLE_EQ(L::DegreesToRadians(-90.0), -pi / 2);
    struct Case {
        double lat1, lon1, lat2, lon2, km;
    };
    const Case cases[] = {
        {45.0, 9.0, 45.0, 9.0, 0.0},
        {0.0, 0.0, 90.0, 0.0, 6371.0 * pi / 2},
        {0.0, 0.0, 0.0, 180.0, 6371.0 * pi},
        {45.0, 9.0, 46.0, 9.0, 6371.0 * pi / 180},
        {0.0, 179.5, 0.0, -179.5, 6371.0 * pi / 180},  // across the date line
        // Milan to Rome, about 477 km.
        {45.4642, 9.19, 41.9028, 12.4964, 477.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(L::GetDistance(c.lat1, c.lon1, c.lat2, c.lon2), c.km,
                    c.km > 400 && c.km < 500 ? 1.0 : 1e-6)
            << c.lat1 << "," << c.lon1 << " to " << c.lat2 << "," << c.lon2;
    }
    EXPECT_EQ(L::CompareDistances({nullptr, 1.f}, {nullptr, 2.f}), -1);
    EXPECT_EQ(L::CompareDistances({nullptr, 2.f}, {nullptr, 1.f}), 1);
    EXPECT_EQ(L::CompareDistances({nullptr, 2.f}, {nullptr, 2.f}), 0);
}

// The device at 45 N 9 E; Near is about 1.1 km away, Multi 5.6 km by its nearer location
// (its other one is 222 km away), Far 111 km, NoLoc has no location.
struct DistanceSort : ::testing::Test {
    std::unique_ptr<ItemListScene> scene;

    void Make(Type type = Type::Default) {
        scene.reset();
        scene = std::make_unique<ItemListScene>(type);
        LocationService::Configure({.userDisabled = false, .latitude = 45.f, .longitude = 9.f});
        auto items = ItemListScene::Items({"Near", "Far", "Multi", "NoLoc"});
        items[0]->gpsLocations = {{45.01, 9.0}};
        items[1]->gpsLocations = {{46.0, 9.0}};
        items[2]->gpsLocations = {{47.0, 9.0}, {45.05, 9.0}};
        scene->list->SetupList(items, nullptr, true);
    }
    void SetUp() override { Make(); }
    std::string DistanceOf(const std::string& row) { return scene->Row(row)->distanceText->text; }
    void Frames(int n) { scene->Frames(n); }
};

TEST_F(DistanceSort, ToggleRunsOneFixThenListsRowsWithinTheThresholdNearestFirst) {
    scene->gpsOptions->OnSliderChanged(0.05f);  // 5.95 km
    scene->list->ToggleGpsMode();
    EXPECT_TRUE(scene->toggle->ToggleValue());
    EXPECT_EQ(LocationService::Status(), LocationServiceStatus::Initializing);
    EXPECT_FLOAT_EQ(LocationService::DesiredAccuracy(), 1.f);
    EXPECT_FLOAT_EQ(LocationService::UpdateDistance(), 10.f);
    engine::GameObject* indicator = scene->list->gpsInitializingIndicator.Get();
    EXPECT_TRUE(indicator->ActiveSelf());
    EXPECT_EQ(scene->list->gpsSettingsImage->color, kOff);

    Frames(2);
    EXPECT_EQ(scene->Order(), (Names{"Header", "(Far)", "(NoLoc)", "Near", "Multi"}));
    EXPECT_EQ(DistanceOf("Near"), "1.1 Km");
    EXPECT_EQ(DistanceOf("Multi"), "5.6 Km");
    EXPECT_TRUE(scene->Row("Near")->distanceObject->ActiveSelf());
    EXPECT_FALSE(indicator->ActiveSelf());
    EXPECT_EQ(indicator->GetTransform().LocalRotation(), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(scene->list->gpsSettingsImage->color, kOn);
    EXPECT_EQ(LocationService::Status(), LocationServiceStatus::Stopped);  // one fix only
    EXPECT_TRUE(scene->toggle->ToggleValue());

    // Switching off restores the set-up order with every row shown.
    scene->list->ToggleGpsMode();
    EXPECT_FALSE(scene->toggle->ToggleValue());
    EXPECT_EQ(scene->list->gpsSettingsImage->color, kOff);
    EXPECT_EQ(scene->Order(), (Names{"Header", "Near", "Far", "Multi", "NoLoc"}));
}

TEST_F(DistanceSort, UnlimitedThresholdListsEveryItemWithALocation) {
    EXPECT_EQ(scene->gpsOptions->GpsThresholdDistance, FLT_MAX);
    scene->list->ToggleGpsMode();
    Frames(2);
    EXPECT_EQ(scene->Order(), (Names{"Header", "(NoLoc)", "Near", "Multi", "Far"}));
    EXPECT_EQ(DistanceOf("Far"), "111.2 Km");
}

TEST_F(DistanceSort, SearchWhileSortingByDistanceFiltersThenSortsTheShownRows) {
    scene->list->ToggleGpsMode();
    Frames(2);
    scene->list->SearchPatternChanged("a");  // Near and Far
    Frames(1);
    EXPECT_EQ(scene->Order(), (Names{"Header", "(NoLoc)", "(Multi)", "Near", "Far"}));
    scene->list->SearchPatternChanged("");
    Frames(4);
    EXPECT_EQ(scene->Order(), (Names{"Header", "(NoLoc)", "Near", "Multi", "Far"}));

    // Switched off with a search text: the rows keep the search's filter.
    scene->list->SearchPatternChanged("far");
    Frames(4);
    scene->list->ToggleGpsMode();
    EXPECT_EQ(scene->Order(), (Names{"Header", "(NoLoc)", "(Near)", "(Multi)", "Far"}));
}

TEST_F(DistanceSort, ServiceThatDoesNotRunSwitchesTheToggleOffAndKeepsTheSearch) {
    struct Case {
        bool userDisabled;
        bool panelBusy;
        std::string panelText;
    };
    const std::string disabledText = LanguageManager::GetText("message_gpsuserdisabled");
    EXPECT_NE(disabledText, "");
    const Case cases[] = {
        {false, false, ""},           // no position known: the service fails
        {true, false, disabledText},  // the user switched location off
        {true, true, "busy"},         // ... while another message shows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.userDisabled + 2 * c.panelBusy);
        Make();
        if (c.userDisabled)
            LocationService::Configure({.userDisabled = true});
        else
            LocationService::ClearPosition();
        if (c.panelBusy) scene->panel->Open("busy");
        scene->list->SearchPatternChanged("near");
        Frames(1);
        scene->list->ToggleGpsMode();
        EXPECT_EQ(scene->panel->IsOpen(), c.userDisabled);
        EXPECT_EQ(scene->panel->message->text, c.panelText);
        Frames(3);
        EXPECT_FALSE(scene->toggle->ToggleValue());
        EXPECT_EQ(scene->list->gpsSettingsImage->color, kOff);
        EXPECT_FALSE(scene->list->gpsInitializingIndicator->ActiveSelf());
        EXPECT_EQ(scene->Order(), (Names{"Header", "Near", "(Far)", "(Multi)", "(NoLoc)"}));
        EXPECT_EQ(LocationService::Status(), LocationServiceStatus::Stopped);
    }
}

TEST_F(DistanceSort, GpsListUpdatesOncePerIntervalWhileShown) {
    Make(Type::GPS);
    EXPECT_EQ(scene->Order(), (Names{"Header", "Near", "Far", "Multi"}));
    Frames(3);  // due at once
    EXPECT_EQ(scene->Order(), (Names{"Header", "Near", "Multi", "Far"}));

    // The device moves north; nothing changes until the interval has passed.
    LocationService::SetPosition(47.f, 9.f);
    Frames(static_cast<int>(59.5 / test::kFrame));
    EXPECT_EQ(scene->Order(), (Names{"Header", "Near", "Multi", "Far"}));
    Frames(static_cast<int>(1.0 / test::kFrame));
    EXPECT_EQ(scene->Order(), (Names{"Header", "Multi", "Far", "Near"}));
    EXPECT_EQ(DistanceOf("Multi"), "0.0 Km");

    // Hidden, the list does nothing but marks an update as due for when it shows again.
    LocationService::SetPosition(45.f, 9.f);
    scene->list->myCanvas->SetEnabled(false);
    Frames(4);
    EXPECT_EQ(scene->Order(), (Names{"Header", "Multi", "Far", "Near"}));
    EXPECT_EQ(LocationService::Status(), LocationServiceStatus::Stopped);
    scene->list->myCanvas->SetEnabled(true);
    Frames(3);
    EXPECT_EQ(scene->Order(), (Names{"Header", "Near", "Multi", "Far"}));
}

TEST_F(DistanceSort, ConfirmedThresholdSwitchesSortingOnAndUpdatesAtOnce) {
    Frames(1);
    scene->gpsOptions->OnSliderChanged(0.f);  // 1 km: even Near is too far
    scene->gpsOptions->ConfirmDistance();
    EXPECT_TRUE(scene->toggle->ToggleValue());
    Frames(3);
    EXPECT_EQ(scene->Order(), (Names{"Header", "(Near)", "(Far)", "(Multi)", "(NoLoc)"}));

    scene->gpsOptions->OnSliderChanged(0.05f);
    scene->gpsOptions->ConfirmDistance();
    Frames(3);
    EXPECT_EQ(scene->Order(), (Names{"Header", "(Far)", "(NoLoc)", "Near", "Multi"}));

    // While the list is hidden a new threshold changes nothing.
    scene->list->ToggleGpsMode();
    scene->list->myCanvas->SetEnabled(false);
    scene->gpsOptions->ConfirmDistance();
    EXPECT_FALSE(scene->toggle->ToggleValue());
}

TEST_F(DistanceSort, ManualSortingRepeatsAfterTheIntervalWhileTheToggleIsOn) {
    scene->list->ToggleGpsMode();
    Frames(2);
    LocationService::SetPosition(47.f, 9.f);
    Frames(static_cast<int>(61.0 / test::kFrame));
    EXPECT_EQ(scene->Order(), (Names{"Header", "(NoLoc)", "Multi", "Far", "Near"}));
    scene->list->ToggleGpsMode();
    LocationService::SetPosition(45.f, 9.f);
    Frames(static_cast<int>(61.0 / test::kFrame));
    EXPECT_EQ(scene->Order(), (Names{"Header", "Near", "Far", "Multi", "NoLoc"}));
}

}  // namespace
}  // namespace vireo
