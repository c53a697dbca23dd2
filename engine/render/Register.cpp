/*
 * Binds each rendering component type to the name that scene and template files use for it, then
 * registers the asset decoders.
 */
#include "engine/render/Register.h"

#include "engine/core/Describe.h"
#include "engine/render/AssetDecoders.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"

namespace engine {

void RegisterRenderComponents() {
    // Files refer to these strings, so changing one breaks them.
    RegisterComponent<Camera>("Camera");
    RegisterComponent<MeshFilter>("MeshFilter");
    RegisterComponent<MeshRenderer>("MeshRenderer");
    RegisterComponent<Light>("Light");
    RegisterComponent<ParticleSystem>("ParticleSystem");
    RegisterRenderAssetDecoders();
}

}  // namespace engine
