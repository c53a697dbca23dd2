#include "engine/scene/Template.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/scene/SceneFile.h"

namespace engine {

std::shared_ptr<TemplateAsset> LoadTemplate(World& world, const std::string& name,
                                            std::string_view json, AssetSource* assets,
                                            std::string* error) {
    Result<std::vector<GameObject*>> roots = BuildTree(world, json, name, assets);
    if (!roots) {
        if (error) *error = roots.error();
        return nullptr;
    }
    if (roots->size() != 1) {
        for (GameObject* r : *roots) world.DestroyImmediate(r);
        if (error) *error = name + ": a template needs exactly one root object";
        return nullptr;
    }
    return std::make_shared<TemplateAsset>(name, Ref<GameObject>(roots->front()));
}

}  // namespace engine
