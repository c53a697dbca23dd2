#pragma once
// Where a host shows its world's frames (engine/app's own; Host.h is the interface): a window
// with its renderer, drawing every frame and feeding the input step, or a headless renderer
// that draws only when pixels are asked for and is created only then, so that a run that
// takes no picture pays nothing for rendering.
//
//   auto display = engine::HostDisplay::Open(world, engine::DisplayChoice::Window, "Vireo", false);
//   if (!display) std::cerr << display.error();    // "cannot open a window: ..."
#include <memory>
#include <string>

#include "engine/app/Host.h"
#include "engine/core/Status.h"

namespace engine {

class World;

class HostDisplay {
public:
    virtual ~HostDisplay() = default;
    // `choice` Auto is resolved here. A headless display creates its renderer at once when
    // `rendererNow` (the run will take a picture: a missing driver shows at the start).
    static Result<std::unique_ptr<HostDisplay>> Open(World& world, DisplayChoice choice,
                                                     const std::string& title, bool rendererNow);
};

}  // namespace engine
