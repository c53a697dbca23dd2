// The animator: transitions by parameters, exit times, any-state transitions, cross-fades,
// layers, Play to a normalised time, freezing when disabled, and its place in the frame.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "engine/animation/Animator.h"
#include "engine/animation/Register.h"
#include "engine/core/GameObject.h"
#include "engine/core/Messages.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {
namespace {

// An eighth is exact in binary, so eight steps add up to exactly 1 and the exit-time case lands on
// its boundary without rounding. Each frame moves the one-second ramp by 1.25.
constexpr float kFrame = 1 / 8.f;

// Clips by name, as a bundle would hold them.
class Clips final : public AssetSource {
public:
    // ASSERT_TRUE returns from Add alone, which is why Add returns void. After a failed parse
    // nothing is stored and the calling test goes on. Adding a name again replaces its clip.
    void Add(const std::string& name, std::string_view json) {
        auto clip = ParseAnimationClip(name, json);
        ASSERT_TRUE(clip) << clip.error();
        clips_[name] = *clip;
    }
    // Gives null for an unknown name and for any type but AnimationClip. The parser turns that
    // into its "no animation clip" error, which ControllerErrorsAtLoad checks with "Gone".
    std::shared_ptr<Asset> FindAsset(const std::string& name, AssetType type) override {
        auto it = clips_.find(name);
        return it != clips_.end() && type == AssetType::AnimationClip ? it->second : nullptr;
    }

private:
    std::map<std::string, std::shared_ptr<AnimationClip>> clips_;
};

// x of localPosition, held at a value or ramped from 0 to 10 over one second.
std::string HoldX(float x) {
    return "{\"curves\": [{\"component\": \"Transform\", \"property\": \"localPosition\", "
           "\"keys\": [{\"time\": 0, \"value\": [" +
           std::to_string(x) + ", 0, 0]}, {\"time\": 1, \"value\": [" + std::to_string(x) +
           ", 0, 0]}]}]}";
}
constexpr std::string_view kRampX = R"({"curves": [{"component": "Transform",
    "property": "localPosition", "keys": [{"time": 0, "value": [0, 0, 0]},
                                          {"time": 1, "value": [10, 0, 0]}]}]})";
// Both x and y differ from Hold0's pose, so the cross-fade test can check the blend on two axes at
// once.
constexpr std::string_view kHoldY = R"({"curves": [{"component": "Transform",
    "property": "localPosition", "keys": [{"time": 0, "value": [10, 4, 0]},
                                          {"time": 1, "value": [10, 4, 0]}]}]})";

// Separate transitions are alternatives, while the conditions inside one must all hold: n = 2
// passes notEqual 0 but fails less than 0, so R is not entered. A has two ways to B, by open or by
// f over 0.5. C has no clip, and only Fade to Y has a duration. R and Long have no transitions of
// their own, and with n at its initial 0 neither any-state transition fires, so a test can play
// them undisturbed.
constexpr std::string_view kController = R"({
  "parameters": [{"name": "open", "type": "bool"}, {"name": "go", "type": "trigger"},
                 {"name": "n", "type": "int"}, {"name": "f", "type": "float"}],
  "layers": [{"name": "Base", "defaultState": "A",
    "states": [
      {"name": "A", "clip": "Hold0", "transitions": [
        {"to": "B", "conditions": [{"parameter": "open", "mode": "if"}]},
        {"to": "B", "conditions": [{"parameter": "f", "mode": "greater", "threshold": 0.5}]},
        {"to": "C", "conditions": [{"parameter": "go", "mode": "if"}]}]},
      {"name": "B", "clip": "Hold10", "transitions": [
        {"to": "A", "conditions": [{"parameter": "open", "mode": "ifNot"},
                                   {"parameter": "f", "mode": "less", "threshold": 0.5}]}]},
      {"name": "C", "transitions": [
        {"to": "A", "conditions": [{"parameter": "go", "mode": "if"}]}]},
      {"name": "E", "clip": "Ramp", "transitions": [
        {"to": "A", "hasExitTime": true, "exitTime": 1}]},
      {"name": "R", "clip": "Ramp"},
      {"name": "Long", "clip": "Ramp2"},
      {"name": "Fade", "clip": "Hold0", "transitions": [
        {"to": "Y", "duration": 0.5, "conditions": [{"parameter": "open", "mode": "if"}]}]},
      {"name": "Y", "clip": "HoldY"}],
    "anyStateTransitions": [
      {"to": "E", "conditions": [{"parameter": "n", "mode": "equals", "threshold": 3}]},
      {"to": "R", "conditions": [{"parameter": "n", "mode": "notEqual", "threshold": 0},
                                 {"parameter": "n", "mode": "less", "threshold": 0}]}]}]})";

// Members are initialised in the order they are declared, before the constructor's body runs. The
// world must therefore stay above `object`, which is created from it.
struct Fixture {
    Fixture() {
        RegisterAnimationComponents();
        clips.Add("Hold0", HoldX(0));
        clips.Add("Hold10", HoldX(10));
        clips.Add("Ramp", kRampX);
        clips.Add("HoldY", kHoldY);
        clips.Add("Ramp2", R"({"curves": [{"component": "Transform", "property": "localPosition",
            "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 2, "value": [10, 0, 0]}]}]})");
        // Parsing looks clips up by name, so every clip the controller mentions has to be added
        // before this call.
        auto parsed = ParseAnimatorController("Panel", kController, clips);
        // An ASSERT macro contains a return statement, which a constructor does not allow, hence
        // EXPECT here.
        EXPECT_TRUE(parsed) << parsed.error();
        // The clips keep x between 0 and 10. With -1 as the rest value, a state that animates
        // nothing, such as C, can be told from A, which holds x at 0.
        object->GetTransform().SetLocalPosition({-1, 0, 0});  // the rest pose
        animator = object->AddComponent<Animator>();
        animator->controller = *parsed;
    }
    glm::vec3 Position() const { return object->GetTransform().LocalPosition(); }

    World world;
    Clips clips;
    GameObject* object = world.CreateObject("Panel");
    Animator* animator = nullptr;
};

TEST(Animator, TransitionsByParametersExitTimeAndAnyState) {
    struct Case {
        const char* name;
        // Runs once, before the first frame, so what it sets is already in place when transitions
        // are first tested.
        std::function<void(Animator&)> act;
        int frames;
        const char* state;
        float x;  // the pose's x after the frames
    };
    // A state entered by Play advances in the very next frame: seven frames of E give 0.875 s and
    // x 8.75, and the eighth reaches 1 s, leaves for A and shows A's 0 in that same frame. A state
    // entered by a transition is posed at time 0 in the frame that takes it, so n = 3 gives 0,
    // 1.25 and 2.5 over three frames, and n = -2 shows R at 0 after one.
    const Case cases[] = {
        {"the default state, nothing set", [](Animator&) {}, 3, "A", 0.f},
        {"a bool that holds", [](Animator& a) { a.SetBool("open", true); }, 1, "B", 10.f},
        {"a float over its threshold", [](Animator& a) { a.SetFloat("f", 0.75f); }, 1, "B", 10.f},
        {"a float under its threshold", [](Animator& a) { a.SetFloat("f", 0.25f); }, 2, "A", 0.f},
        // C animates nothing, so x is back at its rest value; the trigger is consumed by
        // A -> C and does not take C back to A.
        {"a trigger, consumed once", [](Animator& a) { a.SetTrigger("go"); }, 2, "C", -1.f},
        {"a trigger reset before use",
         [](Animator& a) {
             // No frame runs between the two calls, so no transition can consume the trigger
             // before it is cleared.
             a.SetTrigger("go");
             a.ResetTrigger("go");
         },
         2, "A", 0.f},
        {"before the exit time", [](Animator& a) { a.Play("E"); }, 7, "E", 8.75f},
        {"at the exit time", [](Animator& a) { a.Play("E"); }, 8, "A", 0.f},
        // The any-state transition does not restart its own destination: E keeps running.
        {"any state, int equals", [](Animator& a) { a.SetInteger("n", 3); }, 3, "E", 2.5f},
        {"any state, int notEqual and less", [](Animator& a) { a.SetInteger("n", -2); }, 1, "R",
         0.f},
        {"any state, a condition that fails", [](Animator& a) { a.SetInteger("n", 2); }, 2, "A",
         0.f},
        {"unknown names change nothing",
         [](Animator& a) {
             a.SetBool("missing", true);
             // Had the 1 reached `open`, the animator would have gone to B and x would be 10.
             a.SetInteger("open", 1);  // open is a bool
             a.Play("Nowhere");
         },
         2, "A", 0.f},
    };
    for (const Case& c : cases) {
        // A fresh world for each case, so parameters and the playing state do not carry over to
        // the next.
        Fixture f;
        c.act(*f.animator);
        f.world.RunFrames(c.frames, kFrame);
        const AnimatorStateInfo info = f.animator->GetCurrentStateInfo(0);
        EXPECT_TRUE(info.IsName(c.state)) << c.name << ": in " << info.name;
        EXPECT_NEAR(f.Position().x, c.x, 1e-4f) << c.name;
    }
}

TEST(Animator, CrossFadeBlendsThePosesByTheirWeights) {
    Fixture f;
    f.animator->Play("Fade");
    // This frame runs while `open` is still false, so Fade is playing on its own before its
    // condition is met. The fade then starts in the first frame of the loop.
    f.world.RunFrame(kFrame);
    f.animator->SetBool("open", true);
    // Fade's pose (0, 0, 0) to Y's (10, 4, 0) over 0.5 s: the fade starts in the first frame
    // and is 1/4 further at each frame after it.
    const float weights[] = {0.f, 0.25f, 0.5f, 0.75f};
    for (float w : weights) {
        f.world.RunFrame(kFrame);
        EXPECT_TRUE(f.animator->IsInTransition(0)) << w;
        // The source state stays the current one for the whole fade; Y takes over only when the
        // fade is complete.
        EXPECT_TRUE(f.animator->GetCurrentStateInfo(0).IsName("Fade"));
        EXPECT_NEAR(f.Position().x, 10 * w, 1e-4f) << w;
        EXPECT_NEAR(f.Position().y, 4 * w, 1e-4f) << w;
    }
    // The fifth frame is 4 * 0.125 = 0.5 s after the fade began, the full duration, so the weight
    // reaches 1 and the transition ends.
    f.world.RunFrame(kFrame);
    EXPECT_FALSE(f.animator->IsInTransition(0));
    EXPECT_TRUE(f.animator->GetCurrentStateInfo(0).IsName("Y"));
    EXPECT_NEAR(f.Position().x, 10.f, 1e-4f);
    EXPECT_NEAR(f.Position().y, 4.f, 1e-4f);
}

TEST(Animator, PlayJumpsToANormalisedTime) {
    Fixture f;
    f.animator->Play("R", 0, 1.f);
    f.world.RunFrame(kFrame);
    EXPECT_TRUE(f.animator->GetCurrentStateInfo(0).IsName("R"));
    // A lower bound, so the test does not settle whether the time stops at 1 or runs on past the
    // end.
    EXPECT_GE(f.animator->GetCurrentStateInfo(0).normalizedTime, 1.f);
    EXPECT_NEAR(f.Position().x, 10.f, 1e-4f);  // the end pose, held
    // Five frames past the end in all. A clip that wrapped round would be at 0.625 by now and show
    // 6.25 instead of 10.
    f.world.RunFrames(4, kFrame);
    EXPECT_NEAR(f.Position().x, 10.f, 1e-4f);

    f.animator->Play("R", 0, 0.5f);  // the pose follows at the next step, a frame later
    f.world.RunFrame(kFrame);
    // 0.5 plus one frame of 0.125 s in a one-second clip.
    EXPECT_NEAR(f.animator->GetCurrentStateInfo(0).normalizedTime, 0.625f, 1e-5f);
    EXPECT_NEAR(f.Position().x, 6.25f, 1e-4f);

    f.animator->Play("Long", 0, 0.5f);  // a two-second state: 1 s in
    f.world.RunFrame(kFrame);
    const AnimatorStateInfo info = f.animator->GetCurrentStateInfo(0);
    // Normalised time is a fraction of the state's own length: 0.5 of 2 s is 1 s, the frame makes
    // it 1.125 s, and 1.125 / 2 = 0.5625 puts x at 5.625.
    EXPECT_NEAR(info.normalizedTime, 1.125f / 2, 1e-5f);
    EXPECT_FLOAT_EQ(info.length, 2.f);
    EXPECT_NEAR(f.Position().x, 5.625f, 1e-4f);

    // The message carries just the state's name, so the layer and start time take their defaults.
    // No frame runs before the checks: Play changes the state at once, and only the pose waits for
    // a step.
    SendMessage(*f.object, "Play", Value(std::string("E")));  // by name, as a button calls it
    EXPECT_TRUE(f.animator->GetCurrentStateInfo(0).IsName("E"));
    EXPECT_FLOAT_EQ(f.animator->GetCurrentStateInfo(0).normalizedTime, 0.f);
}

TEST(Animator, DisabledAnimatorFreezes) {
    Fixture f;
    f.animator->Play("R");
    f.world.RunFrames(2, kFrame);
    // The later checks compare against this pose, so the test stops here if two frames did not
    // reach 0.25 s and 2.5.
    ASSERT_NEAR(f.Position().x, 2.5f, 1e-4f);
    f.animator->SetEnabled(false);
    // n = 3 meets the any-state condition for E, yet the state must not change until the animator
    // is enabled again.
    f.animator->SetInteger("n", 3);  // parameters still take values
    // If the animator were still running, R would reach 0.75 and x 7.5 in these frames.
    f.world.RunFrames(4, kFrame);
    EXPECT_NEAR(f.Position().x, 2.5f, 1e-4f);
    EXPECT_NEAR(f.animator->GetCurrentStateInfo(0).normalizedTime, 0.25f, 1e-5f);
    EXPECT_EQ(f.animator->GetInteger("n"), 3);
    f.animator->SetEnabled(true);
    // One frame is enough: the value set while disabled was kept, and the transition is taken at
    // the first step after enabling.
    f.world.RunFrame(kFrame);
    EXPECT_TRUE(f.animator->GetCurrentStateInfo(0).IsName("E"));  // n == 3, from any state
}

TEST(Animator, LayersOverrideAtTheirWeight) {
    World world;
    Clips clips;
    clips.Add("Hold10", HoldX(10));
    clips.Add("Hold20", HoldX(20));
    // None of the layers names a default state, and each starts in the one state it has. The first
    // layer gives no weight either and still applies in full.
    auto controller = ParseAnimatorController("Layers", R"({"layers": [
        {"states": [{"name": "Base", "clip": "Hold10"}]},
        {"name": "Over", "weight": 0.25, "states": [{"name": "Top", "clip": "Hold20"}]},
        {"name": "Empty", "weight": 1, "states": [{"name": "Nothing"}]}]})",
                                              clips);
    ASSERT_TRUE(controller) << controller.error();
    GameObject* o = world.CreateObject("o");
    auto* animator = o->AddComponent<Animator>();
    animator->controller = *controller;
    world.RunFrame(kFrame);
    // 10 + (20 - 10) * 0.25; the empty layer leaves what the layers below made.
    EXPECT_NEAR(o->GetTransform().LocalPosition().x, 12.5f, 1e-4f);
    // Layers are numbered in the controller's order, so 1 is "Over". At full weight it replaces
    // the base: 10 + (20 - 10) * 1 = 20.
    animator->SetLayerWeight(1, 1.f);
    world.RunFrame(kFrame);
    EXPECT_NEAR(o->GetTransform().LocalPosition().x, 20.f, 1e-4f);
}

// What Update and LateUpdate see of the pose: animators run between them.
class Probe final : public Component {
public:
    // Each callback adds one value a frame, so equal indices in the two lists belong to the same
    // frame.
    std::vector<float> seenInUpdate, seenInLateUpdate;

protected:
    void Update() override { seenInUpdate.push_back(GetTransform().LocalPosition().x); }
    void LateUpdate() override { seenInLateUpdate.push_back(GetTransform().LocalPosition().x); }
};

TEST(Animator, RunsAfterUpdateAndBeforeLateUpdate) {
    Fixture f;
    auto* probe = f.object->AddComponent<Probe>();
    f.animator->Play("R");
    f.world.RunFrames(2, kFrame);
    // The first Update still sees the rest pose, and the second sees what the first frame's
    // animation left. LateUpdate sees the pose made in its own frame, one step of 1.25 ahead.
    EXPECT_EQ(probe->seenInUpdate, (std::vector<float>{-1.f, 1.25f}));
    EXPECT_EQ(probe->seenInLateUpdate, (std::vector<float>{1.25f, 2.5f}));
}

TEST(Animator, ControllerErrorsAtLoad) {
    Clips clips;
    clips.Add("Hold0", HoldX(0));
    struct Case {
        const char* name;
        std::string json;
        // A fragment that must occur in the message, not the whole text.
        const char* error;
    };
    // Wraps the states in a single layer of a controller that declares `open` and `f` but not
    // `shut`. `rest` is placed straight after the states array, so it has to begin with its own
    // comma.
    auto layer = [](const std::string& states, const std::string& rest = "") {
        return R"({"parameters": [{"name": "open", "type": "bool"}, {"name": "f", "type": "float"}],
                   "layers": [{"states": [)" +
               states + "]" + rest + "}]}";
    };
    const Case cases[] = {
        {"a transition to a missing state",
         layer(R"({"name": "A", "transitions": [{"to": "Gone", "hasExitTime": true}]})"),
         "no state \"Gone\""},
        {"a missing default state", layer(R"({"name": "A"})", R"(, "defaultState": "B")"),
         "no default state \"B\""},
        {"a condition on a missing parameter", layer(R"({"name": "A", "transitions": [{"to": "A",
                   "conditions": [{"parameter": "shut", "mode": "if"}]}]})"),
         "no parameter \"shut\""},
        {"an any-state condition on a missing parameter",
         layer(R"({"name": "A"})", R"(, "anyStateTransitions": [{"to": "A",
                   "conditions": [{"parameter": "shut", "mode": "ifNot"}]}])"),
         "no parameter \"shut\""},
        {"a missing clip", layer(R"({"name": "A", "clip": "Gone"})"), "no animation clip \"Gone\""},
        {"a mode that does not fit its parameter",
         layer(R"({"name": "A", "transitions": [{"to": "A",
                   "conditions": [{"parameter": "f", "mode": "if"}]}]})"),
         "does not fit parameter \"f\""},
        {"a transition that would always fire",
         layer(R"({"name": "A", "transitions": [{"to": "A"}]})"),
         "neither conditions nor an exit time"},
        {"two states of one name", layer(R"({"name": "A"}, {"name": "A"})"), "a second \"A\""},
        {"no layers", R"({"layers": []})", "not a list of layers"},
        {"not JSON", "{", "is not a JSON object"},
    };
    for (const Case& c : cases) {
        auto parsed = ParseAnimatorController("Broken", c.json, clips);
        // error() is read below, so a controller that parses after all must end the test here.
        ASSERT_FALSE(parsed) << c.name;
        EXPECT_NE(parsed.error().find(c.error), std::string::npos)
            << c.name << ": " << parsed.error();
        // Each message must also quote the name passed to the parser, so that a reader can tell
        // which controller failed.
        EXPECT_NE(parsed.error().find("\"Broken\""), std::string::npos) << c.name;
    }
}

}  // namespace
}  // namespace engine
