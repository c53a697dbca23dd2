#pragma once
// A small built-in scene that exercises the engine: objects, components, routines, the
// settings store and deferred destruction; it reports what happened when the run ends.
namespace engine {
class World;
}

namespace vireo {

void BuildDemoScene(engine::World& world);

}  // namespace vireo
