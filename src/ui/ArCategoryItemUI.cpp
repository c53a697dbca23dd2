/*
 * Fills one list row from a catalogue item and keeps its cover image and download spinner in step
 * with the item's cover download. SetupCategoryItem binds the item, resets the row's parts and
 * creates a CoverDownloadHandler; Update then drives that handler frame by frame and copies its
 * result to the image. The distance stays hidden until SetCurrentDistance supplies one. When the
 * owning page closes or the row is destroyed, the handler is disposed.
 */
#include "src/ui/ArCategoryItemUI.h"

#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Screen.h"
#include "engine/text/NumberFormat.h"
#include "engine/text/TextCompare.h"
#include "src/catalogue/ArCategoryItem.h"
#include "src/ui/CategoryItemCommands.h"
#include "src/ui/Page.h"
#include "src/ui/PageHandler.h"

namespace vireo {
namespace {

// Does nothing for an unset reference, so a row may lack some of these optional objects.
void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.Get()) o->SetActive(shown);
}

// One clockwise turn per second about the forward axis.
void Spin(engine::GameObject& spinner, float deltaTime) {
    // Scaling by the frame time keeps the speed independent of frame rate: a 0.25 s frame turns it
    // by 90 degrees.
    spinner.GetTransform().Rotate({0.f, 0.f, -360.f * deltaTime});
}

}  // namespace

// May be called again on the same row to bind another item. A null item returns before anything is
// changed, so the row keeps its earlier content.
void ArCategoryItemUI::SetupCategoryItem(
    std::shared_ptr<ArCategoryItem> item, engine::Component* appHandler, Page* owner,
    ArCategoryItemList::CategoryItemListType visualizationMode) {
    using Type = ArCategoryItemList::CategoryItemListType;
    if (!item) return;
    // The subscription is made on the first setup only, and the handler used is remembered so that
    // OnDestroy unsubscribes from that same object.
    if (!initialized) {
        initialized = true;
        if (PageHandler* pages = PageHandler::Instance.Get()) {
            pages->pageClosed.Add(this, &ArCategoryItemUI::PageClosed);
            subscribedPages_ = pages;
        }
    }
    GetGameObject().SetName(item->name);
    // The row must already be in its place under its parent here, since this index records its
    // setup order.
    OriginalIndex = GetTransform().GetSiblingIndex();
    mainAppHandler = appHandler;
    ownerPage = owner;
    CategoryItem = item;

    switch (visualizationMode) {
        case Type::Default:
        case Type::GPS:
        case Type::Favourite:
            Show(couponCounterObject, false);
            Show(couponMessageObject, false);
            Show(couponAvailableObject, false);
            break;
        case Type::Coupon:
            Show(couponCounterObject, true);
            Show(couponMessageObject, true);
            Show(couponAvailableObject, false);
            Show(distanceObject, false);
            break;
    }

    if (categoryItemNameText) categoryItemNameText->text = item->LocalizedCategoryItemName();
    if (categoryItemAddressText) {
        categoryItemAddressText->GetGameObject().SetActive(!item->categoryItemAddress.empty());
        categoryItemAddressText->text = item->categoryItemAddress;
    }
    // Applies in each mode, so a reused row doesn't show the distance of its previous item.
    Show(divisor, false);
    Show(distanceObject, false);
    if (couponCounterText) couponCounterText->text = "N/A";

    // The old download is disposed before its successor is created. A sprite left from the
    // previous item is cleared by Update while the new handler shows no cover.
    if (coverDownloadHandler) coverDownloadHandler->Dispose();
    coverDownloadHandler = std::make_unique<CoverDownloadHandler>(*item, this);
    Show(downloadStatus, true);
}

void ArCategoryItemUI::Update() {
    if (!coverDownloadHandler) return;
    if (Page* page = ownerPage.Get()) {
        // While the page's canvas is disabled, neither the download state nor the spinner
        // advances.
        if (page->pageCanvas && !page->pageCanvas->Enabled()) return;
    }
    coverDownloadHandler->ProcessState();
    engine::Image* image = categoryItemImage.Get();
    if (coverDownloadHandler->IsShowingCover()) {
        // Assigns the sprite only when the texture differs, so a settled cover isn't set again
        // each frame.
        if (image && image->sprite != coverDownloadHandler->CoverTexture) {
            ShowCover(coverDownloadHandler->CoverTexture);
            return;
        }
    } else if (image && image->sprite) {
        // The handler has released the cover: its texture is unloaded, so the image lets go
        // of it too and the spinner shows until the cover is back.
        ShowCover(nullptr);
    }
    if (engine::GameObject* spinner = downloadStatus.Get()) Spin(*spinner, GetTime().DeltaTime());
}

void ArCategoryItemUI::ShowCover(const std::shared_ptr<engine::Texture>& texture) {
    if (engine::Image* image = categoryItemImage.Get()) image->sprite = texture;
    Show(downloadStatus, texture == nullptr);
}

void ArCategoryItemUI::SetCurrentDistance(float km) {
    Show(divisor, true);
    Show(distanceObject, true);
    // One decimal is kept, so 2.34 becomes "2.3 Km".
    if (distanceText) distanceText->text = engine::FormatNumber(km, "0.0") + " Km";
}

void ArCategoryItemUI::CategoryItemClicked() {
    // The cast gives null when the handler is gone or doesn't implement CategoryItemCommands, and
    // the tap is then ignored.
    if (auto* commands = dynamic_cast<CategoryItemCommands*>(mainAppHandler.Get()))
        commands->OpenCategoryItemStorePage(CategoryItem);
}

void ArCategoryItemUI::PageClosed(Page* closedPage) {
    // The notification arrives for other pages too, so only the row's own page counts.
    if (closedPage && ownerPage == closedPage && coverDownloadHandler) {
        coverDownloadHandler->Dispose();
        // Cleared here because Update returns early once the canvas is disabled and might not get
        // to it.
        if (categoryItemImage && categoryItemImage->sprite) ShowCover(nullptr);
    }
}

bool ArCategoryItemUI::IsVisible() const {
    if (!GetGameObject().ActiveInHierarchy()) return false;
    const engine::RectTransform* rect = myRectTransform.Get();
    if (!rect) rect = engine::RectOf(GetGameObject());
    if (!rect) return false;
    const glm::vec2 screen = engine::Screen::Size();
    // One corner on the screen is enough, edges included: on a 1080 by 1920 screen, a corner at
    // (0, 1920) counts.
    for (const glm::vec2& corner : rect->GetWorldCorners()) {
        if (corner.x >= 0.f && corner.y >= 0.f && corner.x <= screen.x && corner.y <= screen.y)
            return true;
    }
    return false;
}

std::string ArCategoryItemUI::VisibilityItemName() const {
    return CategoryItem ? CategoryItem->name : std::string();
}

// Lowercases again only when the localised name has changed, which keeps repeated searches cheap.
// The returned reference is to a cached member, so a later call can change its text.
const std::string& ArCategoryItemUI::LowerCaseName() const {
    std::string name = CategoryItem ? CategoryItem->LocalizedCategoryItemName() : std::string();
    if (name != shownName_) {
        lowerName_ = engine::ToLowerInvariant(name);
        shownName_ = std::move(name);
    }
    return lowerName_;
}

void ArCategoryItemUI::OnDestroy() {
    if (initialized) {
        if (PageHandler* pages = subscribedPages_.Get())
            pages->pageClosed.Remove(this, &ArCategoryItemUI::PageClosed);
    }
    if (coverDownloadHandler) coverDownloadHandler->Dispose();
}

void ArCategoryItemUI::Describe(engine::TypeBuilder<ArCategoryItemUI>& t) {
    // Only the row's parts and the tap method are registered; state set by SetupCategoryItem, such
    // as CategoryItem and OriginalIndex, is not.
    t.Field("couponAvailableObject", &ArCategoryItemUI::couponAvailableObject)
        .Field("couponCounterObject", &ArCategoryItemUI::couponCounterObject)
        .Field("couponMessageObject", &ArCategoryItemUI::couponMessageObject)
        .Field("distanceObject", &ArCategoryItemUI::distanceObject)
        .Field("divisor", &ArCategoryItemUI::divisor)
        .Field("couponCounterText", &ArCategoryItemUI::couponCounterText)
        .Field("distanceText", &ArCategoryItemUI::distanceText)
        .Field("categoryItemNameText", &ArCategoryItemUI::categoryItemNameText)
        .Field("categoryItemAddressText", &ArCategoryItemUI::categoryItemAddressText)
        .Field("categoryItemImage", &ArCategoryItemUI::categoryItemImage)
        .Field("myRectTransform", &ArCategoryItemUI::myRectTransform)
        .Field("downloadStatus", &ArCategoryItemUI::downloadStatus)
        .Method("CategoryItemClicked", &ArCategoryItemUI::CategoryItemClicked);
}

}  // namespace vireo
