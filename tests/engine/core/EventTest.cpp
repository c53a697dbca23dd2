// Notifications: identity, ordering and changes made during a dispatch.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/BoundEvent.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {
namespace {

struct Listener : Object {
    Listener(std::vector<std::string>* o, std::string n) : out(o), name(std::move(n)) {}
    std::string GetName() const override { return name; }
    std::vector<std::string>* out;
    std::string name;
    void On(int v) { out->push_back(name + std::to_string(v)); }
    void Other(int v) { out->push_back(name + "other" + std::to_string(v)); }
};

TEST(Event, MembersAreAddedAndRemovedByIdentity) {
    std::vector<std::string> out;
    Event<int> e;
    Listener a{&out, "a"}, b{&out, "b"};
    e.Raise(0);  // no subscribers: nothing happens
    e.Add(&a, &Listener::On);
    e.Add(&a, &Listener::Other);
    e.Add(&b, &Listener::On);
    EXPECT_FALSE(e.Remove(&b, &Listener::Other));  // never added
    EXPECT_TRUE(e.Remove(&a, &Listener::On));      // only a.On goes
    e.Raise(1);
    EXPECT_EQ(out, (std::vector<std::string>{"aother1", "b1"}));
    ListenerId id = e.Add([&out](int v) { out.push_back("f" + std::to_string(v)); });
    EXPECT_TRUE(e.Remove(id));
    EXPECT_FALSE(e.Remove(id));
    EXPECT_EQ(e.Count(), 2u);
}

TEST(Event, ManySubscribersLeaveInAnyOrderAndTheRestKeepTheirOrder) {
    std::vector<std::string> out;
    Event<int> e;
    std::vector<std::unique_ptr<Listener>> many;
    for (int i = 0; i < 100; ++i)
        many.push_back(std::make_unique<Listener>(&out, std::to_string(i) + ":"));
    for (auto& l : many) e.Add(l.get(), &Listener::On);
    e.Add(many[7].get(), &Listener::On);  // a second subscription of the same member
    // Every other one leaves, oldest first (the removed entries are swept along the way).
    for (int i = 0; i < 100; i += 2) EXPECT_TRUE(e.Remove(many[i].get(), &Listener::On));
    EXPECT_TRUE(e.Remove(many[7].get(), &Listener::On));  // the later of the two goes
    EXPECT_EQ(e.Count(), 50u);
    e.Raise(1);
    ASSERT_EQ(out.size(), 50u);
    for (int k = 0; k < 50; ++k) EXPECT_EQ(out[k], std::to_string(2 * k + 1) + ":1");
    e.Clear();
    EXPECT_TRUE(e.Empty());
    EXPECT_FALSE(e.Remove(many[1].get(), &Listener::On));
}

TEST(Event, ChangesDuringADispatchAreSafe) {
    std::vector<std::string> out;
    Event<int> e;
    Listener late{&out, "late"}, victim{&out, "victim"};
    ListenerId self = 0;
    // First subscriber: removes itself, removes a later one, adds a new one.
    self = e.Add([&](int v) {
        out.push_back("first" + std::to_string(v));
        e.Remove(self);
        e.Remove(&victim, &Listener::On);
        e.Add(&late, &Listener::On);
    });
    e.Add(&victim, &Listener::On);
    e.Add([&](int v) { out.push_back("last" + std::to_string(v)); });
    e.Raise(1);
    // The removed one is not called after its removal; the added one waits for the next raise.
    EXPECT_EQ(out, (std::vector<std::string>{"first1", "last1"}));
    out.clear();
    e.Raise(2);
    EXPECT_EQ(out, (std::vector<std::string>{"last2", "late2"}));
}

TEST(Event, NestedRaiseAndClearInsideDispatch) {
    Event<> e;
    int calls = 0;
    bool nested = false;
    e.Add([&] {
        ++calls;
        if (!nested) {
            nested = true;
            e.Raise();  // re-entrant raise sees the same subscribers
            e.Clear();
        }
    });
    e.Add([&] { ++calls; });
    e.Raise();
    EXPECT_EQ(calls, 3);  // outer first, nested first + second; outer second was cleared
    EXPECT_TRUE(e.Empty());
}

struct Counter : Component {
    int calls = 0;
    void On(int) { ++calls; }
};

// What destroys the subscriber, with no Remove: it is never called again, and the event
// sweeps it (the count drops) at the next raise.
TEST(Event, DestroyedSubscribersAreNeverCalledAndAreSwept) {
    enum class How { DestroyAtFrameEnd, DestroyImmediate, DestroyItsObject, EndTheWorld };
    for (How how :
         {How::DestroyAtFrameEnd, How::DestroyImmediate, How::DestroyItsObject, How::EndTheWorld}) {
        SCOPED_TRACE(static_cast<int>(how));
        static Event<int> outlivesTheWorld;  // as a static event of a long-lived service
        Event<int>& e = outlivesTheWorld;
        auto world = std::make_unique<World>();
        auto* keep = world->CreateObject("keep")->AddComponent<Counter>();
        auto* gone = world->CreateObject("gone")->AddComponent<Counter>();
        e.Add(keep, &Counter::On);
        e.Add(gone, &Counter::On);
        e.Add(gone, &Counter::On);
        e.Raise(1);
        ASSERT_EQ(gone->calls, 2);
        switch (how) {
            case How::DestroyAtFrameEnd:
                world->Destroy(gone);
                world->RunFrame(1 / 60.);
                break;
            case How::DestroyImmediate:
                world->DestroyImmediate(gone);
                break;
            case How::DestroyItsObject:
                world->DestroyImmediate(&gone->GetGameObject());
                break;
            case How::EndTheWorld:
                world.reset();
                break;
        }
        // A new object may take the freed registry slot: the old subscription is not its.
        std::unique_ptr<World> next = world ? nullptr : std::make_unique<World>();
        World& w = world ? *world : *next;
        auto* newcomer = w.CreateObject("newcomer")->AddComponent<Counter>();
        EXPECT_EQ(e.Count(), 3u);
        e.Raise(2);  // ASan reports any call into the freed subscriber
        EXPECT_EQ(newcomer->calls, 0);
        const std::size_t left = how == How::EndTheWorld ? 0u : 1u;
        EXPECT_EQ(e.Count(), left);
        if (left) {
            EXPECT_EQ(keep->calls, 2);
        }
        EXPECT_FALSE(e.Remove(newcomer, &Counter::On));
        e.Clear();
    }
}

TEST(Event, ASubscriberDestroyedDuringARaiseIsNotCalledAfterwards) {
    World world;
    auto* victim = world.CreateObject("victim")->AddComponent<Counter>();
    Event<int> e;
    e.Add([&](int) { world.DestroyImmediate(&victim->GetGameObject()); });
    e.Add(victim, &Counter::On);
    e.Raise(1);  // the second subscriber is gone by its turn
    EXPECT_EQ(e.Count(), 1u);
}

struct ValueCounter : Component {
    int calls = 0;
    void Changed(const Value&) { ++calls; }
};

TEST(Event, AComponentListeningToABoundEventIsHeldByHandle) {
    World world;
    auto* stays = world.CreateObject("stays")->AddComponent<ValueCounter>();
    auto* goes = world.CreateObject("goes")->AddComponent<ValueCounter>();
    BoundEvent changed;
    changed.AddListener(stays, &ValueCounter::Changed);
    changed.AddListener(goes, &ValueCounter::Changed);
    changed.Invoke(Value(true));
    world.DestroyImmediate(&goes->GetGameObject());  // without RemoveListener
    changed.Invoke(Value(true));                     // ASan reports a call into it
    EXPECT_EQ(stays->calls, 2);
    EXPECT_TRUE(changed.RemoveListener(stays, &ValueCounter::Changed));
    changed.Invoke(Value(true));
    EXPECT_EQ(stays->calls, 2);
}

}  // namespace
}  // namespace engine
