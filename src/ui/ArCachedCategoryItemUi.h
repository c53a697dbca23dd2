#pragma once
// A row of the information page's clear-cache list: the item's cover (always loaded, the
// row is not checked for being on screen) and a delete button that removes the item's
// cached files and then the row itself.
//
//   auto* row = engine::Instantiate(*cachedItemPrefab->Root(), &listRoot)
//                   ->GetComponent<vireo::ArCachedCategoryItemUi>();
//   row->Setup(item);
//   row->DeleteCategoryCachedResources();   // bound to the row's delete button
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "src/download/CoverDownloadHandler.h"

namespace vireo {

class ArCategoryItem;

class ArCachedCategoryItemUi : public engine::Component {
public:
    engine::Ref<engine::Image> categoryItemCoverImage;
    std::shared_ptr<ArCategoryItem> category;
    std::unique_ptr<CoverDownloadHandler> coverDl;

    void Setup(std::shared_ptr<ArCategoryItem> cat);
    void DeleteCategoryCachedResources();

    static void Describe(engine::TypeBuilder<ArCachedCategoryItemUi>& t);

protected:
    void Update() override;
    void OnDestroy() override;
};

}  // namespace vireo
