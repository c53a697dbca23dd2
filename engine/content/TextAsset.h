#pragma once
// A text asset: the text of a file in a content bundle (UTF-8, as stored).
//
//   auto notes = bundle->LoadAsset<engine::TextAsset>("notes");
//   if (notes) Log::Info("{0}", (*notes)->Text());
#include <string>
#include <utility>

#include "engine/core/Asset.h"

namespace engine {

class TextAsset final : public Asset {
public:
    static constexpr AssetType kType = AssetType::Text;
    TextAsset(std::string name, std::string text)
        : Asset(std::move(name)), text_(std::move(text)) {}
    AssetType Type() const override { return kType; }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

}  // namespace engine
