// Routines: each kind of wait, stopping by handle and by owner, nesting and exceptions.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {
namespace {

// Sums of this step carry no rounding error, so a 0.5 second wait ends after exactly 4 frames and
// the tests can compare frame numbers for equality.
constexpr double kFrame = 0.125;  // 8 frames a second: exact in binary

// Owns the routines under test. Each body appends to steps as it passes a point, so the order of
// the entries shows the order in which the bodies ran.
class Host : public Component {
public:
    std::vector<std::string> steps;
    bool flag = false;

    // Runs a routine written as a lambda; the lambda (and its captures) lives in this frame.
    Routine Waits(std::function<Routine(Host&)> body) { co_await body(*this); }

    // Records a tick before each wait: Counter(2) writes tick0 when started, tick1 in frame 1 and
    // "done" in frame 2. With 0 frames it writes "done" without waiting.
    Routine Counter(int frames) {
        for (int i = 0; i < frames; ++i) {
            steps.push_back("tick" + std::to_string(i));
            co_await NextFrame();
        }
        steps.push_back("done");
    }
    Routine Child() {
        steps.push_back("child-start");
        co_await NextFrame();
        steps.push_back("child-end");
    }
    Routine Parent() {
        steps.push_back("parent-start");
        co_await Child();
        steps.push_back("parent-end");
    }
    // Waits a frame first, so the exception comes from a resumed step and not from inside
    // StartRoutine.
    Routine Thrower() {
        co_await NextFrame();
        throw std::runtime_error("boom");
    }
    // The child's exception comes out of the co_await, so an ordinary catch in the awaiting
    // routine can take it.
    Routine CatchesChild() {
        try {
            co_await Thrower();
        } catch (const std::exception& e) {
            steps.push_back(std::string("caught ") + e.what());
        }
    }
};

// Members are initialised in the order they are declared, so world must stay above host, whose
// initialiser creates an object in it.
struct Fixture {
    World world;
    Host* host = world.CreateObject("Host")->AddComponent<Host>();
    // Runs frames until the host records `step`; returns the frame count then (or -1).
    std::int64_t FrameOf(const std::string& step, int maxFrames = 100) {
        // Looks before it runs a frame, so a step that is already recorded returns the current
        // count without advancing. A step must appear within the first maxFrames - 1 frames run
        // here, because nothing looks again after the last one.
        for (int i = 0; i < maxFrames; ++i) {
            for (const auto& s : host->steps) {
                if (s == step) return world.GetTime().FrameCount();
            }
            world.RunFrame(kFrame);
        }
        return -1;
    }
};

TEST(Routine, EachWaitResumesOnTheRightFrame) {
    struct Case {
        const char* name;
        std::function<Routine(Host&)> body;
        std::int64_t expectedFrame;  // frame during which "after" is recorded
        // Cases that leave this out run at normal speed.
        float timeScale = 1.f;
    };
    const std::vector<Case> cases = {
        {"next frame",
         [](Host& h) -> Routine {
             co_await NextFrame();
             h.steps.push_back("after");
         },
         1},
        {"two next frames",
         [](Host& h) -> Routine {
             co_await NextFrame();
             co_await NextFrame();
             h.steps.push_back("after");
         },
         2},
        {"scaled seconds",
         [](Host& h) -> Routine {
             co_await WaitSeconds(0.5f);
             h.steps.push_back("after");
         },
         4},
        {"scaled seconds at half speed",
         [](Host& h) -> Routine {
             // At half speed a frame adds 0.0625 scaled seconds, so 0.5 seconds take 8 frames
             // instead of 4.
             co_await WaitSeconds(0.5f);
             h.steps.push_back("after");
         },
         8, 0.5f},
        {"real seconds ignore the time scale",
         [](Host& h) -> Routine {
             // With a scale of 0 scaled time stands still, so this wait can end only by counting
             // unscaled time: 4 frames of 0.125.
             co_await WaitSecondsRealtime(0.5f);
             h.steps.push_back("after");
         },
         4, 0.f},
        {"zero seconds is still the next frame",
         [](Host& h) -> Routine {
             co_await WaitSeconds(0.f);
             h.steps.push_back("after");
         },
         1},
        {"until a condition",
         [](Host& h) -> Routine {
             // The hook below raises the flag in frame 3 and the wait must end in that same frame,
             // so the condition has to be tested after the hook has run.
             co_await WaitUntil([&h] { return h.flag; });
             h.steps.push_back("after");
         },
         3},
        {"end of frame",
         [](Host& h) -> Routine {
             // Started before the first RunFrame, so the first end of frame it meets is that of
             // frame 1.
             co_await WaitEndOfFrame();
             h.steps.push_back("after");
         },
         1},
        {"another routine, inline",
         [](Host& h) -> Routine {
             // Counter(2) waits twice, and the caller goes on in the frame where the inner routine
             // ends, so returning from it costs no extra frame.
             co_await h.Counter(2);
             h.steps.push_back("after");
         },
         2},
    };
    for (const Case& c : cases) {
        // A new world for each case, so no steps, flag or time scale carry over from the one
        // before.
        Fixture f;
        f.world.GetTime().SetTimeScale(c.timeScale);
        // The condition case: the flag is raised during frame 3's updates.
        f.world.AddFrameHook(FrameStep::DeliverCompletions, [&f] {
            if (f.world.GetTime().FrameCount() == 3) f.host->flag = true;
        });
        (void)f.host->StartRoutine(f.host->Waits(c.body));
        EXPECT_EQ(f.FrameOf("after"), c.expectedFrame) << c.name;
    }
}

TEST(Routine, FirstStepRunsAtOnceAndNestedRoutinesRunInline) {
    Fixture f;
    RoutineHandle h = f.host->StartRoutine(f.host->Parent());
    // StartRoutine runs the body up to its first real wait before it returns. Awaiting Child is no
    // wait in itself, so "child-start" is already there with no frame run.
    EXPECT_EQ(f.host->steps, (std::vector<std::string>{"parent-start", "child-start"}));
    EXPECT_TRUE(f.host->IsRoutineRunning(h));
    f.world.RunFrame(kFrame);
    EXPECT_EQ(f.host->steps,
              (std::vector<std::string>{"parent-start", "child-start", "child-end", "parent-end"}));
    EXPECT_FALSE(f.host->IsRoutineRunning(h));
}

TEST(Routine, WaitForAnotherStartedRoutine) {
    Fixture f;
    RoutineHandle counter = f.host->StartRoutine(f.host->Counter(3));
    (void)f.host->StartRoutine(f.host->Waits([counter](Host& h) -> Routine {
        // Waits through a handle for a routine that was started on its own, where co_await on a
        // Routine would run it as part of the waiter.
        co_await WaitFor(counter);
        h.steps.push_back("after");
    }));
    EXPECT_EQ(f.FrameOf("after"), 3);  // the counter ends in frame 3, before the waiter is checked
}

TEST(Routine, StopsByHandleAndWithItsObjectButNotWithTheComponent) {
    struct Case {
        const char* name;
        // Applied to the host after two frames, when the counter is known to be under way.
        std::function<void(Fixture&, RoutineHandle)> act;
        bool keepsRunning;
    };
    const std::vector<Case> cases = {
        {"stop by handle", [](Fixture& f, RoutineHandle h) { f.host->StopRoutine(h); }, false},
        {"stop all", [](Fixture& f, RoutineHandle) { f.host->StopAllRoutines(); }, false},
        {"object deactivated",
         [](Fixture& f, RoutineHandle) { f.host->GetGameObject().SetActive(false); }, false},
        {"parent deactivated",
         [](Fixture& f, RoutineHandle) {
             GameObject* p = f.world.CreateObject("P");
             // SetActive is called on the new parent alone, so the host's routine must stop
             // through the hierarchy.
             f.host->GetTransform().SetParent(&p->GetTransform());
             p->SetActive(false);
         },
         false},
        {"component disabled", [](Fixture& f, RoutineHandle) { f.host->SetEnabled(false); }, true},
    };
    for (const Case& c : cases) {
        Fixture f;
        // Far more frames than the five run here, so the counter can end only by being stopped.
        RoutineHandle h = f.host->StartRoutine(f.host->Counter(1000));
        f.world.RunFrames(2, kFrame);
        c.act(f, h);
        // Taken after the action: a running counter adds a tick in each of the next three frames,
        // a stopped one adds nothing.
        const auto before = f.host->steps.size();
        f.world.RunFrames(3, kFrame);
        EXPECT_EQ(f.host->IsRoutineRunning(h), c.keepsRunning) << c.name;
        EXPECT_EQ(f.host->steps.size() > before, c.keepsRunning) << c.name;
    }
}

TEST(Routine, DestroyedOwnerStopsItsRoutines) {
    Fixture f;
    RoutineHandle h = f.host->StartRoutine(f.host->Counter(1000));
    f.world.Destroy(&f.host->GetGameObject());
    f.world.RunFrame(kFrame);
    // Asks the world and not f.host, because the object that held the component has been
    // destroyed.
    EXPECT_FALSE(f.world.Routines().IsRunning(h));
    EXPECT_EQ(f.world.Routines().RunningCount(), 0u);
}

TEST(Routine, InactiveObjectRefusesToStartOne) {
    LogCapture log;
    Fixture f;
    f.host->GetGameObject().SetActive(false);
    // The refused handle tests as false. Counter(1) has been called, yet steps stays empty: a body
    // does not begin until StartRoutine accepts it.
    EXPECT_FALSE(f.host->StartRoutine(f.host->Counter(1)));
    EXPECT_TRUE(f.host->steps.empty());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Routine not started"));
}

TEST(Routine, ARoutineCanStopItselfAndOthersMidStep) {
    Fixture f;
    RoutineHandle other = f.host->StartRoutine(f.host->Counter(1000));
    // The handle is known only once StartRoutine returns, after the lambda is built, so the lambda
    // shares a slot that is filled in later. Its first wait matters: it puts off reading *self
    // until the assignment is done.
    auto self = std::make_shared<RoutineHandle>();
    *self = f.host->StartRoutine(f.host->Waits([self, other](Host& h) -> Routine {
        co_await NextFrame();
        h.StopRoutine(other);
        h.StopRoutine(*self);
        h.steps.push_back("still runs to its next wait");
        // The stop asked for above takes effect at this wait: the body is not resumed from here,
        // so "never" is not recorded.
        co_await NextFrame();
        h.steps.push_back("never");
    }));
    f.world.RunFrames(3, kFrame);
    EXPECT_FALSE(f.host->IsRoutineRunning(*self));
    EXPECT_FALSE(f.host->IsRoutineRunning(other));
    EXPECT_EQ(std::count(f.host->steps.begin(), f.host->steps.end(), "never"), 0);
    EXPECT_EQ(std::count(f.host->steps.begin(), f.host->steps.end(), "still runs to its next wait"),
              1);
}

TEST(Routine, AnExceptionIsLoggedAndEndsOnlyThatRoutine) {
    LogCapture log;
    Fixture f;
    RoutineHandle bad = f.host->StartRoutine(f.host->Thrower());
    RoutineHandle good = f.host->StartRoutine(f.host->Counter(1000));
    (void)f.host->StartRoutine(f.host->CatchesChild());
    // Both throws happen in frame 1; the second frame runs after them, with the counter still
    // expected to be alive.
    f.world.RunFrames(2, kFrame);
    EXPECT_FALSE(f.host->IsRoutineRunning(bad));
    EXPECT_TRUE(f.host->IsRoutineRunning(good));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Routine ended by an exception: boom"));
    EXPECT_EQ(log.Count("boom"), 1);  // the caught one is not logged
    EXPECT_NE(std::find(f.host->steps.begin(), f.host->steps.end(), "caught boom"),
              f.host->steps.end());
}

}  // namespace
}  // namespace engine
