// The glTF files of Debian's assimp-testmodels, sound and broken ones, each folder packed
// into a bundle as it is.
#include <filesystem>

#include "engine/content/Texture.h"
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "tests/engine/content/BundleFixtures.h"
#include "tests/engine/gltf/GltfFixtures.h"

namespace engine::test {
namespace {

// Real model files from an installed package are loaded through the same path as any bundle, and
// the result or the error text is compared with tables. Load() turns a file's folder into bundle
// entries and hands them to LoadModel. Sound files are judged by their counts and by validating
// each mesh, broken ones by a fragment of the error. Without the package the tests are skipped,
// not failed.
const std::filesystem::path kModels = "/usr/share/assimp/models";

class AssimpModelsTest : public ModelTest {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp at once, so the base class is not set up and the test body
        // does not run.
        if (!std::filesystem::is_directory(kModels / "glTF2"))
            GTEST_SKIP() << "assimp-testmodels is not installed (" << kModels << ")";
        ModelTest::SetUp();
    }
    Result<std::shared_ptr<ModelAsset>> Load(const std::string& relative) {
        std::string model;
        // AssimpFolder also fills in the model's name, so it has to finish before LoadModel reads
        // that variable.
        const Files files = AssimpFolder(relative, model);
        return LoadModel(files, model);
    }
};

TEST_F(AssimpModelsTest, SoundModelsLoad) {
    struct Sound {
        const char* file;
        std::size_t meshes, materials, textures;
    };
    // The first three rows are one box stored in three ways, with external files, as binary and
    // with embedded data, and must give equal counts. The last two have no scene or no nodes and
    // must load as empty models, not fail.
    const Sound cases[] = {
        {"glTF2/BoxTextured-glTF/BoxTextured.gltf", 1, 1, 1},
        {"glTF2/BoxTextured-glTF-Binary/BoxTextured.glb", 1, 1, 1},
        {"glTF2/BoxTextured-glTF-Embedded/BoxTextured.gltf", 1, 1, 1},
        {"glTF2/BoxTexcoords-glTF/boxTexcoords.gltf", 1, 1, 1},
        {"glTF2/BoxBadNormals-glTF-Binary/BoxBadNormals.glb", 1, 1, 0},
        {"glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb", 29, 34, 0},
        {"glTF2/cameras/Cameras.gltf", 1, 1, 0},
        {"glTF2/simple_skin/simple_skin.gltf", 1, 1, 0},
        {"glTF2/textureTransform/TextureTransformTest.gltf", 9, 9, 5},
        {"glTF2/ClearCoat-glTF/ClearCoatTest.gltf", 27, 19, 5},
        {"glTF2/TestNoRootNode/NoScene.gltf", 0, 0, 0},
        {"glTF2/TestNoRootNode/SceneWithoutNodes.gltf", 0, 0, 0},
    };
    for (const Sound& c : cases) {
        SCOPED_TRACE(c.file);
        auto model = Load(c.file);
        // Stops the test at the first file that does not load, because the lines below dereference
        // the result. Wrong counts are only recorded, and the loop goes on.
        ASSERT_TRUE(model) << model.error();
        EXPECT_EQ((*model)->Meshes().size(), c.meshes);
        EXPECT_EQ((*model)->Materials().size(), c.materials);
        EXPECT_EQ((*model)->Textures().size(), c.textures);
        for (const auto& mesh : (*model)->Meshes()) EXPECT_TRUE(mesh->Validate()) << mesh->Name();
    }
}

TEST_F(AssimpModelsTest, BoxTexturedCarriesItsLogo) {
    auto model = Load("glTF2/BoxTextured-glTF/BoxTextured.gltf");
    ASSERT_TRUE(model) << model.error();
    auto renderers = (*model)->Template()->Root()->GetComponentsInChildren<MeshRenderer>(
        /*includeInactive=*/true);
    ASSERT_EQ(renderers.size(), 1u);
    const auto& logo = renderers[0]->sharedMaterials.at(0)->GetTexture("_MainTex");
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->Width(), 211);
    EXPECT_EQ(logo->Height(), 211);
    const Mesh& box = *(*model)->Meshes()[0];
    // Six faces with four corners each make 24 vertices, since corners are not shared between
    // faces. Two triangles per face make 6 x 2 x 3 = 36 indices, and each vertex has its own
    // texture coordinate.
    EXPECT_EQ(box.positions.size(), 24u);
    EXPECT_EQ(box.indices.size(), 36u);
    EXPECT_EQ(box.uv.size(), 24u);
}

// A wrongly typed optional property must not stop the load, and what remains must still be valid
// meshes.
TEST_F(AssimpModelsTest, OptionalPropertiesOfTheWrongTypeReadAsAbsent) {
    for (const char* file :
         {"badArray", "badNumber", "badObject", "badString", "badUint", "badExtension"}) {
        SCOPED_TRACE(file);
        auto model = Load(std::string("glTF2/wrongTypes/") + file + ".gltf");
        ASSERT_TRUE(model) << model.error();
        for (const auto& mesh : (*model)->Meshes()) EXPECT_TRUE(mesh->Validate()) << mesh->Name();
    }
}

TEST_F(AssimpModelsTest, BrokenModelsAreRefused) {
    struct Broken {
        const char* file;
        // Only a fragment of the message, searched for anywhere in it, so the wording around it
        // may change.
        const char* error;
    };
    // The fragments show which check stops each file. For instance, 35 indices are 11 triangles
    // and 2 left over, and the version 1.0 files fail at different points, some before their
    // version is compared.
    const Broken cases[] = {
        {"glTF2/BoxWithInfinites-glTF-Binary/BoxWithInfinites.glb", "is not finite"},
        {"glTF2/RecursiveNodes/RecursiveNodes.gltf", "is reached twice"},
        {"glTF2/IndexOutOfRange/IndexOutOfRange.gltf", "is past its"},
        {"glTF2/IndexOutOfRange/AllIndicesOutOfRange.gltf", "is past its"},
        {"glTF2/MissingBin/BoxTextured.gltf", "the bundle has no entry"},
        {"glTF2/IncorrectVertexArrays/Cube.gltf", "35 indices are not whole triangles"},
        {"glTF2/SchemaFailures/sceneWrongType.gltf", "the bundle has no entry"},
        {"glTF2/draco/2CylinderEngine.gltf", "accessor[0] invalid bufferView"},
        // glTF 1.0
        {"glTF/BoxTextured-glTF/BoxTextured.gltf", "glTF version \"1.0\" (only 2.x is read)"},
        {"glTF/TwoBoxes/TwoBoxes.gltf", "glTF version \"1.0\""},
        {"glTF/BoxTextured-glTF-Binary/BoxTextured.glb", "Invalid glTF binary"},
        {"glTF/CesiumMilkTruck/CesiumMilkTruck.gltf", "\"asset\" object not found"},
    };
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.file);
        auto model = Load(c.file);
        // An error can be read only from a failed result, so a model that loads unexpectedly ends
        // the test here.
        ASSERT_FALSE(model) << "loaded";
        EXPECT_NE(model.error().find(c.error), std::string::npos) << model.error();
    }
    // Checked once after all the refusals: a load that fails partway must leave no objects behind
    // under the holder.
    EXPECT_EQ(world.Holder().GetTransform().ChildCount(), 0);
}

}  // namespace
}  // namespace engine::test
