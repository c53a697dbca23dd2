#pragma once
// Assets: named, shared, read-only data that components refer to (textures, text, bytes,
// video clips, templates, meshes, materials, shaders, render textures, 3D models, animation clips
// and controllers). They come from content bundles, built-in resources or downloads, and are held
// by shared pointer.
//
//   std::shared_ptr<engine::Texture> cover = source.Find<engine::Texture>("cover");
#include <memory>
#include <string>
#include <utility>

namespace engine {

class GameObject;

enum class AssetType {
    Texture = 0,
    Text = 1,
    Bytes = 2,
    Video = 3,
    Template = 4,
    Audio = 5,
    Mesh = 6,
    Material = 7,
    Shader = 8,
    RenderTexture = 9,
    Model = 10,
    AnimationClip = 11,
    AnimatorController = 12,
};

class Asset {
public:
    explicit Asset(std::string name) : name_(std::move(name)) {}
    virtual ~Asset() = default;
    const std::string& Name() const { return name_; }
    virtual AssetType Type() const = 0;
    // The object tree the asset keeps in the world (a template's), which unloading its bundle
    // with its objects destroys; null when none.
    virtual GameObject* HeldTree() const { return nullptr; }

private:
    std::string name_;
};

// Where a scene or template file's asset references are looked up by name.
class AssetSource {
public:
    virtual ~AssetSource() = default;
    virtual std::shared_ptr<Asset> FindAsset(const std::string& name, AssetType type) = 0;

    template <class T>
    std::shared_ptr<T> Find(const std::string& name) {
        return std::dynamic_pointer_cast<T>(FindAsset(name, T::kType));
    }
};

}  // namespace engine
