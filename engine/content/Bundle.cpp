/*
 * Opens a zip archive as a bundle of named assets and decodes them on demand. Open checks the
 * declared sizes and the index, then fills assets_, zipIndex_ and byName_ so that one position
 * serves all three. Loads by name, whether direct, asynchronous or from a template's reference,
 * end in LoadTyped, which answers from loaded_ or goes on to Decode. A null zip_ marks the bundle
 * as unloaded, so the public calls that need the archive test for it before reading.
 */
#include "engine/content/Bundle.h"

#include <map>

#include "engine/media/AudioClip.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "engine/content/BytesAsset.h"
#include "engine/content/SafePath.h"
#include "engine/content/TextAsset.h"
#include "engine/content/TextureDecoder.h"
#include "engine/content/VideoClip.h"
#include "engine/content/ZipReader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/Template.h"

namespace engine {

Result<std::shared_ptr<Bundle>> Bundle::LoadFromFile(const std::filesystem::path& path,
                                                     BundleOptions options) {
    auto zip = ZipReader::OpenFile(path, options.maxEntries);
    if (!zip) return zip.status();
    auto bundle = Open(std::move(zip).value(), std::move(options));
    // Open does not know which file it works on, so the path is put in front of its message here.
    if (!bundle) return Status::Error("\"" + path.string() + "\": " + bundle.error());
    return bundle;
}

Result<std::shared_ptr<Bundle>> Bundle::LoadFromMemory(std::vector<std::uint8_t> bytes,
                                                       BundleOptions options) {
    auto zip = ZipReader::OpenMemory(std::move(bytes), options.maxEntries);
    if (!zip) return zip.status();
    return Open(std::move(zip).value(), std::move(options));
}

Result<std::shared_ptr<Bundle>> Bundle::Open(std::unique_ptr<ZipReader> zip,
                                             BundleOptions options) {
    std::uint64_t total = 0;
    for (const ZipReader::Entry& e : zip->Entries()) {
        // Each size is capped at one more than the limit. With a limit of 100, an entry declaring
        // 5000 adds 101, which fails whatever the total was; as the total is at most 100 before
        // each addition, the sum stays at or below 201.
        total += std::min(e.size, options.maxTotalBytes + 1);  // no overflow
        if (total > options.maxTotalBytes)
            return Status::Error("the archive's entries declare more than " +
                                 std::to_string(options.maxTotalBytes) + " bytes in all");
    }
    const auto indexAt = zip->Find(kBundleIndexFile);
    if (!indexAt) return Status::Error("not a content bundle: no " + std::string(kBundleIndexFile));
    std::vector<std::uint8_t> indexBytes;
    if (Status read = zip->Read(*indexAt, options.maxIndexBytes, indexBytes); !read) return read;
    // This views indexBytes without copying, so the vector must stay alive and unchanged until the
    // parse is done.
    const std::string_view text(reinterpret_cast<const char*>(indexBytes.data()),
                                indexBytes.size());
    Result<BundleIndex> index = ParseBundleIndex(text);
    if (!index) return index.status();

    // The constructor is private, out of make_shared's reach, so the object is made with plain
    // new. Ownership by a shared_ptr is also what lets LoadAssetAsync take a weak_ptr to it.
    std::shared_ptr<Bundle> bundle(new Bundle);
    bundle->name_ = std::move(index->name);
    bundle->assets_.reserve(index->assets.size());
    for (BundleEntry& entry : index->assets) {
        const std::string where = "asset \"" + entry.name + "\"";
        const auto at = zip->Find(entry.path);
        if (!at) return Status::Error(where + ": archive entry \"" + entry.path + "\" is missing");
        const ZipReader::Entry& stored = zip->Entries()[*at];
        if (stored.size > options.maxEntryBytes)
            return Status::Error(where + ": archive entry \"" + entry.path + "\" declares " +
                                 std::to_string(stored.size) + " bytes (at most " +
                                 std::to_string(options.maxEntryBytes) + " allowed)");
        // The size before the push_back is the position this asset is about to get: 0 for the
        // first, 1 for the second. The name has to be copied here, before the entry is moved from
        // below.
        bundle->byName_.emplace(entry.name, bundle->assets_.size());
        AssetInfo info;
        // Assigns only the BundleEntry part of info; the size, which the index does not hold,
        // comes from the archive.
        static_cast<BundleEntry&>(info) = std::move(entry);
        info.size = stored.size;
        bundle->assets_.push_back(std::move(info));
        // Must be pushed together with assets_, since Decode uses an asset's position there to
        // look up its archive entry here.
        bundle->zipIndex_.push_back(*at);
    }
    bundle->zip_ = std::move(zip);
    bundle->options_ = std::move(options);
    if (bundle->options_.world) bundle->world_ = bundle->options_.world->Handle();
    // Cleared so that Options() cannot hand out a pointer to a world that has since gone;
    // TargetWorld resolves the handle instead.
    bundle->options_.world = nullptr;
    return bundle;
}

Bundle::~Bundle() {
    // Dropping the last reference leaves template trees and written video files in place; only an
    // explicit Unload(true) removes them.
    Unload(false);
}

const Bundle::AssetInfo* Bundle::FindInfo(const std::string& name) const {
    const auto it = byName_.find(name);
    // The pointer leads into assets_, which does not change after Open, so it stays valid for the
    // bundle's lifetime, even after Unload.
    return it == byName_.end() ? nullptr : &assets_[it->second];
}

World* Bundle::TargetWorld() const {
    // A default handle means that no world was named, so the current one is looked up on each
    // call. A bundle that was given a world does not fall back to the current one when its own is
    // gone.
    return world_ == WorldHandle{} ? World::Current() : World::Resolve(world_);
}

Result<std::shared_ptr<Asset>> Bundle::LoadAsset(const std::string& name) {
    const AssetInfo* info = FindInfo(name);
    // For an unknown name the type passed does not matter: LoadTyped looks the name up again and
    // reports it as missing before comparing types.
    return LoadTyped(name, info ? info->type : AssetType::Bytes);
}

// The failing branches only set `reason` and share the logging at the end; a hit in loaded_
// returns early. Only successes are cached, so an asset that failed is decoded afresh on the next
// request.
Result<std::shared_ptr<Asset>> Bundle::LoadTyped(const std::string& name, AssetType type) {
    std::string reason;
    std::shared_ptr<engine::Asset> asset;
    const AssetInfo* info = FindInfo(name);
    if (IsUnloaded()) {
        reason = "the bundle is unloaded";
    } else if (!info) {
        reason = "no such asset";
    } else if (info->type != type) {
        reason = "it is a " + std::string(AssetTypeName(info->type)) + ", not a " +
                 std::string(AssetTypeName(type));
    } else if (auto it = loaded_.find(name); it != loaded_.end()) {
        return it->second;
    } else if (std::find(loading_.begin(), loading_.end(), name) != loading_.end()) {
        // If template A refers to B and B back to A, loading_ holds A and B when A is asked for
        // again. The inner request fails here instead of recursing without end.
        reason = "its templates refer back to it";
    } else {
        // Decoding a template can come back into this function through FindAsset, so the name
        // stays on the stack until Decode returns.
        loading_.push_back(name);
        Result<std::shared_ptr<Asset>> decoded = Decode(*info);
        loading_.pop_back();
        if (decoded) {
            asset = std::move(decoded).value();
        } else {
            reason = decoded.error();
        }
        // A template may have unloaded the bundle while it loaded; then nothing is kept.
        if (asset && !IsUnloaded()) loaded_.emplace(name, asset);
    }
    // If the bundle was unloaded during the load, the caller still receives the asset; it is
    // merely absent from loaded_.
    if (asset) return asset;
    reason = "bundle \"" + name_ + "\": cannot load asset \"" + name + "\": " + reason;
    Log::Error("{0}", reason);
    return Status::Error(std::move(reason));
}

namespace {
std::map<AssetType, AssetDecoder>& Decoders() {
    // A local static is built on first use, so a decoder can be registered even from another
    // file's static initializer.
    static std::map<AssetType, AssetDecoder> decoders;
    return decoders;
}
}  // namespace

void RegisterAssetDecoder(AssetType type, AssetDecoder decoder) {
    // A second registration for the same type replaces the first. Types with a case of their own
    // in Decode do not consult this table.
    Decoders()[type] = std::move(decoder);
}

const AssetDecoder* FindAssetDecoder(AssetType type) {
    auto it = Decoders().find(type);
    // Map elements do not move, so the pointer stays valid when decoders for other types are added
    // later.
    return it == Decoders().end() ? nullptr : &it->second;
}

Result<std::shared_ptr<Asset>> Bundle::Decode(const AssetInfo& info) {
    // `info` must be an element of assets_, not a copy, because its distance from the start is its
    // position. For the third asset that is 2, and zipIndex_[2] is its archive entry.
    const std::size_t at = zipIndex_[static_cast<std::size_t>(&info - assets_.data())];
    // Video leaves before the read below, so a clip is streamed to disk rather than held whole in
    // memory.
    if (info.type == AssetType::Video) return WriteVideo(info);
    std::vector<std::uint8_t> bytes;
    if (Status read = zip_->Read(at, options_.maxEntryBytes, bytes); !read) return read;
    switch (info.type) {
        case AssetType::Texture: {
            auto texture = DecodeTexture(info.name, bytes, options_.maxTextureSize);
            if (!texture) return texture.status();
            return std::shared_ptr<Asset>(std::move(texture).value());
        }
        case AssetType::Text:
            return std::shared_ptr<Asset>(
                std::make_shared<TextAsset>(info.name, std::string(bytes.begin(), bytes.end())));
        case AssetType::Bytes:
            return std::shared_ptr<Asset>(
                std::make_shared<BytesAsset>(info.name, std::move(bytes)));
        case AssetType::Audio:  // kept encoded, as the player takes it
            return std::shared_ptr<Asset>(
                std::make_shared<AudioClip>(info.name, 0.f, std::move(bytes)));
        case AssetType::Template: {
            World* world = TargetWorld();
            if (!world) return Status::Error("no world to build the template in");
            const std::string_view json(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            // Passing `this` as the asset source makes the template's references come back through
            // FindAsset, and so through the cache and the cycle check.
            auto built = LoadTemplate(*world, info.name, json, this);
            if (!built) return built.status();
            return std::shared_ptr<Asset>(std::move(built).value());
        }
        case AssetType::Video:
            break;
        default:
            if (const AssetDecoder* decoder = FindAssetDecoder(info.type))
                return (*decoder)(info.name, std::move(bytes), *this);
            break;
    }
    return Status::Error("no decoder for " + std::string(AssetTypeName(info.type)) + " assets");
}

Result<std::shared_ptr<Asset>> Bundle::WriteVideo(const AssetInfo& info) {
    if (options_.fileFolder.empty())
        return Status::Error("the bundle was given no folder for video clips");
    // A path that ConfinedPath refuses ends the load before anything is created on disk.
    Result<std::filesystem::path> confined = ConfinedPath(options_.fileFolder, info.path);
    if (!confined) return confined.status();
    const std::filesystem::path& target = *confined;
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    if (ec) {
        return Status::Error("cannot create \"" + target.parent_path().string() +
                             "\": " + ec.message());
    }
    // Written beside the target and renamed when complete: a clip on disk is always whole.
    std::filesystem::path partial = target;
    // Appends to the file name without a separator, so "a/clip.mp4" becomes "a/clip.mp4.part".
    // Staying in the same folder keeps the rename within one directory.
    partial += ".part";
    Status written;
    {
        // The stream has its own block so that the file is closed before it is renamed or removed.
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out) {
            written = Status::Error("cannot write \"" + partial.string() + "\"");
        } else {
            written = zip_->Stream(
                zipIndex_[static_cast<std::size_t>(&info - assets_.data())], options_.maxEntryBytes,
                [&out](const std::uint8_t* data, std::size_t n) {
                    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(n));
                    return static_cast<bool>(out);
                });
            // Closing flushes what is still buffered, so a full disk may show only now; that is
            // why the stream is tested again. An error already reported by Stream is kept.
            out.close();
            if (written && !out)
                written = Status::Error("cannot write \"" + partial.string() + "\"");
        }
    }
    if (written) {
        // A file already at the target, from an earlier load for instance, is replaced.
        std::filesystem::rename(partial, target, ec);
        if (ec) {
            written = Status::Error("cannot move \"" + partial.string() +
                                    "\" into place: " + ec.message());
        }
    }
    if (!written) {
        // The outcome of this removal is ignored, so the caller sees the error that stopped the
        // write.
        std::filesystem::remove(partial, ec);
        return written;
    }
    // Two index entries may share one path, since only names have to be unique, so a target is
    // recorded once for Unload(true).
    if (std::find(writtenFiles_.begin(), writtenFiles_.end(), target) == writtenFiles_.end())
        writtenFiles_.push_back(target);
    return std::shared_ptr<Asset>(std::make_shared<VideoClip>(info.name, target, info.size));
}

std::shared_ptr<AssetLoadRequest> Bundle::LoadAssetAsync(const std::string& name) {
    auto request = std::make_shared<AssetLoadRequest>();
    request->name_ = name;
    World* world = TargetWorld();
    if (!world) {
        // Without a world there is no frame to wait for, so the request is returned already done
        // and failed.
        request->done_ = true;
        request->error_ =
            "bundle \"" + name_ + "\": cannot load asset \"" + name + "\": no world to deliver it";
        Log::Error("{0}", request->error_);
        return request;
    }
    // The callback needs its own hook id to remove itself, but the id is known only when
    // AddFrameHook returns. This shared cell is captured first and filled in afterwards.
    auto hook = std::make_shared<World::HookId>(0);
    // A weak reference, so a pending request does not keep the bundle alive; the name is copied
    // for the message given when it is gone.
    std::weak_ptr<Bundle> weak = weak_from_this();
    const std::string bundleName = name_;
    *hook = world->AddFrameHook(
        FrameStep::DeliverCompletions, [world, hook, weak, request, bundleName] {
            // Removing the hook first makes the delivery happen once rather than on every frame.
            world->RemoveFrameHook(*hook);
            if (auto self = weak.lock()) {
                // A bundle unloaded in the meantime needs no case here: LoadAsset fails and logs
                // the reason itself.
                Result<std::shared_ptr<Asset>> loaded = self->LoadAsset(request->name_);
                if (loaded)
                    request->asset_ = std::move(loaded).value();
                else
                    request->error_ = loaded.error();
            } else {
                request->error_ = "bundle \"" + bundleName + "\": cannot load asset \"" +
                                  request->name_ + "\": the bundle is gone";
                Log::Error("{0}", request->error_);
            }
            // Set last, so IsDone() turns true only once the asset or the error is in place.
            request->done_ = true;
        });
    return request;
}

Status Bundle::ReadAssetBytes(const std::string& name, std::vector<std::uint8_t>& out) {
    const AssetInfo* info = FindInfo(name);
    // The index outlives Unload, so FindInfo may still succeed; this test is what keeps zip_ from
    // being used while null.
    if (IsUnloaded()) return Status::Error("the bundle is unloaded");
    if (!info) return Status::Error("no asset \"" + name + "\"");
    return zip_->Read(zipIndex_[static_cast<std::size_t>(info - assets_.data())],
                      options_.maxEntryBytes, out);
}

Status Bundle::VerifyEntries() const {
    if (IsUnloaded()) return Status::Error("the bundle is unloaded");
    const auto ignore = [](const std::uint8_t*, std::size_t) { return true; };
    // Walks the archive rather than assets_, so entries that the index does not name are checked
    // too. The first failure ends the walk.
    for (std::size_t i = 0; i < zip_->Entries().size(); ++i) {
        if (zip_->Entries()[i].name.ends_with('/')) continue;  // a folder
        if (Status read = zip_->Stream(i, options_.maxEntryBytes, ignore); !read) return read;
    }
    return {};
}

std::shared_ptr<Asset> Bundle::FindAsset(const std::string& name, AssetType type) {
    const AssetInfo* info = FindInfo(name);
    if (!info || info->type != type) return nullptr;  // the template loader reports the reference
    return LoadTyped(name, type).value_or(nullptr);   // a failure is already in the log
}

void Bundle::Unload(bool unloadAllLoadedObjects) {
    // Goes first, so a load attempted by code that runs during the destruction below finds the
    // bundle unloaded.
    zip_.reset();
    // The cache is moved out so that the loop walks a map nothing else can reach. The local also
    // drops the bundle's references on return, in both modes.
    auto loaded = std::move(loaded_);
    loaded_.clear();
    if (!unloadAllLoadedObjects) return;
    for (auto& [name, asset] : loaded) {
        if (GameObject* root = asset->HeldTree()) root->GetWorld().DestroyImmediate(root);
    }
    // Unload(false) leaves this list alone, so a later Unload(true) can still remove the files. A
    // file that cannot be removed is passed over.
    for (const auto& file : writtenFiles_) {
        std::error_code ec;
        std::filesystem::remove(file, ec);
    }
    writtenFiles_.clear();
}

}  // namespace engine
