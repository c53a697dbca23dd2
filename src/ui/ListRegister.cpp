/*
 * Ties each list component's C++ type to the name scene files use for it, after bringing in the
 * page and widget registrations. Renaming a string here breaks the files that use it.
 */
#include "src/ui/ListRegister.h"

#include "engine/core/Describe.h"
#include "src/ui/ArCachedCategoryItemUi.h"
#include "src/ui/ArCategoryItemList.h"
#include "src/ui/ArCategoryItemUI.h"
#include "src/ui/ArCategorySearchListHandler.h"
#include "src/ui/ArCategoryUI.h"
#include "src/ui/CategoryUiItemLayout.h"
#include "src/ui/GpsOptions.h"
#include "src/ui/PageRegister.h"
#include "src/ui/WidgetRegister.h"

namespace vireo {

void RegisterListComponents() {
    // These run first because list components refer to page and widget types; a new list type
    // likewise belongs below the types its fields reference.
    RegisterPageComponents();
    RegisterWidgetComponents();
    // Referenced types first, so references name them.
    engine::RegisterComponent<GpsOptions>("GpsOptions");
    engine::RegisterComponent<ArCategoryItemUI>("ArCategoryItemUI");
    engine::RegisterComponent<ArCategoryItemList>("ArCategoryItemList");
    engine::RegisterComponent<ArCategorySearchListHandler>("ArCategorySearchListHandler");
    engine::RegisterComponent<CategoryUiItemLayout>("CategoryUiItemLayout");
    engine::RegisterComponent<ArCachedCategoryItemUi>("ArCachedCategoryItemUi");
    engine::RegisterComponent<ArCategoryUI>("ArCategoryUI");
}

}  // namespace vireo
