/*
 * Keeps one location service as a small state machine in a process-wide record. No timer moves it
 * on: Start only notes the current frame, and Status, LastData and the calls that change the state
 * or its inputs first run Settle, which turns Initializing into Running or Failed once the frame
 * count has passed the noted one. The device's position and the user's switch are inputs, while
 * the reported fix is a separate copy, renewed when the service settles into Running or a running
 * one is moved.
 */
#include "engine/device/LocationService.h"

#include <charconv>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {
namespace {

struct LocationData {
    LocationServiceStatus status = LocationServiceStatus::Stopped;
    bool userEnabled = true;
    bool hasPosition = false;
    float latitude = 0.f;
    float longitude = 0.f;
    // Kept apart from the device's position, so moving the device while the service is stopped
    // leaves the reported fix alone.
    LocationInfo last;
    float accuracy = 10.f;
    float updateDistance = 10.f;
    std::int64_t startFrame = 0;
};

LocationData& Data() {
    static LocationData data;
    return data;
}

// Without a current world the frame counts as 0, so a service started then stays Initializing
// until some world's count is above 0.
std::int64_t CurrentFrame() {
    World* w = World::Current();
    return w ? w->GetTime().FrameCount() : 0;
}

void Fix(LocationData& d) {
    d.last.latitude = d.latitude;
    d.last.longitude = d.longitude;
    d.last.known = true;
}

// An initialising service settles on the first frame after the one it started in.
void Settle() {
    LocationData& d = Data();
    if (d.status != LocationServiceStatus::Initializing) return;
    // Started in frame 12, the service still compares 12 <= 12 during that frame; the first call
    // made in frame 13 or later settles it.
    if (CurrentFrame() <= d.startFrame) return;
    if (!d.userEnabled) {
        d.status = LocationServiceStatus::Failed;
        Log::Warning("Location service failed: location is disabled by the user");
    } else if (!d.hasPosition) {
        d.status = LocationServiceStatus::Failed;
        Log::Warning("Location service failed: the device has no position");
    } else {
        d.status = LocationServiceStatus::Running;
        Fix(d);
    }
}

std::string_view Trim(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

Result<float> ParseDegrees(std::string_view text, const char* what, double limit) {
    const std::string_view t = Trim(text);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // from_chars stops at the first character it cannot use, so the end check refuses "45x"; it
    // also accepts "inf" and "nan", which isfinite refuses.
    if (t.empty() || ec != std::errc() || end != t.data() + t.size() || !std::isfinite(value))
        return Status::Error(std::string(what) + " \"" + std::string(t) + "\" is not a number");
    if (value < -limit || value > limit) {
        return Status::Error(std::string(what) + " " + std::string(t) + " is outside -" +
                             std::to_string(static_cast<int>(limit)) + ".." +
                             std::to_string(static_cast<int>(limit)));
    }
    return static_cast<float>(value);
}

}  // namespace

LocationServiceStatus LocationService::Status() {
    Settle();
    return Data().status;
}

bool LocationService::IsEnabledByUser() {
    return Data().userEnabled;
}

LocationInfo LocationService::LastData() {
    Settle();
    return Data().last;
}

void LocationService::Start(float desiredAccuracyMetres, float updateDistanceMetres) {
    // A start whose frame has passed may have failed by now; settling first lets this call restart
    // it instead of being ignored as Initializing.
    Settle();
    LocationData& d = Data();
    if (d.status == LocationServiceStatus::Initializing ||
        d.status == LocationServiceStatus::Running) {
        return;
    }
    d.accuracy = desiredAccuracyMetres;
    d.updateDistance = updateDistanceMetres;
    d.status = LocationServiceStatus::Initializing;
    d.startFrame = CurrentFrame();
}

void LocationService::Stop() {
    // Settling first lets a start that is already due take its fix, so LastData still has it after
    // the stop.
    Settle();
    Data().status = LocationServiceStatus::Stopped;
}

float LocationService::DesiredAccuracy() {
    return Data().accuracy;
}

float LocationService::UpdateDistance() {
    return Data().updateDistance;
}

Result<LocationOption> LocationService::ParseOption(std::string_view text) {
    const std::string_view t = Trim(text);
    LocationOption option;
    if (t == "off") {
        option.userDisabled = true;
        return option;
    }
    const auto comma = t.find(',');
    // Exactly one comma is accepted, so "45,9,1" is refused here.
    if (comma == std::string_view::npos || t.find(',', comma + 1) != std::string_view::npos)
        return engine::Status::Error("expected LAT,LON or off, got \"" + std::string(t) + "\"");
    const Result<float> latitude = ParseDegrees(t.substr(0, comma), "latitude", 90.0);
    if (!latitude) return latitude.status();
    const Result<float> longitude = ParseDegrees(t.substr(comma + 1), "longitude", 180.0);
    if (!longitude) return longitude.status();
    option.latitude = *latitude;
    option.longitude = *longitude;
    return option;
}

void LocationService::Configure(const LocationOption& option) {
    if (option.userDisabled) {
        SetUserEnabled(false);
        return;
    }
    SetUserEnabled(true);
    SetPosition(option.latitude, option.longitude);
}

void LocationService::SetPosition(float latitude, float longitude) {
    // A start already due is judged by the position known before this move; with none it fails,
    // even though one arrives now.
    Settle();
    LocationData& d = Data();
    d.latitude = latitude;
    d.longitude = longitude;
    d.hasPosition = true;
    if (d.status == LocationServiceStatus::Running) Fix(d);
}

void LocationService::ClearPosition() {
    Settle();
    Data().hasPosition = false;
}

bool LocationService::HasPosition() {
    return Data().hasPosition;
}

void LocationService::SetUserEnabled(bool enabled) {
    Settle();
    LocationData& d = Data();
    d.userEnabled = enabled;
    // An Initializing service is left alone, as Settle fails it in a later frame if location is
    // still off. Switching on again does not revive a Failed service; that takes a new Start.
    if (!enabled && d.status == LocationServiceStatus::Running) {
        d.status = LocationServiceStatus::Failed;
    }
}

void LocationService::Reset() {
    Data() = LocationData{};
}

}  // namespace engine
