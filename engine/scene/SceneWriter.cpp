/*
 * Turns a live object tree into scene-file JSON. SaveTree makes a Writer, whose constructor walks
 * the whole tree and gives an id to each object and component; WriteObject then walks it again and
 * turns the described fields into JSON through Write. All ids must exist before the first field is
 * written, because a reference may point to an object that comes later. The tree must not change
 * between the two walks.
 */
#include <nlohmann/json.hpp>

#include <map>

#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"
#include "engine/scene/SceneFile.h"

namespace engine {
namespace {

using json = nlohmann::json;

class Writer {
public:
    explicit Writer(const GameObject& root) { AssignIds(root); }

    // Recursive: children are nested inside their parent's JSON. The lookup with at() throws for
    // an object that the first walk did not see, rather than writing it without an id.
    json WriteObject(const GameObject& o) {
        json j;
        j["name"] = o.Name();
        j["id"] = ids_.at(o.Handle().index);
        if (!o.ActiveSelf()) j["active"] = false;
        if (o.Layer() != 0) j["layer"] = o.Layer();
        if (o.Tag() != "Untagged") j["tag"] = o.Tag();
        const Transform& t = o.GetTransform();
        const glm::vec3 p = t.LocalPosition(), s = t.LocalScale();
        const glm::quat r = t.LocalRotation();
        // In nlohmann's brace lists, pairs that start with a string become an object, while the
        // plain numbers inside become arrays.
        j["transform"] = {{"position", {p.x, p.y, p.z}},
                          {"rotation", {r.x, r.y, r.z, r.w}},
                          {"scale", {s.x, s.y, s.z}}};
        json components = json::array();
        for (const auto& c : o.Components()) {
            // The transform is listed among the components, but the section above already holds
            // it.
            if (c.get() == &t) continue;
            const TypeInfo* type = TypeRegistry::Of(*c);
            if (!type) continue;
            json cj{{"type", type->name}, {"id", ids_.at(c->Handle().index)}};
            if (!c->Enabled()) cj["enabled"] = false;
            for (const FieldInfo& f : type->fields) {
                // Only the chosen key is touched, and operator[] creates it on first use, so a
                // component without event fields gets no "events" section.
                json& section = f.type.kind == FieldKind::Event ? cj["events"] : cj["fields"];
                section[f.name] = Write(f.get(*c), f.type);
            }
            components.push_back(std::move(cj));
        }
        if (!components.empty()) j["components"] = std::move(components);
        if (!o.Children().empty()) {
            json children = json::array();
            for (const auto& child : o.Children()) children.push_back(WriteObject(*child));
            j["children"] = std::move(children);
        }
        return j;
    }

private:
    // Numbers in visiting order with one shared counter: a root with two components and one child
    // gives o1, c2, c3, o4.
    void AssignIds(const GameObject& o) {
        ids_[o.Handle().index] = "o" + std::to_string(next_++);
        for (const auto& c : o.Components())
            ids_[c->Handle().index] = "c" + std::to_string(next_++);
        for (const auto& child : o.Children()) AssignIds(*child);
    }

    // The handle must resolve first, because ids_ is keyed by index alone and an index does not
    // show that the target still lives.
    json Ref(const ObjectRefValue& r) {
        // References that leave the tree cannot be written; they read back as null.
        Object* target = ObjectRegistry::Resolve(r.handle);
        auto it = target ? ids_.find(r.handle.index) : ids_.end();
        return it == ids_.end() ? json(nullptr) : json{{"ref", it->second}};
    }

    // The value must hold the C++ type that goes with the kind, since the results of As are mostly
    // dereferenced directly.
    json Write(const Value& v, const ElementType& t) {
        switch (t.kind) {
            case FieldKind::Bool:
                return *v.As<bool>();
            case FieldKind::Int:
            case FieldKind::Enum:
                return *v.As<int>();
            case FieldKind::Float:
                return *v.As<float>();
            case FieldKind::String:
                return *v.As<std::string>();
            case FieldKind::Color: {
                const Color c = *v.As<Color>();
                return {c.r, c.g, c.b, c.a};
            }
            case FieldKind::Vec2:
                return {v.As<glm::vec2>()->x, v.As<glm::vec2>()->y};
            case FieldKind::Vec3:
                return {v.As<glm::vec3>()->x, v.As<glm::vec3>()->y, v.As<glm::vec3>()->z};
            case FieldKind::Quat: {
                const glm::quat q = *v.As<glm::quat>();
                return {q.x, q.y, q.z, q.w};
            }
            case FieldKind::ObjectRef:
            case FieldKind::ComponentRef:
                return Ref(*v.As<ObjectRefValue>());
            case FieldKind::AssetRef: {
                const auto* a = v.As<std::shared_ptr<Asset>>();
                return a && *a ? json{{"asset", (*a)->Name()}} : json(nullptr);
            }
            case FieldKind::Event: {
                json calls = json::array();
                for (const Value& call : *v.As<ValueList>()) {
                    const ValueList& parts = *call.As<ValueList>();
                    json target = Ref(*parts[0].As<ObjectRefValue>());
                    // A binding needs a target id, so a call whose target is gone or outside the
                    // tree is dropped whole.
                    if (target.is_null()) continue;
                    json cj{{"target", target["ref"]}, {"method", *parts[1].As<std::string>()}};
                    const Value& arg = parts[2];
                    // The type held by the value picks the JSON form; if none of these matches,
                    // "argument" is left out.
                    if (const bool* b = arg.As<bool>()) cj["argument"] = *b;
                    if (const int* i = arg.As<int>()) cj["argument"] = *i;
                    if (const float* f = arg.As<float>()) cj["argument"] = *f;
                    if (const std::string* s = arg.As<std::string>()) cj["argument"] = *s;
                    if (const ObjectRefValue* r = arg.As<ObjectRefValue>())
                        cj["argument"] = Ref(*r);
                    calls.push_back(std::move(cj));
                }
                return calls;
            }
            case FieldKind::List: {
                json list = json::array();
                for (const Value& e : *v.As<ValueList>()) list.push_back(Write(e, *t.element));
                return list;
            }
        }
        return nullptr;
    }

    std::map<std::uint32_t, std::string> ids_;
    int next_ = 1;
};

}  // namespace

std::string SaveTree(const GameObject& root) {
    Writer w(root);
    // json::array is spelled out so that the lone root still ends up inside a list.
    json doc{{"objects", json::array({w.WriteObject(root)})}};
    return doc.dump(2);
}

}  // namespace engine
