#pragma once
// A catalogue item that collects the user's contact details: its store page opens the
// contact form and closing the page hides the form. Without a published form both hooks do
// nothing.
//
//   std::shared_ptr<vireo::ArCategoryItem> item = std::make_shared<vireo::ArCategoryItemTalvik>();
//   item->StorePageOpened();   // ContactForm::Instance()->OpenForm()
//   item->StorePageClosed();   // the form's object is deactivated
#include "src/catalogue/ArCategoryItem.h"

namespace vireo {

class ArCategoryItemTalvik : public ArCategoryItem {
public:
    void StorePageOpened() override;
    void StorePageClosed() override;
};

}  // namespace vireo
