#pragma once
// Templates: object trees described in JSON (the scene-file format), loaded once into a
// hidden, inactive holder (so none of their callbacks run) and copied into the scene with
// Instantiate. A template's root can be inspected like any object (GetComponent).
//
//   auto t = engine::LoadTemplate(world, "Lamp", jsonText, &bundle);
//   if (!t) return Log::Error("{0}", t.error());
//   GameObject* lamp = engine::Instantiate(*(*t)->Root(), &parent->GetTransform());
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Asset.h"
#include "engine/core/Ref.h"
#include "engine/core/Status.h"

namespace engine {

class GameObject;
class Transform;
class World;

class TemplateAsset final : public Asset {
public:
    static constexpr AssetType kType = AssetType::Template;
    TemplateAsset(std::string name, Ref<GameObject> root) : Asset(std::move(name)), root_(root) {}
    ~TemplateAsset() override;  // destroys the held tree
    AssetType Type() const override { return kType; }
    GameObject* Root() const;
    GameObject* HeldTree() const override { return Root(); }

private:
    Ref<GameObject> root_;
};

// Parses a template file and builds its tree in the world's hidden holder. Asset references
// are looked up in `assets` (may be null: then any asset reference is an error). Fails with
// a message naming the file, the object and the field on any error; nothing is left behind
// then.
Result<std::shared_ptr<TemplateAsset>> LoadTemplate(World& world, const std::string& name,
                                                    std::string_view json, AssetSource* assets);

// A deep copy of a live or template object tree, as the last child of `parent` (null: at
// the root), with references inside the tree remapped to the copies.
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);

}  // namespace engine
