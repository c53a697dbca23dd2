/*
 * Ties the type name used in files to the AudioSource component.
 */
#include "engine/media/Register.h"

#include "engine/core/Describe.h"
#include "engine/media/AudioSource.h"

namespace engine {

void RegisterMediaComponents() {
    RegisterComponent<AudioSource>("AudioSource");
}

}  // namespace engine
