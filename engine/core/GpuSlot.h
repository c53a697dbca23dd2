#pragma once
// What a renderer keeps on the GPU for an asset (buffers of a mesh, a texture object, a
// compiled program), hung on the asset itself so it lives exactly as long. The asset counts
// its changes; the renderer uploads again when the count differs from the one it uploaded.
//
//   mesh->positions.push_back(p);
//   mesh->MarkChanged();                 // next frame uploads the new buffers
#include <cstdint>
#include <memory>

namespace engine {

// The renderer's data for one asset; the renderer derives from it.
class GpuObject {
public:
    virtual ~GpuObject() = default;
};

class GpuSlot {
public:
    std::uint64_t Version() const { return version_; }
    void MarkChanged() { ++version_; }
    // The renderer's data, or null before the first upload.
    GpuObject* Gpu() const { return gpu_.get(); }
    void SetGpu(std::unique_ptr<GpuObject> gpu) const { gpu_ = std::move(gpu); }

private:
    std::uint64_t version_ = 1;
    mutable std::unique_ptr<GpuObject> gpu_;
};

}  // namespace engine
