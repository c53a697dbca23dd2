/*
 * Finds built-in assets by name and type, loading each on demand from the folder for its type.
 * FindAsset passes itself on as the asset source for templates and controllers, so a load can call
 * back into it for nested assets. These nested calls share the weak cache and the set of templates
 * in progress.
 */
#include "engine/scenemanager/ResourceAssets.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimatorController.h"
#include "engine/content/TextureDecoder.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Template.h"

namespace engine {
namespace {

constexpr int kMaxTextureSize = 4096;

Result<std::shared_ptr<Texture>> LoadTexture(const std::string& name) {
    auto file = Resources::Find("Textures/" + name);
    if (!file) return file.status();
    std::ifstream in(*file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    // A failed open sets the fail bit and yields no bytes, so it is reported here rather than as a
    // decoding error.
    if (!in.good() && !in.eof()) return Status::Error("cannot read " + file->string());
    return DecodeTexture(name, bytes, kMaxTextureSize);
}

// A clip from Animations/, a controller from Animators/ (its clips found through `clips`).
Result<std::shared_ptr<Asset>> LoadAnimationAsset(const std::string& name, AssetType type,
                                                  AssetSource& clips) {
    const bool isClip = type == AssetType::AnimationClip;
    auto text = Resources::LoadText((isClip ? "Animations/" : "Animators/") + name);
    if (!text) return text.status();
    if (isClip) {
        auto clip = ParseAnimationClip(name, text->text);
        if (!clip) return clip.status();
        return std::shared_ptr<Asset>(std::move(clip).value());
    }
    auto controller = ParseAnimatorController(name, text->text, clips);
    if (!controller) return controller.status();
    return std::shared_ptr<Asset>(std::move(controller).value());
}

}  // namespace

std::shared_ptr<Asset> ResourceAssets::FindAsset(const std::string& name, AssetType type) {
    // The key includes the type, so a texture and a template may share a name. The reference stays
    // valid while nested loads add entries, because std::map does not move its nodes.
    auto& slot = loaded_[{name, type}];
    if (auto held = slot.lock()) return held;
    // Stays in place for types that no branch below handles.
    std::string error = "no resource of that kind";
    std::shared_ptr<Asset> asset;
    if (type == AssetType::Template) {
        // A name already in the set is being built further up the call stack. If A holds B and B
        // holds A, the second request for A ends here instead of recursing.
        if (!loading_.insert(name).second) {
            error = "the template refers to itself";
        } else if (auto text = Resources::LoadText("Templates/" + name); !text) {
            error = text.error();
        } else if (auto built = LoadTemplate(world_, name, text->text, this); !built) {
            error = built.error();
        } else {
            asset = std::move(built).value();
        }
        loading_.erase(name);
    } else if (type == AssetType::AnimationClip || type == AssetType::AnimatorController) {
        if (auto loaded = LoadAnimationAsset(name, type, *this); !loaded) {
            error = loaded.error();
        } else {
            asset = std::move(loaded).value();
        }
    } else if (type == AssetType::Texture) {
        if (auto texture = LoadTexture(name); !texture) {
            error = texture.error();
        } else {
            asset = std::move(texture).value();
        }
    }
    if (!asset) {
        Log::Error("Built-in asset {0} cannot be loaded: {1}", name, error);
        return nullptr;
    }
    // Only successes are stored, so a failed name is tried again on the next request.
    slot = asset;
    return asset;
}

}  // namespace engine
