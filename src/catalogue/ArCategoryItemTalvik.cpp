/*
 * Shows and hides the contact form along with this item's store page, looking the form up anew on
 * each call.
 */
#include "src/catalogue/ArCategoryItemTalvik.h"

#include "engine/core/GameObject.h"
#include "src/catalogue/ContactForm.h"

namespace vireo {

void ArCategoryItemTalvik::StorePageOpened() {
    if (ContactForm* form = ContactForm::Instance()) form->OpenForm();
}

void ArCategoryItemTalvik::StorePageClosed() {
    if (ContactForm* form = ContactForm::Instance()) form->GetGameObject().SetActive(false);
}

}  // namespace vireo
