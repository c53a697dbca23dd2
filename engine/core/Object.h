#pragma once
// Base of everything that lives in a world (scene objects and components), and the
// process-wide registry that makes weak references possible: every live object holds a slot
// (index plus generation); a slot's generation changes when its object goes away, so a stale
// handle resolves to null instead of to freed memory. Worlds are named the same way, by a
// WorldHandle.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class World;

struct ObjectHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 never names a live object
    bool operator==(const ObjectHandle&) const = default;
};

// Names a world without pointing at it: resolves to null once that world is gone (serial
// numbers are never reused), so holders that outlive a world never reach freed memory.
//
//   engine::WorldHandle home = world.Handle();
//   if (engine::World* w = engine::World::Resolve(home)) w->RemoveFrameHook(hook);
struct WorldHandle {
    std::uint64_t serial = 0;  // 0 never names a world
    bool operator==(const WorldHandle&) const = default;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    virtual std::string GetName() const = 0;
    ObjectHandle Handle() const { return handle_; }

private:
    ObjectHandle handle_;
};

// Resolves handles to live objects. Main thread only.
class ObjectRegistry {
public:
    static Object* Resolve(ObjectHandle h) {
        auto& slots = Slots();
        if (h.generation == 0 || h.index >= slots.size()) return nullptr;
        const Slot& s = slots[h.index];
        return s.generation == h.generation ? s.object : nullptr;
    }
    static std::size_t LiveCount();

private:
    friend class Object;
    struct Slot {
        Object* object = nullptr;
        std::uint32_t generation = 0;
    };
    static std::vector<Slot>& Slots() {
        // Never destroyed: objects held in statics may be released during exit.
        static auto* slots = new std::vector<Slot>();
        return *slots;
    }
    static ObjectHandle Acquire(Object* object);
    static void Release(ObjectHandle h);
};

}  // namespace engine
