#pragma once
// One row of an item list: the item's localised name, address, cover (downloaded while the
// row is on screen and released when it scrolls away) and, once a distance sort has run,
// its distance. Tapping the row asks the controller to open the item's store page.
//
//   GameObject* o = engine::Instantiate(*list->categoryItemUIPrefab->Root(), &root);
//   auto* row = o->GetComponent<vireo::ArCategoryItemUI>();
//   row->SetupCategoryItem(item, controller, page, ArCategoryItemList::CategoryItemListType::GPS);
//   row->SetCurrentDistance(12.34f);      // "12.3 Km"
//   row->CategoryItemClicked();           // bound to the row's button
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "src/download/CoverDownloadHandler.h"
#include "src/ui/ArCategoryItemList.h"

namespace vireo {

class ArCategoryItem;
class Page;
class PageHandler;

class ArCategoryItemUI : public engine::Component, public IUIVisibility {
public:
    std::shared_ptr<ArCategoryItem> CategoryItem;
    int OriginalIndex = 0;
    engine::Ref<engine::GameObject> couponAvailableObject;
    engine::Ref<engine::GameObject> couponCounterObject;
    engine::Ref<engine::GameObject> couponMessageObject;
    engine::Ref<engine::GameObject> distanceObject;
    engine::Ref<engine::GameObject> divisor;
    engine::Ref<engine::TextBase> couponCounterText;
    engine::Ref<engine::TextBase> distanceText;
    engine::Ref<engine::TextBase> categoryItemNameText;
    engine::Ref<engine::TextBase> categoryItemAddressText;
    engine::Ref<engine::Image> categoryItemImage;
    engine::Ref<engine::RectTransform> myRectTransform;
    engine::Ref<engine::GameObject> downloadStatus;
    engine::Ref<engine::Component> mainAppHandler;
    engine::Ref<Page> ownerPage;
    std::unique_ptr<CoverDownloadHandler> coverDownloadHandler;
    bool initialized = false;

    void SetupCategoryItem(std::shared_ptr<ArCategoryItem> item, engine::Component* appHandler,
                           Page* owner, ArCategoryItemList::CategoryItemListType visualizationMode);
    // Shows the distance, with one decimal, followed by " Km".
    void SetCurrentDistance(float km);
    void CategoryItemClicked();
    void PageClosed(Page* closedPage);

    // Active, and a corner of the row's rectangle lies on the screen.
    bool IsVisible() const override;
    std::string VisibilityItemName() const override;

    // The item's localised name in lower case, kept while the name stays the same.
    const std::string& LowerCaseName() const;

    static void Describe(engine::TypeBuilder<ArCategoryItemUI>& t);

protected:
    void Update() override;
    void OnDestroy() override;

private:
    friend class ArCategoryItemList;
    void ShowCover(const std::shared_ptr<engine::Texture>& texture);

    // Listed, but made inactive by its list because it is far from the list's viewport.
    bool outOfView_ = false;

    engine::Ref<PageHandler> subscribedPages_;
    mutable std::string shownName_;
    mutable std::string lowerName_;
};

}  // namespace vireo
