/*
 * Wires the glTF loader into the bundle's asset decoding: raw bytes go in, and either the finished
 * model as a plain Asset or the loader's own error status comes out.
 */
#include "engine/gltf/Register.h"

#include <utility>
#include <vector>

#include "engine/content/Bundle.h"
#include "engine/render/Register.h"

namespace engine {

void RegisterGltfAssets(GltfOptions caps) {
    RegisterRenderComponents();  // what the models' objects carry, for Instantiate
    // The lambda copies the caps, since it is called long after this function's argument is gone.
    RegisterAssetDecoder(AssetType::Model,
                         [caps](const std::string& name, std::vector<std::uint8_t> bytes,
                                Bundle& bundle) -> Result<std::shared_ptr<Asset>> {
                             auto model = LoadGltfModel(name, bytes, bundle, caps);
                             if (!model) return model.status();
                             return std::shared_ptr<Asset>(std::move(model).value());
                         });
}

}  // namespace engine
