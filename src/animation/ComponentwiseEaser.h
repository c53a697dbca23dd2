#pragma once
// The blending shared by the float, vector and colour easers: the curve is applied to each
// component on its own (x, y, z or r, g, b, a, in that order), and the range is end − start.
//
//   class Vector2Easer : public vireo::StoredValueEaser<glm::vec2> { ... };
//
// StoredValueEaser also keeps the last value it computed between start and end in
// `storedValue`.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "src/animation/Color.h"
#include "src/animation/GenericTypeEaser.h"

namespace vireo {

namespace easer_detail {

inline float EaseEach(EasingFunctions::Ease ease, float t, float start, float range, float d) {
    return ease(t, start, range, d);
}

template <glm::length_t N, glm::qualifier Q>
glm::vec<N, float, Q> EaseEach(EasingFunctions::Ease ease, float t,
                               const glm::vec<N, float, Q>& start,
                               const glm::vec<N, float, Q>& range, float d) {
    glm::vec<N, float, Q> out;
    for (glm::length_t i = 0; i < N; ++i) out[i] = ease(t, start[i], range[i], d);
    return out;
}

inline Color EaseEach(EasingFunctions::Ease ease, float t, const Color& start, const Color& range,
                      float d) {
    Color out;
    out.r = ease(t, start.r, range.r, d);
    out.g = ease(t, start.g, range.g, d);
    out.b = ease(t, start.b, range.b, d);
    out.a = ease(t, start.a, range.a, d);
    return out;
}

}  // namespace easer_detail

template <class T>
class ComponentwiseEaser : public GenericTypeEaser<T> {
public:
    using GenericTypeEaser<T>::GenericTypeEaser;

    T GetValue(const T& start, const T& rangeToEnd, float timePassed, float animDuration) override {
        return easer_detail::EaseEach(this->easeMethod, timePassed, start, rangeToEnd,
                                      animDuration);
    }
    T GetRange(const T& start, const T& end) const override { return end - start; }

protected:
    T CalculateCurrentValue(float timePassed) override {
        return GetValue(this->startValue, this->rangeValue, timePassed, this->animationDuration);
    }
};

template <class T>
class StoredValueEaser : public ComponentwiseEaser<T> {
public:
    using ComponentwiseEaser<T>::ComponentwiseEaser;

    T GetValue(const T& start, const T& rangeToEnd, float timePassed, float animDuration) override {
        storedValue = ComponentwiseEaser<T>::GetValue(start, rangeToEnd, timePassed, animDuration);
        return storedValue;
    }

    // The last value computed between start and end (zero, or opaque black, until then).
    T storedValue{};
};

}  // namespace vireo
