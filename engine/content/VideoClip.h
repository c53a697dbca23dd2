#pragma once
// A video clip: a file on disk that the video player opens. Clips from a content bundle are
// written out under the folder the bundle was given (BundleOptions::fileFolder).
//
//   auto clip = bundle->LoadAsset<engine::VideoClip>("intro");
//   if (clip) player->SetUrl((*clip)->Path().string());
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

#include "engine/core/Asset.h"

namespace engine {

class VideoClip final : public Asset {
public:
    static constexpr AssetType kType = AssetType::Video;
    VideoClip(std::string name, std::filesystem::path path, std::uint64_t size)
        : Asset(std::move(name)), path_(std::move(path)), size_(size) {}
    AssetType Type() const override { return kType; }
    const std::filesystem::path& Path() const { return path_; }
    std::uint64_t Size() const { return size_; }

private:
    std::filesystem::path path_;
    std::uint64_t size_;
};

}  // namespace engine
