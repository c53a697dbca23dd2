#pragma once
// The device's location service. Start asks for a fix; the service reports Initializing
// until the next frame of the current world, then Running with the device's position, or
// Failed when the user has disabled location or the device knows no position. Stop ends
// updates; the last known position stays readable. A run sets the device's position (or
// that the user disabled location) once, from the command line; scripts and tests move it.
//
//   auto opt = engine::LocationService::ParseOption("45.4642,9.19");   // or "off"
//   if (!opt) fail(opt.error());
//   engine::LocationService::Configure(*opt);
//   engine::LocationService::Start(1.f, 10.f);    // Initializing
//   world.RunFrame(1 / 60.);                      // Running
//   engine::LocationInfo at = engine::LocationService::LastData();  // 45.4642f, 9.19f
//   engine::LocationService::SetPosition(45.47f, 9.20f);             // the device moves
//   engine::LocationService::Stop();
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Status.h"

namespace engine {

enum class LocationServiceStatus { Stopped = 0, Initializing = 1, Running = 2, Failed = 3 };

// The last known position, in single-precision degrees.
struct LocationInfo {
    float latitude = 0.f;
    float longitude = 0.f;
    bool known = false;  // false until the first fix
};

// What a run says about the device's location: a position, or that the user disabled it.
struct LocationOption {
    bool userDisabled = false;
    float latitude = 0.f;
    float longitude = 0.f;
};

class LocationService {
public:
    static LocationServiceStatus Status();
    static bool IsEnabledByUser();
    static LocationInfo LastData();

    // From Stopped or Failed: Initializing (ignored while Initializing or Running). The
    // accuracy and update distance are in metres and only recorded.
    static void Start(float desiredAccuracyMetres = 10.f, float updateDistanceMetres = 10.f);
    static void Stop();
    static float DesiredAccuracy();
    static float UpdateDistance();

    // "LAT,LON" (degrees, latitude -90..90, longitude -180..180, white space allowed around
    // each number) or "off"; an error that says what is wrong otherwise.
    static Result<LocationOption> ParseOption(std::string_view text);
    // Applies an option: the device's position and that the user has location enabled, or
    // that the user disabled it.
    static void Configure(const LocationOption& option);

    // The device moves: a running service reports the new position at once.
    static void SetPosition(float latitude, float longitude);
    // The device no longer knows where it is: later starts fail.
    static void ClearPosition();
    static bool HasPosition();
    // The user switches location on or off; switching it off fails a running service.
    static void SetUserEnabled(bool enabled);

    // Stopped, enabled by the user, no position, no last fix (tests).
    static void Reset();
};

}  // namespace engine
