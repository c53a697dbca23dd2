/*
 * Shows the cover of one cached item and deletes the item's files on request. Setup creates the
 * download handler, Update advances it frame by frame until the image has a sprite, and OnDestroy
 * disposes of it.
 */
#include "src/ui/ArCachedCategoryItemUi.h"

#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "src/catalogue/ArCategoryItem.h"

namespace vireo {

void ArCachedCategoryItemUi::Setup(std::shared_ptr<ArCategoryItem> cat) {
    if (!cat) return;
    // A second Setup ends the earlier download before the item it was made for is let go.
    if (coverDl) coverDl->Dispose();
    category = std::move(cat);
    coverDl = std::make_unique<CoverDownloadHandler>(*category, nullptr);
}

void ArCachedCategoryItemUi::Update() {
    engine::Image* image = categoryItemCoverImage.Get();
    // A null CoverTexture leaves the sprite empty, so the handler is asked again next frame; once
    // a sprite is there the polling ends.
    if (!coverDl || !image || image->sprite) return;
    coverDl->ProcessState();
    image->sprite = coverDl->CoverTexture;
}

void ArCachedCategoryItemUi::DeleteCategoryCachedResources() {
    if (category) category->DeleteCachedElements();
    // Destroys the object this component sits on, so it stays the last step.
    GetWorld().Destroy(&GetGameObject());
}

void ArCachedCategoryItemUi::OnDestroy() {
    if (coverDl) coverDl->Dispose();
}

void ArCachedCategoryItemUi::Describe(engine::TypeBuilder<ArCachedCategoryItemUi>& t) {
    t.Field("categoryItemCoverImage", &ArCachedCategoryItemUi::categoryItemCoverImage)
        .Method("DeleteCategoryCachedResources",
                &ArCachedCategoryItemUi::DeleteCategoryCachedResources);
}

}  // namespace vireo
