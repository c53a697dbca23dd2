#pragma once
// An audio clip: a named piece of sound with its length in seconds and its encoded bytes
// (as stored in a content bundle). Audio sources hold clips by shared pointer.
//
//   auto clip = std::make_shared<engine::AudioClip>("welcome_it", 2.5f);
//   source->clip = clip;
//   source->Play();
//
// Assets have no audio kind of their own yet: clips are looked up as bytes assets by name.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Asset.h"

namespace engine {

class AudioClip final : public Asset {
public:
    static constexpr AssetType kType = AssetType::Audio;
    explicit AudioClip(std::string name, float lengthSeconds = 0.f,
                       std::vector<std::uint8_t> bytes = {})
        : Asset(std::move(name)), length_(lengthSeconds), bytes_(std::move(bytes)) {}
    AssetType Type() const override { return kType; }
    float Length() const { return length_; }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    float length_;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace engine
