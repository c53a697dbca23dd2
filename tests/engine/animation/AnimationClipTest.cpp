// Clips: curve sampling and wrap modes, clip files and their errors, the Animation component
// driving described fields and active flags, and clips and controllers from bundles and the
// built-in resources.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fstream>
#include <glm/gtc/quaternion.hpp>

#include "engine/animation/Animation.h"
#include "engine/animation/Animator.h"
#include "engine/animation/Register.h"
#include "engine/content/Bundle.h"
#include "engine/content/BundleWriter.h"
#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"
#include "engine/core/Messages.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneFile.h"
#include "engine/scenemanager/ResourceAssets.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Register.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

// Parses clips from JSON text and tests them first on their own, by sampling curves and mapping
// times, and then through Animation and Animator components in a World. Time in a World moves only
// when a test runs frames, so each expected value follows from the number of frames run so far.
// The clip kShowPanel fits the objects of PanelFixture, and kFadeController refers to it by the
// name "ShowPanel", under which a bundle or a resource folder has to offer it. A frame lasts an
// eighth of a second, which a float holds exactly, so sums of frames land exactly on key times
// such as 0.5.
constexpr float kFrame = 1 / 8.f;

std::shared_ptr<AnimationClip> Clip(std::string_view json) {
    auto clip = ParseAnimationClip("Test", json);
    // EXPECT and not ASSERT, because an ASSERT can only be used in a function that returns void.
    // After a parse error the result is null, so tests that use the clip directly assert it first.
    EXPECT_TRUE(clip) << clip.error();
    return clip ? *clip : nullptr;
}

TEST(AnimationClip, SamplesCurvesByTheirInterpolation) {
    // The cases below refer to these curves by position: 0 names no interpolation and is linear, 1
    // steps, 2 is cubic with flat tangents, 3 is a rotation and 4 holds bools.
    auto clip = Clip(R"({"curves": [
        {"component": "CanvasGroup", "property": "alpha",
         "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 1}, {"time": 2, "value": 0}]},
        {"component": "CanvasGroup", "property": "alpha", "interpolation": "step",
         "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 1}]},
        {"component": "CanvasGroup", "property": "alpha", "interpolation": "cubic",
         "keys": [{"time": 0, "value": 0, "outTangent": 0}, {"time": 2, "value": 1, "inTangent": 0}]},
        {"component": "Transform", "property": "localRotation",
         "keys": [{"time": 0, "value": [0, 0, 0, 1]}, {"time": 1, "value": [0, 1, 0, 0]}]},
        {"component": "GameObject", "property": "active",
         "keys": [{"time": 0, "value": false}, {"time": 1, "value": true}]}]})");
    ASSERT_TRUE(clip);
    // The file gives no "length", so it comes from the latest key of any curve: 2 s, although
    // three of the curves end at 1 s.
    EXPECT_FLOAT_EQ(clip->length, 2.f);
    struct Case {
        int curve;
        float time;
        float x;  // the first component of the value
    };
    // Before its first key and after its last a curve holds that key's value, so curve 0 gives 0
    // at -1 and at 5. Curve 2 runs over 2 s, so time 0.5 is s = 0.25, and 3 x 0.0625 - 2 x
    // 0.015625 = 0.15625.
    const Case cases[] = {
        {0, -1.f, 0.f},  {0, 0.25f, 0.25f},   {0, 1.5f, 0.5f}, {0, 5.f, 0.f},  // linear, held
        {1, 0.99f, 0.f}, {1, 1.f, 1.f},                                        // step
        {2, 1.f, 0.5f},  {2, 0.5f, 0.15625f},  // smoothstep: 3s² - 2s³ at s = 1/4
        {4, 0.75f, 0.f}, {4, 1.f, 1.f},        // bools step
    };
    for (const Case& c : cases) {
        // A sample is a vector even for a single number or a bool, which sits in x, with false as
        // 0 and true as 1.
        EXPECT_NEAR(clip->curves[static_cast<std::size_t>(c.curve)].Sample(c.time).x, c.x, 1e-5f)
            << "curve " << c.curve << " at " << c.time;
    }
    // Half-way between no turn and half a turn about y is a quarter turn (on the sphere).
    const glm::vec4 q = clip->curves[3].Sample(0.5f);
    // Values are stored as x, y, z, w, so [0, 1, 0, 0] is the half turn about y. A quarter turn
    // has the sine and cosine of 45 degrees in y and w, about 0.7071 each; a plain blend of the
    // four numbers would give 0.5 and fail here.
    EXPECT_NEAR(q.y, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(q.w, std::sqrt(0.5f), 1e-5f);
}

TEST(AnimationClip, WrapModes) {
    // The given length of 2 counts, although the only key is at 0; a length taken from the keys
    // would leave nothing to wrap.
    auto clip = Clip(R"({"length": 2, "curves": [{"component": "Transform",
        "property": "localScale", "keys": [{"time": 0, "value": [1, 1, 1]}]}]})");
    ASSERT_TRUE(clip);
    struct Case {
        WrapMode mode;
        float play, local;
    };
    // With a length of 2, Loop takes 5 to 5 - 2 x 2 = 1. PingPong has a period of 4: at 3 it is on
    // its way back, at 4 - 3 = 1, and 4.5 is 0.5 into the next period.
    const Case cases[] = {
        {WrapMode::Once, 3.f, 2.f},       {WrapMode::ClampForever, 5.f, 2.f},
        {WrapMode::Loop, 5.f, 1.f},       {WrapMode::PingPong, 3.f, 1.f},
        {WrapMode::PingPong, 4.5f, 0.5f}, {WrapMode::Loop, 0.5f, 0.5f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(clip->LocalTime(c.play, c.mode), c.local) << c.play;
}

TEST(AnimationClip, FileErrorsNameTheirPlace) {
    struct Case {
        const char* json;
        const char* error;
    };
    // Each text has a single mistake, so the error found can only be about that one. Keys may not
    // go back in time: the second key at 0.5 follows one at 1 and is reported as key 1, counting
    // from 0.
    const Case cases[] = {
        {"[1]", "is not a JSON object"},
        {R"({"wrap": "sometimes", "curves": []})", "\"wrap\" is not"},
        {R"({"curves": [{"property": "alpha", "keys": [{"time": 0, "value": 1}]}]})",
         "curve 0: no \"component\""},
        {R"({"curves": [{"component": "C", "property": "p", "keys": []}]})", "not a list of keys"},
        {R"({"curves": [{"component": "C", "property": "p",
             "keys": [{"time": 1, "value": 1}, {"time": 0.5, "value": 2}]}]})",
         "key 1's time is negative or before the previous key's"},
        {R"({"curves": [{"component": "C", "property": "p",
             "keys": [{"time": 0, "value": [1, 2, 3, 4, 5]}]}]})",
         "key 0's value is not"},
        {R"({"curves": [], "events": [{"time": -1, "function": "F"}]})", "event 0: no time"},
        {R"({"curves": [], "events": [{"time": 1, "function": "F", "argument": [1]}]})",
         "\"argument\" is not"},
        {R"({"curves": [{"component": "C", "property": "p", "interpolation": "bezier",
             "keys": [{"time": 0, "value": 1}]}]})",
         "unknown interpolation \"bezier\""},
    };
    for (const Case& c : cases) {
        auto clip = ParseAnimationClip("Bad", c.json);
        // Stops the test if a bad clip is accepted, as there is no error to read in that case.
        ASSERT_FALSE(clip) << c.json;
        EXPECT_NE(clip.error().find(c.error), std::string::npos) << clip.error();
        // The clip's name must be in the error too, since the curve or key number alone does not
        // tell which clip is wrong.
        EXPECT_NE(clip.error().find("\"Bad\""), std::string::npos) << clip.error();
    }
}

// Lasts 1 s, the time of its latest key. The paths start at the object that carries the player,
// and a curve without a path drives that object itself. The last two curves match nothing on
// purpose: one names a child that does not exist, the other a field that CanvasGroup does not
// have.
constexpr std::string_view kShowPanel = R"({"wrap": "once", "curves": [
    {"component": "CanvasGroup", "property": "alpha",
     "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 1}]},
    {"path": "Badge", "component": "GameObject", "property": "active",
     "keys": [{"time": 0, "value": false}, {"time": 0.5, "value": true}]},
    {"path": "Badge", "component": "Image", "property": "color",
     "keys": [{"time": 0, "value": [1, 0, 0, 1]}, {"time": 1, "value": [0, 0, 1, 1]}]},
    {"path": "Missing", "component": "Image", "property": "color",
     "keys": [{"time": 0, "value": [1, 0, 0, 1]}]},
    {"component": "CanvasGroup", "property": "nonsense", "keys": [{"time": 0, "value": 1}]}]})";

// A panel with a child named "Badge", as the paths in kShowPanel expect. The members are
// initialised in the order they are declared, so `world` must stay before `panel`, and `panel`
// before `badge`, which is attached to it.
struct PanelFixture {
    PanelFixture() {
        // Registered before any clip plays, because curves find components and their fields by
        // name.
        RegisterUiComponents();
        RegisterAnimationComponents();
        group = panel->AddComponent<CanvasGroup>();
        image = badge->AddComponent<Image>();
    }
    World world;
    GameObject* panel = world.CreateObject("Panel");
    GameObject* badge = world.CreateObject("Badge", &panel->GetTransform());
    CanvasGroup* group = nullptr;
    Image* image = nullptr;
};

TEST(Animation, DrivesDescribedFieldsAndActiveFlags) {
    PanelFixture f;
    auto* animation = f.panel->AddComponent<Animation>();
    // Nothing calls Play here: the component starts its clip by itself on the first frame.
    animation->clip = Clip(kShowPanel);
    // The frames of a row are added to those of the rows before, so the rows are checked after 2,
    // 4, 8 and 12 frames, or 0.25, 0.5, 1 and 1.5 s. At 0.25 s the colour is a quarter of the way
    // from red to blue and the badge is still off, as its key lies at 0.5.
    struct Step {
        int frames;
        float alpha;
        bool badgeActive;
        float red, blue;
        bool playing;
    };
    // Curves naming no object or field are left out; the others play.
    const Step steps[] = {
        {2, 0.25f, false, 0.75f, 0.25f, true},
        {2, 0.5f, true, 0.5f, 0.5f, true},
        {4, 1.f, true, 0.f, 1.f, false},  // the end of a clip that plays once
        {4, 1.f, true, 0.f, 1.f, false},
    };
    for (const Step& s : steps) {
        f.world.RunFrames(s.frames, kFrame);
        EXPECT_NEAR(f.group->alpha, s.alpha, 1e-5f) << animation->Time();
        EXPECT_EQ(f.badge->ActiveSelf(), s.badgeActive) << animation->Time();
        EXPECT_NEAR(f.image->color.r, s.red, 1e-5f) << animation->Time();
        EXPECT_NEAR(f.image->color.b, s.blue, 1e-5f) << animation->Time();
        EXPECT_EQ(animation->IsPlaying(), s.playing) << animation->Time();
    }
}

TEST(Animation, LoopsAtItsSpeedAndStops) {
    PanelFixture f;
    auto* animation = f.panel->AddComponent<Animation>();
    animation->clip = Clip(kShowPanel);
    // The clip itself says "once"; the component's own setting makes it repeat all the same.
    animation->loop = true;
    animation->speed = 2.f;
    f.world.RunFrames(5, kFrame);  // 1.25 s of the clip: a quarter into the second pass
    EXPECT_NEAR(f.group->alpha, 0.25f, 1e-5f);
    EXPECT_TRUE(animation->IsPlaying());
    animation->Stop();
    f.world.RunFrames(3, kFrame);
    // Stop leaves the fields as the last frame set them and does not put back the values from
    // before the clip.
    EXPECT_NEAR(f.group->alpha, 0.25f, 1e-5f);
    EXPECT_FALSE(animation->IsPlaying());
    animation->Play();
    f.world.RunFrame(kFrame);
    // Had Play resumed where Stop left off, alpha would be 0.5 here.
    EXPECT_NEAR(f.group->alpha, 0.25f, 1e-5f);  // from the start: 2 x 1/8 s
}

// Records the events it receives, with the frame they came in.
class Listener final : public Component {
public:
    std::vector<std::string> heard;
    void Mark(int n) { heard.push_back(fmt::format("{}@{}", n, GetTime().FrameCount())); }
    void Note(const std::string& text) {
        heard.push_back(fmt::format("{}@{}", text, GetTime().FrameCount()));
    }
    // An event finds its method by the name given here. "Unheard" in the test below is left out,
    // so that event has nothing to call.
    static void Describe(TypeBuilder<Listener>& t) {
        t.Method("Mark", &Listener::Mark).Method("Note", &Listener::Note);
    }
};

TEST(Animation, EventsFireOncePerPassInTheirOrder) {
    RegisterComponent<Listener>("AnimationListener");
    // The events are out of time order on purpose: "late" at 0.75 comes first in the file but must
    // be heard after those at 0 and 0.5.
    constexpr std::string_view kMarks = R"({"wrap": "loop", "length": 1, "curves": [],
        "events": [{"time": 0.75, "function": "Note", "argument": "late"},
                   {"time": 0, "function": "Mark", "argument": 0},
                   {"time": 0.5, "function": "Mark", "argument": 5},
                   {"time": 0.5, "function": "Unheard"}]})";
    // Frame 1 starts the clip and fires the event at 0. Frame 4 reaches 4/8 = 0.5 and frame 6
    // reaches 0.75. Frame 8 reaches the length of 1 and begins the next pass, so the event at 0
    // fires again, and frame 12 is at 0.5 of that pass. "Unheard" leaves no entry and does not
    // hold up the others.
    const std::vector<std::string> expected = {"0@1", "5@4", "late@6", "0@8", "5@12"};
    {
        World world;
        GameObject* o = world.CreateObject("o");
        auto* listener = o->AddComponent<Listener>();
        o->AddComponent<Animation>()->clip = Clip(kMarks);
        world.RunFrames(12, kFrame);
        EXPECT_EQ(listener->heard, expected) << "Animation";
    }
    {
        World world;
        GameObject* o = world.CreateObject("o");
        auto* listener = o->AddComponent<Listener>();
        // Hands out its one clip whatever name or type is asked for, which is enough for a
        // controller with a single state.
        struct One final : AssetSource {
            std::shared_ptr<AnimationClip> clip;
            std::shared_ptr<Asset> FindAsset(const std::string&, AssetType) override {
                return clip;
            }
        } source;
        // Set before the controller is parsed, because the parser looks up the state's clip
        // through this source.
        source.clip = Clip(kMarks);
        auto controller = ParseAnimatorController(
            "Marks", R"({"layers": [{"states": [{"name": "S", "clip": "Marks"}]}]})", source);
        ASSERT_TRUE(controller) << controller.error();
        o->AddComponent<Animator>()->controller = *controller;
        world.RunFrames(12, kFrame);
        EXPECT_EQ(listener->heard, expected) << "Animator";
    }
}

// "Hidden" has no clip and only waits for the trigger; "Shown" then plays ShowPanel.
constexpr std::string_view kFadeController = R"({
  "parameters": [{"name": "show", "type": "trigger"}],
  "layers": [{"defaultState": "Hidden", "states": [
    {"name": "Hidden", "transitions": [{"to": "Shown",
      "conditions": [{"parameter": "show", "mode": "if"}]}]},
    {"name": "Shown", "clip": "ShowPanel"}]}]})";

TEST(Animation, ClipsAndControllersFromBundles) {
    PanelFixture f;
    vireo::test::TempDir dir;
    BundleWriter writer("panel");
    auto bytes = [](std::string_view s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
    // The name, not the path, is what the controller's "clip" refers to, so it has to be
    // "ShowPanel".
    writer.Add("ShowPanel", AssetType::AnimationClip, "anim/show.json", bytes(kShowPanel));
    writer.Add("Panel", AssetType::AnimatorController, "anim/panel.json", bytes(kFadeController));
    writer.Add("Broken", AssetType::AnimatorController, "anim/broken.json",
               bytes(R"({"layers": [{"states": [{"name": "A", "clip": "Absent"}]}]})"));
    ASSERT_TRUE(writer.Write(dir.Path() / "panel.bundle"));
    auto bundle = Bundle::LoadFromFile(dir.Path() / "panel.bundle");
    ASSERT_TRUE(bundle) << bundle.error();
    auto controller = (*bundle)->LoadAsset<AnimatorController>("Panel");
    ASSERT_TRUE(controller) << controller.error();
    // The state's clip is not in the bundle, so the whole controller fails to load instead of
    // coming back with an empty state.
    EXPECT_FALSE((*bundle)->LoadAsset<AnimatorController>("Broken"));

    auto* animator = f.panel->AddComponent<Animator>();
    animator->controller = *controller;
    f.world.RunFrame(kFrame);
    EXPECT_NEAR(f.group->alpha, 1.f, 1e-5f);  // Hidden animates nothing: the rest value
    animator->SetTrigger("show");
    f.world.RunFrames(3, kFrame);
    // Three frames make 0.375 s, yet alpha is at 0.25: one of them goes into taking the
    // transition, and the clip moves on in the other two.
    EXPECT_NEAR(f.group->alpha, 0.25f, 1e-5f);
}

TEST(Animation, ClipsAndControllersFromBuiltInResources) {
    vireo::test::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "Animations");
    std::filesystem::create_directories(dir.Path() / "Animators");
    // The folder goes with the type of asset and the file name without ".json" is the asset's
    // name.
    std::ofstream(dir.Path() / "Animations/ShowPanel.json") << kShowPanel;
    std::ofstream(dir.Path() / "Animators/Panel.json") << kFadeController;
    // Comes before the first lookup, which searches below this folder.
    Resources::SetRoot(dir.Path());
    PanelFixture f;
    ResourceAssets assets(f.world);
    auto controller = assets.Find<AnimatorController>("Panel");
    ASSERT_TRUE(controller);
    // State 1 is "Shown". The pointers themselves are compared, so the controller must share the
    // very clip that a direct lookup returns, not a second copy parsed from the same file.
    EXPECT_EQ(controller->layers[0].states[1].clip, assets.Find<AnimationClip>("ShowPanel"));

    // A scene file wires an animator to its controller by name, and a button to its trigger.
    auto roots = LoadScene(f.world, R"({"objects": [{"name": "Shown", "components": [
        {"type": "CanvasGroup"},
        {"type": "Animator", "id": "animator", "fields": {"controller": {"asset": "Panel"}}}]}]})",
                           "shown.json", &assets);
    ASSERT_TRUE(roots) << roots.error();
    GameObject* shown = roots->front();
    EXPECT_EQ(shown->GetComponent<Animator>()->controller, controller);
    // Calls the animator's method by name with the trigger as a string, without the sender knowing
    // the component.
    SendMessage(*shown, "SetTrigger", Value(std::string("show")));
    f.world.RunFrames(3, kFrame);
    // The same 0.25 as with the bundle, although no frame ran before the trigger was set. This
    // object has no child "Badge", so only the alpha curve finds something to drive.
    EXPECT_NEAR(shown->GetComponent<CanvasGroup>()->alpha, 0.25f, 1e-5f);
}

}  // namespace
}  // namespace engine
