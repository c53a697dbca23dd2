#pragma once
// What the screen shows: whether an object is drawn and visible, where, and whether its
// controls take touches; which texts are on screen. Used by the scripted driver and the
// screen dump, and by components that load things only while they are on screen.
//
//   engine::UiVisibility v = engine::InspectUi(*row);
//   if (v.visible) LoadCover();                   // v.visibleRect: the part on screen
//   else engine::Log::Info("hidden: {0}", v.reason);
//   bool shown = engine::IsTextShown(world, "Download");
//   GameObject* skip = engine::FindUiObject(world, "LoginPage/Skip");
#include <string>
#include <string_view>

#include "engine/ui/RectTransform.h"
#include "engine/ui/UiNode.h"

namespace engine {

class Canvas;
class GameObject;
class World;

// Drawing state inherited down the hierarchy from a root canvas.
struct DrawState {
    UiNode node;
    bool drawn = true;         // active, and every canvas from the root down is enabled
    float alpha = 1.f;         // product of the fade groups
    bool interactable = true;  // no fade group forbids interaction
    bool blocks = true;        // no fade group lets touches pass
    bool raycaster = false;    // the nearest canvas's touch raycaster is enabled
    bool hasClip = false;
    Rect clip;           // the screen, cut by the clips above (and the object's own)
    std::string reason;  // why not drawn
};

DrawState RootDrawState(const Canvas& canvas);
DrawState ChildDrawState(const DrawState& parent, const GameObject& child);
// The part of the object's rectangle inside the screen and the clips above it.
Rect VisibleRect(const DrawState& s, const GameObject& object, const DrawState& parent);

struct UiVisibility {
    bool found = false;         // the object exists
    bool onCanvas = false;      // under a root canvas
    bool drawn = false;         // active, under enabled canvases, not faded to alpha 0
    bool visible = false;       // drawn with some of it on screen and something to show
    bool touchable = false;     // its canvas's touch raycaster is on and no group passes touches
    bool interactable = false;  // a control on it that takes taps now
    float alpha = 0.f;
    Rect screenRect;     // the whole rectangle, screen pixels
    Rect visibleRect;    // the part on screen
    std::string reason;  // why it is not visible (empty when it is)
};

UiVisibility InspectUi(const GameObject& object);
bool IsVisible(const GameObject& object);

// Finds an object by name or by path ("Parent/Child", matching the path's end anywhere in
// the hierarchy), inactive ones included; an active match wins over an inactive one, then
// the first in hierarchy order. Null when none.
GameObject* FindUiObject(World& world, std::string_view nameOrPath);
// Whether some visible text element shows text containing `text`.
bool IsTextShown(World& world, std::string_view text);

}  // namespace engine
