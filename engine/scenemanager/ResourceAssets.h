#pragma once
// The built-in resources as the asset source of scene files: a template named "Row" is the
// resource "Templates/Row" (a JSON object tree), a texture named "Logo" the resource
// "Textures/Logo" (PNG or JPEG), an animation clip named "Fade" the resource "Animations/Fade"
// and an animator controller named "Panel" the resource "Animators/Panel" (JSON files; the
// controller's clips come from Animations/). Each asset is loaded once and shared while
// anyone holds it.
//
//   engine::ResourceAssets assets(world);
//   auto roots = engine::LoadScene(world, text, "Main.json", &assets);
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "engine/core/Asset.h"

namespace engine {

class World;

class ResourceAssets final : public AssetSource {
public:
    explicit ResourceAssets(World& world) : world_(world) {}
    // Null (with the reason logged as an error) when the resource is missing or unreadable.
    std::shared_ptr<Asset> FindAsset(const std::string& name, AssetType type) override;

private:
    World& world_;
    std::map<std::pair<std::string, AssetType>, std::weak_ptr<Asset>> loaded_;
    std::set<std::string> loading_;  // templates being built (a template may not hold itself)
};

}  // namespace engine
