#pragma once
// A GPS position in degrees, kept in double precision.
//
//   vireo::HighPrecisionPosition rome{41.9028, 12.4964};   // x latitude, y longitude
namespace vireo {

struct HighPrecisionPosition {
    double x = 0.0;  // latitude in degrees
    double y = 0.0;  // longitude in degrees
    bool operator==(const HighPrecisionPosition&) const = default;
};

}  // namespace vireo
