#pragma once
// Registers the descriptions of the item lists and their companions (and the page, panel
// and widget components they refer to), so scene files build and wire them. Calling again
// does nothing.
//
//   vireo::RegisterListComponents();
//   auto roots = engine::LoadScene(world, json, "main.scene", &assets, &error);
//
// Type names in files: ArCategoryItemUI, ArCategoryItemList, GpsOptions,
// ArCategorySearchListHandler, CategoryUiItemLayout, ArCachedCategoryItemUi, ArCategoryUI.
namespace vireo {

void RegisterListComponents();

}  // namespace vireo
