/*
 * Watches the size of its own object's rectangle and recomputes the text height when that size
 * changes. The check runs in LateUpdate, after the frame's ordinary updates, while the height
 * itself comes from the size deltas of the configured rectangles.
 */
#include "src/ui/CategoryUiItemLayout.h"

#include <algorithm>

#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"

namespace vireo {

void CategoryUiItemLayout::LateUpdate() {
    const engine::RectTransform* tile = engine::RectOf(GetGameObject());
    if (!tile) return;
    const glm::vec2 size = tile->GetRect().Size();
    // lastSize_ starts at (-1, -1), which no ordinary rectangle has, so the first check applies
    // the rule too.
    if (size == lastSize_) return;
    lastSize_ = size;
    OnRectTransformDimensionsChange();
}

void CategoryUiItemLayout::OnRectTransformDimensionsChange() {
    engine::RectTransform* text = categoryTextRect.Get();
    if (!text || !categoryRect || !categoryImgRect) return;
    // A tile of 300 with an image of 150 leaves 150 for the text; with an image of 200 the
    // remaining 100 is raised to the default minimum of 115.
    const float height =
        std::max(categoryRect->sizeDelta.y - categoryImgRect->sizeDelta.y, categoryTextMinHeight);
    text->SetSizeWithCurrentAnchors(engine::RectAxis::Vertical, height);
}

void CategoryUiItemLayout::Describe(engine::TypeBuilder<CategoryUiItemLayout>& t) {
    t.Field("categoryRect", &CategoryUiItemLayout::categoryRect)
        .Field("categoryImgRect", &CategoryUiItemLayout::categoryImgRect)
        .Field("categoryTextRect", &CategoryUiItemLayout::categoryTextRect)
        .Field("categoryTextMinHeight", &CategoryUiItemLayout::categoryTextMinHeight)
        .Method("OnRectTransformDimensionsChange",
                &CategoryUiItemLayout::OnRectTransformDimensionsChange);
}

}  // namespace vireo
