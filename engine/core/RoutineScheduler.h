#pragma once
// Runs the routines of one world: starts them (first step at once), resumes them at the
// frame steps the world calls, stops them by handle or by owner. Each routine has an owner
// (a component); the world stops an owner's routines when its object is deactivated or
// destroyed. An exception escaping a routine is logged and ends that routine only.
#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class Component;
class Time;

class RoutineScheduler {
public:
    explicit RoutineScheduler(const Time& time) : time_(time) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll(const Component* owner);
    void StopEverything();
    bool IsRunning(RoutineHandle handle) const;
    std::size_t RunningCount() const;

    // Frame steps: resume the routines whose wait is over / that wait for the frame's end.
    void ResumeDue();
    void ResumeEndOfFrame();

private:
    struct Entry {
        std::uint64_t id = 0;
        ObjectHandle owner;  // the component that started it
        Routine::Handle root;
        WaitKind wait = WaitKind::None;
        double deadline = 0.0;
        std::int64_t waitFrame = 0;
        bool stepping = false;  // its coroutine is on the call stack now
        bool stopRequested = false;
        bool dead = false;
    };

    static Routine::Handle Leaf(Routine::Handle root);
    // Runs one step of entry i; afterwards records its new wait or retires it.
    void Step(std::size_t i);
    void Retire(Entry& e);
    bool Due(const Entry& e) const;
    void Compact();
    Entry* Find(std::uint64_t id);
    const Entry* Find(std::uint64_t id) const;

    const Time& time_;
    std::vector<Entry> entries_;
    std::vector<std::uint64_t> endOfFrame_;  // reused each frame, so resuming allocates nothing
    std::uint64_t nextId_ = 1;
    int passDepth_ = 0;
    bool needsCompact_ = false;
};

}  // namespace engine
