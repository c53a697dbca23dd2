// Described components through scene and template files, Instantiate, bound events and
// messages by name.
#include <gtest/gtest.h>

#include <map>

#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Messages.h"
#include "engine/core/World.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/Template.h"

namespace engine {
namespace {

// Loads JSON scene and template text and checks that it becomes live components, using the names
// that each Describe function registers. The fixture registers Lamp and Switch once and gives each
// test a fresh World and asset table. One JSON constant is loaded as a template and copied with
// Instantiate, or loaded as a scene and saved again with SaveTree. Tables of broken text then
// check the error wording, and further types check registration order. The last test calls
// described methods by name with SendMessage.
enum class Mode { Off = 0, Blink = 1, Steady = 2 };

// An asset with no content of its own. It reports the Text type, which Assets::FindAsset compares
// with the type asked for.
class Note final : public Asset {
public:
    static constexpr AssetType kType = AssetType::Text;
    using Asset::Asset;
    AssetType Type() const override { return kType; }
};

// Holds one field for each kind of value the loader is tested on: plain values, an enum, a colour,
// vectors, a rotation, object and component references, an asset, and lists.
class Lamp : public Component {
public:
    bool lit = false;
    int level = 0;
    float intensity = 1.f;
    std::string label;
    Mode mode = Mode::Off;
    Color tint;
    glm::vec2 size{0};
    glm::vec3 offset{0};
    glm::quat turn{1, 0, 0, 0};
    Ref<GameObject> glow;
    Ref<Lamp> partner;
    std::shared_ptr<Note> note;
    std::vector<int> steps;
    std::array<float, 2> range{};
    std::vector<Ref<Lamp>> chain;
    // Run-time state, not described: must start fresh in every copy.
    int toggles = 0;
    // Minus one is neither the default level (0) nor the level in the file (7), so a test can tell
    // "never woke" from "woke too early".
    int levelAtAwake = -1;

    // The counter grows on each call while lit flips back and forth, so two calls by mistake would
    // still show in toggles.
    void Toggle() { ++toggles, lit = !lit; }
    void SetIntensity(float v) { intensity = v; }
    void SetLabel(std::string v) { label = std::move(v); }
    void Pick(GameObject* o) { glow = o; }

    // The strings are the keys used in the JSON fields and the method names used by events and
    // messages. Renaming one breaks kLampTemplate and the expected error texts, even though the
    // code still compiles.
    static void Describe(TypeBuilder<Lamp>& t) {
        t.Field("lit", &Lamp::lit)
            .Field("level", &Lamp::level)
            .Field("intensity", &Lamp::intensity)
            .Field("label", &Lamp::label)
            .Field("mode", &Lamp::mode)
            .Field("tint", &Lamp::tint)
            .Field("size", &Lamp::size)
            .Field("offset", &Lamp::offset)
            .Field("turn", &Lamp::turn)
            .Field("glow", &Lamp::glow)
            .Field("partner", &Lamp::partner)
            .Field("note", &Lamp::note)
            .Field("steps", &Lamp::steps)
            .Field("range", &Lamp::range)
            .Field("chain", &Lamp::chain)
            .Method("Toggle", &Lamp::Toggle)
            .Method("SetIntensity", &Lamp::SetIntensity)
            .Method("SetLabel", &Lamp::SetLabel)
            .Method("Pick", &Lamp::Pick);
    }

protected:
    // Copies the level at the moment of waking. It would record 0 if the callback ran before the
    // fields were filled in.
    void Awake() override { levelAtAwake = level; }
};

// Carries two events so that both ways of passing a value can be tested: onClick is invoked
// without one, onValue with one.
class Switch : public Component {
public:
    BoundEvent onClick;
    BoundEvent onValue;
    static void Describe(TypeBuilder<Switch>& t) {
        t.Field("onClick", &Switch::onClick).Field("onValue", &Switch::onValue);
    }
};

class Plain : public Component {};  // not described: ignores messages

struct Assets : AssetSource {
    std::map<std::string, std::shared_ptr<Asset>> byName;
    // A missing name and a name whose asset has another type both give null. For the name "gone"
    // the loader turns that null into "no asset named 'gone'".
    std::shared_ptr<Asset> FindAsset(const std::string& name, AssetType type) override {
        auto it = byName.find(name);
        return it != byName.end() && it->second->Type() == type ? it->second : nullptr;
    }
};

// Component types are registered once for the whole suite, while the world and the assets are
// built anew for each test, so objects made by one test cannot be found by the next.
struct Fixture : ::testing::Test {
    static void SetUpTestSuite() {
        RegisterComponent<Lamp>("Lamp");
        RegisterComponent<Switch>("Switch");
    }
    World world;
    Assets assets;
    Fixture() { assets.byName["memo"] = std::make_shared<Note>("memo"); }
};

// Several references point forward or in a circle: "glow" names "bulb", which comes later in the
// text, and "main" and "spare" name each other. The loader therefore has to know the whole tree's
// ids before it can resolve them. The null in "chain" must keep its place as element 1.
const char* kLampTemplate = R"({"objects": [
  {"name": "Lamp", "id": "root", "transform": {"position": [1, 2, 3], "euler": [0, 90, 0]},
   "components": [
     {"type": "Lamp", "id": "main", "fields": {
        "lit": true, "level": 7, "intensity": 2, "label": "hall", "mode": 2, "tint": "#FF000080",
        "size": [4, 5], "offset": [1, 0, 0], "turn": {"euler": [90, 0, 0]},
        "glow": {"ref": "bulb"}, "partner": {"ref": "spare"}, "note": {"asset": "memo"},
        "steps": [1, 2, 3], "range": [0.5, 1.5], "chain": [{"ref": "spare"}, null, {"ref": "main"}]}},
     {"type": "Switch", "id": "switch", "events": {
        "onClick": [{"target": "main", "method": "Toggle"},
                    {"target": "spare", "method": "SetIntensity", "argument": 9}],
        "onValue": [{"target": "main", "method": "SetLabel"}]}}],
   "children": [
     {"name": "Bulb", "id": "bulb", "active": false, "layer": 5, "tag": "Light"},
     {"name": "Spare", "components": [{"type": "Lamp", "id": "spare", "enabled": false,
                                       "fields": {"partner": {"ref": "main"}}}]}]}]})";

TEST_F(Fixture, TemplateFieldsReferencesAndEventsSurviveTwoInstantiations) {
    auto loaded = LoadTemplate(world, "lamp.json", kLampTemplate, &assets);
    ASSERT_TRUE(loaded) << loaded.error();
    const std::shared_ptr<TemplateAsset> tpl = *loaded;
    GameObject* outside = world.CreateObject("Outside");
    Lamp* original = tpl->Root()->GetComponent<Lamp>();
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(original->levelAtAwake, -1);               // a template never wakes
    // Element 1 was null in the file. It now points at a Lamp on "Outside", which is not part of
    // the template tree, so copying has no counterpart to redirect it to.
    original->chain[1] = outside->AddComponent<Lamp>();  // a reference out of the tree

    // Both copies exist before either is checked. The first pass of the loop toggles and relabels
    // copy a, so the second pass would fail if b shared any of that state.
    GameObject* a = Instantiate(*tpl->Root());
    GameObject* b = Instantiate(*tpl->Root(), &outside->GetTransform());
    for (GameObject* copy : {a, b}) {
        Lamp* lamp = copy->GetComponent<Lamp>();
        ASSERT_NE(lamp, nullptr);
        EXPECT_TRUE(lamp->lit);
        EXPECT_EQ(lamp->level, 7);
        EXPECT_EQ(lamp->levelAtAwake, 7);  // fields are set before the creation callbacks
        EXPECT_FLOAT_EQ(lamp->intensity, 2.f);
        EXPECT_EQ(lamp->label, "hall");
        EXPECT_EQ(lamp->mode, Mode::Steady);
        // The last two hex digits of "#FF000080" are the alpha: 0x80 is 128, so 128 / 255.
        EXPECT_EQ(lamp->tint, (Color{1, 0, 0, 128 / 255.f}));
        EXPECT_EQ(lamp->size, glm::vec2(4, 5));
        // The file gives this rotation as Euler angles in degrees but the field is a quaternion,
        // so it is read back as a pitch with a small tolerance.
        EXPECT_NEAR(glm::degrees(glm::pitch(lamp->turn)), 90.f, 1e-3);
        EXPECT_EQ(lamp->note, assets.byName["memo"]);
        EXPECT_EQ(lamp->steps, (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(lamp->range, (std::array<float, 2>{0.5f, 1.5f}));
        EXPECT_EQ(copy->GetTransform().LocalPosition(), glm::vec3(1, 2, 3));
        // Inside references point into this copy.
        GameObject* bulb = &copy->GetTransform().Find("Bulb")->GetGameObject();
        Lamp* spare = copy->GetTransform().Find("Spare")->GetGameObject().GetComponent<Lamp>();
        EXPECT_EQ(lamp->glow.Get(), bulb);
        EXPECT_FALSE(bulb->ActiveSelf());
        EXPECT_EQ(bulb->Layer(), 5);
        EXPECT_EQ(bulb->Tag(), "Light");
        // The bulb's layer 5 and tag "Light" must stay on the bulb. The root names neither and
        // keeps the defaults.
        EXPECT_EQ(copy->Layer(), 0);
        EXPECT_EQ(copy->Tag(), "Untagged");
        EXPECT_EQ(lamp->partner.Get(), spare);
        EXPECT_EQ(spare->partner.Get(), lamp);
        // Here the component is switched off and its object is left active, unlike the bulb, where
        // the object itself is inactive.
        EXPECT_FALSE(spare->Enabled());
        EXPECT_TRUE(lamp->IsActiveAndEnabled());
        EXPECT_EQ(lamp->chain[0].Get(), spare);
        EXPECT_EQ(lamp->chain[2].Get(), lamp);
        // ...and outside references are kept.
        EXPECT_EQ(lamp->chain[1].Get(), original->chain[1].Get());
        // Bound events call into this copy.
        copy->GetComponent<Switch>()->onClick.Invoke();
        // One Invoke ran both bindings in the file: Toggle took lit from true to false, and
        // SetIntensity passed the fixed argument 9 to the spare lamp, although that component is
        // disabled.
        EXPECT_FALSE(lamp->lit);
        EXPECT_EQ(lamp->toggles, 1);
        EXPECT_FLOAT_EQ(spare->intensity, 9.f);
        // The onValue binding has no "argument" in the file, so the value handed to Invoke is what
        // reaches SetLabel.
        copy->GetComponent<Switch>()->onValue.Invoke(Value("typed"));
        EXPECT_EQ(lamp->label, "typed");
    }
    EXPECT_FALSE(original->lit == false);  // the template itself was not touched
    EXPECT_EQ(b->GetTransform().Parent(), &outside->GetTransform());
    // The template's root is also named "Lamp", yet the lookup must return the live copy.
    EXPECT_EQ(world.Find("Lamp"), a);
}

// Compares two saves with each other rather than with kLampTemplate, whose hand-written layout
// need not match what SaveTree writes. Anything lost or changed on loading the saved text would
// show in the second save.
TEST_F(Fixture, SavedTreesLoadBackTheSame) {
    auto roots = LoadScene(world, kLampTemplate, "lamp.json", &assets);
    // A failed load becomes an empty list here, so the size check stops the test with the error
    // text before front() is used.
    ASSERT_EQ(roots.value_or({}).size(), 1u) << roots.error();
    const std::string saved = SaveTree(*roots->front());
    auto again = LoadScene(world, saved, "saved.json", &assets);
    ASSERT_EQ(again.value_or({}).size(), 1u) << again.error() << "\n" << saved;
    EXPECT_EQ(SaveTree(*again->front()), saved);
}

TEST_F(Fixture, AFileWithoutObjectsIsAnEmptySceneNotAnError) {
    // An empty list succeeds with no roots. An "objects" value that is not a list is an error, as
    // the next test shows.
    const auto roots = LoadScene(world, R"({"objects": []})", "empty.json", &assets);
    ASSERT_TRUE(roots) << roots.error();
    EXPECT_TRUE(roots->empty());
}

TEST_F(Fixture, ErrorsNameThePlaceAndBuildNothing) {
    struct Case {
        const char* json;
        const char* message;
    };
    // Each message is a fragment that must occur in the error. Some spell out the whole path
    // (file, object, component, field) and others just the end of it. The one empty message marks
    // the input that must load.
    const std::vector<Case> cases = {
        {"{", "bad.json: not valid JSON"},
        {R"({"objects": {}})", "\"objects\" list"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "bad.json: object 'A': component Nope: unknown component type"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Lamp", "fields": {"watts": 3}}]}]})",
         "object 'A': component Lamp: field 'watts': unknown field"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Lamp", "fields": {"level": "high"}}]}]})",
         "field 'level': expected a whole number"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Lamp", "fields": {"level": 1.5}}]}]})",
         "field 'level': expected a whole number"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Lamp", "fields": {"glow": {"ref": "ghost"}}}]}]})",
         "field 'glow': no object or component with id 'ghost'"},
        {R"({"objects": [{"name": "A", "id": "a", "components": [{"type": "Lamp", "fields": {"partner": {"ref": "a"}}}]},
                         {"name": "B", "id": "b"}]})",
         ""},
        {R"({"objects": [{"name": "A", "id": "x"}, {"name": "B", "id": "x"}]})",
         "object 'B': the id 'x' is used twice"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Lamp", "fields": {"note": {"asset": "gone"}}}]}]})",
         "field 'note': no asset named 'gone'"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Lamp", "fields": {"range": [1, 2, 3]}}]}]})",
         "field 'range': expected 2 elements"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Lamp", "id": "l"}, {"type": "Switch",
             "events": {"onClick": [{"target": "l", "method": "Explode"}]}}]}]})",
         "field 'onClick': the target has no method 'Explode'"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Switch", "fields": {"onClick": []}}]}]})",
         "event bindings belong under \"events\""},
        {R"({"objects": [{"name": "A", "colour": 1}]})", "object 'A': unknown key \"colour\""},
        {R"({"objects": [{"name": "A", "layer": 32}]})",
         "object 'A': \"layer\" must be a whole number from 0 to 31"},
        {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Lamp", "fields": {"tint": "red"}}]}]}]})",
         "object 'B': component Lamp: field 'tint'"},
    };
    for (const Case& c : cases) {
        // A new world for each case keeps roots from an earlier case out of the count below.
        World w;
        auto roots = LoadScene(w, c.json, "bad.json", &assets);
        if (std::string(c.message).empty()) {
            // The one good case: a component reference given by its object's id.
            ASSERT_EQ(roots.value_or({}).size(), 2u) << roots.error();
            Lamp* lamp = roots->front()->GetComponent<Lamp>();
            // The id "a" belongs to the object, but the field holds a Lamp, so the reference
            // resolves to the Lamp on that object, which is this lamp itself.
            EXPECT_EQ(lamp->partner.Get(), lamp);
            continue;
        }
        EXPECT_FALSE(roots) << c.json;
        EXPECT_NE(roots.error().find(c.message), std::string::npos) << "got: " << roots.error();
        // Nothing is left behind: only the (empty) holder remains.
        ASSERT_LE(w.RootObjects().size(), 1u) << c.json;
        // The world may also have no root at all, which passes as well.
        if (!w.RootObjects().empty()) {
            EXPECT_TRUE(w.RootObjects()[0]->Children().empty()) << c.json;
        }
    }
}

// Types registered in an unlucky order: the derived type before its base, and a field that
// refers to a type that is never registered itself (only a subclass of it is).
class Target : public Component {};
// Describes no fields and does not name Target as its base, yet a Ref<Target> must still accept
// it.
class Spot final : public Target {
public:
    static void Describe(TypeBuilder<Spot>&) {}
};
class Dimmer : public Component {
public:
    int depth = 0;
    void Deepen() { ++depth; }
    static void Describe(TypeBuilder<Dimmer>& t) {
        t.Field("depth", &Dimmer::depth).Method("Deepen", &Dimmer::Deepen);
    }
};
class FancyDimmer final : public Dimmer {
public:
    Ref<Target> target;
    static void Describe(TypeBuilder<FancyDimmer>& t) {
        // Base brings in the depth field and the Deepen method, so the file can set "depth" on a
        // FancyDimmer directly.
        t.Base<Dimmer>().Field("target", &FancyDimmer::target);
    }
};

TEST_F(Fixture, RegistrationOrderNeverLosesFieldsOrLoosensReferenceTypes) {
    // The order of these calls is the point of the test: FancyDimmer names Dimmer as its base
    // before Dimmer is registered. Sorting them would leave nothing to check.
    RegisterComponent<FancyDimmer>("FancyDimmer");
    RegisterComponent<Dimmer>("Dimmer");
    RegisterComponent<Spot>("Spot");
    struct Case {
        const char* target;  // what the reference names
        const char* error;   // empty: loads, and the reference is the spot
    };
    // A reference may give a component's id or its object's id, so both forms are tried with a
    // fitting and an unfitting type. Target has no registered name, so the errors show its full
    // C++ name, and moving the class to another namespace changes these strings.
    const std::vector<Case> cases = {
        {"spot", ""},
        {"spotObject", ""},
        {"lamp", "field 'target': 'lamp' is not a engine::(anonymous namespace)::Target"},
        {"lampObject",
         "field 'target': object 'lampObject' has no engine::(anonymous namespace)::Target"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        World w;
        // The case's id is spliced between two raw strings, so "spot" ends up as {"ref": "spot"}.
        const std::string json = std::string(R"({"objects": [
          {"name": "L", "id": "lampObject", "components": [{"type": "Lamp", "id": "lamp"}]},
          {"name": "S", "id": "spotObject", "components": [{"type": "Spot", "id": "spot"}]},
          {"name": "D", "components": [{"type": "FancyDimmer", "fields":
             {"depth": 3, "target": {"ref": ")") +
                                 c.target + R"("}}}]}]})";
        auto loaded = LoadScene(w, json, "order.json", &assets);
        // Tests the first character, so an empty string means that loading must succeed.
        if (*c.error) {
            ASSERT_FALSE(loaded);
            EXPECT_NE(loaded.error().find(c.error), std::string::npos) << "got: " << loaded.error();
            continue;
        }
        ASSERT_TRUE(loaded) << loaded.error();
        const std::vector<GameObject*>& roots = *loaded;
        ASSERT_EQ(roots.size(), 3u);
        auto* dimmer = roots[2]->GetComponent<FancyDimmer>();
        // Roots come back in file order: L is 0, S is 1 and D is 2.
        EXPECT_EQ(dimmer->target.Get(), roots[1]->GetComponent<Spot>());
        EXPECT_EQ(dimmer->depth, 3);  // the base's field, described before the base was
        EXPECT_EQ(SendMessage(*roots[2], "Deepen"), 1);
        EXPECT_EQ(dimmer->depth, 4);
    }
}

TEST_F(Fixture, MessagesReachComponentsThatHaveTheMethod) {
    GameObject* parent = world.CreateObject("P");
    GameObject* child = world.CreateObject("C", &parent->GetTransform());
    Lamp* up = parent->AddComponent<Lamp>();
    Lamp* here = child->AddComponent<Lamp>();
    Lamp* also = child->AddComponent<Lamp>();
    child->AddComponent<Plain>();
    child->AddComponent<Switch>();

    // The result is the number of components that ran the method. The child's two lamps count.
    // Plain has no description and Switch has no Toggle, so both are passed over without an error,
    // and the parent is not reached.
    EXPECT_EQ(SendMessage(*child, "Toggle"), 2);
    EXPECT_TRUE(here->lit && also->lit);
    EXPECT_FALSE(up->lit);
    // Going upwards adds the parent's lamp to the child's two, which makes 3. The whole number 4
    // is converted to the float that SetIntensity takes.
    EXPECT_EQ(SendMessageUpwards(*child, "SetIntensity", Value(4)), 3);
    EXPECT_FLOAT_EQ(up->intensity, 4.f);
    // The object travels as a handle inside the Value and is turned back into the GameObject
    // pointer that Pick expects.
    EXPECT_EQ(SendMessage(*child, "Pick", Value(ObjectRefValue{parent->Handle()})), 2);
    EXPECT_EQ(here->glow.Get(), parent);
    // An unknown method name reaches nobody and returns 0.
    EXPECT_EQ(SendMessage(*child, "NoSuchMethod"), 0);
}

}  // namespace
}  // namespace engine
