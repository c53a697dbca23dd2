/*
 * Registers ArItemMenuTextures with the engine under its class name, when called.
 */
#include "src/catalogue/Register.h"

#include "engine/core/Describe.h"
#include "src/catalogue/ArItemMenuTextures.h"

namespace vireo {

void RegisterCatalogueComponents() {
    engine::RegisterComponent<ArItemMenuTextures>("ArItemMenuTextures");
}

}  // namespace vireo
