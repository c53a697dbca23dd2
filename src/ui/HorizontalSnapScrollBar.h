#pragma once
// The page-indicator bar of a horizontal paging view: one dot per page under Content (a
// layout group places them), the current page's dot at full size and the others at half.
// Init makes the dots anew (removing the previous ones) and marks the current page;
// UpdateVisualizer follows the page.
//
//   //   "HorizontalScrollSnap": {"events": {
//   //       "onPagesChanged": [{"target": "dots", "method": "Init"}],
//   //       "onPageChange": [{"target": "dots", "method": "UpdateVisualizer"}]}}
//   //   "HorizontalSnapScrollBar": {"id": "dots", "fields": {"Snap": {"ref": "pages"},
//   //       "BlobTemplate": {"ref": "dot"}, "Content": {"ref": "dotRow"}}}
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/ScrollSnap.h"

namespace vireo {

class HorizontalSnapScrollBar : public engine::Component {
public:
    static constexpr float kDotScale = 0.5f;
    static constexpr float kCurrentDotScale = 1.f;

    engine::Ref<engine::HorizontalScrollSnap> Snap;
    engine::Ref<engine::GameObject> BlobTemplate;
    engine::Ref<engine::GameObject> Content;

    void Init();
    void UpdateVisualizer();
    const std::vector<engine::Ref<engine::GameObject>>& Blobs() const { return blobs_; }

    static void Describe(engine::TypeBuilder<HorizontalSnapScrollBar>& t);

private:
    std::vector<engine::Ref<engine::GameObject>> blobs_;
};

}  // namespace vireo
