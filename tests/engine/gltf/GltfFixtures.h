#pragma once
// Test material for glTF models: a small glTF document built in memory (JSON plus one binary
// buffer) that cases change before writing it as .glb or .gltf, a cube made that way, and a
// fixture that packs files into a bundle and loads a model from it.
//
//   GltfDoc doc = CubeDoc();
//   doc.json["nodes"][0]["children"] = {0};             // then expect an error
//   auto model = LoadModel({{"assets/cube.glb", doc.Glb()}}, "assets/cube.glb");
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>
#include <glm/vec3.hpp>

#include "engine/content/Bundle.h"
#include "engine/core/Status.h"
#include "engine/core/World.h"
#include "engine/gltf/GltfLoader.h"
#include "tests/support/TempDir.h"

namespace engine::test {

using Bytes = std::vector<std::uint8_t>;

struct GltfDoc {
    nlohmann::json json;
    Bytes bin;

    // Appends bytes (4-aligned) as a buffer view of buffer 0; returns its index.
    int AddView(const Bytes& bytes, int byteStride = 0);
    template <class T>
    int AddView(const std::vector<T>& values, int byteStride = 0) {
        Bytes bytes(values.size() * sizeof(T));
        std::memcpy(bytes.data(), values.data(), bytes.size());
        return AddView(bytes, byteStride);
    }
    // Returns the accessor's index.
    int AddAccessor(int view, int componentType, std::size_t count, const std::string& type,
                    std::size_t byteOffset = 0, bool normalized = false);

    // A .glb with the buffer as its BIN chunk.
    Bytes Glb() const;
    // A .gltf whose buffer is the entry `binUri` (relative), or a data: URI when empty.
    Bytes Gltf(const std::string& binUri = "") const;
};

// RGBA pixels, rows from the top, as a PNG.
Bytes EncodePng(int width, int height, const Bytes& rgba);
// A data: URI holding the bytes.
std::string DataUri(const std::string& mimeType, const Bytes& bytes);

// A unit cube centred on its node (24 vertices with normals and UVs, 36 unsigned short
// indices, counter-clockwise seen from outside in glTF's right-handed axes), one red
// material, one node "Cube" at translation (1, 2, 3) turned 90 degrees about +Y.
GltfDoc CubeDoc();
// The cube's glTF positions and normals, in vertex order.
std::vector<glm::vec3> CubePositions();
std::vector<glm::vec3> CubeNormals();

using Files = std::vector<std::pair<std::string, Bytes>>;

// Files (archive path and bytes) packed into a bundle file in `folder` and opened for
// `world`; .gltf and .glb are models, .png textures, the rest bytes; each asset is named by
// its path.
std::shared_ptr<Bundle> PackBundle(World& world, const std::filesystem::path& folder,
                                   const Files& files, BundleOptions options = {});
// The files of an assimp-testmodels folder (below /usr/share/assimp/models) under
// "assets/<folder>/"; the model's asset name is "assets/<folder>/<file>".
Files AssimpFolder(const std::filesystem::path& modelFile, std::string& modelName);

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override;
    std::shared_ptr<Bundle> Pack(const std::vector<std::pair<std::string, Bytes>>& files,
                                 BundleOptions options = {});
    Result<std::shared_ptr<ModelAsset>> LoadModel(
        const std::vector<std::pair<std::string, Bytes>>& files, const std::string& model,
        BundleOptions options = {});

    World world;
    vireo::test::TempDir dir;
};

}  // namespace engine::test
