#include "engine/render/Register.h"

#include "engine/core/Describe.h"
#include "engine/render/AssetDecoders.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

void RegisterRenderComponents() {
    RegisterComponent<Camera>("Camera");
    RegisterComponent<MeshFilter>("MeshFilter");
    RegisterComponent<MeshRenderer>("MeshRenderer");
    RegisterComponent<Light>("Light");
    RegisterRenderAssetDecoders();
}

}  // namespace engine
