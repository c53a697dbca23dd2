#pragma once
// The typed easers: floats, angles, 2- and 3-vectors, Euler angles and colours.
//
//   vireo::Vector3Easer slide(vireo::EaseType::CubicEaseOut, world.GetTime());
//   slide.Start(from, to, 0.5f, /*delay=*/0.1f);
//   glm::vec3 p = slide.GetUnscaledTimeValue();
//
//   vireo::AngleEaser turn(vireo::EaseType::Linear, world.GetTime());
//   turn.Start(350.f, 10.f, 1.f);                 // turns +20 degrees through 360
//
// Every easer shares the timing of GenericTypeEaser; they differ only in how they blend. The
// angle easers take the shortest signed way round, per component.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "src/animation/Color.h"
#include "src/animation/ComponentwiseEaser.h"

namespace vireo {

// The shortest signed angle in degrees from `from` to `to`, in (-180, 180].
float ShortestSignedAngle(float from, float to);

class FloatEaser : public ComponentwiseEaser<float> {
public:
    using ComponentwiseEaser<float>::ComponentwiseEaser;
};

// Degrees; moves the shortest way round.
class AngleEaser : public FloatEaser {
public:
    using FloatEaser::FloatEaser;
    float GetRange(const float& start, const float& end) const override;
};

class Vector2Easer : public StoredValueEaser<glm::vec2> {
public:
    using StoredValueEaser<glm::vec2>::StoredValueEaser;
};

class Vector3Easer : public StoredValueEaser<glm::vec3> {
public:
    using StoredValueEaser<glm::vec3>::StoredValueEaser;
};

// Euler angles in degrees; each component moves the shortest way round.
class Vector3AngleEaser : public Vector3Easer {
public:
    using Vector3Easer::Vector3Easer;
    glm::vec3 GetRange(const glm::vec3& start, const glm::vec3& end) const override;
};

// RGBA; `storedValue` starts as opaque black.
class ColorEaser : public StoredValueEaser<Color> {
public:
    template <class... A>
    explicit ColorEaser(A&&... args) : StoredValueEaser<Color>(std::forward<A>(args)...) {
        storedValue = Color{0.f, 0.f, 0.f, 1.f};
    }
};

}  // namespace vireo
