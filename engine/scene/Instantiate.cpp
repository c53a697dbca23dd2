/*
 * Copies a GameObject with its children and components in two steps. CopyObjects first creates the
 * whole tree under the inactive holder, noting which new handle stands for each copied one and
 * queuing a job per component. Instantiate then copies the described fields, passing references
 * through Remap, and last moves the copy to its parent. Fields have to wait for the full map,
 * since a reference may point to an object created later. TemplateAsset owns a root object and
 * destroys it with itself.
 */
#include <unordered_map>

#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/Template.h"

namespace engine {
namespace {

struct HandleHash {
    std::size_t operator()(const ObjectHandle& h) const {
        // Packs both numbers into one key: index 1, generation 2 hash as 0x100000002.
        return std::hash<std::uint64_t>()((std::uint64_t(h.index) << 32) | h.generation);
    }
};
using HandleMap = std::unordered_map<ObjectHandle, ObjectHandle, HandleHash>;

struct CopyJob {
    const Component* from;
    Component* to;
    const TypeInfo* type;
};

// Copies the objects (names, active flags, transforms) and creates the components.
GameObject* CopyObjects(World& world, const GameObject& from, Transform* parent, HandleMap& map,
                        std::vector<CopyJob>& jobs) {
    GameObject* to = world.CreateObject(from.Name(), parent);
    to->SetActive(from.ActiveSelf());
    to->SetLayer(from.Layer());
    to->SetTag(from.Tag());
    const Transform& ft = from.GetTransform();
    Transform& tt = to->GetTransform();
    tt.SetLocalPosition(ft.LocalPosition());
    tt.SetLocalRotation(ft.LocalRotation());
    tt.SetLocalScale(ft.LocalScale());
    map[from.Handle()] = to->Handle();
    map[ft.Handle()] = tt.Handle();
    for (const auto& c : from.Components()) {
        // CreateObject has already made the copy's Transform, and its values are set above.
        if (c.get() == &ft) continue;
        const TypeInfo* type = TypeRegistry::Of(*c);
        if (!type || !type->create) {
            Log::Warning(&from, "Instantiate: a component without a description is not copied");
            continue;
        }
        Component* copy = to->AddComponent(type->create());
        copy->SetEnabled(c->Enabled());
        map[c->Handle()] = copy->Handle();
        jobs.push_back({c.get(), copy, type});
    }
    for (const auto& child : from.Children()) CopyObjects(world, *child, &tt, map, jobs);
    return to;
}

// References into the copied tree point to the copies; others stay as they are.
void Remap(Value& v, const HandleMap& map) {
    if (auto* ref = std::get_if<ObjectRefValue>(&v.data)) {
        if (auto it = map.find(ref->handle); it != map.end()) ref->handle = it->second;
    } else if (auto* list = std::get_if<ValueList>(&v.data)) {
        // Lists may nest, as event bindings do, so the references inside are reached by recursion.
        for (Value& e : *list) Remap(e, map);
    }
}

}  // namespace

GameObject* Instantiate(const GameObject& original, Transform* parent) {
    World& world = original.GetWorld();
    HandleMap map;
    std::vector<CopyJob> jobs;
    // Built under the inactive holder, so no callback runs before every field is set.
    GameObject* copy = CopyObjects(world, original, &world.Holder().GetTransform(), map, jobs);
    for (const CopyJob& job : jobs) {
        for (const FieldInfo& f : job.type->fields) {
            Value v = f.get(*job.from);
            Remap(v, map);
            // A field that cannot be set costs a warning, not the copy.
            if (Status s = f.set(*job.to, v); !s)
                Log::Warning(job.to, "Instantiate: field {0} not copied: {1}", f.name, s.error());
        }
    }
    // Has to come last: leaving the holder lets callbacks run.
    copy->GetTransform().SetParent(parent, false);
    return copy;
}

GameObject* TemplateAsset::Root() const {
    return root_.Get();
}

TemplateAsset::~TemplateAsset() {
    if (GameObject* root = root_.Get()) root->GetWorld().DestroyImmediate(root);
}

}  // namespace engine
