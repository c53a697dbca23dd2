// The location service: the run's position option, starting and settling on the next frame,
// user-disabled and unknown positions, the last known fix and a device that moves.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/device/LocationService.h"

namespace engine {
namespace {

using Status = LocationServiceStatus;

// GoogleTest builds a new fixture for each test, so a World exists before the body runs and is
// gone after it. The service itself is reached through static calls and no test resets it, yet
// some bodies count on finding it stopped and without a fix.
struct Location : ::testing::Test {
    World world;
};

TEST(LocationOption, ParsesPositionsAndOffAndExplainsBadInput) {
    struct Case {
        const char* text;
        bool ok;
        bool off;
        float lat;
        float lon;
        // Searched for inside the message, so the wording around it may change. Accepted cases
        // leave it empty and it is not looked at.
        const char* error;  // part of the reason
    };
    // The limits themselves are accepted ("90,-180") and values just past them are not. "nan"
    // needs its own rejection, since it compares false with both limits and could slip through a
    // range check. "45," does contain a comma, so it gets as far as the empty longitude instead of
    // the general message.
    const std::vector<Case> cases = {
        {"45.4642,9.1900", true, false, 45.4642f, 9.19f, ""},
        {" -33.8568 , 151.2153 ", true, false, -33.8568f, 151.2153f, ""},
        {"90,-180", true, false, 90.f, -180.f, ""},
        {"0,0", true, false, 0.f, 0.f, ""},
        {"off", true, true, 0.f, 0.f, ""},
        {"  off\n", true, true, 0.f, 0.f, ""},
        {"", false, false, 0, 0, "expected LAT,LON or off"},
        {"45.4642", false, false, 0, 0, "expected LAT,LON or off"},
        {"1,2,3", false, false, 0, 0, "expected LAT,LON or off"},
        {"Off", false, false, 0, 0, "expected LAT,LON or off"},
        {"north,9", false, false, 0, 0, "latitude \"north\" is not a number"},
        {"45,", false, false, 0, 0, "longitude \"\" is not a number"},
        {"45.1x,9", false, false, 0, 0, "latitude \"45.1x\" is not a number"},
        {"nan,9", false, false, 0, 0, "not a number"},
        {"45,inf", false, false, 0, 0, "not a number"},
        {"90.5,0", false, false, 0, 0, "latitude 90.5 is outside -90..90"},
        {"0,-180.01", false, false, 0, 0, "longitude -180.01 is outside -180..180"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto opt = LocationService::ParseOption(c.text);
        EXPECT_EQ(opt.ok(), c.ok);
        // A wrongly rejected case has already failed above; testing opt again keeps the
        // dereference below from touching a result that holds no value.
        if (c.ok && opt) {
            EXPECT_EQ(opt->userDisabled, c.off);
            EXPECT_EQ(opt->latitude, c.lat);
            EXPECT_EQ(opt->longitude, c.lon);
        } else if (!c.ok) {
            EXPECT_NE(opt.error().find(c.error), std::string::npos) << opt.error();
        }
    }
}

TEST_F(Location, StartsOnTheNextFrameWithTheConfiguredPosition) {
    const auto opt = LocationService::ParseOption("45.4642,9.1900");
    ASSERT_TRUE(opt) << opt.error();
    LocationService::Configure(*opt);
    EXPECT_EQ(LocationService::Status(), Status::Stopped);
    EXPECT_FALSE(LocationService::LastData().known);

    LocationService::Start(1.f, 10.f);
    EXPECT_EQ(LocationService::DesiredAccuracy(), 1.f);
    EXPECT_EQ(LocationService::UpdateDistance(), 10.f);
    EXPECT_EQ(LocationService::Status(), Status::Initializing);
    EXPECT_FALSE(LocationService::LastData().known);

    // Start only asks; the frame is what takes the position over and turns Initializing into
    // Running.
    world.RunFrames(1, 1 / 60.);
    EXPECT_EQ(LocationService::Status(), Status::Running);
    const LocationInfo at = LocationService::LastData();
    EXPECT_TRUE(at.known);
    EXPECT_EQ(at.latitude, 45.4642f);  // single precision, as given
    EXPECT_EQ(at.longitude, 9.19f);

    // Starting again while running changes nothing.
    LocationService::Start(100.f, 100.f);
    EXPECT_EQ(LocationService::Status(), Status::Running);
    EXPECT_EQ(LocationService::DesiredAccuracy(), 1.f);
}

TEST_F(Location, StartedBetweenFramesSettlesOnTheNextOne) {
    LocationService::SetPosition(1.f, 2.f);
    // These frames pass while the service is stopped and must not count towards the start:
    // Initializing is still seen after Start, and one further frame settles it.
    world.RunFrames(3, 1 / 60.);
    LocationService::Start();
    EXPECT_EQ(LocationService::Status(), Status::Initializing);
    world.RunFrame(1 / 60.);
    EXPECT_EQ(LocationService::Status(), Status::Running);
}

TEST_F(Location, FailsWhenTheUserDisabledLocationOrNoPositionIsKnown) {
    LogCapture log;
    const auto off = LocationService::ParseOption("off");
    ASSERT_TRUE(off) << off.error();
    LocationService::Configure(*off);
    EXPECT_FALSE(LocationService::IsEnabledByUser());
    LocationService::Start();
    // Start does not refuse at once: the disabled setting is only judged on the frame, just as a
    // successful start is.
    EXPECT_EQ(LocationService::Status(), Status::Initializing);
    world.RunFrame(1 / 60.);
    EXPECT_EQ(LocationService::Status(), Status::Failed);
    EXPECT_FALSE(LocationService::LastData().known);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "location is disabled by the user"));

    // The user enables location, but the device knows no position.
    LocationService::Stop();
    // The "off" option brought no coordinates, so enabling removes one cause of failure and leaves
    // the other. The different warning tells which one was met.
    LocationService::SetUserEnabled(true);
    LocationService::Start();
    world.RunFrame(1 / 60.);
    EXPECT_EQ(LocationService::Status(), Status::Failed);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "the device has no position"));

    // A failed service starts again once a position is known.
    LocationService::SetPosition(41.9f, 12.5f);
    // No Stop is needed first, unlike in Running, where a second Start is ignored.
    LocationService::Start();
    world.RunFrame(1 / 60.);
    EXPECT_EQ(LocationService::Status(), Status::Running);
}

TEST_F(Location, KeepsTheLastFixWhenStoppedAndFollowsTheDeviceWhileRunning) {
    LocationService::SetPosition(45.f, 9.f);
    LocationService::Start();
    world.RunFrame(1 / 60.);
    LocationService::SetPosition(45.5f, 9.5f);  // moves while running: reported at once
    EXPECT_EQ(LocationService::LastData().latitude, 45.5f);
    EXPECT_EQ(LocationService::LastData().longitude, 9.5f);

    LocationService::Stop();
    EXPECT_EQ(LocationService::Status(), Status::Stopped);
    LocationService::SetPosition(10.f, 20.f);  // moves while stopped: no fix
    EXPECT_EQ(LocationService::LastData().latitude, 45.5f);
    EXPECT_TRUE(LocationService::LastData().known);

    // The position set while stopped, 10,20, is picked up by the frame and not by Start, so the
    // old fix of 45.5 stays readable in between.
    LocationService::Start();
    EXPECT_EQ(LocationService::LastData().latitude, 45.5f);  // still initialising
    world.RunFrame(1 / 60.);
    EXPECT_EQ(LocationService::LastData().latitude, 10.f);
    EXPECT_EQ(LocationService::LastData().longitude, 20.f);
}

TEST_F(Location, StoppingBeforeTheFirstFixOrDisablingWhileRunning) {
    LocationService::SetPosition(45.f, 9.f);
    LocationService::Start();
    LocationService::Stop();  // before the next frame: no fix
    // A start that was cancelled must not be completed by the frame that follows.
    world.RunFrame(1 / 60.);
    EXPECT_EQ(LocationService::Status(), Status::Stopped);
    EXPECT_FALSE(LocationService::LastData().known);

    LocationService::Start();
    world.RunFrame(1 / 60.);
    ASSERT_EQ(LocationService::Status(), Status::Running);
    LocationService::SetUserEnabled(false);
    // Disabling fails a running service at once, with no frame in between; after that a new
    // position is no longer reported and the fix of 45 stays.
    EXPECT_EQ(LocationService::Status(), Status::Failed);
    LocationService::SetPosition(1.f, 1.f);
    EXPECT_EQ(LocationService::LastData().latitude, 45.f);
}

}  // namespace
}  // namespace engine
