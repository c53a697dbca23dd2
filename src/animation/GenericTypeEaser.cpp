/*
 * Fallback clock for easers that were given none, fetched afresh on each call so it follows
 * whichever world is current.
 */
#include "src/animation/GenericTypeEaser.h"

#include <stdexcept>

#include "engine/core/World.h"

namespace vireo {

const engine::Time& CurrentWorldTime() {
    engine::World* world = engine::World::Current();
    if (!world) throw std::logic_error("an easer needs a clock, and no world is running");
    return world->GetTime();
}

}  // namespace vireo
