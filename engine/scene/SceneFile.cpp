/*
 * Builds GameObjects from JSON scene text in two passes. Builder::Build first walks the object
 * tree, creating objects and components under the world's inactive holder, recording ids and
 * queuing each component's JSON; then it converts the queued fields and events, so a reference may
 * name something that stands later in the file. Mistakes in the text are thrown by Fail with their
 * place and caught in BuildTree, which destroys what was created and returns an error. On success
 * BuildTree leaves the roots under the holder, and LoadScene moves them to the wanted parent,
 * which wakes them.
 */
#include "engine/scene/SceneFile.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>

#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {
namespace {

using json = nlohmann::json;

// Thrown by Fail and caught in BuildTree, so it does not leave this file. It is not a
// std::exception, hence the separate catch there.
struct LoadError {
    std::string message;
};

// Where in the file we are, for messages.
struct Place {
    std::string file;
    std::string object;
    std::string component;
    std::string field;
    // Empty parts are left out: file "a.json", object "Lamp", component "Light" and field "range"
    // give a.json: object 'Lamp': component Light: field 'range'.
    std::string Describe() const {
        std::string s = file;
        if (!object.empty()) s += ": object '" + object + "'";
        if (!component.empty()) s += ": component " + component;
        if (!field.empty()) s += ": field '" + field + "'";
        return s;
    }
};

[[noreturn]] void Fail(const Place& at, const std::string& what) {
    throw LoadError{at.Describe() + ": " + what};
}

struct PendingComponent {
    Component* component;
    const TypeInfo* type;
    const json* spec;
    Place place;
};

// Meant for one Build call: ids_, pending_ and created grow during it and are not cleared.
class Builder {
public:
    Builder(World& world, std::string file, AssetSource* assets)
        : world_(world), file_(std::move(file)), assets_(assets) {}

    std::vector<GameObject*> Build(std::string_view text) {
        // The false turns off parse exceptions; broken text gives a discarded value, tested below.
        json doc = json::parse(text.begin(), text.end(), nullptr, false);
        Place top{file_, "", "", ""};
        if (doc.is_discarded()) Fail(top, "not valid JSON");
        if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
            Fail(top, "expected an object with an \"objects\" list");
        }
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            if (it.key() != "objects") Fail(top, "unknown key \"" + it.key() + "\"");
        }
        // Held in a member before the walk, because pending_ keeps pointers into this tree and
        // needs it unchanged until the fields are applied.
        doc_ = std::move(doc);
        std::vector<GameObject*> roots;
        for (const json& o : doc_["objects"])
            roots.push_back(MakeObject(o, &world_.Holder().GetTransform()));
        // Runs after the last object is made, when the id table is complete.
        for (PendingComponent& p : pending_) ApplyFields(p);
        return roots;
    }

    // In creation order, a parent before its children. Public so BuildTree can clean up after a
    // throw.
    std::vector<GameObject*> created;

private:
    GameObject* MakeObject(const json& spec, Transform* parent) {
        Place at{file_, "", "", ""};
        if (!spec.is_object()) Fail(at, "an object must be a JSON object");
        const std::string name = StringOr(spec, "name", at, "GameObject");
        at.object = name;
        static const char* keys[] = {"name", "id",        "active",     "layer",
                                     "tag",  "transform", "components", "children"};
        CheckKeys(spec, keys, at);
        GameObject* o = world_.CreateObject(name, parent);
        // Recorded before the checks below, so a failure further down still gets this object
        // destroyed.
        created.push_back(o);
        if (spec.contains("id")) Register(StringOr(spec, "id", at, ""), o, at);
        if (spec.contains("active")) {
            if (!spec["active"].is_boolean()) Fail(at, "\"active\" must be true or false");
            o->SetActive(spec["active"].get<bool>());
        }
        if (spec.contains("layer")) {
            const json& layer = spec["layer"];
            if (!layer.is_number_integer() || layer.get<int>() < 0 || layer.get<int>() > 31)
                Fail(at, "\"layer\" must be a whole number from 0 to 31");
            o->SetLayer(layer.get<int>());
        }
        if (spec.contains("tag")) o->SetTag(StringOr(spec, "tag", at, "Untagged"));
        // Applied at once rather than queued: a transform holds numbers alone and cannot refer to
        // an id.
        if (spec.contains("transform")) ApplyTransform(spec["transform"], o->GetTransform(), at);
        if (spec.contains("components")) {
            if (!spec["components"].is_array()) Fail(at, "\"components\" must be a list");
            for (const json& c : spec["components"]) MakeComponent(c, *o, at);
        }
        if (spec.contains("children")) {
            if (!spec["children"].is_array()) Fail(at, "\"children\" must be a list");
            for (const json& child : spec["children"]) MakeObject(child, &o->GetTransform());
        }
        return o;
    }

    // `at` is taken by value, so the component name set here does not show up in messages about
    // the owner's other parts.
    void MakeComponent(const json& spec, GameObject& owner, Place at) {
        if (!spec.is_object() || !spec.contains("type") || !spec["type"].is_string()) {
            Fail(at, "a component needs a \"type\"");
        }
        const std::string typeName = spec["type"].get<std::string>();
        at.component = typeName;
        static const char* keys[] = {"type", "id", "enabled", "fields", "events"};
        CheckKeys(spec, keys, at);
        const TypeInfo* type = TypeRegistry::Find(typeName);
        if (!type) Fail(at, "unknown component type");
        Component* c = nullptr;
        // The object already has its Transform, so this entry gives that one an id or fields
        // instead of adding a second.
        if (typeName == "Transform") {
            c = &owner.GetTransform();
        } else {
            if (!type->create) Fail(at, "this component type cannot be created from a file");
            c = owner.AddComponent(type->create());
        }
        if (spec.contains("id")) Register(StringOr(spec, "id", at, ""), c, at);
        if (spec.contains("enabled")) {
            if (!spec["enabled"].is_boolean()) Fail(at, "\"enabled\" must be true or false");
            c->SetEnabled(spec["enabled"].get<bool>());
        }
        pending_.push_back({c, type, &spec, at});
    }

    void ApplyFields(PendingComponent& p) {
        for (const char* section : {"fields", "events"}) {
            if (!p.spec->contains(section)) continue;
            const json& fields = (*p.spec)[section];
            if (!fields.is_object())
                Fail(p.place, std::string("\"") + section + "\" must be an object");
            // nlohmann::json keeps object keys sorted, so setters run in key order, not in the
            // order written.
            for (auto it = fields.begin(); it != fields.end(); ++it) {
                Place at = p.place;
                at.field = it.key();
                const FieldInfo* f = p.type->FindField(it.key());
                if (!f) Fail(at, "unknown field");
                const bool isEvent = f->type.kind == FieldKind::Event;
                // Both sides must agree: an event under "fields" compares true with false and
                // fails, as does a plain field under "events".
                if (isEvent != (std::string(section) == "events")) {
                    Fail(at, isEvent ? "event bindings belong under \"events\""
                                     : "fields belong under \"fields\"");
                }
                Value v = Convert(it.value(), f->type, at);
                if (Status s = f->set(*p.component, v); !s) Fail(at, s.error());
            }
        }
    }

    Value Convert(const json& j, const ElementType& t, const Place& at) {
        auto number = [&](const json& n) -> float {
            if (!n.is_number()) Fail(at, "expected a number");
            return n.get<float>();
        };
        auto numbers = [&](std::size_t count) {
            if (!j.is_array() || j.size() != count)
                Fail(at, "expected a list of " + std::to_string(count) + " numbers");
            std::vector<float> v;
            for (const json& n : j) v.push_back(number(n));
            return v;
        };
        switch (t.kind) {
            case FieldKind::Bool:
                if (!j.is_boolean()) Fail(at, "expected true or false");
                return Value(j.get<bool>());
            case FieldKind::Int:
            case FieldKind::Enum:
                if (!j.is_number_integer()) Fail(at, "expected a whole number");
                // Compared as long long before narrowing, so 3000000000 is refused instead of
                // turning into another int.
                if (j.get<long long>() < INT32_MIN || j.get<long long>() > INT32_MAX)
                    Fail(at, "number out of range");
                return Value(j.get<int>());
            case FieldKind::Float:
                return Value(number(j));
            case FieldKind::String:
                if (!j.is_string()) Fail(at, "expected a string");
                return Value(j.get<std::string>());
            case FieldKind::Color:
                return Value(ParseColor(j, at));
            case FieldKind::Vec2: {
                auto v = numbers(2);
                return Value(glm::vec2(v[0], v[1]));
            }
            case FieldKind::Vec3: {
                auto v = numbers(3);
                return Value(glm::vec3(v[0], v[1], v[2]));
            }
            case FieldKind::Quat:
                return Value(ParseRotation(j, at));
            case FieldKind::ObjectRef:
            case FieldKind::ComponentRef:
                return Value(ParseRef(j, t, at));
            case FieldKind::AssetRef: {
                // null is a valid empty reference and needs no asset source; a name does, so it
                // fails when assets_ is null.
                if (j.is_null()) return Value();
                if (!j.is_object() || !j.contains("asset") || !j["asset"].is_string()) {
                    Fail(at, "expected {\"asset\": name} or null");
                }
                const std::string name = j["asset"].get<std::string>();
                std::shared_ptr<Asset> a =
                    assets_ ? assets_->FindAsset(name, t.assetType) : nullptr;
                if (!a) Fail(at, "no asset named '" + name + "'");
                return Value(a);
            }
            case FieldKind::Event: {
                if (!j.is_array()) Fail(at, "expected a list of calls");
                // Each call becomes a list of three: target, method name and argument, with an
                // empty Value when no argument is given.
                ValueList calls;
                for (const json& c : j) {
                    if (!c.is_object() || !c.contains("target") || !c.contains("method") ||
                        !c["method"].is_string()) {
                        Fail(at, "a call needs \"target\" and \"method\"");
                    }
                    ElementType any(FieldKind::ComponentRef);
                    // The bare id "door" is wrapped as {"ref": "door"} for ParseRef. A null target
                    // becomes {"ref": null}, which is refused, unlike a null reference field.
                    Value target = Value(ParseRef(json{{"ref", c["target"]}}, any, at));
                    const std::string method = c["method"].get<std::string>();
                    // Checks the method name at load time, so a misspelt one is reported with its
                    // place in the file.
                    if (Component* tc = dynamic_cast<Component*>(
                            ObjectRegistry::Resolve(target.As<ObjectRefValue>()->handle))) {
                        const TypeInfo* tt = TypeRegistry::Of(*tc);
                        if (!tt || !tt->FindMethod(method))
                            Fail(at, "the target has no method '" + method + "'");
                    }
                    Value arg;
                    if (c.contains("argument")) arg = ParseArgument(c["argument"], at);
                    calls.push_back(Value(ValueList{target, Value(method), arg}));
                }
                return Value(std::move(calls));
            }
            case FieldKind::List: {
                if (!j.is_array()) Fail(at, "expected a list");
                // A negative fixedSize means any length.
                if (t.fixedSize >= 0 && j.size() != static_cast<std::size_t>(t.fixedSize)) {
                    Fail(at, "expected " + std::to_string(t.fixedSize) + " elements");
                }
                ValueList list;
                for (const json& e : j) list.push_back(Convert(e, *t.element, at));
                return Value(std::move(list));
            }
        }
        Fail(at, "unsupported field");
    }

    // The JSON type alone picks the argument's type, as the method's parameter is not looked at.
    // null is not accepted.
    Value ParseArgument(const json& j, const Place& at) {
        if (j.is_boolean()) return Value(j.get<bool>());
        // Has to precede is_number, which is true for whole numbers too: 2 becomes an int, 2.0 a
        // float.
        if (j.is_number_integer()) return Value(j.get<int>());
        if (j.is_number()) return Value(j.get<float>());
        if (j.is_string()) return Value(j.get<std::string>());
        if (j.is_object() && j.contains("ref"))
            return Value(ParseRef(j, ElementType(FieldKind::ObjectRef), at));
        Fail(at, "an argument is a boolean, a number, a string or {\"ref\": id}");
    }

    // Looks the id up in ids_ and returns a handle to what the type asks for. Ids of objects and
    // components share one table, so either may be named and is converted where possible.
    ObjectRefValue ParseRef(const json& j, const ElementType& t, const Place& at) {
        if (j.is_null()) return {};
        if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string())
            Fail(at, "expected {\"ref\": id} or null");
        const std::string id = j["ref"].get<std::string>();
        auto it = ids_.find(id);
        if (it == ids_.end()) Fail(at, "no object or component with id '" + id + "'");
        Object* target = ObjectRegistry::Resolve(it->second);
        if (t.kind == FieldKind::ObjectRef) {
            // An object reference given a component's id means the object that holds it.
            if (auto* c = dynamic_cast<Component*>(target)) target = &c->GetGameObject();
            return {target->Handle()};
        }
        // A component reference: the component itself, or the first fitting one on an object.
        auto fits = [&](const Component& c) { return !t.fits || t.fits(c); };
        if (auto* c = dynamic_cast<Component*>(target)) {
            if (!fits(*c)) Fail(at, "'" + id + "' is not a " + t.typeName());
            return {c->Handle()};
        }
        // Register is given only objects and components, and a component has returned or failed
        // above.
        auto* o = static_cast<GameObject*>(target);
        for (const auto& c : o->Components()) {
            // With no `fits` test the Transform is passed over at first: an object with a
            // Transform and a Light gives the Light, and one with just a Transform gives that,
            // below. With a test, the Transform can match here.
            if (fits(*c) && (t.fits || c.get() != &o->GetTransform())) return {c->Handle()};
        }
        if (!t.fits) return {o->GetTransform().Handle()};
        Fail(at, "object '" + id + "' has no " + t.typeName());
    }

    static Color ParseColor(const json& j, const Place& at) {
        if (j.is_string()) {
            const std::string s = j.get<std::string>();
            // The digits are checked first because std::stoi would take a pair such as "+F" or
            // stop at a bad second character.
            if ((s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
                auto byte = [&](std::size_t i) {
                    return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.f;
                };
                // "#FF8000" gives 255/255 = 1, 128/255 = about 0.502 and 0, with alpha 1 as no
                // fourth pair is present.
                return {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.f};
            }
            Fail(at, "a colour string is \"#RRGGBB\" or \"#RRGGBBAA\"");
        }
        if (!j.is_array() || (j.size() != 3 && j.size() != 4))
            Fail(at, "expected a colour [r, g, b] or [r, g, b, a]");
        // The starting 1 is the alpha of a three-number colour. Numbers are stored as written,
        // with no clamp to 0..1.
        float c[4] = {1, 1, 1, 1};
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) Fail(at, "colour components are numbers");
            c[i] = j[i].get<float>();
        }
        return {c[0], c[1], c[2], c[3]};
    }

    static glm::quat ParseRotation(const json& j, const Place& at) {
        if (j.is_object() && j.size() == 1 && j.contains("euler")) {
            const json& e = j["euler"];
            if (!e.is_array() || e.size() != 3 || !e[0].is_number() || !e[1].is_number() ||
                !e[2].is_number()) {
                Fail(at, "\"euler\" is [x, y, z] in degrees");
            }
            return EulerDegreesToQuat(
                glm::vec3(e[0].get<float>(), e[1].get<float>(), e[2].get<float>()));
        }
        if (!j.is_array() || j.size() != 4)
            Fail(at, "expected a rotation [x, y, z, w] or {\"euler\": [x, y, z]}");
        float q[4];
        for (std::size_t i = 0; i < 4; ++i) {
            if (!j[i].is_number()) Fail(at, "rotation components are numbers");
            q[i] = j[i].get<float>();
        }
        // The file has w last, but glm's constructor takes it first: [0, 0, 0, 1] becomes quat(1,
        // 0, 0, 0), the identity.
        const glm::quat r(q[3], q[0], q[1], q[2]);
        const float length = glm::length(r);
        // A near-zero length gives no direction to normalise, and dividing by it would give huge
        // or NaN values. [0, 0, 0, 2] has length 2 and is scaled to [0, 0, 0, 1].
        if (length < 1e-6f) Fail(at, "a rotation cannot be zero");
        // Only rotations that are off unit length change, so written files read back exactly.
        return std::abs(length - 1.f) > 1e-5f ? r / length : r;
    }

    void ApplyTransform(const json& j, Transform& t, Place at) {
        at.component = "Transform";
        if (!j.is_object()) Fail(at, "\"transform\" must be an object");
        // Keys come sorted, so when both "euler" and "rotation" are given, "rotation" is set last
        // and wins.
        for (auto it = j.begin(); it != j.end(); ++it) {
            at.field = it.key();
            if (it.key() == "position") {
                t.SetLocalPosition(
                    *Convert(it.value(), ElementType(FieldKind::Vec3), at).As<glm::vec3>());
            } else if (it.key() == "scale") {
                t.SetLocalScale(
                    *Convert(it.value(), ElementType(FieldKind::Vec3), at).As<glm::vec3>());
            } else if (it.key() == "rotation") {
                t.SetLocalRotation(ParseRotation(it.value(), at));
            } else if (it.key() == "euler") {
                t.SetLocalRotation(ParseRotation(json{{"euler", it.value()}}, at));
            } else {
                Fail(at, "unknown transform key");
            }
        }
    }

    // emplace does not replace an existing id, so a duplicate is reported rather than silently
    // dropped. Handles are kept, not pointers, and ParseRef resolves them.
    void Register(const std::string& id, Object* o, const Place& at) {
        if (id.empty()) Fail(at, "an id must be a non-empty string");
        if (!ids_.emplace(id, o->Handle()).second) Fail(at, "the id '" + id + "' is used twice");
    }

    template <std::size_t N>
    static void CheckKeys(const json& spec, const char* const (&keys)[N], const Place& at) {
        for (auto it = spec.begin(); it != spec.end(); ++it) {
            bool known = false;
            for (const char* k : keys) known = known || it.key() == k;
            if (!known) Fail(at, "unknown key \"" + it.key() + "\"");
        }
    }

    static std::string StringOr(const json& spec, const char* key, const Place& at,
                                const std::string& fallback) {
        // The fallback is for an absent key; a value of another type is an error.
        if (!spec.contains(key)) return fallback;
        if (!spec[key].is_string()) Fail(at, std::string("\"") + key + "\" must be a string");
        return spec[key].get<std::string>();
    }

    World& world_;
    std::string file_;
    AssetSource* assets_;
    json doc_;
    std::map<std::string, ObjectHandle> ids_;
    std::vector<PendingComponent> pending_;
};

}  // namespace

// Returns the roots still inactive under the holder; the caller has to move them out to bring them
// to life.
Result<std::vector<GameObject*>> BuildTree(World& world, std::string_view text,
                                           const std::string& fileName, AssetSource* assets) {
    Builder builder(world, fileName, assets);
    Status failed;
    try {
        return builder.Build(text);
    } catch (const LoadError& e) {
        failed = Status::Error(e.message);
    } catch (const std::exception& e) {
        failed = Status::Error(fileName + ": " + e.what());
    }
    // Nothing half-built stays: the objects never woke (they sit under the inactive holder).
    for (auto it = builder.created.rbegin(); it != builder.created.rend(); ++it) {
        Ref<GameObject> alive(*it);
        if (alive && !alive->Parent()) continue;
        if (alive && world.IsHolder(*alive->Parent())) world.DestroyImmediate(alive.Get());
    }
    return failed;
}

Result<std::vector<GameObject*>> LoadScene(World& world, std::string_view json,
                                           const std::string& fileName, AssetSource* assets,
                                           Transform* parent) {
    Result<std::vector<GameObject*>> roots = BuildTree(world, json, fileName, assets);
    // Moving the finished tree out of the holder wakes it, parents before children.
    if (roots) {
        // Roots wake in file order, with the fields of all trees already set, so callbacks can
        // follow references into roots that are still in the holder.
        for (GameObject* r : *roots) r->GetTransform().SetParent(parent, false);
    }
    return roots;
}

}  // namespace engine
