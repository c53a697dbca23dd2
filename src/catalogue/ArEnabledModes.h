#pragma once
// Which AR modes a catalogue item can start in: a plain enumeration, not a bit set. The
// numbers are stored in the manifest and never change.
//
//   if (item.arEnabledModes == vireo::ArEnabledModes::Trackerless && !anchorsSupported) ...
#include <cstdint>

namespace vireo {

enum class ArEnabledModes : std::int32_t {
    Tracker = 0,                // image targets only
    Trackerless = 1,            // placement on a surface or in mid-air only
    TrackerAndTrackerless = 2,  // the user chooses
    Aryzon = 3,                 // no behaviour of its own; starts trackerless
};

}  // namespace vireo
