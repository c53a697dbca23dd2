// Setting a described field from a value: what each kind of field accepts, the reason given
// when a value does not fit, and that a field keeps its value when it is refused.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {
namespace {

// A table drives the setter of each described field of one component with values that fit and
// values that do not. For every case a new scene is built, the field is found by name, the value
// is made from that scene's objects, and then the status, the exact error text and the field's
// final content are checked. The component starts with recognisable values in most fields, so a
// refused set that still changed something would show.
enum class Mode { Off, On };

class Note final : public Asset {
public:
    // Differs from Picture's type, so a Picture is a genuine Asset that the note field must still
    // refuse.
    static constexpr AssetType kType = AssetType::Text;
    using Asset::Asset;
    AssetType Type() const override { return kType; }
};

class Picture final : public Asset {
public:
    static constexpr AssetType kType = AssetType::Texture;
    using Asset::Asset;
    AssetType Type() const override { return kType; }
};

class Other : public Component {};

// The defaults are what the refused cases compare against, for example level 4 and steps {7}.
// Changing one here means changing the matching checks in the table.
class Gauge : public Component {
public:
    int level = 4;
    float scale = 2.f;
    Mode mode = Mode::On;
    Ref<GameObject> anchor;
    Ref<Gauge> twin;
    std::shared_ptr<Note> note = std::make_shared<Note>("first");
    glm::ivec2 cells{3, 3};
    std::array<int, 2> span{1, 2};
    std::vector<int> steps{7};
    BoundEvent onTap;

    void Tap() {}
    // The names given here are the ones the cases look up with FindField, and "Tap" is the method
    // name the onTap cases pass.
    static void Describe(TypeBuilder<Gauge>& t) {
        t.Field("level", &Gauge::level)
            .Field("scale", &Gauge::scale)
            .Field("mode", &Gauge::mode)
            .Field("anchor", &Gauge::anchor)
            .Field("twin", &Gauge::twin)
            .Field("note", &Gauge::note)
            .Field("cells", &Gauge::cells)
            .Field("span", &Gauge::span)
            .Field("steps", &Gauge::steps)
            .Field("onTap", &Gauge::onTap)
            .Method("Tap", &Gauge::Tap);
    }
};

// The objects a case's value may name.
struct Scene {
    World world;
    // Members are initialised in the order they are declared, so the world must come before the
    // holder, and the holder before its components.
    GameObject* holder = world.CreateObject("Holder");
    Gauge* gauge = holder->AddComponent<Gauge>();
    Other* other = holder->AddComponent<Other>();
    // Points twin at a valid target from the start, so that a refused reference can be told from
    // one that was cleared to null.
    Scene() { gauge->twin = gauge; }
};

// Carries the object's handle rather than its pointer, so the setter has to find the object and
// check its type itself.
Value RefTo(const Object* o) {
    return Value(ObjectRefValue{o->Handle()});
}
Value List(ValueList items) {
    return Value(std::move(items));
}

TEST(FieldSet, EachKindTakesItsValuesAndRefusesOthersSayingWhy) {
    const TypeInfo* type = RegisterComponent<Gauge>("Gauge");
    struct Case {
        const char* field;
        // A function and not a ready value, because the objects it may refer to exist only once
        // the case's own Scene has been built.
        std::function<Value(const Scene&)> value;
        const char* error;  // empty: accepted
        // Looks at the field after the set: the new value when accepted, the default when refused.
        std::function<bool(const Scene&)> holds;
    };
    // Whole numbers widen but fractions are not cut: 3 becomes 3.f in scale, while 1.5f is refused
    // for level. An empty Value clears a reference or an asset instead of being an error.
    const std::vector<Case> cases = {
        {"level", [](auto&) { return Value(5); }, "", [](auto& s) { return s.gauge->level == 5; }},
        {"level", [](auto&) { return Value(1.5f); }, "wrong type",
         [](auto& s) { return s.gauge->level == 4; }},
        {"scale", [](auto&) { return Value(3); }, "",
         [](auto& s) { return s.gauge->scale == 3.f; }},
        {"scale", [](auto&) { return Value("big"); }, "expected a number",
         [](auto& s) { return s.gauge->scale == 2.f; }},
        {"mode", [](auto&) { return Value(0); }, "",
         [](auto& s) { return s.gauge->mode == Mode::Off; }},
        {"mode", [](auto&) { return Value(true); }, "expected an enumeration number",
         [](auto& s) { return s.gauge->mode == Mode::On; }},
        {"anchor", [](auto& s) { return RefTo(s.holder); }, "",
         [](auto& s) { return s.gauge->anchor == s.holder; }},
        {"twin", [](auto& s) { return RefTo(s.other); },
         "the reference names an object of another type",
         [](auto& s) { return s.gauge->twin == s.gauge; }},
        {"twin", [](auto&) { return Value(3); }, "expected a reference",
         [](auto& s) { return s.gauge->twin == s.gauge; }},
        {"twin", [](auto&) { return Value(); }, "",
         [](auto& s) { return s.gauge->twin == nullptr; }},
        {"note",
         [](auto&) { return Value(std::shared_ptr<Asset>(std::make_shared<Picture>("p"))); },
         "the asset has another type", [](auto& s) { return s.gauge->note->Name() == "first"; }},
        {"note", [](auto&) { return Value(3); }, "expected an asset",
         [](auto& s) { return s.gauge->note->Name() == "first"; }},
        {"note", [](auto&) { return Value(); }, "",
         [](auto& s) { return s.gauge->note == nullptr; }},
        {"cells",
         [](auto&) {
             // One number too many refuses the whole list; the first two are not taken, so cells
             // stays (3, 3).
             return List({Value(1), Value(2), Value(3)});
         },
         "expected two whole numbers", [](auto& s) { return s.gauge->cells == glm::ivec2(3, 3); }},
        {"span",
         [](auto&) {
             return List({Value(1), Value(2), Value(3)});
         },
         "expected 2 elements",
         [](auto& s) {
             return s.gauge->span == std::array<int, 2>{1, 2};
         }},
        {"steps", [](auto&) { return Value(7); }, "expected a list",
         [](auto& s) { return s.gauge->steps == std::vector<int>{7}; }},
        {"steps",
         [](auto&) {
             // The first element would fit, yet steps stays {7}: a bad element later in the list
             // must not leave a half-written field. The error counts elements from 0.
             return List({Value(1), Value("two")});
         },
         "element 1: wrong type", [](auto& s) { return s.gauge->steps == std::vector<int>{7}; }},
        {"steps", [](auto&) { return List({}); }, "",
         [](auto& s) { return s.gauge->steps.empty(); }},
        {"onTap", [](auto&) { return Value(3); }, "expected a list of calls",
         [](auto& s) { return s.gauge->onTap.calls.empty(); }},
        {"onTap",
         [](auto& s) {
             // Two entries are not enough for a call, even with a valid target and method name.
             // The next case adds an empty third entry and is accepted.
             return List({List({RefTo(s.gauge), Value("Tap")})});
         },
         "a call needs a target component and a method",
         [](auto& s) { return s.gauge->onTap.calls.empty(); }},
        {"onTap",
         [](auto& s) {
             return List({List({RefTo(s.gauge), Value("Tap"), Value()})});
         },
         "",
         [](auto& s) {
             return s.gauge->onTap.calls.size() == 1 && s.gauge->onTap.calls[0].target == s.gauge;
         }},
    };
    for (const Case& c : cases) {
        // A new scene for each case keeps an accepted value from leaking into the next case's
        // expected defaults.
        Scene scene;
        const FieldInfo* field = type->FindField(c.field);
        ASSERT_NE(field, nullptr) << c.field;
        const Status set = field->set(*scene.gauge, c.value(scene));
        EXPECT_EQ(set.ok(), std::string(c.error).empty()) << c.field << ": " << c.error;
        // Holds for accepted cases too, where the error text has to be empty.
        EXPECT_EQ(set.error(), c.error) << c.field;
        EXPECT_TRUE(c.holds(scene)) << c.field << ": " << c.error;
    }
}

}  // namespace
}  // namespace engine
