#pragma once
// A component: behaviour attached to a scene object. Override the lifecycle callbacks you
// need; the world calls them in the order written down in FrameOrder.h.
//
//   class Spinner : public engine::Component {
//   protected:
//       void Start() override { StartRoutine(Pulse()); }
//       void Update() override { GetTransform().Rotate({0, speed * GetTime().DeltaTime(), 0}); }
//       Routine Pulse();
//   public:
//       float speed = 90.f;
//   };
//   auto* s = world.CreateObject("Spinner")->AddComponent<Spinner>();
#include <cstdint>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
class World;
class Time;

class Component : public Object {
public:
    Component() = default;

    GameObject& GetGameObject() const { return *gameObject_; }
    Transform& GetTransform() const;
    World& GetWorld() const;
    const Time& GetTime() const;
    std::string GetName() const override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, on an object that is active in the hierarchy, and not destroyed.
    bool IsActiveAndEnabled() const { return enabledNotified_; }

    // Starts a routine owned by this component: its first step runs now. Refused (with a
    // warning, returning an empty handle) when the object is inactive.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    bool IsRoutineRunning(RoutineHandle handle) const;

protected:
    friend class World;
    friend class GameObject;
    // Lifecycle callbacks. Awake: once, when the object is first active. OnEnable/OnDisable:
    // each time the component becomes active and enabled or stops being so. Start: once,
    // before the first Update. OnDestroy: once, when destroyed (only if it was awoken).
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The base versions mark the component as having no such callback, so the frame loop
    // skips it from then on: an override must not call them.
    virtual void Update();
    virtual void LateUpdate();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

private:
    GameObject* gameObject_ = nullptr;
    std::uint32_t updateIndex_ = 0;  // position in the world's update list
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startPending_ = false;
    bool enabledNotified_ = false;  // last state announced by OnEnable/OnDisable
    bool runnable_ = false;         // gets Update/LateUpdate: started and active and enabled
    bool wantsUpdate_ = true;
    bool wantsLateUpdate_ = true;
    bool destroyRequested_ = false;
    bool destroyed_ = false;
    bool inUpdateList_ = false;
};

}  // namespace engine
