#pragma once
// Where an object's rectangle is: its rectangle in its own space and the map of that space
// onto the screen. Walks from the root canvas down; the layout pass, hit tests and the
// screen queries all compute rectangles with these functions, so they always agree.
//
//   engine::UiNode node = engine::ComputeNode(*object);
//   if (node.onCanvas) engine::Rect onScreen = node.ScreenRect();
#include <glm/vec2.hpp>

#include "engine/ui/RectTransform.h"

namespace engine {

class Canvas;
class GameObject;

struct UiNode {
    bool onCanvas = false;  // under a root canvas
    Rect rect;              // in the object's own space, origin at the pivot
    ScreenMap map;          // own space to screen pixels
    Rect ScreenRect() const { return map.Apply(rect); }
};

// A root canvas covers the screen: its size is the screen's divided by its scale factor.
UiNode RootCanvasNode(const Canvas& canvas, const RectTransform* rect);
// A rectangle inside its parent's. Objects without a RectTransform take their parent's.
UiNode ChildNode(const UiNode& parent, const RectTransform* rect, glm::vec2 localScale);
// From the object's root canvas down to the object.
UiNode ComputeNode(const GameObject& object);

// The size of a rectangle inside a parent of the given size.
inline glm::vec2 RectSizeIn(glm::vec2 parentSize, const RectTransform& r) {
    return parentSize * (r.anchorMax - r.anchorMin) + r.sizeDelta;
}

}  // namespace engine
