#pragma once
// Keeps a category tile's text tall enough: whenever the tile's rectangle changes size, the
// text rectangle's height becomes the tile's height less the image's, but never less than
// categoryTextMinHeight (heights from the rectangles' size deltas, anchors kept).
//
//   "fields": {"categoryRect": {"ref": "tile"}, "categoryImgRect": {"ref": "image"},
//              "categoryTextRect": {"ref": "text"}, "categoryTextMinHeight": 115}
#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"
#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"

namespace vireo {

class CategoryUiItemLayout : public engine::Component {
public:
    engine::Ref<engine::RectTransform> categoryRect;
    engine::Ref<engine::RectTransform> categoryImgRect;
    engine::Ref<engine::RectTransform> categoryTextRect;
    float categoryTextMinHeight = 115.f;

    // Applies the height rule now; runs by itself when the tile's size changes.
    void OnRectTransformDimensionsChange();

    static void Describe(engine::TypeBuilder<CategoryUiItemLayout>& t);

protected:
    void LateUpdate() override;

private:
    glm::vec2 lastSize_{-1.f, -1.f};
};

}  // namespace vireo
