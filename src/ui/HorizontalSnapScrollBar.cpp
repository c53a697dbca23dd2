#include "src/ui/HorizontalSnapScrollBar.h"

#include "engine/core/Describe.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/scene/Template.h"

namespace vireo {

namespace {

void SetScale(engine::GameObject* dot, float s) {
    if (dot) dot->GetTransform().SetLocalScale({s, s, s});
}

}  // namespace

void HorizontalSnapScrollBar::Init() {
    // The dots of an earlier Init would otherwise stay in the bar beside the new ones.
    for (const auto& old : blobs_) {
        if (engine::GameObject* dot = old.Get()) GetWorld().Destroy(dot);
    }
    blobs_.clear();
    engine::HorizontalScrollSnap* snap = Snap.Get();
    engine::GameObject* templ = BlobTemplate.Get();
    engine::GameObject* content = Content.Get();
    if (!snap || !templ || !content) {
        engine::Log::Warning(this, "HorizontalSnapScrollBar needs Snap, BlobTemplate and Content");
        return;
    }
    const int pages = snap->PageCount();
    for (int i = 0; i < pages; ++i) {
        engine::GameObject* dot = engine::Instantiate(*templ, &content->GetTransform());
        if (!dot) continue;
        dot->SetActive(true);
        dot->GetTransform().SetPosition({0.f, 0.f, 0.f});
        SetScale(dot, 1.f);
        blobs_.emplace_back(dot);
    }
    // The paging view may announce its current page before its pages, so the new dots mark
    // it at once rather than after the first page change.
    UpdateVisualizer();
}

void HorizontalSnapScrollBar::UpdateVisualizer() {
    for (const auto& dot : blobs_) SetScale(dot.Get(), kDotScale);
    engine::HorizontalScrollSnap* snap = Snap.Get();
    if (!snap) return;
    const int page = snap->CurrentPage();
    if (page >= 0 && page < static_cast<int>(blobs_.size())) {
        SetScale(blobs_[static_cast<std::size_t>(page)].Get(), kCurrentDotScale);
    }
}

void HorizontalSnapScrollBar::Describe(engine::TypeBuilder<HorizontalSnapScrollBar>& t) {
    t.Field("Snap", &HorizontalSnapScrollBar::Snap)
        .Field("BlobTemplate", &HorizontalSnapScrollBar::BlobTemplate)
        .Field("Content", &HorizontalSnapScrollBar::Content)
        .Method("Init", &HorizontalSnapScrollBar::Init)
        .Method("UpdateVisualizer", &HorizontalSnapScrollBar::UpdateVisualizer);
}

}  // namespace vireo
