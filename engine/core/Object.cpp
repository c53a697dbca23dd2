/*
 * Ties each object's lifetime to a registry slot: construction takes one, destruction returns it
 * for reuse.
 */
#include "engine/core/Object.h"

namespace engine {
namespace {
std::vector<std::uint32_t>& FreeSlots() {
    static auto* free = new std::vector<std::uint32_t>();  // never destroyed, as the slots
    return *free;
}
std::size_t& LiveObjects() {
    static std::size_t n = 0;
    return n;
}
}  // namespace

Object::Object() : handle_(ObjectRegistry::Acquire(this)) {}

Object::~Object() {
    // Runs after derived destructors, so the handle still resolves while they execute.
    ObjectRegistry::Release(handle_);
}

ObjectHandle ObjectRegistry::Acquire(Object* object) {
    auto& slots = Slots();
    auto& free = FreeSlots();
    ++LiveObjects();
    if (!free.empty()) {
        std::uint32_t index = free.back();
        free.pop_back();
        slots[index].object = object;
        // Release already advanced the generation: slot 3 freed at generation 1 returns as {3, 2},
        // and the old {3, 1} stays stale.
        return {index, slots[index].generation};
    }
    slots.push_back({object, 1});
    return {static_cast<std::uint32_t>(slots.size() - 1), 1};
}

void ObjectRegistry::Release(ObjectHandle h) {
    auto& slots = Slots();
    // A stale handle must not free the slot's next owner or list the index twice.
    if (h.index >= slots.size() || slots[h.index].generation != h.generation) return;
    Slot& s = slots[h.index];
    s.object = nullptr;
    if (++s.generation == 0) s.generation = 1;  // 0 stays invalid
    FreeSlots().push_back(h.index);
    --LiveObjects();
}

std::size_t ObjectRegistry::LiveCount() {
    return LiveObjects();
}

}  // namespace engine
