// Notifications: identity, ordering and changes made during a dispatch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace engine {
namespace {

struct Listener {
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
    std::vector<Listener> many;
    for (int i = 0; i < 100; ++i) many.push_back({&out, std::to_string(i) + ":"});
    for (auto& l : many) e.Add(&l, &Listener::On);
    e.Add(&many[7], &Listener::On);  // a second subscription of the same member
    // Every other one leaves, oldest first (the removed entries are swept along the way).
    for (int i = 0; i < 100; i += 2) EXPECT_TRUE(e.Remove(&many[i], &Listener::On));
    EXPECT_TRUE(e.Remove(&many[7], &Listener::On));  // the later of the two goes
    EXPECT_EQ(e.Count(), 50u);
    e.Raise(1);
    ASSERT_EQ(out.size(), 50u);
    for (int k = 0; k < 50; ++k) EXPECT_EQ(out[k], std::to_string(2 * k + 1) + ":1");
    e.Clear();
    EXPECT_TRUE(e.Empty());
    EXPECT_FALSE(e.Remove(&many[1], &Listener::On));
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

}  // namespace
}  // namespace engine
