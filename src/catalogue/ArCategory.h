#pragma once
// A category of the catalogue: a name and its items, in manifest order.
//
//   auto museums = std::make_shared<vireo::ArCategory>();
//   museums->name = "Museums";
//   museums->GetLocalizedName();                       // the text of "categoryName_Museums"
//   auto shown = museums->GetStoreCategoryItems(anchorsSupported);
#include <memory>
#include <string>
#include <vector>

#include "src/catalogue/ArCategoryItem.h"

namespace vireo {

class ArCategory {
public:
    std::string name;
    std::vector<std::shared_ptr<ArCategoryItem>> items;

    // The text of "categoryName_" + name; empty for an unknown key.
    std::string GetLocalizedName() const;
    // A new list of the items, in order, that have allowInStoreBuild set and are not
    // Trackerless unless the device supports trackerless mode (anchors).
    std::vector<std::shared_ptr<ArCategoryItem>> GetStoreCategoryItems(
        bool trackerlessSupported) const;
};

using CategoryList = std::vector<std::shared_ptr<ArCategory>>;

}  // namespace vireo
