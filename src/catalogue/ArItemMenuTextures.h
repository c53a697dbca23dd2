#pragma once
// Delivered inside an item's content bundle, on the asset named after the item plus
// "MenuTextures": the pictures that the AR selection lists show for the item. Its textures
// come from the same bundle.
//
//   auto* menu = templateRoot->GetComponent<vireo::ArItemMenuTextures>();
//   for (std::size_t i = 0; i < menu->targets.size(); ++i)
//       addTarget(menu->targets[i], menu->originalTargetSizes[i]);   // width, height
#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/content/Texture.h"
#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"

namespace vireo {

class ArItemMenuTextures : public engine::Component {
public:
    // Pictures of the placement selection list.
    std::vector<std::shared_ptr<engine::Texture>> trackerlessSelectionSprites;
    // The image targets' pictures.
    std::vector<std::shared_ptr<engine::Texture>> targets;
    // The width and height in pixels of each target's original image.
    std::vector<glm::ivec2> originalTargetSizes;
    bool loadTrackerTextures = true;
    bool useCustomTrackerTextures = false;

    static void Describe(engine::TypeBuilder<ArItemMenuTextures>& t);
};

}  // namespace vireo
