/*
 * Lists a light's settings for the description system, pairing each field name with the member
 * that holds its value.
 */
#include "engine/render/Light.h"

#include "engine/core/Describe.h"

namespace engine {

void Light::Describe(TypeBuilder<Light>& t) {
    t.Field("type", &Light::type)
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("range", &Light::range)
        .Field("spotAngle", &Light::spotAngle)
        .Field("cullingMask", &Light::cullingMask);
}

}  // namespace engine
