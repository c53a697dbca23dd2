#pragma once
// What item rows and lists ask of the application controller, which implements it. Rows
// and lists keep the controller as a component reference and cast it when they call it:
//
//   if (auto* commands = dynamic_cast<vireo::CategoryItemCommands*>(mainAppHandler.Get()))
//       commands->OpenCategoryItemStorePage(item);
#include <memory>

namespace vireo {

class ArCategoryItem;

class CategoryItemCommands {
public:
    virtual ~CategoryItemCommands() = default;
    virtual void OpenCategoryItemStorePage(const std::shared_ptr<ArCategoryItem>& item) = 0;
};

}  // namespace vireo
