#pragma once
// A mesh on a scene object: MeshFilter holds the mesh, MeshRenderer the materials, one per
// sub-mesh (the last repeats when there are fewer). `material(i)` hands out the renderer's
// own copy of a shared material, made on first use, so changing it changes only this object.
//
//   obj->AddComponent<engine::MeshFilter>()->mesh = engine::Mesh::Cube();
//   auto* r = obj->AddComponent<engine::MeshRenderer>();
//   r->sharedMaterials = {red};
//   r->material()->SetColor("_Color", {0, 1, 0, 1});   // this cube only
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"

namespace engine {

class Material;
class Mesh;

class MeshFilter final : public Component {
public:
    std::shared_ptr<Mesh> mesh;
    static void Describe(TypeBuilder<MeshFilter>& t);
};

class MeshRenderer final : public Component {
public:
    std::vector<std::shared_ptr<Material>> sharedMaterials;

    // The renderer's own instance of material i (cloned from the shared one on first call).
    Material* material(int index = 0);
    // The material sub-mesh i is drawn with (instance if made, else shared), or null.
    Material* MaterialFor(int subMesh) const;

    static void Describe(TypeBuilder<MeshRenderer>& t);

private:
    std::vector<std::shared_ptr<Material>> instances_;
};

}  // namespace engine
