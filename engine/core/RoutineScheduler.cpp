/*
 * Advances coroutines step by step and records, after each step, what the routine waits for next.
 * Start appends an entry and steps it at once; later ResumeDue and ResumeEndOfFrame pick entries
 * by their recorded wait and pass them to Step, which resumes the innermost coroutine. Finished or
 * stopped entries are only marked dead, and Compact erases them once passDepth_ is back at 0, so
 * indices hold while passes nest.
 */
#include "engine/core/RoutineScheduler.h"

#include <algorithm>
#include <typeinfo>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

RoutineScheduler::~RoutineScheduler() {
    StopEverything();
}

// Follows the child links down to the innermost coroutine, the one to resume and whose wait
// counts. Without a child that is the root itself.
Routine::Handle RoutineScheduler::Leaf(Routine::Handle root) {
    Routine::Handle h = root;
    while (h.promise().child) h = h.promise().child;
    return h;
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    Entry e;
    e.id = nextId_++;
    e.owner = owner ? static_cast<const Object*>(owner)->Handle() : ObjectHandle{};
    e.root = h;
    entries_.push_back(e);
    // The first step may already finish the routine, so the returned handle can name one that no
    // longer runs.
    const RoutineHandle handle{e.id};
    ++passDepth_;  // keep indices stable while the first step runs
    Step(entries_.size() - 1);
    --passDepth_;
    if (passDepth_ == 0) Compact();
    return handle;
}

void RoutineScheduler::Step(std::size_t i) {
    Routine::Handle root = entries_[i].root;
    entries_[i].stepping = true;
    Leaf(root).resume();
    entries_[i].stepping = false;

    Entry& e = entries_[i];  // re-read: the step may have started routines (grown the vector)
    // A stop asked for during the step takes effect here, now that the coroutine is off the call
    // stack, even if it has more to do.
    if (e.stopRequested || root.done()) {
        if (root.done() && root.promise().error) {
            try {
                std::rethrow_exception(root.promise().error);
            } catch (const std::exception& ex) {
                Log::Error(ObjectRegistry::Resolve(e.owner), "Routine ended by an exception: {0}",
                           std::string(ex.what()));
            } catch (...) {
                Log::Error(ObjectRegistry::Resolve(e.owner),
                           "Routine ended by an exception of unknown type");
            }
        }
        Retire(e);
        return;
    }
    auto& p = Leaf(root).promise();
    e.wait = p.wait;
    // The flag is cleared so that one wait fixes its frame and deadline once. Armed in frame 5 at
    // scaled time 10.0 with an amount of 2, it gets waitFrame 5 and deadline 12.0.
    if (p.armed) {
        p.armed = false;
        e.waitFrame = time_.FrameCount();
        if (p.wait == WaitKind::Seconds) e.deadline = time_.ScaledTime() + p.amount;
        if (p.wait == WaitKind::SecondsRealtime)
            e.deadline = time_.RealtimeSinceStartup() + p.amount;
    }
}

void RoutineScheduler::Retire(Entry& e) {
    if (e.dead) return;
    e.dead = true;
    if (e.root) e.root.destroy();
    e.root = {};
    needsCompact_ = true;
}

bool RoutineScheduler::Due(const Entry& e) const {
    // A wait armed in this frame is never due in the same frame: with waitFrame 5 the earliest
    // resume is in frame 6.
    if (e.dead || e.waitFrame >= time_.FrameCount()) return false;
    switch (e.wait) {
        case WaitKind::NextFrame:
            return true;
        case WaitKind::Seconds:
            return time_.ScaledTime() >= e.deadline;
        case WaitKind::SecondsRealtime:
            return time_.RealtimeSinceStartup() >= e.deadline;
        case WaitKind::Until: {
            auto& p = Leaf(e.root).promise();
            return p.condition(p.conditionState);
        }
        case WaitKind::Started:
            // A routine that ended and was erased is no longer found, which counts as not running
            // and so ends the wait.
            return !IsRunning(Leaf(e.root).promise().waitFor);
        case WaitKind::None:
        case WaitKind::EndOfFrame:
        case WaitKind::Child:
            return false;
    }
    return false;
}

void RoutineScheduler::ResumeDue() {
    ++passDepth_;
    // Routines started during the pass land at n or later; Start has already given them their
    // first step.
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (Due(entries_[i])) Step(i);
    }
    --passDepth_;
    if (passDepth_ == 0) Compact();
}

void RoutineScheduler::ResumeEndOfFrame() {
    // Ids are collected before any step runs, because a step can grow entries_ and move the
    // entries. A routine that waits for the frame's end again is listed once, so it resumes in the
    // next pass.
    endOfFrame_.clear();
    for (const Entry& e : entries_) {
        if (!e.dead && e.wait == WaitKind::EndOfFrame) endOfFrame_.push_back(e.id);
    }
    ++passDepth_;
    for (std::uint64_t id : endOfFrame_) {
        Entry* e = Find(id);
        if (!e || e->dead || e->wait != WaitKind::EndOfFrame) continue;
        Step(static_cast<std::size_t>(e - entries_.data()));
    }
    --passDepth_;
    if (passDepth_ == 0) Compact();
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    Entry* e = Find(handle.id);
    if (!e || e->dead) return;
    if (e->stepping || e->stopRequested) {
        e->stopRequested = true;  // retired when its current step suspends
        return;
    }
    // Mark first: destroying the coroutine runs destructors that may stop routines again.
    e->stopRequested = true;
    // The handle leaves the entry before destroy(), and e is not touched afterwards: destructors
    // run there may start routines and move the entries.
    Routine::Handle root = std::exchange(e->root, {});
    e->dead = true;
    needsCompact_ = true;
    root.destroy();
    if (passDepth_ == 0) Compact();
}

void RoutineScheduler::StopAll(const Component* owner) {
    const ObjectHandle handle = static_cast<const Object*>(owner)->Handle();
    // The raised depth keeps Stop from compacting in mid-loop, which would shift entries past i.
    ++passDepth_;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i].dead && entries_[i].owner == handle) Stop({entries_[i].id});
    }
    --passDepth_;
    if (passDepth_ == 0) Compact();
}

void RoutineScheduler::StopEverything() {
    ++passDepth_;
    // The size is read on each turn, so routines started by destructors during the loop are
    // stopped too.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i].dead) Stop({entries_[i].id});
    }
    --passDepth_;
    if (passDepth_ == 0) Compact();
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    const Entry* e = Find(handle.id);
    return e && !e->dead && !e->stopRequested;
}

std::size_t RoutineScheduler::RunningCount() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(),
                      [](const Entry& e) { return !e.dead && !e.stopRequested; }));
}

void RoutineScheduler::Compact() {
    if (!needsCompact_) return;
    needsCompact_ = false;
    // Erasing keeps the order of the remaining entries, which the binary search in Find needs.
    std::erase_if(entries_, [](const Entry& e) { return e.dead; });
}

RoutineScheduler::Entry* RoutineScheduler::Find(std::uint64_t id) {
    // Ids are handed out from 1, so 0 never names a routine.
    if (id == 0) return nullptr;
    // Entries are kept in start order, so ids ascend: binary search.
    auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                               [](const Entry& e, std::uint64_t v) { return e.id < v; });
    return it != entries_.end() && it->id == id ? &*it : nullptr;
}

const RoutineScheduler::Entry* RoutineScheduler::Find(std::uint64_t id) const {
    return const_cast<RoutineScheduler*>(this)->Find(id);
}

}  // namespace engine
