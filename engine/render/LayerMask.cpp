/*
 * Translates between layer numbers and names by scanning a small fixed table, and builds masks
 * from names.
 */
#include "engine/render/LayerMask.h"

namespace engine {
namespace {
struct Named {
    int layer;
    std::string_view name;
};
constexpr Named kNames[] = {
    {0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"}, {5, "UI"}};
}  // namespace

std::string_view LayerMask::LayerToName(int layer) {
    for (const auto& n : kNames)
        if (n.layer == layer) return n.name;
    return {};
}

int LayerMask::NameToLayer(std::string_view name) {
    for (const auto& n : kNames)
        if (n.name == name) return n.layer;
    return -1;
}

std::uint32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    std::uint32_t mask = 0;
    // The check matters because shifting by -1 is undefined. "Water" and "UI" give 16 | 32 = 48; a
    // repeated name changes nothing.
    for (std::string_view name : names)
        if (int layer = NameToLayer(name); layer >= 0) mask |= 1u << layer;
    return mask;
}

}  // namespace engine
