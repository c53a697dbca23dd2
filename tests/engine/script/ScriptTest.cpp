// The scripted driver: parsing with line-numbered errors, and scripted runs over a small
// scene from a scene file that pass, and that fail with the line, the reason and the dump.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/device/LinkHandler.h"
#include "engine/device/LocationService.h"
#include "engine/input/Gestures.h"
#include "engine/input/PinchToScale.h"
#include "engine/input/Screen.h"
#include "engine/render/Graphics.h"
#include "engine/scene/SceneFile.h"
#include "engine/script/ScriptPlayer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Register.h"
#include "engine/ui/Text.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

// Checks the script language in two steps: ParseScript turns text into numbered commands or a list
// of errors, and ScriptPlayer carries those commands out in a World, frame by frame. ScriptedRun
// joins the two: it loads the demo scene, parses the script, attaches the player and runs frames
// until the world is asked to quit or a limit is reached. Screen, Input, LinkHandler and the
// Graphics backend are shared by the whole process, so ScriptedRun sets the first three again for
// each run, and the test that needs a backend installs and removes its own.
TEST(ScriptParse, EveryCommandAndItsArguments) {
    const char* text = R"(# a comment line
tap Start            # a trailing comment
tap "Item 1: Italiano"
tap 100 200.5
drag 10 20 30 40 0.5
pinch 500 1000 2 1
type hello
type Name "Ada # Lovelace"
type Search two words
key back
wait 1.5
frames 3
until visible Panel
until visible "Login Page/Skip" 4
expect visible Panel
expect hidden Panel
expect text Price: 12 EUR
expect log "Link (headless): tel:1"
dump
dump search-results
shot "pictures/the list.png"

quit
)";
    const auto s = ParseScript(text, "all.script");
    ASSERT_TRUE(s) << s.error();
    ASSERT_EQ(s->commands.size(), 21u);
    const auto& c = s->commands;
    EXPECT_EQ(c[0].action, ScriptAction::TapName);
    EXPECT_EQ(c[0].name, "Start");
    EXPECT_EQ(c[0].line, 2);
    // The source is kept without the trailing comment and the spaces before it. Failure messages
    // quote this text after the line number.
    EXPECT_EQ(c[0].source, "tap Start");
    EXPECT_EQ(c[1].name, "Item 1: Italiano");
    EXPECT_EQ(c[2].action, ScriptAction::TapPoint);
    // Two numbers after "tap" make it a point, while a single word or quoted text makes it a name.
    EXPECT_EQ(c[2].from, glm::vec2(100, 200.5f));
    EXPECT_EQ(c[3].action, ScriptAction::Drag);
    EXPECT_EQ(c[3].to, glm::vec2(30, 40));
    EXPECT_FLOAT_EQ(c[3].seconds, 0.5f);
    EXPECT_EQ(c[4].action, ScriptAction::Pinch);
    EXPECT_FLOAT_EQ(c[4].factor, 2.f);
    EXPECT_EQ(c[5].action, ScriptAction::Type);
    // With one word after "type", that word is the text and the name stays empty, which means the
    // input that has the focus. With more words, the first one names the input.
    EXPECT_EQ(c[5].name, "");
    EXPECT_EQ(c[5].text, "hello");
    EXPECT_EQ(c[6].name, "Name");
    EXPECT_EQ(c[6].text, "Ada # Lovelace");  // inside quotes "#" is text
    EXPECT_EQ(c[7].name, "Search");
    // The rest of the line is taken as text without needing quotes.
    EXPECT_EQ(c[7].text, "two words");
    EXPECT_EQ(c[8].action, ScriptAction::KeyBack);
    EXPECT_FLOAT_EQ(c[9].seconds, 1.5f);
    EXPECT_EQ(c[10].frames, 3);
    // No timeout was written on this line, so the default applies. The next command gives its own,
    // 4.
    EXPECT_FLOAT_EQ(c[11].seconds, kDefaultUntilTimeout);
    EXPECT_EQ(c[12].name, "Login Page/Skip");
    EXPECT_FLOAT_EQ(c[12].seconds, 4.f);
    EXPECT_EQ(c[13].action, ScriptAction::ExpectVisible);
    EXPECT_EQ(c[14].action, ScriptAction::ExpectHidden);
    EXPECT_EQ(c[15].text, "Price: 12 EUR");
    EXPECT_EQ(c[16].text, "Link (headless): tel:1");
    EXPECT_EQ(c[17].action, ScriptAction::Dump);
    // An empty name marks a dump without a label.
    EXPECT_EQ(c[17].name, "");
    EXPECT_EQ(c[18].name, "search-results");
    EXPECT_EQ(c[19].action, ScriptAction::Shot);
    EXPECT_EQ(c[19].text, "pictures/the list.png");
    EXPECT_EQ(c[20].action, ScriptAction::Quit);
    EXPECT_EQ(c[20].line, 23);
}

TEST(ScriptParse, ClearUntilHiddenAndLocation) {
    const auto s = ParseScript(
        "clear Search\nuntil hidden Panel 3\nlocation 45.7 9.67\nlocation off\n", "more.script");
    ASSERT_TRUE(s) << s.error();
    ASSERT_EQ(s->commands.size(), 4u);
    const auto& c = s->commands;
    EXPECT_EQ(c[0].action, ScriptAction::Clear);
    EXPECT_EQ(c[0].name, "Search");
    EXPECT_EQ(c[1].action, ScriptAction::UntilHidden);
    EXPECT_FLOAT_EQ(c[1].seconds, 3.f);
    EXPECT_EQ(c[2].action, ScriptAction::Location);
    // The point field used for taps holds the position here, latitude in x and longitude in y.
    EXPECT_EQ(c[2].from, glm::vec2(45.7f, 9.67f));
    // A separate flag marks "location off", so it cannot be confused with a position of 0, 0.
    EXPECT_FALSE(c[2].off);
    EXPECT_TRUE(c[3].off);
}

TEST(ScriptParse, ErrorsNameEveryBadLine) {
    struct Case {
        const char* line;
        const char* message;
    };
    // Each entry pairs a bad line with the start of its message. The number of arguments can
    // choose the form that the message talks about: "pinch Panel big 1" has three and is read as
    // the NAME form, while "pinch Panel 2" fits neither form. The words "nan" and "inf" are
    // refused as numbers. A dump label is limited in its characters, and it also ends up in the
    // name of the picture saved for that dump.
    const std::vector<Case> cases = {
        {"tapp Start", "unknown command 'tapp'"},
        {"tap", "expected tap NAME or tap X Y"},
        {"tap 10 x", "tap X Y: X and Y must be numbers"},
        {"tap a b c", "expected tap NAME or tap X Y"},
        {"drag 1 2 3 4", "expected drag X1 Y1 X2 Y2 SECONDS"},
        {"drag 1 2 3 4 -1", "a duration cannot be negative"},
        {"drag Slider left 0 1", "drag NAME DX DY SECONDS: DX, DY and SECONDS must be numbers"},
        {"pinch 1 2 0 1", "pinch: FACTOR must be more than 0"},
        {"pinch 1 2 nan 1", "pinch X Y FACTOR SECONDS: all four must be numbers"},
        {"pinch Panel big 1", "pinch NAME FACTOR SECONDS: FACTOR and SECONDS must be numbers"},
        {"pinch Panel -2 1", "pinch: FACTOR must be more than 0"},
        {"pinch Panel 2", "expected pinch X Y FACTOR SECONDS or pinch NAME FACTOR SECONDS"},
        {"type", "expected type TEXT or type NAME TEXT"},
        {"key home", "expected key back"},
        {"wait", "expected wait SECONDS"},
        {"wait soon", "wait SECONDS: SECONDS must be a number"},
        {"wait inf", "wait SECONDS: SECONDS must be a number"},
        {"frames 1.5", "expected frames N"},
        {"frames -2", "expected frames N"},
        {"until Panel", "expected until visible|hidden NAME [TIMEOUT]"},
        {"until visible Panel later", "until NAME TIMEOUT: TIMEOUT must be a number"},
        {"clear", "expected clear NAME"},
        {"location 45", "expected location LAT LON or location off"},
        {"location 95 9", "location: latitude -90..90, longitude -180..180"},
        {"location north 9", "location LAT LON: both must be numbers"},
        {"camera", "expected camera SHOT"},
        {"camera pan tilt", "expected camera SHOT"},
        {"expect shown Panel", "expect what? (visible, hidden, text or log; got 'shown')"},
        {"expect visible", "expected expect visible|hidden NAME"},
        {"expect visible A B", "expected expect visible NAME"},
        {"expect text", "expected expect visible|hidden NAME"},
        {"dump two words", "expected dump or dump LABEL"},
        {"dump ../up", "dump LABEL: the label is letters, digits, '-' and '_'"},
        {"shot", "expected shot FILE.png"},
        {"shot a.png b.png", "expected shot FILE.png"},
        {"quit now", "quit takes nothing after it"},
        {"tap \"Unclosed", "unterminated quoted text"},
        {"tap \"A\"B", "quoted text must be followed by a space"},
        {"tap \"\"", "the name is empty"},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("# header\n\n") + c.line + "\n";
        const auto s = ParseScript(text, "bad.script");
        EXPECT_FALSE(s) << c.line;
        EXPECT_NE(s.error().find(std::string("bad.script:3: ") + c.message), std::string::npos)
            << c.line << " gave: " << s.error();
    }
    // Every bad line is reported, each with its number.
    const auto two = ParseScript("tap A\nfly\nwait\ndump\n", "two.script");
    EXPECT_FALSE(two);
    EXPECT_EQ(two.error(),
              "two.script:2: unknown command 'fly'\ntwo.script:3: expected wait SECONDS\n");
    // A file that cannot be read comes back as an error in the same result type as a parse
    // failure.
    const auto missing = LoadScriptFile("/nonexistent/x.script");
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.error().find("cannot read the script"), std::string::npos);
}

// The scene's own behaviour.
class Demo : public Component {
public:
    // The scene file fills these three references by the ids "panelCanvas", "status" and "later".
    // The methods below use the first two without a null check, so the scene has to supply them.
    Ref<Canvas> panel;
    // Typed as the base class, while the scene points it at a "Text" component.
    Ref<TextBase> status;
    Ref<GameObject> later;
    void OpenPanel() {
        // Switches the Canvas component and leaves its object active. That is why the tests expect
        // the reason "canvas 'Panel' is disabled" and not "inactive".
        panel->SetEnabled(true);
        Log::Info("Panel opened");
    }
    void ClosePanel() { panel->SetEnabled(false); }
    void Sound(bool on) { status->text = on ? "Sound on" : "Sound off"; }
    void Named(std::string name) { status->text = "Hello " + name; }
    // Logs the index of the chosen option counted from 0, so "Item 1: Italiano" gives "Language
    // 1".
    void Language(int i) { Log::Info("Language {0}", i); }
    void Site() { OpenURL("https://example.com/vireo"); }
    // The result of StartRoutine is dropped on purpose, as nothing here needs to stop the routine.
    void Slowly() { (void)StartRoutine(ShowLater()); }
    // The method strings are the ones that kDemoScene's events name, and the field strings are the
    // keys of its "fields" block.
    static void Describe(TypeBuilder<Demo>& t) {
        t.Field("panel", &Demo::panel)
            .Field("status", &Demo::status)
            .Field("later", &Demo::later)
            .Method("OpenPanel", &Demo::OpenPanel)
            .Method("ClosePanel", &Demo::ClosePanel)
            .Method("Sound", &Demo::Sound)
            .Method("Named", &Demo::Named)
            .Method("Language", &Demo::Language)
            .Method("Site", &Demo::Site)
            .Method("Slowly", &Demo::Slowly);
    }

protected:
    void Awake() override { panel->SetEnabled(false); }  // closed at the start
    void Update() override {
        if (Input::GetKeyDown(kBackKey)) Log::Info("Back pressed");
        for (const Touch& t : Input::Touches()) {
            // Keeps the number of touches present in the last frame in which a finger lifted. If a
            // pinch let go of its fingers one frame apart, this would end at 1 instead of 2.
            if (t.phase == TouchPhase::Ended) lastTouches = Input::TouchCount();
        }
    }
    Routine ShowLater() {
        // Waits half a second before showing the object, which gives the script's "until visible
        // Later 2" something to wait for. The reference is tested after the wait, because the
        // object may have gone in the meantime.
        co_await WaitSecondsRealtime(0.5f);
        if (later) later->SetActive(true);
    }

public:
    int lastTouches = 0;
};

// A 1000x2000 screen: the home page with a title and four buttons in a row near the
// bottom, a panel canvas (off at the start) with a toggle, a text input and a drop-down.
const char* kDemoScene = R"({"objects": [
 {"name": "UI", "components": [{"type": "RectTransform"}, {"type": "Canvas"}, {"type": "GraphicRaycaster"},
   {"type": "Demo", "id": "demo", "fields": {"panel": {"ref": "panelCanvas"}, "status": {"ref": "status"}, "later": {"ref": "later"}}}],
  "children": [
   {"name": "Home", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
      {"type": "Canvas"}, {"type": "GraphicRaycaster"}],
    "children": [
     {"name": "Title", "components": [{"type": "RectTransform", "fields": {"anchoredPosition": [0, 800], "sizeDelta": [800, 100]}},
                                      {"type": "RichText", "fields": {"text": "<b>Welcome</b> home", "raycastTarget": false}}]},
     {"name": "Status", "components": [{"type": "RectTransform", "fields": {"anchoredPosition": [0, 400], "sizeDelta": [800, 100]}},
                                       {"type": "Text", "id": "status", "fields": {"text": "Ready"}}]},
     {"name": "Open", "components": [{"type": "RectTransform", "fields": {"anchoredPosition": [-300, -800], "sizeDelta": [150, 100]}},
        {"type": "Image"}, {"type": "Button", "events": {"onClick": [{"target": "demo", "method": "OpenPanel"}]}}]},
     {"name": "Site", "components": [{"type": "RectTransform", "fields": {"anchoredPosition": [-100, -800], "sizeDelta": [150, 100]}},
        {"type": "Image"}, {"type": "Button", "events": {"onClick": [{"target": "demo", "method": "Site"}]}}]},
     {"name": "Slow", "components": [{"type": "RectTransform", "fields": {"anchoredPosition": [100, -800], "sizeDelta": [150, 100]}},
        {"type": "Image"}, {"type": "Button", "events": {"onClick": [{"target": "demo", "method": "Slowly"}]}}]},
     {"name": "Later", "id": "later", "active": false, "components": [
        {"type": "RectTransform", "fields": {"anchoredPosition": [300, -800], "sizeDelta": [150, 100]}}, {"type": "Image"}]}]},
   {"name": "Panel", "components": [
      {"type": "RectTransform", "fields": {"sizeDelta": [800, 1000]}},
      {"type": "Canvas", "id": "panelCanvas"}, {"type": "GraphicRaycaster"}, {"type": "Image"}],
    "children": [
     {"name": "Sound", "components": [{"type": "RectTransform", "fields": {"anchoredPosition": [0, 300]}},
        {"type": "Image"}, {"type": "Toggle", "events": {"onValueChanged": [{"target": "demo", "method": "Sound"}]}}]},
     {"name": "Name", "components": [{"type": "RectTransform", "fields": {"anchoredPosition": [0, 100], "sizeDelta": [600, 100]}},
        {"type": "Image"}, {"type": "InputField", "fields": {"textComponent": {"ref": "nameText"}},
                            "events": {"onValueChanged": [{"target": "demo", "method": "Named"}]}}],
      "children": [{"name": "Text", "components": [{"type": "RectTransform"}, {"type": "Text", "id": "nameText", "fields": {"raycastTarget": false}}]}]},
     {"name": "Language", "components": [{"type": "RectTransform", "fields": {"anchoredPosition": [0, -100], "sizeDelta": [400, 100]}},
        {"type": "Image"}, {"type": "Dropdown", "fields": {"options": ["English", "Italiano"], "captionText": {"ref": "caption"}},
                            "events": {"onValueChanged": [{"target": "demo", "method": "Language"}]}}],
      "children": [{"name": "Caption", "components": [{"type": "RectTransform"}, {"type": "Text", "id": "caption", "fields": {"raycastTarget": false}}]}]},
     {"name": "Close", "components": [{"type": "RectTransform", "fields": {"anchoredPosition": [0, -400]}},
        {"type": "Image"}, {"type": "Button", "events": {"onClick": [{"target": "demo", "method": "ClosePanel"}]}}]}]}
  ]}]})";

const char* kWalkThrough = R"(# A walk through the demo scene
expect visible Home/Title
expect text Welcome home
expect hidden Panel
tap Open
expect visible Panel
expect log Panel opened
tap Sound
expect text Sound on
tap Name
type Ada
expect text "Hello Ada"
type Name " L."
expect text Hello Ada L.
tap Language
tap "Item 1: Italiano"
expect log Language 1
expect text Italiano
tap Close
expect hidden Panel
tap Site
expect log Link (headless): https://example.com/vireo
tap Slow
until visible Later 2
wait 0.25
frames 3
drag 500 500 500 900 0.1
pinch 500 1000 2 0.1
key back
expect log Back pressed
dump
)";

// Everything one scripted run needs. The player is given pointers to the two streams and is
// attached to the world, so it has to be destroyed before them.
struct ScriptedRun {
    World world;
    std::ostringstream out, err;
    std::unique_ptr<ScriptPlayer> player;
    Demo* demo = nullptr;
    long frames = 0;

    // The component types must be registered before LoadScene, since the scene file names them.
    // The shared screen, input and link state is set again here, because an earlier run in the
    // same process may have changed it.
    explicit ScriptedRun(const std::string& scriptText) {
        RegisterUiComponents();
        RegisterComponent<Demo>("Demo");
        Screen::SetSize(1000, 2000);
        Input::Reset();
        LinkHandler::Reset();
        // Headless links are logged and not opened, and the walk-through looks for that log line.
        LinkHandler::SetHeadless(true);
        // No asset source is passed, as the demo scene names no assets.
        const auto roots = LoadScene(world, kDemoScene, "demo.json", nullptr);
        EXPECT_EQ(roots.value_or({}).size(), 1u) << roots.error();
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // load is recorded above and demo stays null.
        if (roots && !roots->empty()) demo = roots->front()->GetComponent<Demo>();
        auto script = ParseScript(scriptText, "demo.script");
        EXPECT_TRUE(script) << script.error();
        // A script that did not parse has already been reported and is replaced by an empty one,
        // so the player still has something to hold.
        player = std::make_unique<ScriptPlayer>(std::move(script).value_or(Script{}));
        player->SetOutput(&out);
        player->SetErrorOutput(&err);
        player->Attach(world);
    }
    ~ScriptedRun() { player.reset(); }
    // Plays at a fixed step of 1/60 s, so 3000 frames are 50 seconds on the run's clock, however
    // long they really take. Finish gives 0 for a pass and 1 for a failure, and a script cut off
    // by the limit counts as a failure.
    int Play(long maxFrames = 3000) {
        while (frames < maxFrames && !world.QuitRequested()) {
            world.RunFrame(1 / 60.0);
            ++frames;
        }
        return player->Finish();
    }
};

TEST(ScriptRun, AWalkThroughTheDemoScenePasses) {
    LogCapture log;
    ScriptedRun run(kWalkThrough);
    EXPECT_EQ(run.Play(), 0) << run.err.str();
    EXPECT_TRUE(run.player->Result().passed);
    EXPECT_TRUE(run.err.str().empty()) << run.err.str();
    EXPECT_TRUE(log.Contains("Script demo.script passed"));
    // The run took the waits on its clock: 0.5 s for "Later", 0.25 s, and the gestures.
    EXPECT_GT(run.frames, 50);
    // The timed steps alone take about 60 frames: 30 for the half second, 15 for the quarter, 6
    // for each of the two gestures and the 3 asked for. The taps and typing add some more.
    EXPECT_LT(run.frames, 120);
    EXPECT_EQ(run.demo->lastTouches, 2);  // the pinch's two fingers lifted together
    const std::string dump = run.out.str();
    // Positions count from the bottom left and give the lower left corner. "Later" is anchored 300
    // right of and 800 below the centre (500, 1000), so its middle is (800, 200), and taking off
    // half of 150x100 gives 725,150. The indentation shows the depth in the tree.
    for (const char* line :
         {"screen 1000x2000\n", "  Home  canvas, touch on  @0,0 1000x2000\n",
          "    Title  rich text \"Welcome home\"", "    Status  text \"Hello Ada L.\"",
          "    Later  image #FFFFFFFF  @725,150 150x100\n",
          "  Panel  not drawn: canvas 'Panel' is disabled\n",
          "links opened: https://example.com/vireo\n"}) {
        EXPECT_NE(dump.find(line), std::string::npos) << "missing " << line << " in:\n" << dump;
    }
}

TEST(ScriptRun, AFalseExpectationFailsWithItsLineAndTheScreen) {
    LogCapture quiet;
    std::string script = kWalkThrough;
    const std::string good = "expect text Sound on";
    // Swaps one line of the walk-through for a false claim. If that line were missing from the
    // script, find would return npos and replace would throw.
    script.replace(script.find(good), good.size(), "expect text Sound off");
    ScriptedRun run(script);
    EXPECT_EQ(run.Play(), 1);
    const ScriptResult& r = run.player->Result();
    EXPECT_FALSE(r.passed);
    EXPECT_EQ(r.line, 9);
    EXPECT_EQ(r.message,
              "demo.script:9: expect text Sound off: no text on screen contains \"Sound off\"");
    // The dump is taken when the expectation fails, so it shows the toggle on and the status that
    // contradicts the script.
    EXPECT_NE(r.dump.find("    Status  text \"Sound on\""), std::string::npos) << r.dump;
    EXPECT_NE(r.dump.find("    Sound  image #FFFFFFFF, toggle interactable, on"), std::string::npos)
        << r.dump;
    // The error stream holds exactly the message and the dump, with nothing printed twice.
    EXPECT_EQ(run.err.str(), r.message + "\n" + r.dump);
    EXPECT_TRUE(run.world.QuitRequested());  // the run ended there
    // The later waits would take the run well past 30 frames, so a low count shows that they were
    // not played.
    EXPECT_LT(run.frames, 30);
}

TEST(ScriptRun, FailuresSayWhatWasWrong) {
    struct Case {
        const char* script;
        const char* message;
    };
    // The positions follow from the layout. The 800x1000 panel centred on the screen starts at
    // 100,500 and reaches up to y 1500, so it covers the middle of Status at (500, 1400). Title is
    // drawn but has raycastTarget off, so a tap finds nothing there to take it.
    const std::vector<Case> cases = {
        {"tap Nobody\n", "demo.script:1: tap Nobody: no object named 'Nobody'"},
        {"tap Close\n",
         "demo.script:1: tap Close: 'Close' is not visible: canvas 'Panel' is disabled"},
        {"expect visible Later\n",
         "demo.script:1: expect visible Later: 'Later' is not visible: 'Later' is inactive"},
        {"tap Open\nexpect hidden Panel\n",
         "demo.script:2: expect hidden Panel: 'Panel' is visible at @100,500 800x1000"},
        {"frames 2\nexpect log Panel opened\n",
         "demo.script:2: expect log Panel opened: no log line contains \"Panel opened\""},
        {"type Ada\n", "demo.script:1: type Ada: no text input has the focus"},
        {"type Title Ada\n", "demo.script:1: type Title Ada: 'Title' has no text input"},
        {"until visible Later 0.2\n",
         "demo.script:1: until visible Later 0.2: 'Later' did not become visible within 0.2 s: "
         "'Later' is inactive"},
        // The panel covers the home page's status line.
        {"tap Open\ntap Status\n",
         "demo.script:2: tap Status: the touch at (500, 1400) would reach 'Panel', which covers "
         "'Status'"},
        {"tap Title\n",
         "demo.script:1: tap Title: nothing at the centre of 'Title' (500, 1800) takes touches"},
        {"wait 1000\n", "demo.script:1: the run ended before the script did"},
        {"tap Open\nuntil hidden Panel 0.2\n",
         "demo.script:2: until hidden Panel 0.2: 'Panel' is still visible after 0.2 s"},
        {"clear Title\n", "demo.script:1: clear Title: 'Title' has no text input"},
        {"shot screen.png\n",
         "demo.script:1: shot screen.png: no picture of the screen: No renderer"},
    };
    LogCapture quiet;
    for (const Case& c : cases) {
        ScriptedRun run(c.script);
        // 200 frames are a little over 3 seconds, enough for the short timeouts here but far less
        // than "wait 1000", which is how that case runs out.
        EXPECT_EQ(run.Play(200), 1) << c.script;
        // Compares just the beginning, so a message may carry more detail after the expected part.
        EXPECT_EQ(run.player->Result().message.substr(0, std::string(c.message).size()), c.message)
            << "got: " << run.player->Result().message;
    }
}

TEST(ScriptRun, ClearEmptiesAnInputAndLocationMovesTheDevice) {
    LogCapture quiet;
    ScriptedRun run(
        "tap Open\ntype Name Ada\nclear Name\nlocation 45.5 9.25\nframes 1\nlocation off\n");
    EXPECT_EQ(run.Play(), 0) << run.err.str();
    auto* name = run.world.Find("Name")->GetComponent<InputField>();
    EXPECT_EQ(name->text, "");
    // Turning location off leaves the last position known and changes what IsEnabledByUser
    // reports.
    EXPECT_TRUE(LocationService::HasPosition());
    EXPECT_FALSE(LocationService::IsEnabledByUser());
}

TEST(ScriptRun, CameraShotsGoToTheRunsCameraWhichMayRefuse) {
    LogCapture quiet;
    // Declared outside the block because the callback keeps a reference to it, and it is read
    // after the first run has ended.
    std::vector<std::string> shots;
    {
        ScriptedRun run("camera approach\ncamera sideways\n");
        // The callback decides whether a shot exists. An error it returns fails the script at that
        // line, and its text becomes part of the message.
        run.player->SetCameraShots([&shots](const std::string& shot) -> Status {
            shots.push_back(shot);
            if (shot == "sideways") return Status::Error("no shot \"sideways\"");
            return {};
        });
        EXPECT_EQ(run.Play(), 1);
        EXPECT_EQ(run.player->Result().line, 2);
        EXPECT_NE(run.player->Result().message.find("no shot \"sideways\""), std::string::npos);
    }
    // The refused shot was handed to the callback too, in script order.
    EXPECT_EQ(shots, (std::vector<std::string>{"approach", "sideways"}));
    ScriptedRun run("camera approach\n");  // a run without a camera that plays shots
    EXPECT_EQ(run.Play(), 1);
    EXPECT_NE(run.player->Result().message.find("no camera in this run plays shots"),
              std::string::npos);
}

// A renderer stand-in: a 3x2 picture whose first byte counts the renders before it.
class CountingRenderer final : public RenderBackend {
public:
    int renders = 0;
    // Installs itself as the shared backend for as long as it lives. The destructor clears the
    // pointer again so that later tests do not use a destroyed object.
    CountingRenderer() { Graphics::SetBackend(this); }
    ~CountingRenderer() override { Graphics::SetBackend(nullptr); }
    // This call and the two pixel reads below answer with an error, since the pictures under test
    // are made with RenderNow and ReadFrame alone.
    Status Blit(const Texture&, RenderTexture*, Material*, int) override { return Unused(); }
    Result<std::vector<std::uint8_t>> ReadPixels(const RenderTexture&) override { return Unused(); }
    Result<std::vector<float>> ReadPixelsFloat(const RenderTexture&) override { return Unused(); }
    Status RenderNow(World&) override {
        ++renders;
        return {};
    }
    Result<Picture> ReadFrame() override {
        // Three by two pixels of four bytes each make the 24 bytes, all opaque white before the
        // first one is overwritten.
        Picture p{3, 2, std::vector<std::uint8_t>(24, 255)};
        p.rgba[0] = static_cast<std::uint8_t>(renders);
        return p;
    }

private:
    static Status Unused() { return Status::Error("not drawn here"); }
};

// The width and height a PNG file's header gives, or (0, 0) when it is not one.
glm::ivec2 PngSize(const std::filesystem::path& path) {
    // Reads the first 24 bytes, which in a PNG reach to the end of the height. A missing or
    // shorter file fails the read and gives (0, 0).
    std::ifstream in(path, std::ios::binary);
    unsigned char h[24] = {};
    if (!in.read(reinterpret_cast<char*>(h), sizeof h) || h[1] != 'P' || h[2] != 'N') return {};
    // Joins four bytes with the highest first, as PNG stores them: 0, 0, 0, 3 becomes 3. The width
    // starts at byte 16 and the height at byte 20.
    auto be = [&](int at) { return h[at] << 24 | h[at + 1] << 16 | h[at + 2] << 8 | h[at + 3]; };
    return {be(16), be(20)};
}

TEST(ScriptRun, ShotsAndDumpsSavePicturesOfTheScreenRenderedForThem) {
    LogCapture quiet;
    vireo::test::TempDir dir;
    std::filesystem::create_directory(dir.Path() / "dumps");
    // Created before the runs, so it is destroyed after them and the backend stays in place while
    // they play.
    CountingRenderer renderer;
    ScriptedRun run("dump\nshot " + (dir.Path() / "own.png").string() +
                    "\ntap Open\ndump panel-open\n");
    // Has to be set before Play, as it tells the dumps where to save their pictures. The shot
    // command uses the path it is given.
    run.player->SetPictureFolder(dir.Path() / "dumps");
    EXPECT_EQ(run.Play(), 0) << run.err.str();
    // One render for each picture: two dumps and one shot.
    EXPECT_EQ(renderer.renders, 3);
    // Dumps are numbered in order, with "screen" standing in for a missing label. The shot between
    // them takes no number, so the second dump is 02.
    for (const char* name : {"dumps/01-screen.png", "own.png", "dumps/02-panel-open.png"})
        EXPECT_EQ(PngSize(dir.Path() / name), glm::ivec2(3, 2)) << name;
    // Counts the files in the folder, so a shot that was also saved there would show up as a
    // third.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path() / "dumps"), {}), 2);

    // A picture that cannot be written fails the script at its line.
    const std::string nowhere = (dir.Path() / "missing" / "x.png").string();
    // The folder "missing" was never created. The renderer is still installed, so the picture
    // itself can be made and the failure comes from writing it.
    ScriptedRun fails("shot " + nowhere + "\n");
    EXPECT_EQ(fails.Play(), 1);
    EXPECT_EQ(fails.player->Result().message, "demo.script:1: shot " + nowhere + ": cannot write " +
                                                  nowhere + ": No such file or directory");
}

TEST(ScriptRun, QuitEndsTheRunAndTheScreenSizeApplies) {
    LogCapture quiet;
    {
        // The second line would fail if it were played, so a result of 0 shows that "quit" ended
        // the script first.
        ScriptedRun run("quit\nexpect text Nowhere\n");
        EXPECT_EQ(run.Play(), 0);
        EXPECT_TRUE(run.world.QuitRequested());
    }
    ScriptedRun run("tap 900 50\ndump\n");
    // Set after the run is built, because ScriptedRun's constructor sets 1000x2000 itself. The
    // middle is now (250, 500): Status lies 400 above it, from y 850 to 950, and its 800 units of
    // width are cut to the 500 of the screen. The buttons, 800 below the middle, fall outside.
    Screen::SetSize(500, 1000);  // as --screen 500x1000 would
    EXPECT_EQ(run.Play(), 0) << run.err.str();
    EXPECT_NE(run.out.str().find("screen 500x1000\n"), std::string::npos);
    // The home page's buttons sit at the same units, so "Later" is now off screen.
    // The home page's buttons keep their places in interface units: below the smaller screen.
    EXPECT_NE(run.out.str().find("    Status  text \"Ready\"  @0,850 500x100\n    (3 objects not "
                                 "visible: Open .. Slow)\n"),
              std::string::npos)
        << run.out.str();
}

// Where the pinch gesture was while it executed.
class PinchWatcher : public Component {
public:
    std::vector<glm::vec2> foci;
    void Update() override {
        // Adds one entry for each frame in which the gesture is executing, so the first and the
        // last entry belong to the first and the last pinch.
        if (pinch_->State() == GestureState::Executing) foci.push_back(pinch_->Focus());
    }
    // The recognizer is made together with the component, so it already exists when this callback
    // registers it.
    void Awake() override { Gestures::Add(pinch_); }

private:
    std::shared_ptr<ScaleGestureRecognizer> pinch_ = std::make_shared<ScaleGestureRecognizer>();
};

TEST(ScriptRun, APinchAroundAnObjectDrivesThePinchGesture) {
    // The two pinches multiply: 1 x 2 x 0.25 leaves the model at a scale of 0.5. The second one
    // has a duration of 0, which must still reach the gesture.
    ScriptedRun run("pinch Open 2 0.25\npinch 200 300 0.25 0\n");
    GameObject* model = run.world.CreateObject("model");
    model->AddComponent<PinchToScale>();
    // Added before Play, so the watcher sees the gesture from the first frame on.
    auto* watcher = model->AddComponent<PinchWatcher>();
    EXPECT_EQ(run.Play(), 0) << run.err.str();
    // Two fingers moving apart to twice their distance, then together to a quarter of it.
    EXPECT_NEAR(model->GetTransform().LocalScale().x, 0.5f, 1e-4f);
    ASSERT_FALSE(watcher->foci.empty());
    // The Open button is anchored 300 left of and 800 below the centre (500, 1000), which gives
    // (200, 200).
    EXPECT_EQ(watcher->foci.front(), glm::vec2(200, 200));  // the button's centre
    EXPECT_EQ(watcher->foci.back(), glm::vec2(200, 300));
}

TEST(ScriptRun, ScriptsLoadFromFiles) {
    vireo::test::TempDir dir;
    const auto path = (dir.Path() / "walk.script").string();
    {
        // The inner block closes the stream, so the text is on disk before LoadScriptFile reads
        // it.
        std::ofstream f(path);
        // The second line misspells "text" so that the load fails, and the error must then carry
        // the file's path as the script name.
        f << "expect visible Open\nexpect texts Welcome\n";
    }
    const auto s = LoadScriptFile(path);
    EXPECT_FALSE(s);
    EXPECT_EQ(s.error(), path + ":2: expect what? (visible, hidden, text or log; got 'texts')\n");
}

}  // namespace
}  // namespace engine
