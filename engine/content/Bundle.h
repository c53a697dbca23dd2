#pragma once
// Content bundles: zip archives with an index of named assets (BundleIndex.h) — textures,
// templates, video clips, texts and raw bytes. A bundle loads from a file or from bytes in
// memory and refuses a damaged or hostile archive as a whole; its assets then load by name,
// at once or through a request that completes on a later frame.
//
//   auto opened = engine::Bundle::LoadFromFile(path, {.fileFolder = videoFolder});
//   if (!opened) { Log::Error("{0}", opened.error()); return; }
//   std::shared_ptr<engine::Bundle> bundle = *opened;
//   auto cover = bundle->LoadAsset<engine::Texture>("cover");  // a failure is in the log
//   auto request = bundle->LoadAssetAsync("LampMenuTextures");
//   while (!request->IsDone()) co_await NextFrame();          // in a routine
//   if (auto lamp = request->Get<engine::TemplateAsset>()) Instantiate(*lamp->Root(), parent);
//   bundle->Unload(true);
//
// Unload(false) closes the archive; every asset already loaded stays usable by whoever holds
// it. Unload(true) also destroys what the bundle put into the world or on disk: the object
// trees of the templates it loaded (their Root() reads null from then on) and the video
// files it wrote. Objects instantiated from its templates are separate objects and stay;
// textures, texts and bytes are plain values held by shared pointer and live as long as
// someone holds them. After either, loads fail with an error.
//
// Main thread only. Asynchronous loads are delivered at FrameStep::DeliverCompletions of the
// next frame of the bundle's world; the bundle must be kept alive until then.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/content/BundleIndex.h"
#include "engine/core/Asset.h"
#include "engine/core/Object.h"
#include "engine/core/Status.h"

namespace engine {

class Bundle;
class World;
class ZipReader;

// Turns an entry's bytes into an asset, for asset types a library above this one decodes
// (shaders, materials, models): registered once at start, by type.
using AssetDecoder = std::function<Result<std::shared_ptr<Asset>>(
    const std::string& name, std::vector<std::uint8_t> bytes, Bundle& bundle)>;
void RegisterAssetDecoder(AssetType type, AssetDecoder decoder);
const AssetDecoder* FindAssetDecoder(AssetType type);

struct BundleOptions {
    std::uint64_t maxEntryBytes = 256ull << 20;  // one archive entry, declared or inflated
    std::uint64_t maxTotalBytes = 1ull << 30;    // all entries' declared sizes together
    std::uint64_t maxIndexBytes = 16ull << 20;   // the index file
    std::size_t maxEntries = 100000;             // archive entries
    int maxTextureSize = 8192;                   // pixels, in width and in height
    // Where video clips are written (at their entry path below it). Give each bundle a
    // folder of its own; empty: video clips cannot be loaded.
    std::filesystem::path fileFolder;
    // Where templates are built and asynchronous loads delivered (the bundle keeps its
    // handle: once that world is gone, loads that need one fail). Null: World::Current() at
    // the time of each load.
    World* world = nullptr;
};

// An asset loading on behalf of LoadAssetAsync; done on a later frame.
class AssetLoadRequest {
public:
    const std::string& Name() const { return name_; }
    bool IsDone() const { return done_; }
    // The loaded asset once done; null before, and when the load failed (see Error).
    const std::shared_ptr<engine::Asset>& Asset() const { return asset_; }
    template <class T>
    std::shared_ptr<T> Get() const {
        return std::dynamic_pointer_cast<T>(asset_);
    }
    const std::string& Error() const { return error_; }

private:
    friend class Bundle;
    std::string name_;
    bool done_ = false;
    std::shared_ptr<engine::Asset> asset_;
    std::string error_;
};

class Bundle final : public AssetSource, public std::enable_shared_from_this<Bundle> {
public:
    // Fails when the archive or its index is damaged or hostile: not a zip, no or a
    // malformed index, an asset naming a missing entry, an unsafe entry name, sizes beyond
    // the options' limits.
    static Result<std::shared_ptr<Bundle>> LoadFromFile(const std::filesystem::path& path,
                                                        BundleOptions options = {});
    static Result<std::shared_ptr<Bundle>> LoadFromMemory(std::vector<std::uint8_t> bytes,
                                                          BundleOptions options = {});
    ~Bundle() override;
    Bundle(const Bundle&) = delete;
    Bundle& operator=(const Bundle&) = delete;

    const std::string& Name() const { return name_; }
    // The index, in its order; each entry's `size` is its stored (uncompressed) size.
    struct AssetInfo : BundleEntry {
        std::uint64_t size = 0;
    };
    const std::vector<AssetInfo>& Assets() const { return assets_; }
    const AssetInfo* FindInfo(const std::string& name) const;

    // Loads (once; later calls return the same object, never null) the asset of that name.
    // Fails, with the reason also in the log, when there is none, when it is of another
    // type, or when it fails to decode.
    Result<std::shared_ptr<engine::Asset>> LoadAsset(const std::string& name);
    template <class T>
    Result<std::shared_ptr<T>> LoadAsset(const std::string& name) {
        Result<std::shared_ptr<engine::Asset>> asset = LoadTyped(name, T::kType);
        if (!asset) return asset.status();
        if (auto typed = std::dynamic_pointer_cast<T>(std::move(asset).value())) return typed;
        return Status::Error("asset \"" + name + "\" is not of the type asked for");
    }
    // Every asset of T's type, in index order; those that fail to load are left out.
    template <class T>
    std::vector<std::shared_ptr<T>> LoadAllAssets() {
        std::vector<std::shared_ptr<T>> out;
        for (const AssetInfo& a : assets_) {
            if (a.type != T::kType) continue;
            // A failure is already in the log.
            if (auto asset = LoadAsset<T>(a.name)) out.push_back(std::move(asset).value());
        }
        return out;
    }
    // Completes at the world's next DeliverCompletions step (at once, failed, when there is
    // no world).
    std::shared_ptr<AssetLoadRequest> LoadAssetAsync(const std::string& name);

    // The stored bytes of an asset, unchanged (for tools and checks).
    Status ReadAssetBytes(const std::string& name, std::vector<std::uint8_t>& out);
    // Reads every archive entry back whole, at its declared size and with its checksum,
    // streamed (a small buffer whatever the bundle's size).
    Status VerifyEntries() const;

    void Unload(bool unloadAllLoadedObjects);
    bool IsUnloaded() const { return zip_ == nullptr; }

    // Templates of this bundle find its other assets by name.
    std::shared_ptr<engine::Asset> FindAsset(const std::string& name, AssetType type) override;

    // For decoders: the limits the bundle was opened with (its world is TargetWorld), and the
    // world its object trees are built in (null once that world is gone).
    const BundleOptions& Options() const { return options_; }
    World* TargetWorld() const;

private:
    Bundle() = default;
    static Result<std::shared_ptr<Bundle>> Open(std::unique_ptr<ZipReader> zip,
                                                BundleOptions options);
    Result<std::shared_ptr<engine::Asset>> LoadTyped(const std::string& name, AssetType type);
    Result<std::shared_ptr<engine::Asset>> Decode(const AssetInfo& info);
    Result<std::shared_ptr<engine::Asset>> WriteVideo(const AssetInfo& info);

    std::unique_ptr<ZipReader> zip_;
    BundleOptions options_;  // its world is kept as world_ instead
    WorldHandle world_;
    std::string name_;
    std::vector<AssetInfo> assets_;
    std::vector<std::size_t> zipIndex_;  // parallel to assets_
    std::unordered_map<std::string, std::size_t> byName_;
    std::unordered_map<std::string, std::shared_ptr<engine::Asset>> loaded_;
    std::vector<std::string> loading_;  // names being loaded, innermost last (reference cycles)
    std::vector<std::filesystem::path> writtenFiles_;
};

}  // namespace engine
