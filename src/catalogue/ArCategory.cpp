/*
 * Looks up a category's display text and picks the items to show, returning shared pointers to the
 * same items rather than copies.
 */
#include "src/catalogue/ArCategory.h"

#include "src/catalogue/TextLookup.h"

namespace vireo {

std::string ArCategory::GetLocalizedName() const {
    return TextLookup::GetText("categoryName_" + name);
}

std::vector<std::shared_ptr<ArCategoryItem>> ArCategory::GetStoreCategoryItems(
    bool trackerlessSupported) const {
    std::vector<std::shared_ptr<ArCategoryItem>> result;
    for (const auto& item : items) {
        // Null entries are skipped here, though writing the manifest fails on them.
        if (!item || !item->allowInStoreBuild) continue;
        if (item->arEnabledModes == ArEnabledModes::Trackerless && !trackerlessSupported) continue;
        result.push_back(item);
    }
    return result;
}

}  // namespace vireo
