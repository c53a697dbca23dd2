#pragma once
// Layers by name: the first layers have fixed names (Default 0, TransparentFX 1,
// Ignore Raycast 2, Water 4, UI 5); the others are known by number. A mask has bit n set
// for layer n (cameras' and lights' culling masks).
//
//   std::uint32_t mask = engine::LayerMask::GetMask({"Default", "UI"});   // 0b100001
//   int ui = engine::LayerMask::NameToLayer("UI");                        // 5
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace engine {

class LayerMask {
public:
    static constexpr std::uint32_t kEverything = 0xFFFFFFFFu;
    // The layer's name, or "" for a layer without one (and outside 0..31).
    static std::string_view LayerToName(int layer);
    // The layer of that name, or -1.
    static int NameToLayer(std::string_view name);
    // The mask of the named layers (unknown names add nothing).
    static std::uint32_t GetMask(std::initializer_list<std::string_view> names);
};

}  // namespace engine
