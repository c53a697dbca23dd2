/*
 * Takes the item list by value and moves it into the component.
 */
#include "src/ui/ArCategoryUI.h"

#include "src/catalogue/ArCategory.h"

namespace vireo {

void ArCategoryUI::InitializeCategory(std::vector<std::shared_ptr<ArCategoryItem>> categoryItems) {
    items = std::move(categoryItems);
}

}  // namespace vireo
