// Damaged and hostile models: each is refused with a message naming the file and what is
// wrong, and leaves no asset and no objects behind.
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/gltf/GltfLoader.h"
#include "tests/engine/content/BundleFixtures.h"
#include "tests/engine/gltf/GltfFixtures.h"

namespace engine::test {
namespace {

// Here at is a byte offset into the whole buffer and must leave room for four bytes. Copying keeps
// the length, so the JSON still fits.
void PutFloat(GltfDoc& doc, std::size_t at, float v) {
    std::memcpy(doc.bin.data() + at, &v, 4);
}
std::size_t ViewOffset(const GltfDoc& doc, int view) {
    return doc.json["bufferViews"][view]["byteOffset"].get<std::size_t>();
}

// One way to break a good cube: change is applied to a fresh document, and error is a part of the
// message expected for it.
struct Case {
    const char* name;
    std::function<void(GltfDoc&)> change;
    const char* error;
};

class HostileModelTest : public ModelTest {
protected:
    // The message must carry the model's asset name followed by a colon as well as the specific
    // reason. The child count shows that a load failing halfway took its objects with it. The
    // ASSERT leaves only this helper, so a caller's loop goes on to its next case.
    void ExpectRefused(const std::vector<std::pair<std::string, Bytes>>& files,
                       const std::string& model, const std::string& error,
                       BundleOptions options = {}) {
        auto loaded = LoadModel(files, model, options);
        ASSERT_FALSE(loaded) << "expected: " << error;
        EXPECT_NE(loaded.error().find(model + ": "), std::string::npos) << loaded.error();
        EXPECT_NE(loaded.error().find(error), std::string::npos)
            << loaded.error() << "\nexpected: " << error;
        EXPECT_EQ(world.Holder().GetTransform().ChildCount(), 0) << "objects left behind";
    }
};

TEST_F(HostileModelTest, DamagedDocumentsAreRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The numbers follow from CubeDoc's layout. 25 positions of 12 bytes need 300 of the view's
    // 288. Byte 10 of the index view is the low byte of the sixth 16-bit index, whose high byte is
    // already 0, so 3 becomes 24, one past the last vertex. Byte 4 is the y of position 0, and 12
    // * 5 + 8 the z of position 5.
    const Case cases[] = {
        {"accessor past its view", [](GltfDoc& d) { d.json["accessors"][0]["count"] = 25; },
         "accessor 0 runs past its buffer view's 288 bytes"},
        {"accessor offset past its view",
         [](GltfDoc& d) { d.json["accessors"][1]["byteOffset"] = 1u << 30; },
         "accessor 1 runs past"},
        {"view past its buffer", [](GltfDoc& d) { d.json["bufferViews"][2]["byteLength"] = 5000; },
         "buffer view 2 runs past its buffer's"},
        {"missing view", [](GltfDoc& d) { d.json["accessors"][1]["bufferView"] = 9; },
         "buffer view 9 does not exist"},
        {"index past the vertices", [](GltfDoc& d) { d.bin[ViewOffset(d, 3) + 10] = 24; },
         "index 24 is past its 24 vertices"},
        {"NaN position", [nan](GltfDoc& d) { PutFloat(d, 4, nan); }, "position 0 is not finite"},
        {"infinite position", [inf](GltfDoc& d) { PutFloat(d, 12 * 5 + 8, -inf); },
         "position 5 is not finite"},
        {"node is its own child", [](GltfDoc& d) { d.json["nodes"][0]["children"] = {0}; },
         "node 0 is reached twice"},
        {"shared child",
         [](GltfDoc& d) {
             // Node 1 takes node 0 as its child while the scene also lists node 0 as a root. There
             // is no cycle here, yet a node may have only one place in the tree.
             d.json["nodes"].push_back({{"name", "A"}, {"children", {0}}});
             d.json["scenes"][0]["nodes"] = {0, 1};
         },
         "node 0 is reached twice"},
        {"missing child", [](GltfDoc& d) { d.json["nodes"][0]["children"] = {7}; },
         "node 7 does not exist"},
        {"missing mesh", [](GltfDoc& d) { d.json["nodes"][0]["mesh"] = 5; },
         "mesh 5 does not exist"},
        {"missing material",
         [](GltfDoc& d) { d.json["meshes"][0]["primitives"][0]["material"] = 3; },
         "material 3 does not exist"},
        {"missing texture",
         [](GltfDoc& d) {
             d.json["materials"][0]["normalTexture"] = {{"index", 2}};
         },
         "material 0: texture 2 does not exist"},
        {"positions of the wrong type", [](GltfDoc& d) { d.json["accessors"][0]["type"] = "VEC2"; },
         "accessor 0 has a type or component type this attribute cannot have"},
        {"normals fewer than positions", [](GltfDoc& d) { d.json["accessors"][1]["count"] = 20; },
         "NORMAL has 20 elements for 24 positions"},
        {"stride shorter than an element",
         [](GltfDoc& d) { d.json["bufferViews"][0]["byteStride"] = 8; },
         "a byte stride of 8 for elements of 12 bytes"},
        {"indices not whole triangles", [](GltfDoc& d) { d.json["accessors"][3]["count"] = 35; },
         "35 indices are not whole triangles"},
        {"float indices", [](GltfDoc& d) { d.json["accessors"][3]["componentType"] = 5126; },
         "is not of unsigned integer scalars"},
        {"no positions",
         [](GltfDoc& d) { d.json["meshes"][0]["primitives"][0]["attributes"].erase("POSITION"); },
         "mesh 0 primitive 0 has no POSITION"},
        {"sparse index past the elements",
         [](GltfDoc& d) {
             // Only the first value counts, as the sparse count is 1; position 30 does not exist
             // among 24. The view itself is well formed, so the index is the sole fault.
             const int i = d.AddView(std::vector<std::uint16_t>{30, 0});
             const int v = d.AddView(std::vector<float>{0, 0, 0});
             d.json["accessors"][0]["sparse"] = {
                 {"count", 1},
                 {"indices", {{"bufferView", i}, {"componentType", 5123}}},
                 {"values", {{"bufferView", v}}}};
         },
         "sparse index 30 is past its 24 elements"},
        {"required extension",
         [](GltfDoc& d) { d.json["extensionsRequired"] = {"KHR_draco_mesh_compression"}; },
         "requires the extension KHR_draco_mesh_compression"},
        {"glTF 1.0", [](GltfDoc& d) { d.json["asset"]["version"] = "1.0"; },
         "glTF version \"1.0\""},
        {"missing default scene", [](GltfDoc& d) { d.json["scene"] = 4; }, "scene"},
        {"picture in a view past its buffer",
         [](GltfDoc& d) {
             // Pushed straight into the JSON because AddView would record a true length. From
             // offset 16, 100000 bytes go far beyond the cube's 840. It becomes view 4, after the
             // cube's own four.
             d.json["bufferViews"].push_back(
                 {{"buffer", 0}, {"byteOffset", 16}, {"byteLength", 100000}});
             d.json["images"] = {
                 {{"bufferView", d.json["bufferViews"].size() - 1}, {"mimeType", "image/png"}}};
         },
         "image 0: buffer view 4 runs past its buffer's"},
        {"picture that is not one",
         [](GltfDoc& d) {
             // View 0 lies within its buffer but holds position floats, so the refusal has to come
             // from decoding the picture.
             d.json["images"] = {{{"bufferView", 0}, {"mimeType", "image/png"}}};
         },
         "image 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new cube for each case, so that one case's damage cannot cause the next one's error.
        GltfDoc doc = CubeDoc();
        c.change(doc);
        ExpectRefused({{"bad.glb", doc.Glb()}}, "bad.glb", c.error);
    }
}

TEST_F(HostileModelTest, FilesOutsideTheBundleOrMissingFromItAreRefused) {
    const GltfDoc doc = CubeDoc();
    // Packed beside the model in each case below, so a refusal is due to the path written in the
    // model and not to an absent buffer.
    const std::pair<std::string, Bytes> bin = {"assets/data/cube.bin", doc.bin};
    struct UriCase {
        std::string uri;
        std::string error;
    };
    // Paths are resolved from the model's folder, assets/models. That is two levels deep, so three
    // steps up leave the bundle. The backslash path would name the existing buffer if written with
    // slashes, and is refused for its form.
    const UriCase cases[] = {
        {"missing.bin", "the bundle has no entry \"assets/models/missing.bin\""},
        {"../../../cube.bin", "\"../../../cube.bin\" leads out of the bundle"},
        {"/etc/passwd", "\"/etc/passwd\" is not a relative path inside the bundle"},
        {"file:///etc/passwd", "is not a relative path inside the bundle"},
        {"..\\data\\cube.bin", "is not a relative path inside the bundle"},
    };
    for (const UriCase& c : cases) {
        SCOPED_TRACE(c.uri);
        ExpectRefused({{"assets/models/cube.gltf", doc.Gltf(c.uri)}, bin},
                      "assets/models/cube.gltf", c.error);
    }
    // The same model finds the buffer where it is.
    EXPECT_TRUE(LoadModel({{"assets/models/cube.gltf", doc.Gltf("../data/cube.bin")}, bin},
                          "assets/models/cube.gltf"));

    // No material or texture uses this image, yet the model is refused: images are resolved
    // whether used or not.
    GltfDoc pictured = CubeDoc();
    pictured.json["images"] = {{{"uri", "nope.png"}}};
    ExpectRefused({{"assets/p.glb", pictured.Glb()}}, "assets/p.glb",
                  "image 0 (\"nope.png\"): the bundle has no entry \"assets/nope.png\"");
    pictured.json["images"] = {{{"uri", "big.png"}}};
    BundleOptions small;
    // The picture is 65 pixels wide, one more than allowed, so the bundle's own texture limit also
    // governs pictures a model brings in.
    small.maxTextureSize = 64;
    ExpectRefused({{"assets/p.glb", pictured.Glb()}, {"assets/big.png", MakePng(65, 2)}},
                  "assets/p.glb", "image 0", small);
}

TEST_F(HostileModelTest, TruncatedAndForeignBytesAreRefused) {
    const Bytes glb = CubeDoc().Glb();
    // The cuts fall inside the magic, right after the 12-byte header, 20 bytes into the JSON text,
    // and 8 bytes before the end of the binary chunk. The header goes on declaring the full length
    // in the last three.
    for (std::size_t keep : {std::size_t{3}, std::size_t{12}, std::size_t{40}, glb.size() - 8}) {
        SCOPED_TRACE(keep);
        ExpectRefused({{"cut.glb", Bytes(glb.begin(), glb.begin() + static_cast<long>(keep))}},
                      "cut.glb", "");
    }
    ExpectRefused({{"text.gltf", Text("hello")}}, "text.gltf", "");
    // This parses as JSON, unlike the text above, but lacks the asset object with its version.
    ExpectRefused({{"empty.gltf", Text("{}")}}, "empty.gltf", "");
}

TEST_F(HostileModelTest, ModelsBeyondTheCapsAreRefused) {
    GltfDoc doc = CubeDoc();
    doc.json["images"] = {{{"uri", "a.png"}}};
    // Each new node takes the one before it as its child, because the size is read before the
    // push. The result is a chain from node 4 down to node 0, five nodes and five levels.
    for (int i = 0; i < 4; ++i)
        doc.json["nodes"].push_back({{"name", "N"}, {"children", {doc.json["nodes"].size() - 1}}});
    doc.json["scenes"][0]["nodes"] = {doc.json["nodes"].size() - 1};
    struct CapCase {
        const char* name;
        std::function<void(GltfOptions&)> cap;
        const char* error;
    };
    // Most caps sit one below what the model holds: 24 vertices, 36 indices, 5 nodes, 5 levels, 4
    // x 4 = 16 pixels. A cap that was off by one would let its case through.
    const CapCase cases[] = {
        {"vertices", [](GltfOptions& o) { o.maxVertices = 23; }, "(at most 23 vertices)"},
        {"indices", [](GltfOptions& o) { o.maxIndices = 35; }, "(at most 35)"},
        {"nodes", [](GltfOptions& o) { o.maxNodes = 4; }, "5 nodes (at most 4)"},
        {"depth", [](GltfOptions& o) { o.maxNodeDepth = 4; }, "nodes nested deeper than 4"},
        {"meshes", [](GltfOptions& o) { o.maxMeshes = 0; }, "1 meshes (at most 0)"},
        {"materials", [](GltfOptions& o) { o.maxMaterials = 0; }, "1 materials (at most 0)"},
        {"images", [](GltfOptions& o) { o.maxImages = 0; }, "more than 0 images"},
        {"pixels", [](GltfOptions& o) { o.maxTexturePixels = 15; }, "more than 15 pixels"},
        {"buffer bytes", [](GltfOptions& o) { o.maxBufferBytes = 10; }, "more than 10 bytes"},
    };
    // Loads through LoadGltfModel directly, since LoadModel takes no GltfOptions. The bundle is
    // still needed to find a.png.
    auto bundle = Pack({{"caps.glb", doc.Glb()}, {"a.png", MakePng(4, 4)}});
    ASSERT_TRUE(bundle);
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(bundle->ReadAssetBytes("caps.glb", bytes));
    // Shows that the model is acceptable as it stands, so each refusal below comes from the one
    // cap lowered.
    ASSERT_TRUE(LoadGltfModel("caps.glb", bytes, *bundle)) << "within the default caps";
    for (const CapCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from the defaults each time, leaving a single cap changed per case.
        GltfOptions caps;
        c.cap(caps);
        auto model = LoadGltfModel("caps.glb", bytes, *bundle, caps);
        ASSERT_FALSE(model);
        EXPECT_NE(model.error().find(c.error), std::string::npos) << model.error();
    }
    // Covers the successful load above as well: its result was a temporary, already released by
    // now.
    EXPECT_EQ(world.Holder().GetTransform().ChildCount(), 0);
}

}  // namespace
}  // namespace engine::test
