#pragma once
// Which user-interface graphic is under a screen point. A graphic catches touches when it
// is enabled with raycastTarget set, on an active object, under enabled canvases, inside
// every clip above it, with no fade group above it that stops raycasts, and its own canvas
// has an enabled GraphicRaycaster. The topmost is drawn last: root canvases by
// sortingOrder (ties: hierarchy order), inside a canvas later siblings over earlier ones and
// children over parents. World-space canvases lie under the screen-space ones, the nearest
// first: the point reaches one where its event camera's ray (the main camera's when it has
// none) meets the canvas's plane, and is hit-tested there in the canvas's rect units.
//
//   engine::UiHit hit = engine::RaycastUi(world, {540, 960});
//   if (hit.object) engine::Log::Info("touched {0}", hit.object->Name());
//   bool blocked = engine::IsOverUi(world, touch.position);
#include <glm/vec2.hpp>
#include <vector>

namespace engine {

class Canvas;
class GameObject;
class Graphic;
class World;

struct UiHit {
    GameObject* object = nullptr;
    Graphic* graphic = nullptr;
    const Canvas* rootCanvas = nullptr;
};

UiHit RaycastUi(World& world, glm::vec2 screen);
// Every graphic under the point that catches touches, topmost first.
void RaycastAllUi(World& world, glm::vec2 screen, std::vector<UiHit>& out);
bool IsOverUi(World& world, glm::vec2 screen);

// The active root canvases in drawing order (the topmost last).
void CollectRootCanvases(World& world, std::vector<Canvas*>& out);

}  // namespace engine
