/*
 * Fills a list with a row per catalogue item, then filters, orders and windows those rows.
 * SetupList creates them; Update turns settled search input and due location refreshes into a name
 * search, a distance sort or a return to set-up order. UpdateWindow switches off rows far from the
 * viewport and fills their space with padding. A row can thus be inactive because a filter hid it
 * or because it is out of view, and outOfView_ tells the two apart. Code that changes rows or
 * their order sets rowsChanged_, which makes the window take a new snapshot.
 */
#include "src/ui/ArCategoryItemList.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <numbers>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "arsdk/session/ArSession.h"
#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/device/LocationService.h"
#include "engine/text/TextCompare.h"
#include "engine/ui/Layout.h"
#include "src/catalogue/ArCategory.h"
#include "src/catalogue/ArCategoryItem.h"
#include "src/localisation/LanguageManager.h"
#include "src/ui/ArCategoryItemUI.h"
#include "src/ui/CustomToggle.h"
#include "src/ui/GpsOptions.h"
#include "src/ui/MessagePanel.h"
#include "src/ui/Page.h"
#include "src/ui/PageHandler.h"

namespace vireo {
namespace {

using engine::LocationService;
using engine::LocationServiceStatus;

constexpr float kDesiredAccuracyMetres = 1.f;
constexpr float kUpdateDistanceMetres = 10.f;
// Makes the first character of a search run at once.
constexpr double kLongAgo = -1000.0;

// Cuts at each single space and keeps empty words: "a  b" with two spaces gives "a", "" and "b",
// and an empty text gives one empty word. For the last word space is npos, which makes the length
// larger than what is left, and substr stops at the end.
std::vector<std::string> SplitAtSpaces(const std::string& s) {
    std::vector<std::string> words;
    std::size_t start = 0;
    for (;;) {
        const std::size_t space = s.find(' ', start);
        words.push_back(s.substr(start, space - start));
        if (space == std::string::npos) break;
        start = space + 1;
    }
    return words;
}

// Equal bytes settle the usual frame without a culture comparison. Texts that differ in bytes but
// compare equal count as the same, so they start no new search.
bool SameText(const std::string& a, const std::string& b) {
    return a == b || engine::CultureCompare(a, b) == 0;
}

}  // namespace

// ---- set-up -------------------------------------------------------------------------------

void ArCategoryItemList::Awake() {
    // Places the last update one interval before time zero, so the first one is due at once: with
    // an interval of 30, Now() + 30 is at least 30 from the start.
    lastGpsUpdate = -static_cast<double>(gpsUpdateInterval);
    if (GpsOptions* options = gpsOptions.Get()) {
        options->onNewDistanceThresholdConfirm.Add(
            this, &ArCategoryItemList::GpsDistanceThresholdChanged);
        // Kept apart from gpsOptions, which may point elsewhere later; OnDestroy has to detach
        // from the object joined here.
        subscribedOptions_ = options;
    }
    // A configured page handler takes precedence over the shared Instance.
    PageHandler* pages = pageHandler ? pageHandler.Get() : PageHandler::Instance.Get();
    if (pages) {
        pages->pageClosed.Add(this, &ArCategoryItemList::PageClosed);
        subscribedPages_ = pages;
    }
}

void ArCategoryItemList::OnDestroy() {
    if (GpsOptions* options = subscribedOptions_.Get())
        options->onNewDistanceThresholdConfirm.Remove(
            this, &ArCategoryItemList::GpsDistanceThresholdChanged);
    if (PageHandler* pages = subscribedPages_.Get())
        pages->pageClosed.Remove(this, &ArCategoryItemList::PageClosed);
}

// Switches distance mode off, clears the old rows if asked and adds a row for each item this list
// can show. Passed over are null items, items without locations in a GPS list, and items whose
// mode is Trackerless where anchors are not supported. A missing template or row component ends
// the loop, and rows made before that stay.
void ArCategoryItemList::SetupList(const std::vector<std::shared_ptr<ArCategoryItem>>& items,
                                   engine::Component* mainAppHandler, bool clearExisting) {
    if (CustomToggle* toggle = gpsToggle.Get()) {
        if (toggle->ToggleValue()) toggle->SetToggle(false);
        TintGps(false);
    }
    if (clearExisting) ClearRows();
    engine::RectTransform* root = listRoot.Get();
    if (!root) {
        engine::Log::Error(this, "item list {0} has no list root", GetGameObject().Name());
        return;
    }
    engine::GameObject* prefab = categoryItemUIPrefab ? categoryItemUIPrefab->Root() : nullptr;
    const bool trackerlessSupported = arsdk::ArSession::AnchorsSupported();
    for (const std::shared_ptr<ArCategoryItem>& item : items) {
        if (!item) continue;
        if (listType == CategoryItemListType::GPS && item->gpsLocations.empty()) continue;
        if (item->arEnabledModes == ArEnabledModes::Trackerless && !trackerlessSupported) continue;
        // Tested inside the loop, so a list with nothing to show does not complain about a missing
        // template.
        if (!prefab) {
            engine::Log::Error(this, "item list {0} has no row template", GetGameObject().Name());
            return;
        }
        engine::GameObject* row = engine::Instantiate(*prefab, &root->GetTransform());
        auto* ui = row ? row->GetComponent<ArCategoryItemUI>() : nullptr;
        if (!ui) {
            engine::Log::Error(this, "the row template of item list {0} has no ArCategoryItemUI",
                               GetGameObject().Name());
            if (row) {
                // Detached at once, because an object whose destruction is requested can still be
                // found among its parent's children.
                row->GetTransform().SetParent(nullptr, false);
                GetWorld().Destroy(row);
            }
            return;
        }
        rowsByObject_[row] = ui;
        rowsChanged_ = true;
        ui->SetupCategoryItem(item, mainAppHandler, parentPage.Get(), listType);
    }
}

void ArCategoryItemList::SetupList(const std::shared_ptr<ArCategory>& category,
                                   engine::Component* mainAppHandler, bool clearExisting) {
    if (!category) return;
    if (categoryNameText) categoryNameText->text = category->GetLocalizedName();
    SetupList(category->items, mainAppHandler, clearExisting);
}

// Removes the children behind the first, whose place belongs to the header. Detaching a child
// lowers ChildCount immediately, which lets the loop end and keeps old rows from mixing with those
// added next.
void ArCategoryItemList::ClearRows() {
    engine::RectTransform* root = listRoot.Get();
    if (!root) return;
    engine::Transform& t = root->GetTransform();
    while (t.ChildCount() > 1) {
        engine::Transform* child = t.GetChild(1);
        // The cache is keyed by address, so the entry goes before the object does.
        rowsByObject_.erase(&child->GetGameObject());
        rowsChanged_ = true;
        child->SetParent(nullptr, false);
        GetWorld().Destroy(&child->GetGameObject());
    }
}

ArCategoryItemUI* ArCategoryItemList::GetCategoryItemRectTransform(
    const std::string& categoryItemName) const {
    // Asks for disabled rows too, so a row hidden by a search or by distance is still found.
    for (ArCategoryItemUI* row : Rows(true)) {
        if (row->CategoryItem && row->CategoryItem->name == categoryItemName) return row;
    }
    return nullptr;
}

// Finds a child's row component through a cache keyed by object address. A hit counts only if the
// stored component is still alive and sits on this very object, since a new object may have taken
// over an old address. Otherwise the component is looked up and the cache corrected. A child
// without one, such as a header, is not cached and gives null.
ArCategoryItemUI* ArCategoryItemList::RowOf(const engine::GameObject& child) const {
    auto it = rowsByObject_.find(&child);
    if (it != rowsByObject_.end()) {
        ArCategoryItemUI* row = it->second.Get();
        if (row && &row->GetGameObject() == &child) return row;
    }
    ArCategoryItemUI* row = child.GetComponent<ArCategoryItemUI>();
    if (row)
        rowsByObject_[&child] = row;
    else if (it != rowsByObject_.end())
        rowsByObject_.erase(it);
    return row;
}

// Collects the rows in child order, leaving out those about to be destroyed. Without
// includeDisabled, a hidden list root gives no rows at all, while rows that are merely out of view
// still count.
std::vector<ArCategoryItemUI*> ArCategoryItemList::Rows(bool includeDisabled) const {
    std::vector<ArCategoryItemUI*> rows;
    engine::RectTransform* root = listRoot.Get();
    if (!root) return rows;
    const engine::GameObject& rootObject = root->GetGameObject();
    if (!includeDisabled && !rootObject.ActiveInHierarchy()) return rows;
    rows.reserve(rootObject.Children().size());
    for (const auto& child : rootObject.Children()) {
        if (child->IsDestroyRequested()) continue;
        ArCategoryItemUI* row = RowOf(*child);
        if (row && (includeDisabled || Listed(*row))) rows.push_back(row);
    }
    return rows;
}

// ---- orderings ----------------------------------------------------------------------------

void ArCategoryItemList::SortByNameSearch(const std::string& search, bool includeDisabled) {
    // A row is shown if its lower-case name contains the whole search text or one of its tags
    // equals one of the words. For "red car" the name must contain "red car" in full, while the
    // tag "Car" is enough by itself. Rows keep their order; a row without an item is hidden.
    const std::string s = engine::ToLowerInvariant(search);
    const std::vector<std::string> words = SplitAtSpaces(s);
    // Catalogues repeat their tags, so each distinct tag is compared with the words once.
    std::unordered_map<std::string_view, bool> tagMatches;
    // The map's keys are views of the tag strings held by the items, so the tags must not change
    // while the loop runs.
    const auto tagMatchesAWord = [&](const std::string& tag) {
        auto [it, added] = tagMatches.try_emplace(tag, false);
        if (added) {
            for (const std::string& word : words) {
                if (engine::CultureEqualsIgnoreCase(tag, word)) {
                    it->second = true;
                    break;
                }
            }
        }
        return it->second;
    };
    for (ArCategoryItemUI* row : Rows(includeDisabled)) {
        bool shown = false;
        if (const ArCategoryItem* item = row->CategoryItem.get()) {
            shown = row->LowerCaseName().find(s) != std::string::npos;
            for (std::size_t i = 0; !shown && i < item->tags.size(); ++i)
                shown = tagMatchesAWord(item->tags[i]);
        }
        Show(*row, shown);
    }
    MoveHeaderFirst();
}

void ArCategoryItemList::ResetSort(bool includeDisabled) {
    engine::RectTransform* root = listRoot.Get();
    if (!root) return;
    // The rows first, in set-up order, then the other children as they were; the header is
    // then put back in front.
    std::vector<ArCategoryItemUI*> rows;
    std::vector<engine::Transform*> others;
    // Every child lands in one of the two lists, so order ends up complete, as ApplyOrder needs
    // it.
    Partition(includeDisabled, rows, others);
    // Being stable, the sort leaves rows with equal OriginalIndex in the order they have now.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const ArCategoryItemUI* a, const ArCategoryItemUI* b) {
                         return a->OriginalIndex < b->OriginalIndex;
                     });
    std::vector<engine::Transform*> order;
    order.reserve(rows.size() + others.size());
    for (ArCategoryItemUI* row : rows) {
        // Brings back rows that an earlier search or distance limit had hidden.
        Show(*row, true);
        order.push_back(&row->GetTransform());
    }
    order.insert(order.end(), others.begin(), others.end());
    ApplyOrder(order);
}

void ArCategoryItemList::SortByDistance(bool includeDisabled) {
    // Lists the rows with a location within the threshold, nearest first, and hides the others it
    // looks at. With includeDisabled false it looks only at rows still listed, so it narrows the
    // result of a name search run before it.
    const engine::LocationInfo here = LocationService::LastData();
    // Without options there is no limit. The threshold is compared with GetDistance, so it is in
    // the unit of kEarthRadiusKm.
    const float threshold = gpsOptions ? gpsOptions->GpsThresholdDistance : FLT_MAX;
    std::vector<ItemGpsDistance> listed;
    for (ArCategoryItemUI* row : Rows(includeDisabled)) {
        if (!row->CategoryItem || row->CategoryItem->gpsLocations.empty()) {
            Show(*row, false);
            continue;
        }
        Show(*row, true);
        // An item with several locations counts by its nearest one: 5.2, 0.8 and 3.1 give 0.8. The
        // x of a location is passed as latitude and the y as longitude.
        float d = FLT_MAX;
        for (const HighPrecisionPosition& location : row->CategoryItem->gpsLocations) {
            d = std::min(d, static_cast<float>(GetDistance(here.latitude, here.longitude,
                                                           location.x, location.y)));
        }
        if (d <= threshold) {
            row->SetCurrentDistance(d);
            listed.push_back({row, d});
        } else {
            Show(*row, false);
        }
    }
    std::stable_sort(listed.begin(), listed.end(),
                     [](const ItemGpsDistance& a, const ItemGpsDistance& b) {
                         return CompareDistances(a, b) < 0;
                     });
    // Every other child keeps its place in front of the listed rows, nearest first.
    engine::RectTransform* root = listRoot.Get();
    if (!root) return;
    std::unordered_set<const engine::Transform*> moved;
    moved.reserve(listed.size());
    for (const ItemGpsDistance& e : listed) moved.insert(&e.item->GetTransform());
    // With children H, A, B, C and listed rows C then A, the order becomes H, B, C, A.
    std::vector<engine::Transform*> order;
    order.reserve(root->GetGameObject().Children().size());
    for (const auto& child : root->GetGameObject().Children()) {
        if (!moved.count(&child->GetTransform())) order.push_back(&child->GetTransform());
    }
    for (const ItemGpsDistance& e : listed) order.push_back(&e.item->GetTransform());
    ApplyOrder(order);
}

void ArCategoryItemList::Partition(bool includeDisabled, std::vector<ArCategoryItemUI*>& rows,
                                   std::vector<engine::Transform*>& others) const {
    // Sorts each child into exactly one of the two lists, in child order. Rows not included, among
    // them those about to be destroyed, go to others, so both lists together still name every
    // child.
    engine::RectTransform* root = listRoot.Get();
    if (!root) return;
    const engine::GameObject& rootObject = root->GetGameObject();
    const bool rootShown = rootObject.ActiveInHierarchy();
    for (const auto& child : rootObject.Children()) {
        ArCategoryItemUI* row = RowOf(*child);
        const bool included =
            row && !child->IsDestroyRequested() && (includeDisabled || (rootShown && Listed(*row)));
        if (included)
            rows.push_back(row);
        else
            others.push_back(&child->GetTransform());
    }
}

// Expects each child of the list root once, and a list root that is set; the callers see to both.
// The header is rotated to the front while the rest keep their order: B, C, H, D becomes H, B, C,
// D.
void ArCategoryItemList::ApplyOrder(std::vector<engine::Transform*> order) {
    rowsChanged_ = true;
    if (engine::Transform* header = Header()) {
        auto it = std::find(order.begin(), order.end(), header);
        if (it != order.end()) std::rotate(order.begin(), it, it + 1);
    }
    engine::Transform& t = listRoot->GetTransform();
    // Works from the front, so places before i are final, and moving a child up to i shifts only
    // children behind it. A child already in place is left alone, so a list in the right order
    // causes no change in the hierarchy.
    for (std::size_t i = 0; i < order.size(); ++i) {
        const int index = static_cast<int>(i);
        if (t.GetChild(index) != order[i]) order[i]->SetSiblingIndex(index);
    }
}

// A configured header counts if it is a direct child of the list root; placed elsewhere it gives
// null, with no further search. If none is configured, the first child without a row component is
// taken.
engine::Transform* ArCategoryItemList::Header() const {
    engine::RectTransform* root = listRoot.Get();
    if (!root) return nullptr;
    engine::Transform& t = root->GetTransform();
    if (categoryNameItem) {
        engine::Transform* header = &categoryNameItem->GetTransform();
        return header->Parent() == &t ? header : nullptr;
    }
    for (int i = 0; i < t.ChildCount(); ++i) {
        engine::Transform* child = t.GetChild(i);
        if (!RowOf(child->GetGameObject())) return child;
    }
    return nullptr;
}

void ArCategoryItemList::MoveHeaderFirst() {
    rowsChanged_ = true;
    if (engine::Transform* header = Header()) {
        if (header->GetSiblingIndex() != 0) header->SetAsFirstSibling();
    }
}

// Great-circle distance by the haversine formula, from degrees to the unit of the radius. For one
// degree of longitude on the equator, a is about 0.0000762 and the angle about 0.01745 radians,
// which is some 111 km for a radius of 6371 km.
double ArCategoryItemList::GetDistance(double lat1, double lon1, double lat2, double lon2) {
    const double phi1 = DegreesToRadians(lat1);
    const double phi2 = DegreesToRadians(lat2);
    const double dPhi = DegreesToRadians(lat2 - lat1);
    const double dLambda = DegreesToRadians(lon2 - lon1);
    const double sPhi = std::sin(dPhi / 2.0);
    const double sLambda = std::sin(dLambda / 2.0);
    const double a = sPhi * sPhi + std::cos(phi1) * std::cos(phi2) * sLambda * sLambda;
    // atan2 of the two roots gives half the central angle, hence the factor 2.
    return 2.0 * std::atan2(std::sqrt(a), std::sqrt(1.0 - a)) * static_cast<double>(kEarthRadiusKm);
}

double ArCategoryItemList::DegreesToRadians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

int ArCategoryItemList::CompareDistances(const ItemGpsDistance& a, const ItemGpsDistance& b) {
    if (a.distance < b.distance) return -1;
    if (a.distance > b.distance) return 1;
    return 0;
}

// ---- per frame ----------------------------------------------------------------------------

double ArCategoryItemList::Now() const {
    return GetTime().RealtimeSinceStartup();
}

bool ArCategoryItemList::ShouldUpdateIntervalGps() const {
    // A lastGpsUpdate of minus infinity makes the difference infinite, so the update is due
    // whatever the interval.
    return Now() - lastGpsUpdate >= static_cast<double>(gpsUpdateInterval);
}

bool ArCategoryItemList::ShoudUpdateManualGps() const {
    // A list without a toggle counts as switched off.
    const CustomToggle* toggle = gpsToggle.Get();
    return toggle && toggle->ToggleValue();
}

void ArCategoryItemList::SearchPatternChanged(std::string search) {
    // Has to look at the old pattern before it is replaced: an empty one means a search is just
    // beginning. Later changes, clearing included, wait for searchDelay. With a delay of 0.5, "a"
    // is searched at the next chance, and "ab" half a second after it was typed.
    lastSearchInputTime = currentSearchPattern.empty() ? kLongAgo : Now();
    currentSearchPattern = std::move(search);
}

void ArCategoryItemList::Update() {
    if (myCanvas && !myCanvas->Enabled()) {
        // Nothing is refreshed while the canvas is off, and a location refresh, where one applies,
        // is due as soon as it is on again.
        lastGpsUpdate = -std::numeric_limits<double>::infinity();
        return;
    }
    // The routine applies the search text as well as the distance, so the current pattern is
    // marked as handled here; otherwise the delayed search below would run it a second time. The
    // routine itself stamps lastGpsUpdate.
    if (ShouldUpdateIntervalGps() &&
        (listType == CategoryItemListType::GPS || ShoudUpdateManualGps())) {
        StopGpsRoutine();
        lastSearchInputTime = Now();
        lastSearchPattern = currentSearchPattern;
        gpsEnableRoutine = StartRoutine(SortOnGpsEnable());
        return;
    }
    // Typing something and returning to the last searched text before the delay is over starts no
    // search.
    if (SameText(lastSearchPattern, currentSearchPattern)) return;
    if (Now() - lastSearchInputTime < static_cast<double>(searchDelay)) return;
    lastSearchPattern = currentSearchPattern;
    SortLogic();
}

void ArCategoryItemList::SortLogic() {
    if (lastSearchPattern.empty()) {
        if (ShoudUpdateManualGps())
            SortByDistance(true);
        else
            ResetSort(true);
        return;
    }
    // The search looks at all rows, then the distance sort at those it left listed. The reverse
    // order would not do, since the search would show matches again that distance had hidden.
    SortByNameSearch(lastSearchPattern, true);
    if (ShoudUpdateManualGps()) SortByDistance(false);
}

// ---- the rows near the viewport -----------------------------------------------------------

void ArCategoryItemList::Show(ArCategoryItemUI& row, bool shown) {
    // A filter's decision replaces the window's: with the mark cleared, the active flag alone says
    // whether the row is listed, until the window marks it again.
    row.outOfView_ = false;
    row.GetGameObject().SetActive(shown);
    rowsChanged_ = true;
}

// True for rows the filters want shown: those that are active, and those the window switched off
// for being out of view.
bool ArCategoryItemList::Listed(const ArCategoryItemUI& row) {
    return row.outOfView_ || row.GetGameObject().ActiveSelf();
}

void ArCategoryItemList::LateUpdate() {
    UpdateWindow();
}

// Undoes the window: rows it switched off come back, the layout group gets its own padding back
// and the state is reset. windowRoot_ must still name the old root, so UpdateWindow calls this
// before replacing it. Rows destroyed in the meantime give null and are passed over.
void ArCategoryItemList::CloseWindow() {
    for (const engine::Ref<ArCategoryItemUI>& ref : window_.rows) {
        ArCategoryItemUI* row = ref.Get();
        if (row && row->outOfView_) {
            row->outOfView_ = false;
            row->GetGameObject().SetActive(true);
        }
    }
    // basePadding holds a saved value only while the window is open; without this test an unset
    // one would overwrite the group's padding.
    if (window_.open) {
        if (engine::RectTransform* root = windowRoot_.Get()) {
            if (engine::LayoutGroup* group = root->Parts().layoutGroup)
                group->padding = window_.basePadding;
        }
    }
    window_ = {};
}

// Keeps active the listed rows in a band around the viewport, and makes up for the others with
// padding above and below, so the content keeps its height. It needs an enabled vertical layout
// group on the list root and a viewport rectangle on the root's parent, and it treats the rows as
// equally high.
void ArCategoryItemList::UpdateWindow() {
    engine::RectTransform* root = listRoot.Get();
    if (root != windowRoot_.Get()) {
        CloseWindow();
        windowRoot_ = root;
        rowsChanged_ = true;
    }
    if (!root || !root->GetGameObject().ActiveInHierarchy()) return;
    const engine::GameObject& rootObject = root->GetGameObject();
    engine::LayoutGroup* group = root->Parts().layoutGroup;
    const engine::GameObject* viewportObject = rootObject.Parent();
    const engine::RectTransform* viewport =
        viewportObject ? engine::RectOf(*viewportObject) : nullptr;
    if (!group || !group->IsVertical() || !group->Enabled() || !viewport) {
        CloseWindow();
        return;
    }
    // The child count also catches children added or removed without rowsChanged_ being set.
    if (rowsChanged_ || rootObject.Children().size() != window_.childCount) {
        // The listed rows in order. Rows stacked after other children (only a header in
        // front is allowed) would not sit where the window expects: no window then.
        std::vector<engine::Ref<ArCategoryItemUI>> rows;
        rows.reserve(rootObject.Children().size());
        bool stacked = true;
        for (const auto& child : rootObject.Children()) {
            if (child->IsDestroyRequested()) continue;
            ArCategoryItemUI* row = RowOf(*child);
            if (row) {
                if (Listed(*row)) rows.emplace_back(row);
            } else if (!rows.empty() && child->ActiveSelf()) {
                stacked = false;
            }
        }
        if (!stacked) {
            CloseWindow();
            // Stored after CloseWindow, which resets window_. With the count kept and the flag
            // cleared, later frames find an empty row list and stop early until something changes.
            window_.childCount = rootObject.Children().size();
            rowsChanged_ = false;
            return;
        }
        window_.rows = std::move(rows);
        window_.childCount = rootObject.Children().size();
        // An empty band from 0 to -1 cannot equal a computed one, so rows and padding are set anew
        // below. open and basePadding are kept, because the group's padding may still contain the
        // window's additions.
        window_.first = 0;
        window_.last = -1;
        window_.stride = 0.f;
        rowsChanged_ = false;
    }
    const int count = static_cast<int>(window_.rows.size());
    if (count == 0) return;

    // The height of a row: the first active one from the window's start, as last laid out.
    float height = 0.f;
    for (int i = std::max(window_.first, 0); i < count; ++i) {
        const ArCategoryItemUI* row = window_.rows[static_cast<std::size_t>(i)].Get();
        if (!row || !row->GetGameObject().ActiveSelf()) continue;
        if (const engine::RectTransform* r = engine::RectOf(row->GetGameObject()))
            height = r->GetRect().height;
        break;
    }
    // Without an active row that has been laid out there is no height to reckon with; a later
    // frame tries again.
    if (height <= 0.f) return;
    const float stride = height + group->spacing;

    // Where the first row starts, from the content's top edge (the header above it).
    const std::array<int, 4>& base = window_.open ? window_.basePadding : group->padding;
    // Index 2 is the top padding. While the window is open the group's own value includes the
    // space for hidden rows, so the saved one is read instead.
    float rowsTop = static_cast<float>(base[2]);
    for (const auto& child : rootObject.Children()) {
        // Only children in front of the first row push the rows down.
        if (RowOf(*child)) break;
        if (!child->ActiveSelf() || child->IsDestroyRequested()) continue;
        const engine::RectTransform* r = engine::RectOf(*child);
        if (r) rowsTop += r->GetRect().height + group->spacing;
    }

    // The band to keep: the viewport and one viewport's height above and below it, measured
    // from the content's top edge downwards.
    const engine::Rect content = root->ScreenRect();
    const engine::Rect view = viewport->ScreenRect();
    // Screen units per local unit, measured along a step of one in y. It converts the screen
    // rectangles below into the local lengths that heights, spacing and padding use.
    const float scale = root->LocalToScreen({0.f, 1.f}).y - root->LocalToScreen({0.f, 0.f}).y;
    if (scale <= 0.f || view.height <= 0.f) return;
    // How far the viewport's top edge lies below the content's; it grows as the list is scrolled
    // down.
    const float viewTop = (content.Max().y - view.Max().y) / scale;
    const float viewHeight = view.height / scale;
    // With viewTop 1000, viewHeight 500, rowsTop 50 and stride 110, the band runs from 450 to
    // 1950, which gives rows 4 to 17.
    const float bandTop = viewTop - viewHeight - rowsTop;
    const float bandBottom = viewTop + 2.f * viewHeight - rowsTop;
    // At the top of the list bandTop is negative and becomes row 0. last is held at first or
    // above, so the band keeps at least one row, from which the height can be read next time.
    const int first = std::clamp(static_cast<int>(std::floor(bandTop / stride)), 0, count - 1);
    const int last =
        std::clamp(static_cast<int>(std::floor(bandBottom / stride)), first, count - 1);
    // Scrolling within the same rows leaves hierarchy and padding untouched.
    if (first == window_.first && last == window_.last && stride == window_.stride) return;

    for (int i = 0; i < count; ++i) {
        ArCategoryItemUI* row = window_.rows[static_cast<std::size_t>(i)].Get();
        if (!row) continue;
        const bool near = i >= first && i <= last;
        if (near && row->outOfView_) {
            row->outOfView_ = false;
            row->GetGameObject().SetActive(true);
        } else if (!near && !row->outOfView_) {
            // The mark goes with the deactivation, so Listed still counts the row and the filters
            // do not take it for hidden.
            row->outOfView_ = true;
            row->GetGameObject().SetActive(false);
        }
    }
    // Saved once, before the first addition, as it is what CloseWindow restores.
    if (!window_.open) {
        window_.basePadding = group->padding;
        window_.open = true;
    }
    // Starts from the saved padding each time, or the additions would pile up. For rows 4 to 17 of
    // 40 with stride 110, the top gains 4 * 110 = 440 and the bottom 22 * 110 = 2420.
    group->padding = window_.basePadding;
    group->padding[2] += static_cast<int>(std::lround(static_cast<float>(first) * stride));
    group->padding[3] +=
        static_cast<int>(std::lround(static_cast<float>(count - 1 - last) * stride));
    window_.first = first;
    window_.last = last;
    window_.stride = stride;
}

// ---- distance updates ---------------------------------------------------------------------

void ArCategoryItemList::TintGps(bool on) {
    if (gpsSettingsImage) gpsSettingsImage->color = on ? gpsOnColor : gpsOffColor;
}

// Keeps two location routines from running side by side. The location service is left as it is,
// and the next routine carries on from its present state.
void ArCategoryItemList::StopGpsRoutine() {
    if (gpsEnableRoutine) StopRoutine(gpsEnableRoutine);
    gpsEnableRoutine = {};
}

// Brings the location service up, waits for it across frames, applies search and distance, and
// stops the service again. A service that is already initializing or running, perhaps from an
// interrupted run, is used without a new start.
engine::Routine ArCategoryItemList::SortOnGpsEnable() {
    // Stamped before the wait, so the interval counts from the start of a refresh and not from its
    // end.
    lastGpsUpdate = Now();
    const LocationServiceStatus status = LocationService::Status();
    if (status == LocationServiceStatus::Stopped || status == LocationServiceStatus::Failed)
        LocationService::Start(kDesiredAccuracyMetres, kUpdateDistanceMetres);
    if (gpsInitializingIndicator) gpsInitializingIndicator->SetActive(true);
    TintGps(false);
    if (MessagePanel* panel = messagePanel.Get()) {
        if (!panel->IsOpen() && !LocationService::IsEnabledByUser())
            panel->Open(LanguageManager::GetText(kGpsUserDisabledMessage));
    }

    while (LocationService::Status() == LocationServiceStatus::Initializing) {
        // Fetched anew on each pass, since the indicator may be destroyed while the routine is
        // suspended. The angle comes to one full turn per second.
        if (engine::GameObject* indicator = gpsInitializingIndicator.Get())
            indicator->GetTransform().Rotate({0.f, 0.f, -360.f * GetTime().DeltaTime()});
        co_await engine::NextFrame();
    }

    if (engine::GameObject* indicator = gpsInitializingIndicator.Get()) {
        // glm::quat takes w first, so this is the identity rotation, and the indicator starts
        // upright next time.
        indicator->GetTransform().SetLocalRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
        indicator->SetActive(false);
    }
    // The name filter goes first. The distance sort then stays within its matches if there is a
    // search text; without one it looks at all rows, so rows that were too far away last time can
    // return.
    if (!lastSearchPattern.empty()) SortByNameSearch(lastSearchPattern, true);

    if (LocationService::Status() == LocationServiceStatus::Running) {
        TintGps(true);
        SortByDistance(lastSearchPattern.empty());
    } else if (CustomToggle* toggle = gpsToggle.Get()) {
        // The service is not running, so distance mode is switched off. Unless the list is of the
        // GPS type, this also ends the repeated attempts from Update.
        if (toggle->ToggleValue()) toggle->SetToggle(false);
    }
    // The service runs for one reading at a time; the next refresh starts it again.
    LocationService::Stop();
    gpsEnableRoutine = {};
}

// Switching off stops the service and returns to the plain search result, or to set-up order if
// there is no search text. Switching on sorts at once, without waiting for the interval, and
// replaces a routine still under way. A list without a toggle starts a sort on each call.
void ArCategoryItemList::ToggleGpsMode() {
    CustomToggle* toggle = gpsToggle.Get();
    if (toggle && toggle->ToggleValue()) {
        toggle->SetToggle(false);
        TintGps(false);
        const LocationServiceStatus status = LocationService::Status();
        if (status == LocationServiceStatus::Initializing ||
            status == LocationServiceStatus::Running)
            LocationService::Stop();
        if (!lastSearchPattern.empty())
            SortByNameSearch(lastSearchPattern, true);
        else
            ResetSort(true);
        return;
    }
    if (toggle) toggle->SetToggle(true);
    StopGpsRoutine();
    gpsEnableRoutine = StartRoutine(SortOnGpsEnable());
}

// The value passed in is not needed, because SortByDistance reads the threshold from gpsOptions.
// Turning the toggle on and making the refresh due lets the next Update sort with it.
void ArCategoryItemList::GpsDistanceThresholdChanged(float /*newVal*/) {
    if (myCanvas && !myCanvas->Enabled()) return;
    if (CustomToggle* toggle = gpsToggle.Get()) {
        if (!toggle->ToggleValue()) toggle->SetToggle(true);
    }
    lastGpsUpdate = -std::numeric_limits<double>::infinity();
}

void ArCategoryItemList::PageClosed(Page* closedPage) {
    // closedPage is tested first so that an unset parentPage does not match a null page.
    if (deleteOnClose && closedPage && parentPage == closedPage) ClearRows();
}

void ArCategoryItemList::Describe(engine::TypeBuilder<ArCategoryItemList>& t) {
    // The strings are the names by which scene and template files set these fields and wire these
    // methods, so they must stay the same when a member is renamed.
    t.Field("listType", &ArCategoryItemList::listType)
        .Field("gpsOptions", &ArCategoryItemList::gpsOptions)
        .Field("categoryItemUIPrefab", &ArCategoryItemList::categoryItemUIPrefab)
        .Field("listRoot", &ArCategoryItemList::listRoot)
        .Field("categoryNameText", &ArCategoryItemList::categoryNameText)
        .Field("categoryNameItem", &ArCategoryItemList::categoryNameItem)
        .Field("gpsSettingsImage", &ArCategoryItemList::gpsSettingsImage)
        .Field("gpsToggle", &ArCategoryItemList::gpsToggle)
        .Field("gpsInitializingIndicator", &ArCategoryItemList::gpsInitializingIndicator)
        .Field("gpsOnColor", &ArCategoryItemList::gpsOnColor)
        .Field("gpsOffColor", &ArCategoryItemList::gpsOffColor)
        .Field("deleteOnClose", &ArCategoryItemList::deleteOnClose)
        .Field("pageHandler", &ArCategoryItemList::pageHandler)
        .Field("parentPage", &ArCategoryItemList::parentPage)
        .Field("messagePanel", &ArCategoryItemList::messagePanel)
        .Field("searchDelay", &ArCategoryItemList::searchDelay)
        .Field("gpsUpdateInterval", &ArCategoryItemList::gpsUpdateInterval)
        .Field("myCanvas", &ArCategoryItemList::myCanvas)
        .Method("SearchPatternChanged", &ArCategoryItemList::SearchPatternChanged)
        .Method("ToggleGpsMode", &ArCategoryItemList::ToggleGpsMode);
}

}  // namespace vireo
