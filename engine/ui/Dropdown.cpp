/*
 * Keeps a chosen index with its caption and builds the option list as a temporary tree of objects
 * when opened. Both setters pass through Set, which clamps, refreshes the caption and then
 * notifies if asked to. Show creates a separate root canvas holding a blocker and one row per
 * option; clicks on these come back through their owner Ref to SetValue and Hide. overlay_ is the
 * shared state: it is set while the list is open and cleared by Hide, which also runs on disable
 * and destroy.
 */
#include "engine/ui/Dropdown.h"

#include <fmt/core.h>
#include <algorithm>

#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiNode.h"

namespace engine {
namespace {

// Drawn above every other canvas.
constexpr int kOverlaySortingOrder = 30000;

class DropdownItem final : public Component, public IPointerClickHandler {
public:
    Ref<Dropdown> owner;
    int index = 0;
    void OnPointerClick(const PointerEventData&) override {
        if (Dropdown* d = owner.Get()) {
            d->SetValue(index);
            d->Hide();
        }
    }
};

class DropdownBlocker final : public Component, public IPointerClickHandler {
public:
    Ref<Dropdown> owner;
    void OnPointerClick(const PointerEventData&) override {
        if (Dropdown* d = owner.Get()) d->Hide();
    }
};

// Anchored to opposite corners of the parent with no extra size, so the rectangle follows the
// parent's size.
RectTransform* AddStretched(GameObject& o) {
    auto* r = o.AddComponent<RectTransform>();
    r->anchorMin = {0.f, 0.f};
    r->anchorMax = {1.f, 1.f};
    r->sizeDelta = {0.f, 0.f};
    return r;
}

}  // namespace

void Dropdown::SetValue(int index) {
    Set(index, true);
}

void Dropdown::SetValueWithoutNotify(int index) {
    Set(index, false);
}

void Dropdown::Set(int index, bool notify) {
    // The empty case is apart because clamp needs an upper bound that is not below the lower one.
    // With three options, 7 becomes 2 and -1 becomes 0.
    index = options.empty() ? 0 : std::clamp(index, 0, static_cast<int>(options.size()) - 1);
    const bool changed = index != value;
    value = index;
    // Runs even when the index is unchanged, since the option texts may have changed, and before
    // the event, so that listeners find the caption up to date.
    RefreshShownValue();
    if (changed && notify) onValueChanged.Invoke(Value(value));
}

void Dropdown::RefreshShownValue() {
    TextBase* caption = captionText.Get();
    if (!caption) return;
    // value and options are public and can be edited apart, so the index is checked here again;
    // out of range shows an empty caption.
    const bool inRange = value >= 0 && value < static_cast<int>(options.size());
    caption->text = inRange ? options[static_cast<std::size_t>(value)] : std::string();
}

void Dropdown::ClearOptions() {
    options.clear();
    value = 0;
    RefreshShownValue();
}

void Dropdown::OnPointerClick(const PointerEventData&) {
    if (!IsInteractable()) return;
    IsExpanded() ? Hide() : Show();
}

void Dropdown::Show() {
    if (IsExpanded() || !IsActiveAndEnabled()) return;
    const RectTransform* own = RectOf(GetGameObject());
    const Canvas* canvas = GetGameObject().GetComponentInParent<Canvas>();
    if (!own || !canvas) return;
    const Canvas* root = canvas->RootCanvas();
    // The drop-down's own rectangle, not that of captionText; it sets the list's place, width and
    // default row height.
    const Rect caption = own->ScreenRect();

    World& world = GetWorld();
    GameObject* overlay = world.CreateObject("Dropdown Overlay");
    overlay->AddComponent<Canvas>()->sortingOrder = kOverlaySortingOrder;
    // The overlay has no parent and is therefore its own root canvas, so it needs the same scaler
    // settings for its units to match those of the drop-down's canvas.
    if (const auto* scaler = root->GetGameObject().GetComponent<CanvasScaler>()) {
        auto* copy = overlay->AddComponent<CanvasScaler>();
        copy->uiScaleMode = scaler->uiScaleMode;
        copy->referenceResolution = scaler->referenceResolution;
        copy->screenMatchMode = scaler->screenMatchMode;
        copy->matchWidthOrHeight = scaler->matchWidthOrHeight;
        copy->scaleFactor = scaler->scaleFactor;
        copy->referencePixelsPerUnit = scaler->referencePixelsPerUnit;
        copy->defaultSpriteDpi = scaler->defaultSpriteDpi;
    }
    overlay->AddComponent<GraphicRaycaster>();
    overlay_ = overlay;
    const UiNode canvasNode = ComputeNode(*overlay);

    GameObject* blocker = world.CreateObject("Blocker", &overlay->GetTransform());
    AddStretched(*blocker);
    // Fully transparent, but still an image that touches can hit.
    blocker->AddComponent<Image>()->color = {0.f, 0.f, 0.f, 0.f};
    blocker->AddComponent<DropdownBlocker>()->owner = this;

    // Turns screen lengths into interface units: at a scale of 2, a drop-down 120 high gives rows
    // of 60. A scale of 0 is replaced by 1 to keep the division finite.
    const float scale = canvasNode.map.scale.y != 0.f ? canvasNode.map.scale.y : 1.f;
    const float rowHeight = itemHeight > 0.f ? itemHeight : caption.height / scale;
    const float width = caption.width / scale;
    // The list looks like the drop-down: its rows take the colour of the drop-down's own image
    // and their labels the caption's colour, size and alignment, so they read as the caption does.
    const auto* ownImage = GetGameObject().GetComponent<Image>();
    const Color rowColor = ownImage ? ownImage->color : Color{};
    const TextBase* captionLook = captionText.Get();
    GameObject* list = world.CreateObject("Dropdown List", &overlay->GetTransform());
    auto* listRect = list->AddComponent<RectTransform>();
    listRect->anchorMin = listRect->anchorMax = {0.f, 0.f};
    // The list hangs by its top left corner from the lower left corner of the drop-down. The
    // position is taken relative to the canvas's lower left corner, where the anchors lie.
    listRect->pivot = {0.f, 1.f};
    listRect->anchoredPosition = canvasNode.map.Inverse(caption.Min()) - canvasNode.rect.Min();
    listRect->sizeDelta = {width, rowHeight * static_cast<float>(options.size())};
    list->AddComponent<Image>()->color = rowColor;
    for (std::size_t i = 0; i < options.size(); ++i) {
        GameObject* item =
            world.CreateObject(fmt::format("Item {}: {}", i, options[i]), &list->GetTransform());
        auto* r = item->AddComponent<RectTransform>();
        r->anchorMin = {0.f, 1.f};
        r->anchorMax = {1.f, 1.f};
        r->pivot = {0.5f, 1.f};
        r->sizeDelta = {0.f, rowHeight};
        // Rows are stacked downwards from the top edge: at a height of 60 they sit at 0, -60 and
        // -120.
        r->anchoredPosition = {0.f, -rowHeight * static_cast<float>(i)};
        item->AddComponent<Image>()->color = rowColor;
        auto* handler = item->AddComponent<DropdownItem>();
        handler->owner = this;
        handler->index = static_cast<int>(i);
        GameObject* label = world.CreateObject("Item Label", &item->GetTransform());
        AddStretched(*label);
        auto* text = label->AddComponent<Text>();
        text->text = options[i];
        text->raycastTarget = false;
        if (captionLook) {
            text->color = captionLook->color;
            text->fontSize = captionLook->fontSize;
            text->alignment = captionLook->alignment;
        }
        if (static_cast<int>(i) == value) {
            GameObject* mark = world.CreateObject("Item Checkmark", &item->GetTransform());
            auto* m = mark->AddComponent<RectTransform>();
            m->anchorMin = m->anchorMax = {0.f, 0.5f};
            m->sizeDelta = {rowHeight * 0.5f, rowHeight * 0.5f};
            m->anchoredPosition = {rowHeight * 0.5f, 0.f};
            auto* markImage = mark->AddComponent<Image>();
            markImage->raycastTarget = false;
            if (captionLook) markImage->color = captionLook->color;
        }
    }
}

void Dropdown::Hide() {
    GameObject* overlay = overlay_.Get();
    // Cleared first, so IsExpanded is false at once and a repeated call, such as OnDestroy after
    // OnDisable, finds nothing to do.
    overlay_ = nullptr;
    if (!overlay) return;
    overlay->SetActive(false);  // gone from the screen now, destroyed at the end of the frame
    GetWorld().Destroy(overlay);
}

void Dropdown::AppendDumpState(std::string& out) const {
    Selectable::AppendDumpState(out);
    const bool inRange = value >= 0 && value < static_cast<int>(options.size());
    out += fmt::format(
        ", value {} {}", value,
        QuoteForDump(inRange ? options[static_cast<std::size_t>(value)] : std::string()));
    if (IsExpanded()) out += ", open";
}

void Dropdown::Describe(TypeBuilder<Dropdown>& t) {
    t.Base<Selectable>()
        .Field("options", &Dropdown::options)
        .Field("value", &Dropdown::value)
        .Field("captionText", &Dropdown::captionText)
        .Field("itemHeight", &Dropdown::itemHeight)
        .Field("onValueChanged", &Dropdown::onValueChanged)
        .Method("SetValue", &Dropdown::SetValue)
        .Method("SetValueWithoutNotify", &Dropdown::SetValueWithoutNotify)
        .Method("Show", &Dropdown::Show)
        .Method("Hide", &Dropdown::Hide)
        .Method("RefreshShownValue", &Dropdown::RefreshShownValue);
}

}  // namespace engine
