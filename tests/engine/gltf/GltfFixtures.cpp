/*
 * Builds small glTF models in memory and takes them through a bundle file into a World. Views and
 * accessors are appended to a document's JSON and binary buffer, and the index handed back is what
 * later JSON refers to. Glb and Gltf serialise that state without changing it, so a case can
 * damage the document at any point before. PackBundle writes the files to disk, typed by
 * extension, and reopens them as a bundle, from which ModelTest loads one model by name. Packing
 * problems become test failures with a null result, while a refused model comes back as an error
 * for the case to examine.
 */
#include "tests/engine/gltf/GltfFixtures.h"

#include <cstring>
#include <stdexcept>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include "engine/content/BundleWriter.h"
#include "engine/gltf/Register.h"
#include "tests/engine/content/BundleFixtures.h"

namespace engine::test {
namespace {

// Writes v least significant byte first, as GLB requires whatever the host's byte order: 2 becomes
// 02 00 00 00.
void Append(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Packs each three bytes into 24 bits and emits four 6-bit digits. A short last group is filled
// with zero bits and marked with '=': the single byte FF gives digits 63 and 48, so "/w==".
std::string Base64(const Bytes& in) {
    std::string out;
    for (std::size_t i = 0; i < in.size(); i += 3) {
        std::uint32_t v = static_cast<std::uint32_t>(in[i]) << 16;
        if (i + 1 < in.size()) v |= static_cast<std::uint32_t>(in[i + 1]) << 8;
        if (i + 2 < in.size()) v |= in[i + 2];
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += i + 1 < in.size() ? kBase64[(v >> 6) & 63] : '=';
        out += i + 2 < in.size() ? kBase64[v & 63] : '=';
    }
    return out;
}

// The cube's faces: outward normal n and two axes with u x v = n.
struct Face {
    glm::vec3 n, u, v;
};
constexpr Face kFaces[6] = {
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
};
// Corner order as multiples of u and v. It runs counter-clockwise seen from outside because u x v
// points outward, and the index pattern in CubeDoc relies on that.
constexpr float kCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};

}  // namespace

// The padding goes in before the offset is taken, so it lies between views and belongs to neither:
// a view added at size 921 starts at 924.
int GltfDoc::AddView(const Bytes& bytes, int byteStride) {
    while (bin.size() % 4) bin.push_back(0);
    nlohmann::json view = {{"buffer", 0}, {"byteOffset", bin.size()}, {"byteLength", bytes.size()}};
    if (byteStride) view["byteStride"] = byteStride;
    bin.insert(bin.end(), bytes.begin(), bytes.end());
    json["bufferViews"].push_back(view);
    // Rewritten on each call so that the declared length keeps up with bin. A case that changes
    // bin's size by hand must update it too.
    json["buffers"] = nlohmann::json::array({{{"byteLength", bin.size()}}});
    return static_cast<int>(json["bufferViews"].size()) - 1;
}

// Nothing is checked against the view, so cases can describe impossible accessors. A negative view
// leaves bufferView out, and an offset of zero or a false normalized is left to glTF's defaults.
int GltfDoc::AddAccessor(int view, int componentType, std::size_t count, const std::string& type,
                         std::size_t byteOffset, bool normalized) {
    nlohmann::json a = {{"componentType", componentType}, {"count", count}, {"type", type}};
    if (view >= 0) a["bufferView"] = view;
    if (byteOffset) a["byteOffset"] = byteOffset;
    if (normalized) a["normalized"] = true;
    json["accessors"].push_back(a);
    return static_cast<int>(json["accessors"].size()) - 1;
}

// Chunks must be multiples of four bytes long: the JSON is padded with spaces, which parsers skip,
// and the binary with zeros.
Bytes GltfDoc::Glb() const {
    std::string text = json.dump();
    while (text.size() % 4) text += ' ';
    Bytes body = bin;
    while (body.size() % 4) body.push_back(0);
    Bytes out = {'g', 'l', 'T', 'F'};
    Append(out, 2);
    // Total length is the 12-byte header, 8 bytes of chunk header plus the JSON, and the same
    // again for BIN. With an empty buffer the BIN chunk is dropped altogether and adds nothing.
    Append(out,
           static_cast<std::uint32_t>(12 + 8 + text.size() + (body.empty() ? 0 : 8 + body.size())));
    Append(out, static_cast<std::uint32_t>(text.size()));
    Append(out, 0x4E4F534A);  // JSON
    out.insert(out.end(), text.begin(), text.end());
    if (!body.empty()) {
        Append(out, static_cast<std::uint32_t>(body.size()));
        Append(out, 0x004E4942);  // BIN
        out.insert(out.end(), body.begin(), body.end());
    }
    return out;
}

Bytes GltfDoc::Gltf(const std::string& binUri) const {
    // Works on a copy, so the document gains no uri and can still be written as .glb, where buffer
    // 0 is the BIN chunk.
    nlohmann::json j = json;
    if (j.contains("buffers"))
        j["buffers"][0]["uri"] = binUri.empty() ? DataUri("application/octet-stream", bin) : binUri;
    const std::string text = j.dump();
    return Bytes(text.begin(), text.end());
}

// rgba must hold width * height * 4 bytes, with no gap between rows. The encoder hands its output
// to the callback, which reaches the vector through the context pointer.
Bytes EncodePng(int width, int height, const Bytes& rgba) {
    Bytes out;
    auto append = [](void* context, void* data, int size) {
        auto* o = static_cast<Bytes*>(context);
        o->insert(o->end(), static_cast<std::uint8_t*>(data),
                  static_cast<std::uint8_t*>(data) + size);
    };
    if (!stbi_write_png_to_func(append, &out, width, height, 4, rgba.data(), width * 4))
        throw std::runtime_error("cannot encode PNG");
    return out;
}

std::string DataUri(const std::string& mimeType, const Bytes& bytes) {
    return "data:" + mimeType + ";base64," + Base64(bytes);
}

std::vector<glm::vec3> CubePositions() {
    std::vector<glm::vec3> out;
    // Face 0, corner 0 is 0.5 * ((1,0,0) - (0,1,0) - (0,0,1)) = (0.5, -0.5, -0.5). Faces share no
    // vertices, since each needs its own normal.
    for (const Face& f : kFaces)
        for (const auto& c : kCorners) out.push_back(0.5f * (f.n + c[0] * f.u + c[1] * f.v));
    return out;
}

std::vector<glm::vec3> CubeNormals() {
    std::vector<glm::vec3> out;
    for (const Face& f : kFaces) out.insert(out.end(), 4, f.n);
    return out;
}

// Views and accessors both come out as 0 positions, 1 normals, 2 UVs and 3 indices. Test cases
// address them by these numbers, so the order of the Add calls must stay.
GltfDoc CubeDoc() {
    GltfDoc doc;
    doc.json = {{"asset", {{"version", "2.0"}}}, {"scene", 0}};
    std::vector<float> positions, normals, uv;
    for (const glm::vec3& p : CubePositions()) positions.insert(positions.end(), {p.x, p.y, p.z});
    for (const glm::vec3& n : CubeNormals()) normals.insert(normals.end(), {n.x, n.y, n.z});
    // glTF's v runs down the picture, hence the flip: corner (-1, -1) gets (0, 1), the bottom
    // left.
    for (int f = 0; f < 6; ++f)
        for (const auto& c : kCorners) uv.insert(uv.end(), {(c[0] + 1) / 2, (1 - c[1]) / 2});
    std::vector<std::uint16_t> indices;
    for (std::uint16_t f = 0; f < 6; ++f) {
        // Two triangles fan out from each face's first corner: face 1 gives 4, 5, 6 and 4, 6, 7.
        const auto b = static_cast<std::uint16_t>(4 * f);
        indices.insert(indices.end(),
                       {b, static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(b + 2), b,
                        static_cast<std::uint16_t>(b + 2), static_cast<std::uint16_t>(b + 3)});
    }
    const int p = doc.AddAccessor(doc.AddView(positions), 5126, 24, "VEC3");
    doc.json["accessors"][p]["min"] = {-0.5, -0.5, -0.5};
    doc.json["accessors"][p]["max"] = {0.5, 0.5, 0.5};
    const int n = doc.AddAccessor(doc.AddView(normals), 5126, 24, "VEC3");
    const int t = doc.AddAccessor(doc.AddView(uv), 5126, 24, "VEC2");
    const int i = doc.AddAccessor(doc.AddView(indices), 5123, 36, "SCALAR");
    doc.json["meshes"] = {{{"name", "CubeMesh"},
                           {"primitives",
                            {{{"attributes", {{"POSITION", p}, {"NORMAL", n}, {"TEXCOORD_0", t}}},
                              {"indices", i},
                              {"material", 0}}}}}};
    doc.json["materials"] = {{{"name", "Red"},
                              {"pbrMetallicRoughness",
                               {{"baseColorFactor", {1.0, 0.0, 0.0, 1.0}},
                                {"metallicFactor", 0.25},
                                {"roughnessFactor", 0.75}}}}};
    // Sine and cosine of 45 degrees, half the turn. glTF stores quaternions as x, y, z, w.
    const float h = std::sqrt(0.5f);
    doc.json["nodes"] = {{{"name", "Cube"},
                          {"mesh", 0},
                          {"translation", {1.0, 2.0, 3.0}},
                          {"rotation", {0.0, h, 0.0, h}}}};
    doc.json["scenes"] = {{{"nodes", {0}}}};
    return doc;
}

void ModelTest::SetUp() {
    RegisterGltfAssets();
}

std::shared_ptr<Bundle> PackBundle(World& world, const std::filesystem::path& folder,
                                   const Files& files, BundleOptions options) {
    // Gives each bundle of the process its own file name, so a second pack into the same folder
    // does not overwrite a bundle that may still be open.
    static int packed = 0;
    BundleWriter writer("models");
    for (const auto& [path, bytes] : files) {
        const std::string ext = std::filesystem::path(path).extension().string();
        const AssetType type = ext == ".gltf" || ext == ".glb" ? AssetType::Model
                               : ext == ".png"                 ? AssetType::Texture
                                                               : AssetType::Bytes;
        writer.Add(path, type, path, bytes);
    }
    const auto file = folder / ("models" + std::to_string(packed++) + ".bundle");
    if (Status s = writer.Write(file); !s) {
        ADD_FAILURE() << s.error();
        return nullptr;
    }
    // Replaces whatever world the caller put in the options.
    options.world = &world;
    auto bundle = Bundle::LoadFromFile(file, options);
    if (!bundle) {
        ADD_FAILURE() << bundle.error();
        return nullptr;
    }
    return *bundle;
}

// Takes every regular file beside the model, not only those it refers to, and does not descend
// into subfolders. For "A/B/c.gltf" the model's name becomes "assets/B/c.gltf".
Files AssimpFolder(const std::filesystem::path& modelFile, std::string& modelName) {
    const std::filesystem::path file = "/usr/share/assimp/models" / modelFile;
    const std::string folder = "assets/" + file.parent_path().filename().string() + "/";
    Files files;
    for (const auto& e : std::filesystem::directory_iterator(file.parent_path()))
        if (e.is_regular_file())
            files.emplace_back(folder + e.path().filename().string(), ReadFile(e.path()));
    modelName = folder + file.filename().string();
    return files;
}

std::shared_ptr<Bundle> ModelTest::Pack(const Files& files, BundleOptions options) {
    return PackBundle(world, dir.Path(), files, options);
}

// The bundle pointer is local and not handed back. Tests that need the bundle afterwards, to load
// twice or unload, call Pack themselves.
Result<std::shared_ptr<ModelAsset>> ModelTest::LoadModel(
    const std::vector<std::pair<std::string, Bytes>>& files, const std::string& model,
    BundleOptions options) {
    auto bundle = Pack(files, options);
    if (!bundle) return Status::Error("not packed");
    return bundle->LoadAsset<ModelAsset>(model);
}

}  // namespace engine::test
