#pragma once
// Holds one category and the list of its items for the category's tile or page.
//
//   auto* holder = tile->AddComponent<vireo::ArCategoryUI>();
//   holder->category = museums;
//   holder->InitializeCategory(museums->items);
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"

namespace vireo {

class ArCategory;
class ArCategoryItem;

class ArCategoryUI : public engine::Component {
public:
    std::shared_ptr<ArCategory> category;
    std::vector<std::shared_ptr<ArCategoryItem>> items;

    // Keeps the list in `items`; nothing else.
    void InitializeCategory(std::vector<std::shared_ptr<ArCategoryItem>> categoryItems);

    static void Describe(engine::TypeBuilder<ArCategoryUI>&) {}
};

}  // namespace vireo
