/*
 * Owns the scene's objects as a tree of unique pointers under roots_ and drives them frame by
 * frame. Attached components also get a slot in updateList_, and two bit arrays mark which slots
 * want Update and LateUpdate. Changes to activation or enabling set flags first, then go through
 * Sync, which calls the matching callbacks and updates the marks. Destroy only queues its target;
 * FlushDestroys carries the queue out at the frame's end and closes the gaps that destroyed
 * components leave in updateList_.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <bit>
#include <cassert>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// The world created last. It becomes null when that world ends, even if older ones are still
// alive.
World* current = nullptr;
// The live worlds, in creation order (a run has one or a few). Never destroyed: worlds held
// in statics may end during exit.
std::vector<World*>& LiveWorlds() {
    static auto* worlds = new std::vector<World*>();
    return *worlds;
}
// Raised before use, so the first world gets 1 and 0 can mean no world. Serials are not handed out
// again, so a handle to an ended world cannot match a later one.
std::uint64_t lastSerial = 0;
}  // namespace

World* World::Current() {
    return current;
}

World* World::Resolve(WorldHandle handle) {
    if (handle.serial == 0) return nullptr;
    for (World* w : LiveWorlds()) {
        if (w->handle_ == handle) return w;
    }
    return nullptr;
}

World::World() : handle_{++lastSerial}, routines_(time_) {
    current = this;
    LiveWorlds().push_back(this);
}

World::~World() {
    if (current == this) current = nullptr;
    // Destroy from the last root to the first, running disable and destroy callbacks (which
    // may still reach this world through its handle).
    while (!roots_.empty()) DestroyObjectNow(*roots_.back());
    routines_.StopEverything();
    // Comes last so that the callbacks and destructors run above can still resolve this world's
    // handle.
    std::erase(LiveWorlds(), this);
}

GameObject* World::CreateObject(std::string name, Transform* parent) {
    std::unique_ptr<GameObject> owned(new GameObject(*this, std::move(name)));
    GameObject* o = owned.get();
    // The transform is put in place directly instead of through Attach, so it is the first
    // component and takes no slot in the update list.
    auto transform = std::unique_ptr<Transform>(new Transform());
    transform->gameObject_ = o;
    o->transform_ = transform.get();
    o->components_.push_back(std::move(transform));
    GameObject* p = parent ? &parent->GetGameObject() : nullptr;
    // The object starts with its parent's state, so components added later see the right activity
    // at once.
    o->activeInHierarchy_ = p ? p->activeInHierarchy_ : true;
    Link(std::move(owned), p, -1);
    return o;
}

GameObject* World::Find(const std::string& nameOrPath) const {
    const auto slash = nameOrPath.find('/');
    const std::string first = nameOrPath.substr(0, slash);
    for (const auto& root : roots_) {
        if (!root->ActiveInHierarchy() || root->Name() != first) continue;
        if (slash == std::string::npos) return root.get();
        Transform* t = root->GetTransform().Find(nameOrPath.substr(slash + 1));
        // An inactive match is passed over, and the search goes on with the next root of the same
        // name.
        if (t && t->GetGameObject().ActiveInHierarchy()) return &t->GetGameObject();
    }
    // A path is anchored at a root: "A/B" does not find an A deeper in the tree.
    if (slash != std::string::npos) return nullptr;
    // A bare name: search the whole active hierarchy, depth-first.
    std::vector<const GameObject*> stack;
    // Pushed in reverse so that the first root comes off the stack first; children below are
    // handled the same way.
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        const GameObject* o = stack.back();
        stack.pop_back();
        // Leaving out an inactive object skips its subtree too, since nothing below it can be
        // active.
        if (!o->ActiveInHierarchy()) continue;
        if (o->Name() == nameOrPath) return const_cast<GameObject*>(o);
        for (auto it = o->Children().rbegin(); it != o->Children().rend(); ++it)
            stack.push_back(it->get());
    }
    return nullptr;
}

// Made on first use and switched off at once, so objects created under it are inactive and their
// components get no Awake while they stay there.
GameObject& World::Holder() {
    if (!holder_) {
        holder_ = CreateObject("[holder]");
        holder_->SetActive(false);
    }
    return *holder_;
}

// If the object is active, Awake and, for an enabled component, OnEnable run inside Attach, before
// the caller gets the pointer.
Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    Component* c = component.get();
    world_->Attach(*this, std::move(component));
    return c;
}

// ---- components and activation ------------------------------------------------------

void World::Attach(GameObject& owner, std::unique_ptr<Component> component) {
    Component& c = *component;
    c.gameObject_ = &owner;
    owner.components_.push_back(std::move(component));
    // Slots are given out in the order of attaching, and RunMarked calls components in that order.
    c.updateIndex_ = static_cast<std::uint32_t>(updateList_.size());
    c.inUpdateList_ = true;
    updateList_.push_back(&c);
    // One word marks 64 slots, so the 65th component adds a second word to both arrays. The list
    // grows by one at a time, so one word is always enough.
    if (updateBits_.size() * 64 < updateList_.size()) {
        updateBits_.push_back(0);
        lateUpdateBits_.push_back(0);
    }
    Sync(c);
}

// Brings one component's callbacks in line with its state: Awake once the object is first
// active, then OnEnable/OnDisable whenever "active and enabled" changes. Every path that
// changes activation, enabling or destruction ends here, so callbacks that change the state
// again (re-entrantly) simply lead to another Sync with the newest state.
void World::Sync(Component& c) {
    if (c.destroyed_) return;
    const bool objectActive = c.gameObject_->activeInHierarchy_;
    if (objectActive && !c.awoken_) {
        // Set before the call, so a Sync caused from within Awake does not call Awake again.
        c.awoken_ = true;
        c.Awake();
        if (c.destroyed_) return;
    }
    // Read afresh, because Awake may have disabled the component or deactivated its object.
    const bool desired =
        c.enabled_ && c.gameObject_->activeInHierarchy_ && c.awoken_ && !c.destroyed_;
    if (desired == c.enabledNotified_) return;
    // Recorded before the callback: if OnEnable disables the component, the nested Sync sees a
    // real change and calls OnDisable.
    c.enabledNotified_ = desired;
    if (desired) {
        // A component that has not had Start yet gets no marks here; StartPending sets them just
        // before it calls Start.
        SetRunnable(c, c.started_);
        // startPending_ prevents a second place in the queue when a component is disabled and
        // enabled again before its Start.
        if (!c.started_ && !c.startPending_) {
            c.startPending_ = true;
            pendingStart_.push_back(Ref<Component>(&c));
        }
        c.OnEnable();
    } else {
        SetRunnable(c, false);
        c.OnDisable();
    }
}

void World::SetRunnable(Component& c, bool runnable) {
    // The state is kept even for a component without a slot; the marks need both this state and
    // the wish for the callback.
    c.runnable_ = runnable;
    if (!c.inUpdateList_) return;
    SetBit(updateBits_, c.updateIndex_, runnable && c.wantsUpdate_);
    SetBit(lateUpdateBits_, c.updateIndex_, runnable && c.wantsLateUpdate_);
}

void World::DropCallback(Component& c, std::uint8_t flag) {
    if (!c.inUpdateList_) return;
    if (flag & kUpdate) SetBit(updateBits_, c.updateIndex_, false);
    if (flag & kLateUpdate) SetBit(lateUpdateBits_, c.updateIndex_, false);
}

// Index 70, for example, is bit 6 of word 1.
void World::SetBit(Bits& bits, std::size_t index, bool on) {
    const std::uint64_t mask = std::uint64_t{1} << (index % 64);
    if (on)
        bits[index / 64] |= mask;
    else
        bits[index / 64] &= ~mask;
}

// Reached when a component does not override Update, or its override calls this one. It withdraws
// the wish and the mark, so such a component costs one call and is then skipped by UpdateAll.
void Component::Update() {
    wantsUpdate_ = false;
    gameObject_->world_->DropCallback(*this, World::kUpdate);
}

// Works like Update above, for the late pass.
void Component::LateUpdate() {
    wantsLateUpdate_ = false;
    gameObject_->world_->DropCallback(*this, World::kLateUpdate);
}

void World::CollectSubtree(GameObject& root, std::vector<GameObject*>& out) {
    // Pre-order: an object before its children, children in order.
    out.push_back(&root);
    std::vector<GameObject*> stack;
    for (auto it = root.children_.rbegin(); it != root.children_.rend(); ++it)
        stack.push_back(it->get());
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        out.push_back(o);
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it)
            stack.push_back(it->get());
    }
}

void World::RefreshActivation(GameObject& root) {
    // First settle the flags of every object whose state changes, then tell the components
    // (parents before children), from a snapshot: callbacks may change the tree freely.
    std::vector<GameObject*> changed;
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // A parent is handled before its children, so its flag already holds the new state when
        // they read it.
        const bool now = o->activeSelf_ && (o->parent_ ? o->parent_->activeInHierarchy_ : true);
        if (now == o->activeInHierarchy_) continue;  // its subtree keeps its state too
        o->activeInHierarchy_ = now;
        // The parent's version also rises when a child's activity changes, not just when children
        // come or go.
        if (o->parent_) ++o->parent_->childrenVersion_;
        changed.push_back(o);
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it)
            stack.push_back(it->get());
    }
    std::vector<Ref<Component>> components;
    for (GameObject* o : changed) {
        for (auto& c : o->components_) components.emplace_back(c.get());
    }
    for (auto& ref : components) {
        // An earlier callback may have destroyed this component; the reference then yields null.
        Component* c = ref.Get();
        if (!c) continue;
        // Tests the state as it is now, since an earlier callback may have changed it again.
        // Routines are stopped before Sync calls OnDisable.
        if (!c->gameObject_->activeInHierarchy_) routines_.StopAll(c);
        Sync(*c);
    }
}

void GameObject::SetActive(bool active) {
    // Under an inactive parent the new setting is stored, but RefreshActivation finds no change in
    // the hierarchy and calls nothing.
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    world_->RefreshActivation(*this);
}

// Disabling leaves the component's routines running; deactivating its object is what stops them.
void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    gameObject_->world_->Sync(*this);
}

// ---- the frame ------------------------------------------------------------------------

void World::RunFrame(double realDelta) {
    // The clocks move first because routines compare their waits with the new frame count and
    // times. Starts come right before updates, so a component gets Start and its first Update in
    // the same frame. Queued destroys come after rendering and the end-of-frame routines, which
    // can therefore still use those objects.
    time_.Advance(realDelta);                 // 1
    RunHooks(FrameStep::CollectInput);        // 1
    RunHooks(FrameStep::DeliverCompletions);  // 2
    RunHooks(FrameStep::FixedStep);           // 2
    StartPending();                           // 3
    UpdateAll();                              // 3
    routines_.ResumeDue();                    // 4
    RunHooks(FrameStep::Animate);             // 4
    LateUpdateAll();                          // 5
    RunHooks(FrameStep::Render);              // 5
    routines_.ResumeEndOfFrame();             // 6
    FlushDestroys();                          // 6
    if (quitRequested_ && !quitDone_) Quit();
}

void World::RunFrames(int count, double realDelta) {
    // Stops early once the quit callbacks have run.
    for (int i = 0; i < count && !quitDone_; ++i) RunFrame(realDelta);
}

void World::StartPending() {
    // Components enabled during this step start on the next frame.
    const std::size_t n = pendingStart_.size();
    // Goes by index because Start may enable other components, which appends to the queue and can
    // move its storage.
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = pendingStart_[i].Get();
        if (!c) continue;
        c->startPending_ = false;
        // A component disabled while it waited drops out here. With startPending_ already cleared,
        // enabling it later queues it again.
        if (c->started_ || !c->enabledNotified_) continue;  // re-queued when enabled again
        // Both are set before Start runs, so a Start that disables its own component ends with the
        // marks cleared.
        c->started_ = true;
        SetRunnable(*c, true);
        c->Start();
    }
    // Takes out just the entries handled above; those added meanwhile move to the front for the
    // next frame.
    pendingStart_.erase(pendingStart_.begin(),
                        pendingStart_.begin() + static_cast<std::ptrdiff_t>(n));
}

void World::UpdateAll() {
    RunMarked(updateBits_, &Component::Update);
}

void World::LateUpdateAll() {
    RunMarked(lateUpdateBits_, &Component::LateUpdate);
}

// Calls `callback` on every marked component in creation order. The word is read again after
// each call, so a callback that marks or unmarks a later component is seen exactly as a
// per-component scan would see it; components added now run from the next frame.
void World::RunMarked(const Bits& bits, void (Component::*callback)()) {
    // Fixes the end of the pass, so slots added by callbacks are left for later. Emptied slots
    // have their marks cleared, so no null pointer is called.
    const std::size_t n = updateList_.size();
    for (std::size_t w = 0; w * 64 < n; ++w) {
        const std::size_t base = w * 64;
        // Cuts the last word down to the slots that existed at the start: with n = 70, word 1 has
        // 6 slots and a limit of 63. A full word is handled apart because shifting by 64 is
        // undefined.
        const std::uint64_t limit =
            n - base >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << (n - base)) - 1;
        for (std::uint64_t word = bits[w] & limit; word != 0;) {
            const int bit = std::countr_zero(word);
            (updateList_[base + static_cast<std::size_t>(bit)]->*callback)();
            // Keeps just the marks above the one called: after bit 5, bits 6 and up remain. Bit 63
            // ends the word, as the shift would again be by 64.
            word = bit == 63 ? 0 : bits[w] & limit & (~std::uint64_t{0} << (bit + 1));
        }
    }
}

World::HookId World::AddFrameHook(FrameStep step, std::function<void()> hook) {
    // Each hook has its own allocation, so a running hook stays where it is when it adds others
    // and hooks_ grows.
    auto h = std::make_unique<Hook>();
    h->id = nextHookId_++;
    h->step = step;
    h->run = std::move(hook);
    hooks_.push_back(std::move(h));
    return hooks_.back()->id;
}

void World::RemoveFrameHook(HookId id) {
    for (auto& h : hooks_) {
        // While hooks run they are only marked, so that the indices in RunHooks stay valid; the
        // outermost RunHooks erases them.
        if (h->id == id) h->removed = true;
    }
    if (hookDepth_ == 0) std::erase_if(hooks_, [](const auto& h) { return h->removed; });
}

void World::RunHooks(FrameStep step) {
    ++hookDepth_;
    // A hook added while this step runs is not called in this pass, but one added for a later step
    // still runs in the same frame.
    const std::size_t n = hooks_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (!hooks_[i]->removed && hooks_[i]->step == step) hooks_[i]->run();
    }
    if (--hookDepth_ == 0) std::erase_if(hooks_, [](const auto& h) { return h->removed; });
}

// Slots of destroyed components stay null until the next flush and are not counted.
std::size_t World::ComponentCount() const {
    return static_cast<std::size_t>(std::count_if(updateList_.begin(), updateList_.end(),
                                                  [](const Component* c) { return c != nullptr; }));
}

// ---- pause and quit ---------------------------------------------------------------------

void World::SetPaused(bool paused) {
    // Works on a copy of the list, since callbacks may attach or destroy components. Those that
    // have not had Awake are not told.
    std::vector<Ref<Component>> all;
    for (Component* c : updateList_) all.emplace_back(c);
    for (auto& ref : all) {
        if (Component* c = ref.Get(); c && c->awoken_) c->OnApplicationPause(paused);
    }
}

void World::Quit() {
    if (quitDone_) return;
    // Set before the callbacks, so a Quit called from OnApplicationQuit returns at once and each
    // component is told at most once.
    quitDone_ = true;
    quitRequested_ = true;
    std::vector<Ref<Component>> all;
    for (Component* c : updateList_) all.emplace_back(c);
    for (auto& ref : all) {
        if (Component* c = ref.Get(); c && c->awoken_) c->OnApplicationQuit();
    }
}

// ---- destruction ------------------------------------------------------------------------

void World::Destroy(Object* target) {
    if (!target) return;
    if (auto* o = dynamic_cast<GameObject*>(target)) {
        if (o->destroyRequested_) return;
        // The flag keeps a second request for the same object out of the queue.
        o->destroyRequested_ = true;
    } else if (auto* c = dynamic_cast<Component*>(target)) {
        if (dynamic_cast<Transform*>(c)) {
            Log::Warning(c, "A transform cannot be destroyed on its own; destroy its object");
            return;
        }
        if (c->destroyRequested_) return;
        c->destroyRequested_ = true;
    }
    destroyQueue_.emplace_back(target);
}

void World::DestroyImmediate(Object* target) {
    // Skips the queue: the callbacks run and the target is freed before this returns.
    DestroyNow(target);
}

void World::FlushDestroys() {
    // Destroy callbacks may destroy more; those go in the same flush.
    for (std::size_t i = 0; i < destroyQueue_.size(); ++i) {
        // A target that already went, for instance along with its parent, yields null and is
        // skipped.
        if (Object* o = destroyQueue_[i].Get()) DestroyNow(o);
    }
    destroyQueue_.clear();
    // Closes the gaps by moving slots and marks down together. From A, null, C, the last goes from
    // slot 2 to slot 1 and takes its marks along. The target slot is never past the source, so no
    // unread mark is overwritten.
    if (updateListHasHoles_) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < updateList_.size(); ++i) {
            if (!updateList_[i]) continue;
            updateList_[kept] = updateList_[i];
            const std::uint64_t mask = std::uint64_t{1} << (i % 64);
            SetBit(updateBits_, kept, updateBits_[i / 64] & mask);
            SetBit(lateUpdateBits_, kept, lateUpdateBits_[i / 64] & mask);
            updateList_[kept]->updateIndex_ = static_cast<std::uint32_t>(kept);
            ++kept;
        }
        updateList_.resize(kept);
        // Rounds up to whole words: 70 slots need 2, and 64 need 1.
        const std::size_t words = (kept + 63) / 64;
        updateBits_.resize(words);
        lateUpdateBits_.resize(words);
        if (kept % 64 != 0) {  // no stale marks past the end
            // For 70 slots the last word holds 6, so the mask is 63 and clears marks left from
            // before the move.
            const std::uint64_t live = (std::uint64_t{1} << (kept % 64)) - 1;
            updateBits_.back() &= live;
            lateUpdateBits_.back() &= live;
        }
        updateListHasHoles_ = false;
    }
}

void World::DestroyNow(Object* target) {
    if (auto* o = dynamic_cast<GameObject*>(target)) {
        DestroyObjectNow(*o);
    } else if (auto* c = dynamic_cast<Component*>(target)) {
        if (!dynamic_cast<Transform*>(c)) DestroyComponentNow(*c);
    }
}

void World::DestroyObjectNow(GameObject& object) {
    if (object.destroying_) return;  // a destroy callback destroying its own object again
    std::vector<GameObject*> subtree;
    CollectSubtree(object, subtree);
    // Marks the whole subtree before any callback, so a callback that destroys one of these
    // objects returns without doing anything.
    for (GameObject* o : subtree) o->destroying_ = true;
    // Collected up front as references, because the callbacks below may remove components from the
    // lists.
    std::vector<Ref<Component>> components;
    for (GameObject* o : subtree) {
        for (auto& c : o->components_) components.emplace_back(c.get());
    }
    // Disable everything first (routines stop), then destroy callbacks, children last.
    for (auto& ref : components) {
        if (Component* c = ref.Get()) {
            routines_.StopAll(c);
            // Set before OnDisable, so that Sync and DestroyComponentNow ignore the component from
            // here on.
            c->destroyed_ = true;
            if (c->enabledNotified_) {
                c->enabledNotified_ = false;
                SetRunnable(*c, false);
                c->OnDisable();
            }
        }
    }
    for (auto& ref : components) {
        // A component that never had Awake gets no OnDestroy either.
        if (Component* c = ref.Get(); c && c->awoken_) c->OnDestroy();
    }
    for (auto& ref : components) {
        if (Component* c = ref.Get()) {
            routines_.StopAll(c);  // routines started by the callbacks above
            Forget(*c);
        }
    }
    Ref<GameObject> alive(&object);
    if (alive) {
        // With the pointer cleared, the next call of Holder makes a new one.
        if (&object == holder_) holder_ = nullptr;
        // Unlink hands over ownership, and dropping it frees the object with its children and
        // components.
        Unlink(object).reset();
    }
}

// Takes one component through the same order as a whole object: routines, OnDisable, OnDestroy,
// then removal from the update list.
void World::DestroyComponentNow(Component& c) {
    if (c.destroyed_) return;
    routines_.StopAll(&c);
    c.destroyed_ = true;
    if (c.enabledNotified_) {
        c.enabledNotified_ = false;
        SetRunnable(c, false);
        c.OnDisable();
    }
    if (c.awoken_) c.OnDestroy();
    routines_.StopAll(&c);
    Forget(c);
    auto& list = c.gameObject_->components_;
    // Looked up only now, because the callbacks may have changed the object's component list.
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
    if (it != list.end()) list.erase(it);
}

void World::Forget(Component& c) {
    if (c.inUpdateList_) {
        // Leaves a null slot instead of erasing, so the other components keep their indices while
        // RunMarked may be walking the list. FlushDestroys closes the gap.
        updateList_[c.updateIndex_] = nullptr;
        SetBit(updateBits_, c.updateIndex_, false);
        SetBit(lateUpdateBits_, c.updateIndex_, false);
        c.inUpdateList_ = false;
        updateListHasHoles_ = true;
    }
}

// ---- hierarchy storage ------------------------------------------------------------------

std::vector<std::unique_ptr<GameObject>>& World::SiblingsOf(GameObject& object) {
    return object.parent_ ? object.parent_->children_ : roots_;
}

std::unique_ptr<GameObject> World::Unlink(GameObject& object) {
    auto& siblings = SiblingsOf(object);
    // From the back: teardown removes the last object first.
    auto rit = std::find_if(siblings.rbegin(), siblings.rend(),
                            [&](const auto& p) { return p.get() == &object; });
    assert(rit != siblings.rend());
    // A reverse iterator's base lies one element further on, so stepping once before taking it
    // gives the element found.
    auto it = std::next(rit).base();
    std::unique_ptr<GameObject> owned = std::move(*it);
    siblings.erase(it);
    // Must come before the parent is cleared on the next line.
    if (object.parent_) ++object.parent_->childrenVersion_;
    object.parent_ = nullptr;
    return owned;
}

// The object must have been unlinked first. A negative index, or one past the end, appends.
// Activation is not updated here, so SetParent calls RefreshActivation afterwards.
void World::Link(std::unique_ptr<GameObject> object, GameObject* parent, int index) {
    object->parent_ = parent;
    auto& siblings = parent ? parent->children_ : roots_;
    if (index < 0 || index > static_cast<int>(siblings.size()))
        index = static_cast<int>(siblings.size());
    siblings.insert(siblings.begin() + index, std::move(object));
    if (parent) ++parent->childrenVersion_;
}

// ---- object basics ------------------------------------------------------------------------

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

GameObject::~GameObject() {
    // Children first (their destructors run while this object still exists), then
    // components, the transform last.
    children_.clear();
    while (!components_.empty()) components_.pop_back();
}

Transform& Component::GetTransform() const {
    return gameObject_->GetTransform();
}
World& Component::GetWorld() const {
    return *gameObject_->world_;
}
const Time& Component::GetTime() const {
    return gameObject_->world_->GetTime();
}
std::string Component::GetName() const {
    // A component that is not attached yet has no object and gives an empty name.
    return gameObject_ ? gameObject_->Name() : std::string();
}

// Needs an attached component on an active object; a disabled component may start routines too.
// The first step runs before this returns.
RoutineHandle Component::StartRoutine(Routine routine) {
    if (!gameObject_->ActiveInHierarchy() || destroyed_) {
        Log::Warning(this, "Routine not started: the object is inactive");
        return {};
    }
    return gameObject_->world_->routines_.Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    gameObject_->world_->routines_.Stop(handle);
}
void Component::StopAllRoutines() {
    gameObject_->world_->routines_.StopAll(this);
}
bool Component::IsRoutineRunning(RoutineHandle handle) const {
    return gameObject_->world_->routines_.IsRunning(handle);
}

}  // namespace engine
