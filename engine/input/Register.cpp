/*
 * Ties the type name used in files to the PinchToScale component.
 */
#include "engine/input/Register.h"

#include "engine/core/Describe.h"
#include "engine/input/PinchToScale.h"

namespace engine {

void RegisterInputComponents() {
    RegisterComponent<PinchToScale>("PinchToScale");
}

}  // namespace engine
