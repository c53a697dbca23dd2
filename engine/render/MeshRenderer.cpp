/*
 * Resolves the material for each sub-mesh: material() clones a shared material into instances_ on
 * demand, and MaterialFor() prefers that clone and never creates one.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Describe.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

Material* MeshRenderer::material(int index) {
    if (index < 0) return nullptr;
    const auto i = static_cast<std::size_t>(index);
    // Slots skipped by the growth stay null, so MaterialFor still gives the shared material for
    // them.
    if (instances_.size() <= i) instances_.resize(i + 1);
    if (!instances_[i]) {
        Material* shared = nullptr;
        // The index is clamped: with 2 shared materials, index 5 takes entry 1.
        if (!sharedMaterials.empty())
            shared = sharedMaterials[std::min(i, sharedMaterials.size() - 1)].get();
        // The slot stays null, so a later call tries again.
        if (!shared) return nullptr;
        instances_[i] = shared->Clone();
    }
    return instances_[i].get();
}

Material* MeshRenderer::MaterialFor(int subMesh) const {
    if (subMesh < 0) return nullptr;
    const auto i = static_cast<std::size_t>(subMesh);
    if (i < instances_.size() && instances_[i]) return instances_[i].get();
    if (sharedMaterials.empty()) return nullptr;
    return sharedMaterials[std::min(i, sharedMaterials.size() - 1)].get();
}

void MeshFilter::Describe(TypeBuilder<MeshFilter>& t) {
    t.Field("mesh", &MeshFilter::mesh);
}

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) {
    t.Field("sharedMaterials", &MeshRenderer::sharedMaterials);
}

}  // namespace engine
