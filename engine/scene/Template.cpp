/*
 * Builds a template through BuildTree and wraps its single root in a TemplateAsset, passing build
 * errors on.
 */
#include "engine/scene/Template.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/scene/SceneFile.h"

namespace engine {

Result<std::shared_ptr<TemplateAsset>> LoadTemplate(World& world, const std::string& name,
                                                    std::string_view json, AssetSource* assets) {
    Result<std::vector<GameObject*>> roots = BuildTree(world, json, name, assets);
    if (!roots) return roots.status();
    if (roots->size() != 1) {
        // The trees already exist here, so they are destroyed before failing; with no roots the
        // loop does nothing.
        for (GameObject* r : *roots) world.DestroyImmediate(r);
        return Status::Error(name + ": a template needs exactly one root object");
    }
    return std::make_shared<TemplateAsset>(name, Ref<GameObject>(roots->front()));
}

}  // namespace engine
