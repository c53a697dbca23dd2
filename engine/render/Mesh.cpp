/*
 * Computes a mesh's bounds, checks that its streams, indices and sub-meshes agree, and builds a
 * unit quad and cube. Validate stops at the first problem and returns a message naming the mesh.
 * The builders fill the streams first and call MarkChanged last, once the geometry is complete.
 */
#include "engine/render/Mesh.h"

#include <fmt/format.h>
#include <cmath>

namespace engine {

void Mesh::RecalculateBounds() {
    if (positions.empty()) {
        bounds_ = {};
        return;
    }
    // Starts from a real vertex; starting from zero would stretch the box to the origin for a mesh
    // lying away from it.
    bounds_.min = bounds_.max = positions.front();
    for (const auto& p : positions) {
        bounds_.min = glm::min(bounds_.min, p);
        bounds_.max = glm::max(bounds_.max, p);
    }
}

Mesh::SubMesh Mesh::GetSubMesh(int index) const {
    // A mesh without sub-meshes acts as one covering all indices, whatever index is asked for.
    // Otherwise an index out of range throws, including a negative one, which becomes huge in the
    // cast.
    if (subMeshes.empty()) return {0, static_cast<std::uint32_t>(indices.size())};
    return subMeshes.at(static_cast<std::size_t>(index));
}

Status Mesh::Validate() const {
    const std::size_t n = positions.size();
    // An empty stream means the mesh lacks that attribute, so only a partly filled or overlong one
    // fails.
    auto stream = [n](std::size_t size) { return size == 0 || size == n; };
    if (!stream(normals.size()) || !stream(tangents.size()) || !stream(uv.size()) ||
        !stream(colors.size()))
        return Status::Error(fmt::format(
            "mesh '{}': a vertex stream's length differs from its {} positions", Name(), n));
    if (indices.size() % 3 != 0)
        return Status::Error(
            fmt::format("mesh '{}': {} indices are not whole triangles", Name(), indices.size()));
    for (std::uint32_t i : indices)
        if (i >= n)
            return Status::Error(
                fmt::format("mesh '{}': index {} is past its {} vertices", Name(), i, n));
    // The sum is taken in 64 bits because 4294967295 + 2 would wrap to 1 in 32 bits and pass the
    // check.
    for (const auto& s : subMeshes)
        if (static_cast<std::uint64_t>(s.firstIndex) + s.indexCount > indices.size())
            return Status::Error(fmt::format("mesh '{}': a sub-mesh runs past its {} indices",
                                             Name(), indices.size()));
    for (const auto& p : positions)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return Status::Error(fmt::format("mesh '{}': a position is not finite", Name()));
    return {};
}

std::shared_ptr<Mesh> Mesh::Quad() {
    auto m = std::make_shared<Mesh>("Quad");
    m->positions = {{-0.5f, -0.5f, 0.f}, {0.5f, -0.5f, 0.f}, {0.5f, 0.5f, 0.f}, {-0.5f, 0.5f, 0.f}};
    m->normals.assign(4, {0.f, 0.f, -1.f});
    m->uv = {{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}};
    // Counter-clockwise as a camera at -Z looking along +Z sees it.
    m->indices = {0, 1, 2, 0, 2, 3};
    m->MarkChanged();
    return m;
}

std::shared_ptr<Mesh> Mesh::Cube() {
    // Each face gets its own four vertices, 24 in all, because faces meeting at a corner need
    // different normals there.
    auto m = std::make_shared<Mesh>("Cube");
    const glm::vec3 normals[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                  {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
    for (const auto& n : normals) {
        // Two axes across the face: u, and v = n x u.
        glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        // The cross product needs u not parallel to n, which is why the Y faces use X as u. For n
        // = +X, u is +Y and v is +Z.
        glm::vec3 v =
            glm::vec3(n.y * u.z - n.z * u.y, n.z * u.x - n.x * u.z, n.x * u.y - n.y * u.x);
        // Taken before the corners are added, so it is the index of this face's first vertex.
        const auto base = static_cast<std::uint32_t>(m->positions.size());
        const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners) {
            // For n = +X and corner (-1, -1) this gives (0.5, -0.5, -0.5).
            m->positions.push_back(0.5f * (n + c.x * u + c.y * v));
            m->normals.push_back(n);
            m->uv.push_back({(c.x + 1) * 0.5f, (c.y + 1) * 0.5f});
        }
        // Seen from outside in the left-handed world, (u, v) runs clockwise: wind the other way.
        m->indices.insert(m->indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    }
    m->MarkChanged();
    return m;
}

}  // namespace engine
