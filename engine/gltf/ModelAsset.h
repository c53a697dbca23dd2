#pragma once
// A 3D model from a content bundle (a glTF 2.0 file, engine/gltf/GltfLoader.h): its meshes,
// materials and textures, and a template whose object tree mirrors the model's node tree,
// one root object named after the model. Instantiating the template gives a live copy; the
// copies share the model's meshes and materials. Unloading the bundle with its objects
// destroys the template's tree (copies stay).
//
//   auto model = bundle->LoadAsset<engine::ModelAsset>("Lamp");
//   if (!model) return Log::Error("{0}", model.error());
//   GameObject* lamp = engine::Instantiate(*(*model)->Template()->Root(), &parent->GetTransform());
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/scene/Template.h"

namespace engine {

class AnimationClip;
class Material;
class Mesh;
class Texture;

class ModelAsset final : public Asset {
public:
    static constexpr AssetType kType = AssetType::Model;
    ModelAsset(std::string name, std::vector<std::shared_ptr<Mesh>> meshes,
               std::vector<std::shared_ptr<Material>> materials,
               std::vector<std::shared_ptr<Texture>> textures, std::shared_ptr<TemplateAsset> tree)
        : Asset(std::move(name)),
          meshes_(std::move(meshes)),
          materials_(std::move(materials)),
          textures_(std::move(textures)),
          template_(std::move(tree)) {}
    AssetType Type() const override { return kType; }
    GameObject* HeldTree() const override { return template_ ? template_->Root() : nullptr; }

    // What the default scene's nodes use, each once, in the order they are first used.
    const std::vector<std::shared_ptr<Mesh>>& Meshes() const { return meshes_; }
    const std::vector<std::shared_ptr<Material>>& Materials() const { return materials_; }
    const std::vector<std::shared_ptr<Texture>>& Textures() const { return textures_; }
    const std::shared_ptr<TemplateAsset>& Template() const { return template_; }
    // The file's animations, each a clip of its nodes' translations, rotations and scales,
    // with curve paths below the template's root (play them on a copy's root object).
    const std::vector<std::shared_ptr<AnimationClip>>& Clips() const { return clips_; }
    void SetClips(std::vector<std::shared_ptr<AnimationClip>> clips) { clips_ = std::move(clips); }

private:
    std::vector<std::shared_ptr<Mesh>> meshes_;
    std::vector<std::shared_ptr<Material>> materials_;
    std::vector<std::shared_ptr<Texture>> textures_;
    std::shared_ptr<TemplateAsset> template_;
    std::vector<std::shared_ptr<AnimationClip>> clips_;
};

}  // namespace engine
