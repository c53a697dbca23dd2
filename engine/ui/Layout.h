#pragma once
// Automatic layout. A vertical or horizontal layout group stacks its active children (those
// whose LayoutElement does not ignore layout) with padding, spacing and alignment, sizing
// them from their minimum, preferred and flexible sizes when it controls their size. A
// ContentSizeFitter sizes its own rectangle to its content (for a scroll view's content).
// Root canvases run the pass at the Render step of a frame when something it reads has changed
// (see LayoutSignature), so a frame where nothing changed costs one walk of the active tree
// and no layout; Canvas::ForceUpdate runs it now.
//
//   auto* list = content->AddComponent<engine::VerticalLayoutGroup>();
//   list->spacing = 10;
//   list->childForceExpandHeight = false;
//   auto* fit = content->AddComponent<engine::ContentSizeFitter>();
//   fit->verticalFit = engine::FitMode::PreferredSize;
//   row->AddComponent<engine::LayoutElement>()->preferredHeight = 120;
//
// Sizes come from, in rising priority: an image's sprite size (preferred), a nested layout
// group's totals, and a LayoutElement's values that are not negative (negative = unset).
#include <array>
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class GameObject;

class LayoutElement final : public Component {
public:
    bool ignoreLayout = false;
    float minWidth = -1.f;
    float minHeight = -1.f;
    float preferredWidth = -1.f;
    float preferredHeight = -1.f;
    float flexibleWidth = -1.f;
    float flexibleHeight = -1.f;

    static void Describe(TypeBuilder<LayoutElement>& t);
};

class LayoutGroup : public Component {
public:
    std::array<int, 4> padding{0, 0, 0, 0};  // left, right, top, bottom
    float spacing = 0.f;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childControlWidth = true;
    bool childControlHeight = true;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;

    virtual bool IsVertical() const = 0;
    // The totals computed by the last layout pass (axis 0: horizontal, 1: vertical).
    float TotalMinSize(int axis) const { return totalMin_[axis]; }
    float TotalPreferredSize(int axis) const { return totalPreferred_[axis]; }
    float TotalFlexibleSize(int axis) const { return totalFlexible_[axis]; }

    static void Describe(TypeBuilder<LayoutGroup>& t);

private:
    friend struct LayoutPass;
    float totalMin_[2] = {0.f, 0.f};
    float totalPreferred_[2] = {0.f, 0.f};
    float totalFlexible_[2] = {0.f, 0.f};
};

class HorizontalLayoutGroup final : public LayoutGroup {
public:
    bool IsVertical() const override { return false; }
    static void Describe(TypeBuilder<HorizontalLayoutGroup>& t);
};

class VerticalLayoutGroup final : public LayoutGroup {
public:
    bool IsVertical() const override { return true; }
    static void Describe(TypeBuilder<VerticalLayoutGroup>& t);
};

enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };

class ContentSizeFitter final : public Component {
public:
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    static void Describe(TypeBuilder<ContentSizeFitter>& t);
};

// Lays out the rectangles under `root` (a root canvas's object), horizontally first, then
// vertically. Allocates nothing.
void LayoutTree(GameObject& root);

// A digest of everything the pass reads under `root`: the active objects in hierarchy order,
// their rectangles (anchors, pivot, position, size), the settings of their enabled layout
// groups, fitters and layout elements, their graphics' preferred sizes, and the size the root
// is laid out in (the screen and canvas scale for a root canvas). Equal digests: the pass
// would place everything where it already is.
std::uint64_t LayoutSignature(const GameObject& root);

// The minimum, preferred and flexible size of an object's rectangle on an axis, as a layout
// group sees them after the last pass.
struct LayoutSizes {
    float min = 0.f, preferred = 0.f, flexible = 0.f;
};
LayoutSizes GetLayoutSizes(const RectTransform& rect, RectAxis axis);

}  // namespace engine
