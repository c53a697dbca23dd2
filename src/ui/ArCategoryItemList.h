#pragma once
// A vertical list of catalogue items: one row (ArCategoryItemUI) per accepted item under
// `listRoot`, whose first child is a fixed header. The list filters and orders its rows in
// place: by a search text typed into the search field (after a short quiet delay), by
// distance from the device (within the GpsOptions threshold, nearest first), or back to the
// order the rows were set up in.
//
//   list->SetupList(category, controller, /*clearExisting=*/true);   // one category
//   gpsList->SetupList(category->items, controller, false);          // collect several
//   list->SearchPatternChanged("red car");   // bound to the search field's text changes
//   list->ToggleGpsMode();                   // bound to the distance-sorting button
//   ArCategoryItemUI* row = list->GetCategoryItemRectTransform("Lamp");
//
// Under a viewport (listRoot's parent) and stacked by a vertical layout group on listRoot,
// only the listed rows within the viewport and one viewport's height above and below it are
// active; the others are inactive and their height (that of the first row, with the
// spacing) is kept as the group's padding, so the content keeps its full height and the
// rows in view their places. Scrolling activates the rows that come near. A listed row out
// of view still takes part in searches and orderings like a shown one.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"
#include "engine/core/Ref.h"
#include "engine/scene/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace vireo {

class ArCategory;
class ArCategoryItem;
class ArCategoryItemUI;
class CustomToggle;
class GpsOptions;
class MessagePanel;
class Page;
class PageHandler;

class ArCategoryItemList : public engine::Component {
public:
    enum class CategoryItemListType : std::int32_t {
        Default = 0,
        GPS = 1,
        Favourite = 2,
        Coupon = 3
    };

    struct ItemGpsDistance {
        ArCategoryItemUI* item = nullptr;
        float distance = 0.f;  // kilometres
    };

    static constexpr float kEarthRadiusKm = 6371.f;
    static constexpr const char* kGpsUserDisabledMessage = "message_gpsuserdisabled";

    CategoryItemListType listType = CategoryItemListType::Default;
    engine::Ref<GpsOptions> gpsOptions;
    std::shared_ptr<engine::TemplateAsset> categoryItemUIPrefab;
    engine::Ref<engine::RectTransform> listRoot;
    engine::Ref<engine::TextBase> categoryNameText;
    engine::Ref<engine::RectTransform> categoryNameItem;
    engine::Ref<engine::Image> gpsSettingsImage;
    engine::Ref<CustomToggle> gpsToggle;
    engine::Ref<engine::GameObject> gpsInitializingIndicator;
    engine::Color gpsOnColor{1.f, 1.f, 1.f, 1.f};
    engine::Color gpsOffColor{1.f, 1.f, 1.f, 1.f};
    bool deleteOnClose = false;
    engine::Ref<PageHandler> pageHandler;
    engine::Ref<Page> parentPage;
    engine::Ref<MessagePanel> messagePanel;
    float searchDelay = 0.25f;
    float gpsUpdateInterval = 60.f;
    // Real time of the last distance update (run-time state).
    double lastGpsUpdate = 0.0;
    double lastSearchInputTime = 0.0;
    engine::Ref<engine::Canvas> myCanvas;
    std::string lastSearchPattern;
    std::string currentSearchPattern;
    engine::RoutineHandle gpsEnableRoutine;

    // Adds a row per accepted item (see the class comment), after removing the old rows when
    // `clearExisting` is set. The controller is kept by reference for the rows' taps.
    void SetupList(const std::vector<std::shared_ptr<ArCategoryItem>>& items,
                   engine::Component* mainAppHandler, bool clearExisting);
    // Shows the category's localised name in categoryNameText, then lists its items.
    void SetupList(const std::shared_ptr<ArCategory>& category, engine::Component* mainAppHandler,
                   bool clearExisting);

    void SearchPatternChanged(std::string search);
    void ToggleGpsMode();
    // The first row, shown or not, whose item is named `categoryItemName` (null if none).
    ArCategoryItemUI* GetCategoryItemRectTransform(const std::string& categoryItemName) const;

    // The three orderings; `includeDisabled`: hidden rows take part too.
    void ResetSort(bool includeDisabled);
    void SortByDistance(bool includeDisabled);
    void SortByNameSearch(const std::string& search, bool includeDisabled);

    // Great-circle distance in kilometres (haversine, sphere of radius 6371 km).
    static double GetDistance(double lat1, double lon1, double lat2, double lon2);
    static double DegreesToRadians(double degrees);
    // -1, 0 or 1 as a's distance is smaller than, equal to or larger than b's.
    static int CompareDistances(const ItemGpsDistance& a, const ItemGpsDistance& b);

    // An automatic distance update is due (gpsUpdateInterval of real time has passed).
    bool ShouldUpdateIntervalGps() const;
    // The user has switched distance sorting on.
    bool ShoudUpdateManualGps() const;

    // Notifications the list subscribes to when created.
    void GpsDistanceThresholdChanged(float newVal);
    void PageClosed(Page* closedPage);

    static void Describe(engine::TypeBuilder<ArCategoryItemList>& t);

protected:
    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    // The rows under listRoot in child order (hidden ones too with includeDisabled).
    std::vector<ArCategoryItemUI*> Rows(bool includeDisabled) const;
    void SortLogic();
    // The distance-update routine: one location fix, then a distance sort.
    engine::Routine SortOnGpsEnable();
    void StopGpsRoutine();
    // Removes every child of listRoot from index 1 on.
    void ClearRows();
    // listRoot's children in order, split into the rows that take part and the others.
    void Partition(bool includeDisabled, std::vector<ArCategoryItemUI*>& rows,
                   std::vector<engine::Transform*>& others) const;
    // Puts the header in front of `order`, then reorders listRoot's children to it with as
    // few moves as possible.
    void ApplyOrder(std::vector<engine::Transform*> order);
    // The header: categoryNameItem, else the first child of listRoot that is not a row.
    engine::Transform* Header() const;
    void MoveHeaderFirst();
    double Now() const;
    void TintGps(bool on);

    // The row component of a child of listRoot (null when it is not a row), remembered
    // because a list re-reads its rows on every keystroke.
    ArCategoryItemUI* RowOf(const engine::GameObject& child) const;

    // Shows or hides a row as a search or ordering decides (a shown row may then be taken
    // out of view by the window).
    void Show(ArCategoryItemUI& row, bool shown);
    // Listed: shown by the last search or ordering (in view or not).
    static bool Listed(const ArCategoryItemUI& row);
    // Activates the listed rows near the viewport and deactivates the others (see the class
    // comment); cheap when neither the rows nor the scroll position have changed.
    void UpdateWindow();
    // Every listed row active again, and the group's own padding back.
    void CloseWindow();

    // The window over the listed rows: rebuilt when rowsChanged_ is set.
    struct Window {
        std::vector<engine::Ref<ArCategoryItemUI>> rows;  // listed, in child order
        std::size_t childCount = 0;                       // listRoot's, when rows was built
        int first = 0, last = -1;                         // the rows in view (indices)
        float stride = 0.f;
        bool open = false;  // some rows are out of view; basePadding holds the group's own
        std::array<int, 4> basePadding{0, 0, 0, 0};
    };
    Window window_;
    bool rowsChanged_ = true;
    engine::Ref<engine::RectTransform> windowRoot_;

    engine::Ref<PageHandler> subscribedPages_;
    engine::Ref<GpsOptions> subscribedOptions_;
    mutable std::unordered_map<const engine::GameObject*, engine::Ref<ArCategoryItemUI>>
        rowsByObject_;
};

}  // namespace vireo
