#pragma once
// The screen dump: a readable tree of what the user interface shows, one object a line,
// canvases in drawing order. Each line names the object, the state of its user-interface
// components (texts, images with sprite, colour and fill, controls and whether they take
// taps now, canvases and their touch raycasters, fade groups) and where it is on screen
// ("@x,y wxh", pixels from the bottom-left corner). Parts that are not drawn get one line
// saying why; runs of siblings off screen are folded into one line.
//
//   std::string text = engine::DumpScreen(world);
//
// Components of the application add their own state by implementing IDumpState:
//   class Page : public engine::Component, public engine::IDumpState {
//       std::string DumpState() const override { return "page, interactable"; }
//   };
#include <string>

namespace engine {

class World;

class IDumpState {
public:
    virtual ~IDumpState() = default;
    virtual std::string DumpState() const = 0;
};

std::string DumpScreen(World& world);

}  // namespace engine
