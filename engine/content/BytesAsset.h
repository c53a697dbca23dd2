#pragma once
// A raw bytes asset: a file of a content bundle kept exactly as stored.
//
//   auto db = bundle->LoadAsset<engine::BytesAsset>("targets");
//   if (db) Parse((*db)->Bytes());
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Asset.h"

namespace engine {

class BytesAsset final : public Asset {
public:
    static constexpr AssetType kType = AssetType::Bytes;
    BytesAsset(std::string name, std::vector<std::uint8_t> bytes)
        : Asset(std::move(name)), bytes_(std::move(bytes)) {}
    AssetType Type() const override { return kType; }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace engine
