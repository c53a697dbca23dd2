#pragma once
// A triangle mesh: vertex streams (positions, and optionally normals, tangents, texture
// coordinates and colours, each as long as positions) and 32-bit indices, split into
// sub-meshes, one per material of the renderer that draws it. The world is left-handed (+X
// right, +Y up, +Z forward: a camera looks along its +Z); a triangle's front is the side from
// which its corners run counter-clockwise on the screen.
//
//   auto quad = engine::Mesh::Quad();             // 1 x 1 in the XY plane, facing -Z
//   mesh->indices = {0, 1, 2};
//   mesh->MarkChanged();                          // after editing the streams
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Asset.h"
#include "engine/core/GpuSlot.h"
#include "engine/core/Status.h"

namespace engine {

struct Bounds {
    glm::vec3 min{0.f};
    glm::vec3 max{0.f};
    glm::vec3 Center() const { return (min + max) * 0.5f; }
    glm::vec3 Size() const { return max - min; }
};

class Mesh final : public Asset {
public:
    static constexpr AssetType kType = AssetType::Mesh;
    explicit Mesh(std::string name = "") : Asset(std::move(name)) {}
    AssetType Type() const override { return kType; }

    struct SubMesh {
        std::uint32_t firstIndex = 0;
        std::uint32_t indexCount = 0;
    };

    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;   // empty or one per position
    std::vector<glm::vec4> tangents;  // xyz and handedness in w
    std::vector<glm::vec2> uv;
    std::vector<glm::vec4> colors;
    std::vector<std::uint32_t> indices;  // triangles
    std::vector<SubMesh> subMeshes;      // empty: one sub-mesh over every index

    void MarkChanged() {
        RecalculateBounds();
        gpu.MarkChanged();
    }
    // The same with the bounds known already (a mesh rebuilt every frame that tracked them).
    void MarkChanged(const Bounds& bounds) {
        bounds_ = bounds;
        gpu.MarkChanged();
    }
    const Bounds& GetBounds() const { return bounds_; }
    void RecalculateBounds();
    int SubMeshCount() const { return subMeshes.empty() ? 1 : static_cast<int>(subMeshes.size()); }
    SubMesh GetSubMesh(int index) const;
    // Streams of matching lengths, indices and sub-meshes in range, finite positions.
    Status Validate() const;

    // A unit quad in the XY plane centred on the origin, facing -Z (normals -Z), UVs 0..1.
    static std::shared_ptr<Mesh> Quad();
    // A unit cube centred on the origin, 24 vertices with normals and UVs.
    static std::shared_ptr<Mesh> Cube();

    GpuSlot gpu;

private:
    Bounds bounds_;
};

}  // namespace engine
