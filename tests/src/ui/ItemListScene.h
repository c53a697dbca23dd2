/*
 * Builds a complete list page from scene text and gives tests direct pointers to its parts. The
 * constructor registers the components, loads the row template and the page into its own world,
 * looks the parts up by path and hands the template to the list. A test then passes items to the
 * list, advances time with Frames, and reads the visible result through Order and Row. The
 * pointers belong to the world and are valid only as long as it lives.
 */
#pragma once
// A small catalogue page for item-list tests: a 1000x2000 screen, one page with a list
// (header first under its content root), a distance toggle, a threshold panel, a message
// panel, a navigator, and a row template with every element a row shows or hides.
//
//   ItemListScene scene;                        // Default list; scene.list, scene.page ...
//   scene.list->SetupList(scene.Items({"Lamp", "Chair"}), nullptr, true);
//   scene.Frames(2);
//   EXPECT_EQ(scene.Order(), (std::vector<std::string>{"Header", "Lamp", "Chair"}));
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "arsdk/session/ArSession.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/device/LocationService.h"
#include "engine/input/Screen.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/Template.h"
#include "engine/ui/UiQuery.h"
#include "src/catalogue/ArCategoryItem.h"
#include "src/ui/ArCategoryItemList.h"
#include "src/ui/ArCategoryItemUI.h"
#include "src/ui/CustomToggle.h"
#include "src/ui/GpsOptions.h"
#include "src/ui/ListRegister.h"
#include "src/ui/MessagePanel.h"
#include "src/ui/Page.h"
#include "src/ui/PageHandler.h"

namespace vireo::test {

// Objects are linked by id, and the list refers to ids defined further down, such as gpsOptions
// and panel. The fixture also finds objects by name path, so renaming an object or an id means
// changing its paths or refs too. Header comes first under Content, ahead of the rows. The
// threshold and message panels start with alpha 0.
inline const char* kItemListScene = R"({"objects": [
 {"name": "Pages", "components": [{"type": "RectTransform"}, {"type": "PageHandler", "id": "pages"}]},
 {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
  {"name": "ListPage", "components": [
     {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
     {"type": "Canvas", "id": "pageCanvas"}, {"type": "Page", "id": "page"}],
   "children": [
    {"name": "Content", "components": [
       {"type": "RectTransform", "id": "content", "fields": {"sizeDelta": [1000, 2000]}}],
     "children": [
      {"name": "Header", "components": [{"type": "RectTransform", "id": "header"},
                                        {"type": "Text", "id": "categoryName"}]}]},
    {"name": "GpsButton", "components": [{"type": "RectTransform"}, {"type": "Image", "id": "gpsImage"}]},
    {"name": "GpsToggle", "components": [{"type": "RectTransform"}, {"type": "CustomToggle", "id": "toggle"}]},
    {"name": "Indicator", "id": "indicator", "components": [{"type": "RectTransform"}]},
    {"name": "List", "components": [{"type": "RectTransform"}, {"type": "ArCategoryItemList", "id": "list", "fields": {
       "gpsOptions": {"ref": "gpsOptions"}, "listRoot": {"ref": "content"},
       "categoryNameText": {"ref": "categoryName"}, "categoryNameItem": {"ref": "header"},
       "gpsSettingsImage": {"ref": "gpsImage"}, "gpsToggle": {"ref": "toggle"},
       "gpsInitializingIndicator": {"ref": "indicator"},
       "gpsOnColor": "#00FF00FF", "gpsOffColor": "#FF0000FF",
       "pageHandler": {"ref": "pages"}, "parentPage": {"ref": "page"},
       "messagePanel": {"ref": "panel"}, "myCanvas": {"ref": "pageCanvas"}}}]}]},
  {"name": "GpsOptions", "components": [{"type": "RectTransform"}, {"type": "Canvas", "id": "optionsCanvas"},
     {"type": "CanvasGroup", "id": "optionsGroup", "fields": {"alpha": 0}},
     {"type": "GpsOptions", "id": "gpsOptions", "fields": {"canvasGroup": {"ref": "optionsGroup"},
        "canvas": {"ref": "optionsCanvas"}, "distanceText": {"ref": "optionsText"}}}],
   "children": [{"name": "DistanceText", "components": [{"type": "RectTransform"}, {"type": "Text", "id": "optionsText"}]}]},
  {"name": "Panel", "components": [{"type": "RectTransform"}, {"type": "Canvas", "id": "panelCanvas"},
     {"type": "CanvasGroup", "id": "panelGroup", "fields": {"alpha": 0}},
     {"type": "MessagePanel", "id": "panel", "fields": {"message": {"ref": "panelText"},
        "canvasGroup": {"ref": "panelGroup"}, "canvas": {"ref": "panelCanvas"}}}],
   "children": [{"name": "Message", "components": [{"type": "RectTransform"}, {"type": "Text", "id": "panelText"}]}]}]}]})";

// A row: 100x100 at the centre of the content, so every row is on screen until the content
// moves away.
inline const char* kRowTemplate = R"({"objects": [
 {"name": "Row", "components": [{"type": "RectTransform", "id": "rowRect"},
   {"type": "ArCategoryItemUI", "fields": {
     "couponAvailableObject": {"ref": "couponAvailable"}, "couponCounterObject": {"ref": "couponCounter"},
     "couponMessageObject": {"ref": "couponMessage"}, "distanceObject": {"ref": "distance"},
     "divisor": {"ref": "divisor"}, "couponCounterText": {"ref": "couponCounterText"},
     "distanceText": {"ref": "distanceText"}, "categoryItemNameText": {"ref": "nameText"},
     "categoryItemAddressText": {"ref": "addressText"}, "categoryItemImage": {"ref": "cover"},
     "myRectTransform": {"ref": "rowRect"}, "downloadStatus": {"ref": "spinner"}}}],
  "children": [
   {"name": "Name", "components": [{"type": "RectTransform"}, {"type": "Text", "id": "nameText"}]},
   {"name": "Address", "components": [{"type": "RectTransform"}, {"type": "Text", "id": "addressText"}]},
   {"name": "Cover", "components": [{"type": "RectTransform"}, {"type": "Image", "id": "cover"}]},
   {"name": "Spinner", "id": "spinner", "components": [{"type": "RectTransform"}]},
   {"name": "Divisor", "id": "divisor", "components": [{"type": "RectTransform"}]},
   {"name": "Distance", "id": "distance", "components": [{"type": "RectTransform"}],
    "children": [{"name": "DistanceText", "components": [{"type": "RectTransform"}, {"type": "Text", "id": "distanceText"}]}]},
   {"name": "CouponAvailable", "id": "couponAvailable", "components": [{"type": "RectTransform"}]},
   {"name": "CouponCounter", "id": "couponCounter", "components": [{"type": "RectTransform"}],
    "children": [{"name": "CounterText", "components": [{"type": "RectTransform"}, {"type": "Text", "id": "couponCounterText"}]}]},
   {"name": "CouponMessage", "id": "couponMessage", "components": [{"type": "RectTransform"}]}]}]})";

constexpr double kFrame = 0.0625;  // exact in binary: 4 frames are the 0.25 s search delay

// Owns the world and shares the row template. The raw pointers are filled in by the constructor
// and stay null when their object or component isn't found.
struct ItemListScene {
    engine::LogCapture log;  // rows of items without a cover log that they have none
    // Held by pointer so that the destructor can end the world at a chosen moment, ahead of the
    // other members.
    std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
    std::shared_ptr<engine::TemplateAsset> rowTemplate;
    ArCategoryItemList* list = nullptr;
    Page* page = nullptr;
    PageHandler* pages = nullptr;
    CustomToggle* toggle = nullptr;
    GpsOptions* gpsOptions = nullptr;
    MessagePanel* panel = nullptr;
    engine::RectTransform* content = nullptr;

    // The type is a parameter because it has to be written into the scene text before loading.
    // Setting it on the finished list would come after the list was created.
    explicit ItemListScene(ArCategoryItemList::CategoryItemListType type =
                               ArCategoryItemList::CategoryItemListType::Default) {
        // Registration comes before any loading, since both scene texts name their components by
        // type.
        RegisterListComponents();
        // The screen is set through a static call, so each fixture sets it again before the page
        // is loaded. It has the same size as Content.
        engine::Screen::SetSize(1000, 2000);
        auto row = engine::LoadTemplate(*world, "Row", kRowTemplate, nullptr);
        EXPECT_TRUE(row) << row.error();
        // A template that fails to load is reported above and leaves a null pointer here.
        rowTemplate = row.value_or(nullptr);
        // The list type is set before the list is created, as a scene file would.
        std::string scene = kItemListScene;
        // The search text must match the scene literal exactly, spaces included. If it isn't
        // found, find returns npos and replace throws std::out_of_range.
        const std::string key = R"("gpsOptions": {"ref": "gpsOptions"}, "listRoot")";
        // Replacing zero characters inserts the new field in front of the match, so the list's
        // fields begin with "listType": N, followed by the untouched "gpsOptions" entry.
        scene.replace(scene.find(key), 0,
                      "\"listType\": " + std::to_string(static_cast<int>(type)) + ", ");
        auto roots = engine::LoadScene(*world, scene, "list.json", nullptr);
        // The two roots are Pages and Canvas, and everything else hangs below Canvas.
        EXPECT_EQ(roots.value_or({}).size(), 2u) << roots.error();
        // A path may start below a root, as ListPage does here, or at the root itself, as in
        // Canvas/ListPage.
        list = Find<ArCategoryItemList>("ListPage/List");
        page = Find<Page>("Canvas/ListPage");
        pages = Find<PageHandler>("Pages");
        toggle = Find<CustomToggle>("ListPage/GpsToggle");
        gpsOptions = Find<GpsOptions>("Canvas/GpsOptions");
        panel = Find<MessagePanel>("Canvas/Panel");
        content = Find<engine::RectTransform>("ListPage/Content");
        // The scene text has no field for the row template, so it is assigned here, before a test
        // can set up the list. The guard covers a list that was not found.
        if (list) list->categoryItemUIPrefab = rowTemplate;
    }
    // Left to itself, the reverse order of members would release the template before the world.
    // Resetting the world first lets the rows go while the template and the log capture still
    // exist.
    ~ItemListScene() { world.reset(); }

    template <class T>
    T* Find(const std::string& path) {
        // A missing object fails the test without ending it and gives null. An object without the
        // wanted component also gives null, but with no failure recorded here.
        engine::GameObject* o = engine::FindUiObject(*world, path);
        EXPECT_NE(o, nullptr) << path;
        return o ? o->GetComponent<T>() : nullptr;
    }

    // Time advances by n sixteenths of a second, so 16 frames make one second.
    void Frames(int n) { world->RunFrames(n, kFrame); }

    // Items named as given; the display name is the name itself.
    static std::shared_ptr<ArCategoryItem> Item(const std::string& name,
                                                std::vector<std::string> tags = {}) {
        // Nothing else is filled in, so tests add locations or a cover themselves. Both names are
        // equal, which lets one string serve for the row lookup and for the shown text.
        auto item = std::make_shared<ArCategoryItem>();
        item->name = name;
        item->categoryItemName = name;
        item->tags = std::move(tags);
        return item;
    }
    static std::vector<std::shared_ptr<ArCategoryItem>> Items(
        const std::vector<std::string>& names) {
        // The order of the names is kept, and tests rely on it when they reach items by index. A
        // repeated name gives two separate items.
        std::vector<std::shared_ptr<ArCategoryItem>> out;
        for (const std::string& n : names) out.push_back(Item(n));
        return out;
    }

    // The names of the content's children in order, hidden ones in brackets.
    std::vector<std::string> Order() const {
        // Header is a child of the content like the rows, so it appears in the result too. With
        // Far filtered out, a list of Near and Far reads Header, Near, (Far) or with the hidden
        // row elsewhere, depending on the sorting.
        std::vector<std::string> names;
        for (const auto& child : content->GetGameObject().Children()) {
            // A child marked for destruction can still be among the children until the world
            // removes it, so it is left out here.
            if (child->IsDestroyRequested()) continue;
            names.push_back(child->ActiveSelf() ? child->Name() : "(" + child->Name() + ")");
        }
        return names;
    }
    ArCategoryItemUI* Row(const std::string& name) const {
        // Despite the name of the method called, the result is the row's component. The lookup
        // goes by item name through the list, not through the children of the content.
        return list->GetCategoryItemRectTransform(name);
    }
    static engine::GameObject* Child(ArCategoryItemUI* row, const std::string& path) {
        // The path is relative to the row, for example Distance/DistanceText, and a path that
        // leads nowhere gives null. The row itself must not be null.
        engine::Transform* t = row->GetTransform().Find(path);
        return t ? &t->GetGameObject() : nullptr;
    }
};

}  // namespace vireo::test
