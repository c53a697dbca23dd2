#include "src/animation/Easers.h"

#include <cmath>

namespace vireo {

float ShortestSignedAngle(float from, float to) {
    const float difference = to - from;
    // The remainder of a floor division: in [0, 360).
    float reduced = difference - std::floor(difference / 360.f) * 360.f;
    if (reduced >= 360.f) reduced -= 360.f;  // a tiny negative difference rounds up to 360
    if (reduced > 180.f) reduced -= 360.f;
    return reduced;
}

float AngleEaser::GetRange(const float& start, const float& end) const {
    return ShortestSignedAngle(start, end);
}

glm::vec3 Vector3AngleEaser::GetRange(const glm::vec3& start, const glm::vec3& end) const {
    return {ShortestSignedAngle(start.x, end.x), ShortestSignedAngle(start.y, end.y),
            ShortestSignedAngle(start.z, end.z)};
}

}  // namespace vireo
