#pragma once
// A world: the scene objects of a run, their components and routines, and the frame loop.
//
//   engine::World world;
//   GameObject* o = world.CreateObject("Player");
//   o->AddComponent<Mover>();
//   world.RunFrames(60, 1 / 60.f);        // deterministic: a manual frame duration
//   world.Destroy(o);                     // at the end of the next frame
//   WorldHandle h = world.Handle();       // kept instead of a World*: resolves to null
//   if (World* w = World::Resolve(h)) ... // once the world is gone
//
// Components that exist once per run publish themselves in a static `Instance` (a Ref) when
// created; the last one created wins.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/FrameOrder.h"
#include "engine/core/Ref.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Time.h"

namespace engine {

class Component;
class GameObject;
class Transform;

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world created last that is still alive (null when none): for the few static
    // services that need the frame clock.
    static World* Current();
    // The live world a handle names (null once it is gone). Main thread only.
    static World* Resolve(WorldHandle handle);
    WorldHandle Handle() const { return handle_; }

    // Creates an active object as the last child of `parent` (null: at the root).
    GameObject* CreateObject(std::string name, Transform* parent = nullptr);
    // Finds an active object by name or by path ("Parent/Child"); null when none.
    GameObject* Find(const std::string& nameOrPath) const;
    const std::vector<std::unique_ptr<GameObject>>& RootObjects() const { return roots_; }
    // A hidden, always inactive root object: trees built under it run no callbacks (loaded
    // templates live here; scene loading and Instantiate build their trees here first).
    GameObject& Holder();
    bool IsHolder(const GameObject& o) const { return &o == holder_; }

    // Destroys an object (with its children) or a component at the end of the current frame
    // (of the next frame, when called between frames).
    void Destroy(Object* target);
    // Destroys at once; not from inside the target's own callbacks.
    void DestroyImmediate(Object* target);

    // One frame, with the given real duration in seconds (see FrameOrder.h).
    void RunFrame(double realDelta);
    void RunFrames(int count, double realDelta);

    // Application pause and quit: tell every awoken component.
    void SetPaused(bool paused);
    void Quit();
    bool QuitRequested() const { return quitRequested_; }
    void RequestQuit() { quitRequested_ = true; }

    Time& GetTime() { return time_; }
    const Time& GetTime() const { return time_; }
    RoutineScheduler& Routines() { return routines_; }

    using HookId = std::uint64_t;
    HookId AddFrameHook(FrameStep step, std::function<void()> hook);
    void RemoveFrameHook(HookId id);

    // Components currently in the update list (for diagnostics and tests).
    std::size_t ComponentCount() const;

private:
    friend class GameObject;
    friend class Transform;
    friend class Component;

    void Attach(GameObject& owner, std::unique_ptr<Component> component);
    void RefreshActivation(GameObject& root);
    void Sync(Component& c);
    void SetRunnable(Component& c, bool runnable);
    void DropCallback(Component& c, std::uint8_t flag);
    void StartPending();
    void UpdateAll();
    void LateUpdateAll();
    void RunHooks(FrameStep step);
    void FlushDestroys();
    void DestroyNow(Object* target);
    void DestroyObjectNow(GameObject& object);
    void DestroyComponentNow(Component& component);
    void Forget(Component& component);
    std::vector<std::unique_ptr<GameObject>>& SiblingsOf(GameObject& object);
    std::unique_ptr<GameObject> Unlink(GameObject& object);
    void Link(std::unique_ptr<GameObject> object, GameObject* parent, int index);
    static void CollectSubtree(GameObject& root, std::vector<GameObject*>& out);

    WorldHandle handle_;
    Time time_;
    RoutineScheduler routines_;
    std::vector<std::unique_ptr<GameObject>> roots_;
    // Every component in creation order (null where removed, until the end of the frame),
    // with one bit per component for each of the two callbacks, so that a frame skips 64
    // components that need no call (inactive rows, components without Update) per word read.
    enum UpdateFlag : std::uint8_t { kUpdate = 1, kLateUpdate = 2 };
    using Bits = std::vector<std::uint64_t>;
    static void SetBit(Bits& bits, std::size_t index, bool on);
    void RunMarked(const Bits& bits, void (Component::*callback)());
    std::vector<Component*> updateList_;
    Bits updateBits_;
    Bits lateUpdateBits_;
    std::vector<Ref<Component>> pendingStart_;
    std::vector<Ref<Object>> destroyQueue_;
    struct Hook {
        HookId id;
        FrameStep step;
        std::function<void()> run;
        bool removed = false;
    };
    std::vector<std::unique_ptr<Hook>> hooks_;  // by pointer: adding while one runs moves none
    HookId nextHookId_ = 1;
    GameObject* holder_ = nullptr;
    int hookDepth_ = 0;
    bool updateListHasHoles_ = false;
    bool quitRequested_ = false;
    bool quitDone_ = false;
};

}  // namespace engine
