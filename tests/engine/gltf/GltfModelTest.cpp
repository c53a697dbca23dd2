// What a well-formed model becomes: objects, meshes in the engine's axes, materials, textures.
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/transform.hpp>

#include "engine/content/Texture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "tests/engine/content/BundleFixtures.h"
#include "tests/engine/gltf/GltfFixtures.h"

namespace engine::test {
namespace {

// glTF's right-handed point as the engine's left-handed one.
glm::vec3 Mirror(glm::vec3 p) {
    // Negating z changes the handedness. Doing it twice gives the point back, so the same function
    // serves in both directions, and for normals too.
    return {p.x, p.y, -p.z};
}

// The tolerance is absolute and suits the small coordinates used here. what names the quantity,
// since a failure is reported at these lines and not at the caller's.
void ExpectNear(glm::vec3 a, glm::vec3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

// Returns null for a null object and for none or several children, so calls can be chained and one
// check at the end covers the chain.
GameObject* OnlyChild(GameObject* o) {
    if (!o || o->GetTransform().ChildCount() != 1) return nullptr;
    return &o->GetTransform().GetChild(0)->GetGameObject();
}

TEST_F(ModelTest, CubeBecomesARootWithTheNodeItsMeshAndMaterial) {
    auto model = LoadModel({{"assets/cube.glb", CubeDoc().Glb()}}, "assets/cube.glb");
    ASSERT_TRUE(model) << model.error();
    GameObject* root = (*model)->Template()->Root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Name(), "assets/cube.glb");
    GameObject* cube = OnlyChild(root);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->Name(), "Cube");

    auto* filter = cube->GetComponent<MeshFilter>();
    auto* renderer = cube->GetComponent<MeshRenderer>();
    ASSERT_TRUE(filter && renderer);
    ASSERT_EQ((*model)->Meshes().size(), 1u);
    const Mesh& mesh = *filter->mesh;
    // Compares pointers: the object refers to the very mesh the model lists, not to an equal copy.
    EXPECT_EQ(filter->mesh, (*model)->Meshes()[0]);
    EXPECT_EQ(mesh.Name(), "CubeMesh");
    EXPECT_TRUE(mesh.Validate()) << mesh.Validate().error();
    ASSERT_EQ(mesh.positions.size(), 24u);
    EXPECT_EQ(mesh.indices.size(), 36u);
    EXPECT_EQ(mesh.SubMeshCount(), 1);
    // The comparison goes index by index, so it also requires the loader to keep glTF's vertex
    // order.
    const auto positions = CubePositions();
    const auto normals = CubeNormals();
    for (std::size_t i = 0; i < 24; ++i) {
        ExpectNear(mesh.positions[i], Mirror(positions[i]), "position");
        ExpectNear(mesh.normals[i], Mirror(normals[i]), "normal");
    }
    // Every triangle's front (counter-clockwise on screen, Mesh.h) faces out of the cube.
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
        // Mirroring turns a cross product round, hence c - a comes first. With indices 0, 1, 2 the
        // mirrored corners are (0.5, -0.5, 0.5), (0.5, 0.5, 0.5) and (0.5, 0.5, -0.5). The edges c
        // - a = (0, 1, -1) and b - a = (0, 1, 0) give (1, 0, 0), along the face's normal.
        const glm::vec3 a = mesh.positions[mesh.indices[t]],
                        b = mesh.positions[mesh.indices[t + 1]],
                        c = mesh.positions[mesh.indices[t + 2]];
        EXPECT_GT(glm::dot(glm::cross(c - a, b - a), mesh.normals[mesh.indices[t]]), 0.f)
            << "triangle " << t / 3;
    }
    // v runs up the picture: the first corner (glTF v = 1, the picture's bottom) has v = 0.
    EXPECT_FLOAT_EQ(mesh.uv[0].y, 0.f);
    // The opposite corner has v = 0 in glTF, so a loader that left v unflipped would fail both
    // checks.
    EXPECT_FLOAT_EQ(mesh.uv[2].y, 1.f);
    ExpectNear(mesh.GetBounds().min, glm::vec3(-0.5f), "bounds");

    ASSERT_EQ(renderer->sharedMaterials.size(), 1u);
    const Material& red = *renderer->sharedMaterials[0];
    EXPECT_EQ(red.Name(), "Red");
    ASSERT_TRUE(red.GetShader());
    EXPECT_EQ(red.GetShader()->Name(), "Standard");
    EXPECT_EQ(red.GetColor("_Color"), (Color{1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(red.GetFloat("_Metallic"), 0.25f);
    // Glossiness is the complement of roughness: 1 - 0.75. The metallic factor is also 0.25 but is
    // taken over as it is.
    EXPECT_FLOAT_EQ(red.GetFloat("_Glossiness"), 0.25f);
    // CubeDoc sets no emissive factor, so the keyword has to stay off.
    EXPECT_FALSE(red.IsKeywordEnabled("_EMISSION"));
}

TEST_F(ModelTest, NodeTransformsMapGltfPointsToTheirMirrorImages) {
    // A node's world transform in the engine takes the mirror image of a point to the mirror
    // image of where glTF takes it, for TRS and for matrix nodes (with a negative scale too).
    GltfDoc doc = CubeDoc();
    const float h = std::sqrt(0.5f);
    // The scale's product is 2 * -1 * 0.5 = -1, so this matrix mirrors by itself. A conversion
    // that reads only a rotation and positive lengths out of it would lose that.
    glm::mat4 matrix = glm::translate(glm::vec3(-2, 0.5f, 4)) *
                       glm::rotate(0.7f, glm::normalize(glm::vec3(1, 2, 3))) *
                       glm::scale(glm::vec3(2, -1, 0.5f));
    std::vector<double> m;
    // glTF lists a matrix column by column, and glm's first subscript is the column, so the outer
    // loop runs over columns.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) m.push_back(matrix[c][r]);
    // Replaces the cube's node. The scene still starts at node 0, now "Trs", with "Matrix" and the
    // mesh below it.
    doc.json["nodes"] = {{{"name", "Trs"},
                          {"translation", {1.0, 2.0, 3.0}},
                          {"rotation", {h, 0.0, 0.0, h}},
                          {"scale", {1.0, 2.0, 3.0}},
                          {"children", {1}}},
                         {{"name", "Matrix"}, {"matrix", m}, {"mesh", 0}}};
    auto model = LoadModel({{"assets/m.glb", doc.Glb()}}, "assets/m.glb");
    ASSERT_TRUE(model) << model.error();
    GameObject* trs = OnlyChild((*model)->Template()->Root());
    GameObject* leaf = OnlyChild(trs);
    ASSERT_TRUE(trs && leaf);
    EXPECT_EQ(leaf->Name(), "Matrix");
    // glm's constructor takes w first, while the JSON above has it last; both describe 90 degrees
    // about +X.
    const glm::mat4 trsMatrix = glm::translate(glm::vec3(1, 2, 3)) *
                                glm::mat4_cast(glm::quat(h, h, 0, 0)) *
                                glm::scale(glm::vec3(1, 2, 3));
    // Points are compared instead of components because an uneven scale above a rotated child
    // produces a shear, which no single rotation and scale can express. For the origin, glTF's TRS
    // node gives (1, 2, 3), so the engine must give (1, 2, -3).
    for (glm::vec3 p : {glm::vec3(0), glm::vec3(1, 0, 0), glm::vec3(0.3f, -2, 5)}) {
        ExpectNear(trs->GetTransform().TransformPoint(Mirror(p)),
                   Mirror(glm::vec3(trsMatrix * glm::vec4(p, 1))), "TRS node");
        // The leaf's expected value includes the parent's matrix, so this checks the whole chain
        // and not only the local conversion.
        ExpectNear(leaf->GetTransform().TransformPoint(Mirror(p)),
                   Mirror(glm::vec3(trsMatrix * matrix * glm::vec4(p, 1))), "matrix node");
    }
}

TEST_F(ModelTest, GltfWithItsBufferAndPictureInTheBundleAndWithDataUris) {
    GltfDoc doc = CubeDoc();
    // Relative to assets/models, where the model lies, this leads to assets/pictures/logo.png; the
    // buffer's "data/cube.bin" leads to assets/models/data/cube.bin.
    doc.json["images"] = {{{"uri", "../pictures/logo.png"}}};
    doc.json["samplers"] = {{{"magFilter", 9728}, {"wrapS", 33071}, {"wrapT", 33071}}};
    doc.json["textures"] = {{{"source", 0}, {"sampler", 0}}};
    doc.json["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"] = {{"index", 0}};
    doc.json["materials"][0]["emissiveFactor"] = {0.0, 0.5, 0.0};
    doc.json["materials"][0]["alphaMode"] = "MASK";
    doc.json["materials"][0]["alphaCutoff"] = 0.3;
    doc.json["materials"][0]["doubleSided"] = true;
    auto model = LoadModel({{"assets/models/cube.gltf", doc.Gltf("data/cube.bin")},
                            {"assets/models/data/cube.bin", doc.bin},
                            {"assets/pictures/logo.png", MakePng(4, 2, 9)}},
                           "assets/models/cube.gltf");
    ASSERT_TRUE(model) << model.error();
    ASSERT_EQ((*model)->Textures().size(), 1u);
    const Texture& logo = *(*model)->Textures()[0];
    EXPECT_EQ(logo.Width(), 4);
    // Pattern is called with the arguments given to MakePng, so the decoded pixels have to match
    // exactly.
    EXPECT_EQ(logo.Pixels(), Pattern(4, 2, 9));
    EXPECT_EQ(logo.filter, TextureFilter::Point);
    EXPECT_EQ(logo.wrap, TextureWrap::Clamp);
    const Material& m = *(*model)->Materials()[0];
    // The material must hold the same texture object that the model lists.
    EXPECT_EQ(m.GetTexture("_MainTex").get(), &logo);
    // The alpha mode picks the shader: MASK gives the cutout one, and BLEND, further down, the
    // transparent one. Culling is a float property of the material, so doubleSided shows up as
    // CullMode::Off converted to float.
    EXPECT_EQ(m.GetShader()->Name(), "Standard/Cutout");
    EXPECT_FLOAT_EQ(m.GetFloat("_Cutoff"), 0.3f);
    EXPECT_FLOAT_EQ(m.GetFloat("_Cull"), static_cast<float>(CullMode::Off));
    EXPECT_TRUE(m.IsKeywordEnabled("_EMISSION"));
    // glTF's emissive factor has three components; alpha is filled in as 1.
    EXPECT_EQ(m.GetColor("_EmissionColor"), (Color{0, 0.5f, 0, 1}));

    // The same model with everything inline.
    doc.json["images"] = {{{"uri", DataUri("image/png", MakePng(4, 2, 9))}}};
    doc.json["materials"][0]["alphaMode"] = "BLEND";
    // Called without a name, Gltf embeds the buffer as well, so the bundle needs only this one
    // file.
    auto inline_ = LoadModel({{"cube.gltf", doc.Gltf()}}, "cube.gltf");
    ASSERT_TRUE(inline_) << inline_.error();
    EXPECT_EQ((*inline_)->Textures()[0]->Pixels(), Pattern(4, 2, 9));
    EXPECT_EQ((*inline_)->Materials()[0]->GetShader()->Name(), "Standard/Transparent");
}

TEST_F(ModelTest, StridedNormalisedSparseAndUnindexedPrimitives) {
    // One mesh, two primitives: the cube, and a fan of three triangles from interleaved
    // positions and unsigned byte colours, with a sparse accessor moving one position, no
    // indices, no normals (computed) and no material (white).
    GltfDoc doc = CubeDoc();
    // Twelve bytes of floats and four of colour, 16 in all without padding. That is the view's
    // stride, and it places the colour at offset 12.
    struct Vertex {
        float p[3];
        std::uint8_t color[4];
    };
    // The last position is a decoy at (-9, -9, 0), which the sparse accessor replaces. The alpha
    // of 51 becomes 51 / 255 = 0.2 once normalised.
    std::vector<Vertex> vertices = {{{0, 0, 0}, {255, 0, 0, 255}},
                                    {{1, 0, 0}, {0, 255, 0, 255}},
                                    {{1, 1, 0}, {0, 0, 255, 51}},
                                    {{0, 1, 0}, {255, 255, 255, 255}},
                                    {{-9, -9, 0}, {0, 0, 0, 0}}};
    Bytes raw(vertices.size() * sizeof(Vertex));
    std::memcpy(raw.data(), vertices.data(), raw.size());
    // Both accessors read this one view and differ only in their offset.
    const int view = doc.AddView(raw, sizeof(Vertex));
    const int p = doc.AddAccessor(view, 5126, 5, "VEC3");
    const int c = doc.AddAccessor(view, 5121, 5, "VEC4", 12, true);
    // A single byte holding vertex number 4. AddView pads before the next view, so the floats that
    // follow start aligned again.
    const int sparseIndices = doc.AddView(std::vector<std::uint8_t>{4});
    const int sparseValues = doc.AddView(std::vector<float>{-1, 0.5f, 0});
    doc.json["accessors"][p]["sparse"] = {
        {"count", 1},
        {"indices", {{"bufferView", sparseIndices}, {"componentType", 5121}}},
        {"values", {{"bufferView", sparseValues}}}};
    doc.json["meshes"][0]["primitives"].push_back(
        {{"attributes", {{"POSITION", p}, {"COLOR_0", c}}}, {"mode", 6}});
    auto model = LoadModel({{"two.glb", doc.Glb()}}, "two.glb");
    ASSERT_TRUE(model) << model.error();
    const Mesh& mesh = *(*model)->Meshes()[0];
    ASSERT_TRUE(mesh.Validate()) << mesh.Validate().error();
    // Both primitives end up in one mesh: 24 cube vertices and then the fan's 5, which is why the
    // fan is read from index 24 on.
    ASSERT_EQ(mesh.positions.size(), 29u);
    ASSERT_EQ(mesh.SubMeshCount(), 2);
    // A fan of n corners has n - 2 triangles: 3 triangles, 9 indices.
    EXPECT_EQ(mesh.GetSubMesh(1).indexCount, 9u);  // a fan of 5 corners
    ExpectNear(mesh.positions[24 + 1], glm::vec3(1, 0, 0), "strided position");
    ExpectNear(mesh.positions[24 + 4], glm::vec3(-1, 0.5f, 0), "sparse position");
    EXPECT_FLOAT_EQ(mesh.colors[24 + 2].b, 1.f);
    EXPECT_FLOAT_EQ(mesh.colors[24 + 2].a, 0.2f);
    // A mesh has one colour array for all its vertices, so the primitive without colours is filled
    // with white as soon as another brings some.
    EXPECT_EQ(mesh.colors[0], glm::vec4(1.f)) << "the cube's primitive has no colours";
    // The fan lies in z = 0 and its front faces glTF's viewer (+Z), the engine's -Z.
    ExpectNear(mesh.normals[24], glm::vec3(0, 0, -1), "computed normal");
    // Computing normals for the fan must not touch those the cube came with.
    ExpectNear(mesh.normals[0], glm::vec3(1, 0, 0), "given normal");
    auto* renderer = OnlyChild((*model)->Template()->Root())->GetComponent<MeshRenderer>();
    // One material for each primitive, in the same order; the second falls back to a white one.
    ASSERT_EQ(renderer->sharedMaterials.size(), 2u);
    EXPECT_EQ(renderer->sharedMaterials[1]->GetColor("_Color"), (Color{1, 1, 1, 1}));
}

TEST_F(ModelTest, PointsAndLinesAreLeftOutWithAWarning) {
    GltfDoc doc = CubeDoc();
    doc.json["meshes"][0]["primitives"][0]["mode"] = 1;
    // Set up before the load so that it sees the warning logged during it.
    LogCapture log;
    auto model = LoadModel({{"lines.glb", doc.Glb()}}, "lines.glb");
    ASSERT_TRUE(model) << model.error();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "mesh 0 primitive 0 draws points or lines"));
    // The mesh stays in the list, empty, so mesh numbers in the model still match the list.
    EXPECT_EQ((*model)->Meshes()[0]->indices.size(), 0u);
}

TEST_F(ModelTest, LoadsOnceSharesMeshesAmongNodesAndUnloadsItsTree) {
    GltfDoc doc = CubeDoc();
    // Names node 1 before it is added below, which is fine as nothing reads the document until it
    // is loaded. Node 1 becomes the child of "Cube", not a second root.
    doc.json["nodes"][0]["children"] = {1};
    doc.json["nodes"].push_back({{"name", "Second"}, {"mesh", 0}});
    auto bundle = Pack({{"a.glb", doc.Glb()}});
    ASSERT_TRUE(bundle);
    auto first = bundle->LoadAsset<ModelAsset>("a.glb");
    ASSERT_TRUE(first) << first.error();
    // The second load has to return the same object, not a fresh parse of the file.
    EXPECT_EQ(bundle->LoadAsset<ModelAsset>("a.glb").value(), *first);
    GameObject* cube = OnlyChild((*first)->Template()->Root());
    GameObject* second = OnlyChild(cube);
    ASSERT_TRUE(cube && second);
    // Both nodes name mesh 0, so they share one mesh object and the model lists it once.
    EXPECT_EQ(cube->GetComponent<MeshFilter>()->mesh, second->GetComponent<MeshFilter>()->mesh);
    EXPECT_EQ((*first)->Meshes().size(), 1u);
    EXPECT_EQ((*first)->Materials().size(), 1u);

    // Unloading with the bundle's objects takes the template's tree, not the copies.
    GameObject* copy = Instantiate(*(*first)->Template()->Root());
    // After the unload the copy is looked up through this reference, not through the raw pointer,
    // which could not tell whether the object is still there.
    const Ref<GameObject> copyRef(copy);
    bundle->Unload(true);
    // The test's own pointer keeps the asset itself alive, so it can still be asked for its root,
    // which is gone.
    EXPECT_EQ((*first)->Template()->Root(), nullptr);
    EXPECT_NE(copyRef.Get(), nullptr);
    // The search goes through the children because the filter sits on "Cube", below the copied
    // root.
    EXPECT_EQ(copyRef.Get()->GetComponentInChildren<MeshFilter>()->mesh, (*first)->Meshes()[0]);
}

TEST_F(ModelTest, InstancesAreLiveCopiesSharingMeshesAndMaterials) {
    auto model = LoadModel({{"a.glb", CubeDoc().Glb()}}, "a.glb");
    ASSERT_TRUE(model) << model.error();
    const GameObject& original = *(*model)->Template()->Root();
    GameObject* parent = world.CreateObject("Shelf");
    GameObject* first = Instantiate(original, &parent->GetTransform());
    GameObject* second = Instantiate(original, &parent->GetTransform());
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->ActiveInHierarchy());
    GameObject* a = OnlyChild(first);
    GameObject* b = OnlyChild(second);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Name(), "Cube");
    // The node's glTF position (1, 2, 3) with z negated. It is a local position, so the parent
    // does not enter into it.
    ExpectNear(a->GetTransform().LocalPosition(), glm::vec3(1, 2, -3), "copied position");
    ASSERT_TRUE(a->GetComponent<MeshFilter>() && b->GetComponent<MeshRenderer>());
    EXPECT_EQ(a->GetComponent<MeshFilter>()->mesh, (*model)->Meshes()[0]);
    EXPECT_EQ(b->GetComponent<MeshFilter>()->mesh, (*model)->Meshes()[0]);
    // Has to come before the call to material() below, which gives the first copy a material of
    // its own and ends the sharing.
    EXPECT_EQ(a->GetComponent<MeshRenderer>()->sharedMaterials,
              b->GetComponent<MeshRenderer>()->sharedMaterials);
    // A copy's own material leaves the model's alone.
    a->GetComponent<MeshRenderer>()->material()->SetColor("_Color", {0, 1, 0, 1});
    EXPECT_EQ((*model)->Materials()[0]->GetColor("_Color"), (Color{1, 0, 0, 1}));
}

}  // namespace
}  // namespace engine::test
