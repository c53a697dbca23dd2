// The lifecycle callbacks and the frame order, as one table of scenarios. Each scenario acts
// on a small world and lists every callback it expects, with "|" marking the end of a frame.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {
namespace {

using Journal = std::vector<std::string>;
// A recording component writes each callback it receives into a journal, and the tests compare
// that journal with the exact sequence expected. A scenario can attach a reaction that acts from
// inside a callback, such as destroying or creating an object in the middle of an update.
// Callbacks caused directly by creation or activation are recorded at once, the others while a
// frame runs. The journal belongs to the test and not to the component, so it has to outlive the
// world.
class Recorder;
using Reaction = std::function<void(Recorder&, const std::string&)>;

class Recorder : public Component {
public:
    Recorder(Journal* journal, Reaction react) : journal_(journal), react_(std::move(react)) {}

    // Waits before it notes, so starting the routine records nothing; an entry appears only once a
    // wait has ended.
    Routine EveryFrame() {
        for (;;) {
            co_await NextFrame();
            Note("Routine");
        }
    }
    Routine AtEndOfFrame() {
        for (;;) {
            co_await WaitEndOfFrame();
            Note("EndOfFrame");
        }
    }

protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }
    void OnApplicationQuit() override { Note("Quit"); }

private:
    // The entry is written before the reaction runs, so whatever the reaction causes is listed
    // after it: "A.Update" and then "B.Awake" when A creates B.
    void Note(const std::string& event) {
        journal_->push_back(GetName() + "." + event);
        if (react_) react_(*this, event);
    }
    // Borrowed, not owned. It must stay valid until the component is gone, because OnDisable and
    // OnDestroy still write to it during teardown.
    Journal* journal_;
    Reaction react_;
};

struct Scene {
    Journal journal;  // outlives the world, whose teardown still reports
    World world;

    // On an active object Awake and OnEnable have already run when this returns, so a reaction to
    // them cannot rely on the returned pointer.
    Recorder* Make(const std::string& name, Reaction react = {}, Transform* parent = nullptr) {
        return world.CreateObject(name, parent)->AddComponent<Recorder>(&journal, std::move(react));
    }
    void Frame() {
        world.RunFrame(1.0 / 60.0);
        journal.push_back("|");
    }
};

// Reacts once, the first time `event` happens on the component.
Reaction Once(const std::string& event, std::function<void(Recorder&)> act) {
    // The flag is shared because a std::function copies its callable; with a flag in each copy the
    // action could run more than once. It is set before acting, so an action that triggers the
    // same event again does not recurse.
    auto done = std::make_shared<bool>(false);
    return [=](Recorder& r, const std::string& e) {
        if (e == event && !*done) {
            *done = true;
            act(r);
        }
    };
}

struct Case {
    const char* name;
    std::function<void(Scene&)> run;
    std::vector<std::string> expected;
};

// Puts a space after each entry, the last one included, so text compared directly with the result
// must also end in a space. One joined string shows the whole sequence when a check fails.
std::string Join(const Journal& j) {
    std::string s;
    for (const auto& line : j) s += line + " ";
    return s;
}

TEST(Lifecycle, CallbacksFollowTheFrameOrder) {
    const std::vector<Case> cases = {
        {"creation awakes and enables at once; start comes before the first update",
         [](Scene& s) {
             s.Make("A");
             s.Frame();
             // The second frame shows that Start is not repeated.
             s.Frame();
         },
         {"A.Awake", "A.OnEnable", "A.Start", "A.Update", "A.LateUpdate", "|", "A.Update",
          "A.LateUpdate", "|"}},
        {"updates run in creation order",
         [](Scene& s) {
             s.Make("A");
             s.Make("B");
             s.Frame();
         },
         {"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable", "A.Start", "B.Start", "A.Update",
          "B.Update", "A.LateUpdate", "B.LateUpdate", "|"}},
        {"a disabled component is awoken but not started until enabled",
         [](Scene& s) {
             Recorder* a = s.Make("A");
             // The component was already enabled by Make, so this reports OnDisable at once. Start
             // is still owed, and comes in the first frame after it is enabled again.
             a->SetEnabled(false);
             s.Frame();
             a->SetEnabled(true);
             s.Frame();
         },
         {"A.Awake", "A.OnEnable", "A.OnDisable", "|", "A.OnEnable", "A.Start", "A.Update",
          "A.LateUpdate", "|"}},
        {"an object created inactive wakes when it is first activated, once",
         [](Scene& s) {
             GameObject* parent = s.world.CreateObject("P");
             parent->SetActive(false);
             // Under an inactive parent not even Awake runs, so the first frame is empty.
             s.Make("A", {}, &parent->GetTransform());
             s.Frame();
             // Three switches before a single frame: each one reports at once, but Awake comes
             // only with the first activation, and Start waits for the frame.
             parent->SetActive(true);
             parent->SetActive(false);
             parent->SetActive(true);
             s.Frame();
         },
         {"|", "A.Awake", "A.OnEnable", "A.OnDisable", "A.OnEnable", "A.Start", "A.Update",
          "A.LateUpdate", "|"}},
        {"deactivating stops updates; reactivating does not start again",
         [](Scene& s) {
             Recorder* a = s.Make("A");
             s.Frame();
             a->GetGameObject().SetActive(false);
             s.Frame();
             a->GetGameObject().SetActive(true);
             s.Frame();
         },
         {"A.Awake", "A.OnEnable", "A.Start", "A.Update", "A.LateUpdate", "|", "A.OnDisable", "|",
          "A.OnEnable", "A.Update", "A.LateUpdate", "|"}},
        {"destroy waits for the end of the frame, after routines and late update",
         [](Scene& s) {
             // Asks for the destruction in the middle of A's update; LateUpdate still follows
             // before OnDisable and OnDestroy.
             s.Make("A",
                    Once("Update", [](Recorder& r) { r.GetWorld().Destroy(&r.GetGameObject()); }));
             s.Frame();
             // An empty second frame shows that nothing is left to call.
             s.Frame();
         },
         {"A.Awake", "A.OnEnable", "A.Start", "A.Update", "A.LateUpdate", "A.OnDisable",
          "A.OnDestroy", "|", "|"}},
        {"an object created during an update is awoken at once and starts next frame",
         [](Scene& s) {
             // B misses the rest of the current frame entirely, including LateUpdate, and gets its
             // Start and first Update in the next one.
             s.Make("A", Once("Update", [&s](Recorder&) { s.Make("B"); }));
             s.Frame();
             s.Frame();
         },
         {"A.Awake", "A.OnEnable", "A.Start", "A.Update", "B.Awake", "B.OnEnable", "A.LateUpdate",
          "|", "B.Start", "A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate", "|"}},
        {"a component destroyed by an earlier one mid-frame still finishes that frame",
         [](Scene& s) {
             // Declared before A because A's reaction holds it by reference. It is filled in
             // before the frame runs, and A is made first so that its update comes before B's.
             Recorder* b = nullptr;
             s.Make("A", Once("Update",
                              [&b](Recorder& r) { r.GetWorld().Destroy(&b->GetGameObject()); }));
             b = s.Make("B");
             s.Frame();
             s.Frame();
         },
         {"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable", "A.Start", "B.Start", "A.Update",
          "B.Update", "A.LateUpdate", "B.LateUpdate", "B.OnDisable", "B.OnDestroy", "|", "A.Update",
          "A.LateUpdate", "|"}},
        {"routines resume after updates; end-of-frame waits after late update",
         [](Scene& s) {
             Recorder* a = s.Make("A");
             (void)a->StartRoutine(a->EveryFrame());
             (void)a->StartRoutine(a->AtEndOfFrame());
             // Both routines were started before this frame, so their first waits already end
             // within it.
             s.Frame();
         },
         {"A.Awake", "A.OnEnable", "A.Start", "A.Update", "A.Routine", "A.LateUpdate",
          "A.EndOfFrame", "|"}},
        {"destroying a parent disables every component before destroying any, parents first",
         [](Scene& s) {
             Recorder* p = s.Make("P");
             s.Make("C", {}, &p->GetTransform());
             // Destroyed before its first frame, the pair still gets Start, Update and LateUpdate,
             // as destruction waits for the end of that frame.
             s.world.Destroy(&p->GetGameObject());
             s.Frame();
         },
         {"P.Awake", "P.OnEnable", "C.Awake", "C.OnEnable", "P.Start", "C.Start", "P.Update",
          "C.Update", "P.LateUpdate", "C.LateUpdate", "P.OnDisable", "C.OnDisable", "P.OnDestroy",
          "C.OnDestroy", "|"}},
        {"pause, resume and quit reach every awoken component",
         [](Scene& s) {
             s.Make("A");
             GameObject* sleeping = s.world.CreateObject("Z");
             sleeping->SetActive(false);
             // Added to an inactive object, so it is never awoken and must not appear in the
             // journal at all.
             sleeping->AddComponent<Recorder>(&s.journal, Reaction{});
             s.world.SetPaused(true);
             s.world.SetPaused(false);
             s.world.Quit();
             // A second Quit must not report again, hence the single "A.Quit". No frame is run
             // here, so there is no Start either.
             s.world.Quit();
         },
         {"A.Awake", "A.OnEnable", "A.Pause", "A.Resume", "A.Quit"}},
        {"the fixed step runs after completions, before start and update",
         [](Scene& s) {
             const std::pair<FrameStep, const char*> steps[] = {
                 {FrameStep::CollectInput, "CollectInput"},
                 {FrameStep::DeliverCompletions, "DeliverCompletions"},
                 {FrameStep::FixedStep, "FixedStep"},
                 {FrameStep::Render, "Render"}};
             // The step's name is captured by value and the scene by reference, so each hook
             // writes its own name into the same journal the callbacks use.
             for (const auto& [step, name] : steps)
                 s.world.AddFrameHook(step, [&s, name] { s.journal.push_back(name); });
             s.Make("A");
             s.Frame();
         },
         {"A.Awake", "A.OnEnable", "CollectInput", "DeliverCompletions", "FixedStep", "A.Start",
          "A.Update", "A.LateUpdate", "Render", "|"}},
        {"an object that deactivates itself while waking is never enabled",
         [](Scene& s) {
             // Acts from inside Awake, before OnEnable would follow. As the component was never
             // enabled, no OnDisable is reported either.
             s.Make("A", Once("Awake", [](Recorder& r) { r.GetGameObject().SetActive(false); }));
             s.Frame();
         },
         {"A.Awake", "|"}},
    };
    for (const Case& c : cases) {
        Journal journal;
        {
            Scene s;
            c.run(s);
            // Copied while the scene is still alive. Otherwise its teardown would add OnDisable
            // and OnDestroy entries that the scenarios do not list.
            journal = s.journal;
        }
        EXPECT_EQ(Join(journal), Join(c.expected)) << c.name;
    }
}

TEST(Lifecycle, RoutineStartedInStartRunsItsFirstStepInTheSameFrame) {
    // Started from Start (before updates), its first wait is checked on the next frame only.
    Scene s;
    Recorder* a =
        s.Make("A", Once("Start", [](Recorder& r) { (void)r.StartRoutine(r.EveryFrame()); }));
    // Drops the Awake and OnEnable written by Make, so that the expected text covers just the two
    // frames.
    s.journal.clear();
    s.Frame();
    s.Frame();
    EXPECT_EQ(Join(s.journal),
              "A.Start A.Update A.LateUpdate | A.Update A.Routine A.LateUpdate | ");
    (void)a;
}

TEST(Lifecycle, WorldTeardownDisablesAndDestroysEverything) {
    // Declared outside the block so that it can be read after the world is gone. With no frame
    // run, Start is missing, but OnDisable and OnDestroy are still due.
    Journal journal;
    {
        World world;
        world.CreateObject("A")->AddComponent<Recorder>(&journal, Reaction{});
    }
    EXPECT_EQ(Join(journal), "A.Awake A.OnEnable A.OnDisable A.OnDestroy ");
}

TEST(Lifecycle, AWorldsHandleResolvesUntilItsTeardownEnds) {
    Journal journal;
    WorldHandle handle;
    // Starts as false, so the later check also fails if the OnDestroy reaction never ran.
    bool reachableInTeardown = false;
    {
        auto world = std::make_unique<World>();
        handle = world->Handle();
        EXPECT_EQ(World::Resolve(handle), world.get());
        world->CreateObject("A")->AddComponent<Recorder>(
            &journal, Once("OnDestroy", [&](Recorder&) {
                reachableInTeardown = World::Resolve(handle) != nullptr;
            }));
    }
    EXPECT_TRUE(reachableInTeardown);  // destroy callbacks may still reach their world
    EXPECT_EQ(World::Resolve(handle), nullptr);
    auto next = std::make_unique<World>();  // often at the freed world's address
    EXPECT_EQ(World::Resolve(handle), nullptr);
    // The new world must get a different handle, or the old one would silently lead to it.
    EXPECT_NE(next->Handle(), handle);
    // A default handle belongs to no world, even while one is alive.
    EXPECT_EQ(World::Resolve(WorldHandle{}), nullptr);
}

}  // namespace
}  // namespace engine
