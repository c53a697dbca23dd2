/*
 * Turns a glTF 2 file from a bundle, text or binary, into a model asset: meshes, materials,
 * textures, a template object tree and animation clips. tinygltf parses the bytes and reaches
 * other files only through callbacks that look inside the bundle. The node graph is then checked,
 * the meshes and materials its nodes use are made, and only after that are objects created, so
 * nearly all failures come before the world is touched. Clips come last because they need the
 * objects' paths. Positions, rotations and texture coordinates are converted to the engine's axes
 * on the way, and sizes are held to the caller's limits.
 */
#include "engine/gltf/GltfLoader.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>

#include "engine/animation/AnimationClip.h"
#include "engine/content/Bundle.h"
#include "engine/content/Texture.h"
#include "engine/content/TextureDecoder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/gltf/TinyGltf.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"

namespace engine {
namespace {

// Paths handed to tinygltf start here, so that its second guess ("./" + uri) never matches.
constexpr std::string_view kRoot = "bundle:";

// glTF's enumerations.
constexpr int kByte = 5120, kUnsignedByte = 5121, kShort = 5122, kUnsignedShort = 5123,
              kUnsignedInt = 5125, kFloat = 5126;
constexpr int kNearest = 9728, kNearestMipmapLinear = 9986, kLinearMipmapLinear = 9987;
constexpr int kClampToEdge = 33071;
constexpr int kTriangles = 4, kTriangleStrip = 5, kTriangleFan = 6;
constexpr std::uint64_t kMaxStride = 252;  // the format's limit

// Bytes per component, or 0 for a type that is not read. ReadFloats takes the 0 as its sign to
// refuse the accessor.
int ComponentSize(int componentType) {
    switch (componentType) {
        case kByte:
        case kUnsignedByte:
            return 1;
        case kShort:
        case kUnsignedShort:
            return 2;
        case kUnsignedInt:
        case kFloat:
            return 4;
        default:
            return 0;
    }
}

// Components per element, or 0 for matrix types, which no caller lists among the types it accepts.
int ComponentCount(int type) {
    switch (type) {
        case TINYGLTF_TYPE_SCALAR:
            return 1;
        case TINYGLTF_TYPE_VEC2:
            return 2;
        case TINYGLTF_TYPE_VEC3:
            return 3;
        case TINYGLTF_TYPE_VEC4:
            return 4;
        default:
            return 0;
    }
}

// Converts one component to float. The bytes are copied out with memcpy because a view may start
// at an address not aligned for the type.
float ReadComponent(const std::uint8_t* p, int componentType, bool normalized) {
    switch (componentType) {
        case kByte: {
            std::int8_t v;
            std::memcpy(&v, p, 1);
            // The signed range has one step more below zero than above: -128 / 127 is about
            // -1.008, so it is clamped to -1.
            return normalized ? std::max(v / 127.f, -1.f) : v;
        }
        case kUnsignedByte:
            return normalized ? *p / 255.f : *p;
        case kShort: {
            std::int16_t v;
            std::memcpy(&v, p, 2);
            return normalized ? std::max(v / 32767.f, -1.f) : v;
        }
        case kUnsignedShort: {
            std::uint16_t v;
            std::memcpy(&v, p, 2);
            return normalized ? v / 65535.f : v;
        }
        case kUnsignedInt: {
            std::uint32_t v;
            std::memcpy(&v, p, 4);
            return static_cast<float>(v);
        }
        // Reached for floats only, since ReadFloats has refused unknown component types before.
        default: {
            float v;
            std::memcpy(&v, p, 4);
            return v;
        }
    }
}

// Expects one of the three unsigned types; anything but the two short ones is read as four bytes.
// Both callers check the type first.
std::uint32_t ReadIndex(const std::uint8_t* p, int componentType) {
    if (componentType == kUnsignedByte) return *p;
    if (componentType == kUnsignedShort) {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Makes tinygltf's multi-line messages fit on one line. The tail is cut first so that no separator
// is left hanging: "a\nb\n" becomes "a;b".
std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    std::replace(text.begin(), text.end(), '\n', ';');
    return text;
}

// One load: the parsed file, what was made of it so far, and the caps.
class Loader {
public:
    // Relative URIs are resolved against the model's own archive folder: "models/car/car.gltf"
    // gives "models/car". An entry at the top level gives ".", which Resolve drops again. The
    // three arguments are kept by reference and must outlive the loader.
    Loader(const std::string& name, Bundle& bundle, const GltfOptions& options)
        : name_(name), bundle_(bundle), options_(options) {
        const Bundle::AssetInfo* info = bundle.FindInfo(name);
        entry_ = info ? info->path : name;
        const auto slash = entry_.rfind('/');
        folder_ = slash == std::string::npos ? "." : entry_.substr(0, slash);
    }

    Result<std::shared_ptr<ModelAsset>> Load(std::span<const std::uint8_t> bytes);

private:
    // Puts the entry's path and ": " in front. LoadImageData cuts exactly that prefix off again,
    // so a change of format here has to be made there too.
    Status Fail(const std::string& what) const { return Status::Error(entry_ + ": " + what); }

    Status Parse(std::span<const std::uint8_t> bytes);
    Status CheckNodes(std::vector<int>& roots, std::vector<int>& reached);
    // Archive paths by the name tinygltf was given (kRoot + folder + "/" + uri).
    std::optional<std::string> Resolve(const std::string& path);
    const Bundle::AssetInfo* FindEntry(const std::string& archivePath) const;

    // A stretch of a parsed buffer. It points into gltf_ and owns nothing, so it is good only
    // while the buffers stay as they are.
    struct View {
        const std::uint8_t* data = nullptr;
        std::uint64_t size = 0;
    };
    Result<View> BufferView(int index, const std::string& what) const;
    // An accessor of one of `types` as floats, `components` per element (its type's).
    Status ReadFloats(int index, std::initializer_list<int> types, std::vector<float>& out,
                      int& components) const;
    Status ReadIndices(int index, std::size_t vertexCount, std::vector<std::uint32_t>& out) const;

    Result<std::shared_ptr<Mesh>> MakeMesh(int index);
    Result<std::shared_ptr<Material>> MakeMaterial(int index);
    Result<std::shared_ptr<Texture>> MakeTexture(int textureIndex, const std::string& what);
    std::shared_ptr<Material> DefaultMaterial();
    Status CheckTransform(const tinygltf::Node& node) const;
    // The animations' node channels as clips; `paths` holds each node's object path below the
    // model's root (empty: not in the tree).
    Result<std::vector<std::shared_ptr<AnimationClip>>> MakeClips(
        const std::vector<std::string>& paths) const;
    static void SetTransform(const tinygltf::Node& node, Transform& t);

    // The callbacks handed to tinygltf are static because it takes plain function pointers; self
    // is the Loader given along with them. Paths are returned unexpanded, so neither "~" nor
    // environment variables get a meaning.
    static bool FileExists(const std::string& path, void* self);
    static std::string ExpandFilePath(const std::string& path, void*) { return path; }
    static bool ReadWholeFile(std::vector<unsigned char>* out, std::string* err,
                              const std::string& path, void* self);
    static bool WriteWholeFile(std::string* err, const std::string&,
                               const std::vector<unsigned char>&, void*);
    static bool LoadImageData(tinygltf::Image* image, int index, std::string* err,
                              std::string* warn, int, int, const unsigned char* bytes, int size,
                              void* self);

    const std::string& name_;
    Bundle& bundle_;
    const GltfOptions& options_;
    std::string entry_;   // the model's archive entry
    std::string folder_;  // where its relative URIs start
    tinygltf::Model gltf_;
    // Parse prefers this to tinygltf's own message. It lives in the loader because FileExists can
    // only answer yes or no and has no way to give a reason.
    std::string fileProblem_;  // why a referenced entry could not be read

    std::vector<std::shared_ptr<Texture>> pictures_;  // by image
    // Running totals over the whole load, compared with the limits after each picture or before
    // each file read.
    std::uint64_t picturePixels_ = 0;
    std::uint64_t bufferBytes_ = 0;

    std::vector<std::shared_ptr<Mesh>> meshes_;         // by glTF mesh, once made
    // One entry per sub-mesh in the same order, -1 where the primitive names no material.
    // Renderers take their material lists from it.
    std::vector<std::vector<int>> meshMaterials_;       // by glTF mesh: material per sub-mesh
    std::vector<std::shared_ptr<Material>> materials_;  // by glTF material, once made
    std::map<std::tuple<int, int, int>, std::shared_ptr<Texture>>
        textures_;  // picture, filter, wrap
    std::shared_ptr<Material> defaultMaterial_;
    // Vertices and indices over all meshes made so far, so that many small meshes count against
    // the limits like one large one.
    std::size_t vertices_ = 0;
    std::size_t indices_ = 0;

    // In order of first use, for the asset.
    std::vector<std::shared_ptr<Mesh>> usedMeshes_;
    std::vector<std::shared_ptr<Material>> usedMaterials_;
    std::vector<std::shared_ptr<Texture>> usedTextures_;
};

// Turns the name tinygltf asks for into an archive path, or nothing if it is not acceptable. With
// the folder "models/car", the URI "../tex/a.png" arrives as "bundle:models/car/../tex/a.png" and
// becomes "models/tex/a.png".
std::optional<std::string> Loader::Resolve(const std::string& path) {
    // This is tinygltf's other guess at the location. It is refused without noting a problem, so
    // that it cannot replace the reason found for the real path.
    if (!path.starts_with(kRoot)) return std::nullopt;
    std::vector<std::string_view> parts;
    std::string_view rest = std::string_view(path).substr(kRoot.size());
    // The URI as the file wrote it, for messages only. The start is capped at the path's length
    // because substr throws beyond it.
    const std::string_view uri =
        std::string_view(path).substr(std::min(path.size(), kRoot.size() + folder_.size() + 1));
    while (true) {
        const auto slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        // An empty part comes from a leading, doubled or trailing slash, so absolute paths end
        // here. The colon and backslash rule out drive letters, schemes and Windows separators.
        if (part.empty() || part.find_first_of("\\:") != std::string_view::npos) {
            fileProblem_ = fmt::format("\"{}\" is not a relative path inside the bundle", uri);
            return std::nullopt;
        }
        if (part == "..") {
            // Going up from the top of the archive is an error and is not ignored, so a path
            // cannot climb past the root and come back in.
            if (parts.empty()) {
                fileProblem_ = fmt::format("\"{}\" leads out of the bundle", uri);
                return std::nullopt;
            }
            parts.pop_back();
        } else if (part != ".") {
            parts.push_back(part);
        }
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    std::string joined;
    for (std::string_view p : parts) {
        if (!joined.empty()) joined += '/';
        joined += p;
    }
    return joined;
}

// Compares whole paths exactly, upper and lower case included, in a plain walk over the bundle's
// entries.
const Bundle::AssetInfo* Loader::FindEntry(const std::string& archivePath) const {
    for (const Bundle::AssetInfo& a : bundle_.Assets())
        if (a.path == archivePath) return &a;
    return nullptr;
}

// Notes why the entry is missing, since tinygltf would otherwise report the failure without the
// archive path.
bool Loader::FileExists(const std::string& path, void* self) {
    auto& l = *static_cast<Loader*>(self);
    std::optional<std::string> resolved = l.Resolve(path);
    if (!resolved) return false;
    if (l.FindEntry(*resolved)) return true;
    l.fileProblem_ = fmt::format("the bundle has no entry \"{}\"", *resolved);
    return false;
}

bool Loader::ReadWholeFile(std::vector<unsigned char>* out, std::string* err,
                           const std::string& path, void* self) {
    auto& l = *static_cast<Loader*>(self);
    std::optional<std::string> resolved = l.Resolve(path);
    const Bundle::AssetInfo* info = resolved ? l.FindEntry(*resolved) : nullptr;
    if (!info) return false;
    // The entry's listed size is added and checked before reading, so a file over the limit is
    // refused without being loaded. Buffers and separate picture files share this total.
    l.bufferBytes_ += info->size;
    if (l.bufferBytes_ > l.options_.maxBufferBytes) {
        l.fileProblem_ = fmt::format("the files it refers to hold more than {} bytes",
                                     l.options_.maxBufferBytes);
        *err += l.fileProblem_;
        return false;
    }
    if (Status read = l.bundle_.ReadAssetBytes(info->name, *out); !read) {
        l.fileProblem_ = fmt::format("entry \"{}\": {}", *resolved, read.error());
        *err += l.fileProblem_;
        return false;
    }
    return true;
}

// Fills the write slot of tinygltf's callback set; loading has no use for it, so it just reports
// an error.
bool Loader::WriteWholeFile(std::string* err, const std::string&, const std::vector<unsigned char>&,
                            void*) {
    *err += "models are read only";
    return false;
}

// Called by tinygltf for each image with its encoded bytes. The decoded picture goes to pictures_
// under the image's index, and the tinygltf image gets only its size and format, no pixels.
// Returning false with a message in err fails the image.
bool Loader::LoadImageData(tinygltf::Image* image, int index, std::string* err, std::string*, int,
                           int, const unsigned char* bytes, int size, void* self) {
    auto& l = *static_cast<Loader*>(self);
    const std::string where = fmt::format("image {}", index);
    if (index < 0 || static_cast<std::size_t>(index) >= l.options_.maxImages) {
        *err += fmt::format("more than {} images", l.options_.maxImages);
        return false;
    }
    if (image->bufferView >= 0) {
        // tinygltf points into the buffer before looking at the view's range.
        Result<View> view = l.BufferView(image->bufferView, where);
        // BufferView can be used in the middle of parsing because tinygltf fills in the buffers
        // and their views before it comes to the images.
        if (!view) {
            *err += view.error().substr(l.entry_.size() + 2);  // Parse names the file
            return false;
        }
        bytes = view->data;
        // The size is an int in tinygltf's interface, so a larger view is cut at the largest int
        // to keep it from turning negative.
        size = static_cast<int>(std::min<std::uint64_t>(view->size, INT32_MAX));
    }
    if (size < 0) size = 0;
    auto picture =
        DecodeTexture(image->name.empty() ? where : image->name,
                      {bytes, static_cast<std::size_t>(size)}, l.bundle_.Options().maxTextureSize);
    if (!picture) {
        *err += where + ": " + picture.error();
        return false;
    }
    // The width is widened before the multiplication, so the product is formed in 64 bits. One
    // picture's size is limited by the decoder's argument above, their sum here.
    l.picturePixels_ += static_cast<std::uint64_t>((*picture)->Width()) * (*picture)->Height();
    if (l.picturePixels_ > l.options_.maxTexturePixels) {
        *err += fmt::format("its pictures hold more than {} pixels", l.options_.maxTexturePixels);
        return false;
    }
    image->width = (*picture)->Width();
    image->height = (*picture)->Height();
    image->component = 4;
    image->bits = 8;
    // The number of images is not known yet, so the list grows as they arrive. Parse gives it its
    // final length.
    if (l.pictures_.size() <= static_cast<std::size_t>(index))
        l.pictures_.resize(static_cast<std::size_t>(index) + 1);
    l.pictures_[static_cast<std::size_t>(index)] = std::move(picture).value();
    return true;
}

// Runs tinygltf over the bytes and then refuses what the rest of the loader could not handle.
// After success each image has a picture, and the numbers of nodes, meshes and materials are
// within the limits.
Status Loader::Parse(std::span<const std::uint8_t> bytes) {
    tinygltf::TinyGLTF parser;
    parser.SetFsCallbacks({&FileExists, &ExpandFilePath, &ReadWholeFile, &WriteWholeFile, this});
    parser.SetImageLoader(&LoadImageData, this);
    std::string err, warn;
    const std::string base = std::string(kRoot) + folder_;
    // tinygltf takes the length as an unsigned int; without this check a longer file would be cut
    // short by the cast.
    if (bytes.size() > UINT32_MAX) return Fail("the file is too large");
    const auto length = static_cast<unsigned int>(bytes.size());
    // The form is told by the first four bytes and not by the file's extension.
    const bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
    const bool parsed =
        binary
            ? parser.LoadBinaryFromMemory(&gltf_, &err, &warn, bytes.data(), length, base)
            : parser.LoadASCIIFromString(&gltf_, &err, &warn,
                                         reinterpret_cast<const char*>(bytes.data()), length, base);
    if (!parsed) {
        // The reason noted by a file callback names the entry and is clearer than the parser's
        // general text, so it goes first.
        if (!fileProblem_.empty()) return Fail(fileProblem_);
        return Fail(err.empty() ? "not a glTF file" : Trimmed(err));
    }
    // The dot matters: "2.0" and "2.1" pass, while "20" and an empty version do not.
    if (!gltf_.asset.version.starts_with("2."))
        return Fail(fmt::format("glTF version \"{}\" (only 2.x is read)", gltf_.asset.version));
    // Quantized meshes need no special handling, as ReadFloats converts the integer component
    // types. Extensions that are merely used and not required do not stop the load, so
    // KHR_texture_transform is read when optional but refused when required.
    for (const std::string& e : gltf_.extensionsRequired)
        if (e != "KHR_mesh_quantization")
            return Fail(fmt::format("it requires the extension {}, which is not supported", e));
    pictures_.resize(gltf_.images.size());
    for (std::size_t i = 0; i < gltf_.images.size(); ++i) {
        // An image without a picture can get through parsing without an error, for example when
        // its file is not found. It has to stop here because MakeTexture dereferences the picture
        // without a test.
        if (pictures_[i]) continue;
        const tinygltf::Image& image = gltf_.images[i];
        std::string why = fileProblem_.empty() ? "it has no picture" : fileProblem_;
        return Fail(fmt::format("image {} (\"{}\"): {}", i, image.uri.substr(0, 200), why));
    }
    if (gltf_.nodes.size() > options_.maxNodes)
        return Fail(fmt::format("{} nodes (at most {})", gltf_.nodes.size(), options_.maxNodes));
    if (gltf_.meshes.size() > options_.maxMeshes)
        return Fail(fmt::format("{} meshes (at most {})", gltf_.meshes.size(), options_.maxMeshes));
    if (gltf_.materials.size() > options_.maxMaterials)
        return Fail(fmt::format("{} materials (at most {})", gltf_.materials.size(),
                                options_.maxMaterials));
    return {};
}

// The nodes below the scene's roots, each reached once: no cycles, no node with two parents,
// no deeper than the cap.
Status Loader::CheckNodes(std::vector<int>& roots, std::vector<int>& reached) {
    // The roots are those of the default scene, or of the first scene when none is named. The
    // parents and children found from there are written to reached in the order of the visit;
    // nodes outside the scene are not looked at.
    const auto count = static_cast<int>(gltf_.nodes.size());
    if (!gltf_.scenes.empty()) {
        const int scene = gltf_.defaultScene >= 0 ? gltf_.defaultScene : 0;
        if (scene >= static_cast<int>(gltf_.scenes.size()))
            return Fail(fmt::format("the default scene {} does not exist", scene));
        roots = gltf_.scenes[static_cast<std::size_t>(scene)].nodes;
    } else {
        // Without any scene, the nodes that are nobody's child are the roots. Child numbers out of
        // range are skipped here and reported by the walk below.
        std::vector<bool> isChild(gltf_.nodes.size());
        for (const auto& n : gltf_.nodes)
            for (int c : n.children)
                if (c >= 0 && c < count) isChild[static_cast<std::size_t>(c)] = true;
        for (int i = 0; i < count; ++i)
            if (!isChild[static_cast<std::size_t>(i)]) roots.push_back(i);
    }
    std::vector<bool> seen(gltf_.nodes.size());
    // An explicit stack, so that deep nesting uses heap memory and not the call stack. Roots have
    // depth 1, and a depth equal to the limit is still accepted.
    std::vector<std::pair<int, std::size_t>> stack;  // node, depth
    for (int r : roots) stack.emplace_back(r, 1);
    while (!stack.empty()) {
        const auto [node, depth] = stack.back();
        stack.pop_back();
        if (node < 0 || node >= count) return Fail(fmt::format("node {} does not exist", node));
        // This also ends the walk on a cycle: with 0 -> 1 -> 0, node 0 comes up a second time and
        // fails. A root listed twice or placed below another root is refused in the same way.
        if (seen[static_cast<std::size_t>(node)])
            return Fail(fmt::format(
                "node {} is reached twice (a node graph with a cycle or a shared child)", node));
        seen[static_cast<std::size_t>(node)] = true;
        reached.push_back(node);
        if (depth > options_.maxNodeDepth)
            return Fail(fmt::format("nodes nested deeper than {}", options_.maxNodeDepth));
        for (int c : gltf_.nodes[static_cast<std::size_t>(node)].children)
            stack.emplace_back(c, depth + 1);
    }
    return {};
}

// Checks the view and its buffer and returns the bytes; what names the user of the view in
// messages.
Result<Loader::View> Loader::BufferView(int index, const std::string& what) const {
    if (index < 0 || static_cast<std::size_t>(index) >= gltf_.bufferViews.size())
        return Fail(fmt::format("{}: buffer view {} does not exist", what, index));
    const tinygltf::BufferView& v = gltf_.bufferViews[static_cast<std::size_t>(index)];
    if (v.buffer < 0 || static_cast<std::size_t>(v.buffer) >= gltf_.buffers.size())
        return Fail(fmt::format("{}: buffer {} does not exist", what, v.buffer));
    const auto& data = gltf_.buffers[static_cast<std::size_t>(v.buffer)].data;
    // The offset is tested first, so the subtraction cannot wrap. In a buffer of 100 bytes, offset
    // 90 with length 20 fails because only 10 bytes remain.
    if (v.byteOffset > data.size() || v.byteLength > data.size() - v.byteOffset)
        return Fail(fmt::format("{}: buffer view {} runs past its buffer's {} bytes", what, index,
                                data.size()));
    return View{data.data() + v.byteOffset, v.byteLength};
}

// Reads an accessor into a flat float array, the dense data first and the sparse replacements over
// it. Meshes and animations both rely on it for the range checks, and out then holds the
// accessor's count times components values.
Status Loader::ReadFloats(int index, std::initializer_list<int> types, std::vector<float>& out,
                          int& components) const {
    const std::string what = fmt::format("accessor {}", index);
    if (index < 0 || static_cast<std::size_t>(index) >= gltf_.accessors.size())
        return Fail(what + " does not exist");
    const tinygltf::Accessor& a = gltf_.accessors[static_cast<std::size_t>(index)];
    components = ComponentCount(a.type);
    const int size = ComponentSize(a.componentType);
    // Type and component type are refused together, so from here on size and components are both
    // above zero.
    if (std::find(types.begin(), types.end(), a.type) == types.end() || size == 0)
        return Fail(what + " has a type or component type this attribute cannot have");
    // Checked before the output is allocated, so a huge count in a small file cannot claim memory.
    // Key times and animation values fall under the same limit.
    if (a.count > options_.maxVertices)
        return Fail(fmt::format("{} has {} elements (at most {} vertices)", what, a.count,
                                options_.maxVertices));
    const auto n = static_cast<std::size_t>(components);
    const std::uint64_t element = static_cast<std::uint64_t>(size) * n;
    // Elements: from `at`, `stride` apart, `count` of them, into out from element `first`.
    auto read = [&](View view, std::uint64_t at, std::uint64_t stride, std::size_t count,
                    const std::vector<std::uint32_t>* targets) -> Status {
        // A stride shorter than an element would make neighbours overlap. A VEC3 of shorts takes 6
        // bytes, so its stride has to lie between 6 and 252.
        if (stride < element || stride > kMaxStride)
            return Fail(fmt::format("{}: a byte stride of {} for elements of {} bytes", what,
                                    stride, element));
        // Has to come before the range check, where count - 1 would wrap for zero.
        if (count == 0) return {};
        // The last element needs only its own bytes and not a whole stride: three float VEC3s 16
        // bytes apart take 2 * 16 + 12 = 44 bytes.
        if (at > view.size || (count - 1) * stride + element > view.size - at)
            return Fail(fmt::format("{} runs past its buffer view's {} bytes", what, view.size));
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t* p = view.data + at + i * stride;
            // Dense data goes to its own position; sparse data goes to the element its index
            // names.
            const std::size_t to = (targets ? (*targets)[i] : i) * n;
            for (std::size_t c = 0; c < n; ++c)
                out[to + c] = ReadComponent(p + c * static_cast<std::size_t>(size), a.componentType,
                                            a.normalized);
        }
        return {};
    };
    // Zeros are the format's value for an accessor without a buffer view, which may then consist
    // of sparse values alone.
    out.assign(a.count * n, 0.f);
    if (a.bufferView >= 0) {
        Result<View> view = BufferView(a.bufferView, what);
        if (!view) return view.status();
        const auto& bv = gltf_.bufferViews[static_cast<std::size_t>(a.bufferView)];
        // A byteStride of 0 means that the elements follow each other without gaps.
        const std::uint64_t stride = bv.byteStride ? bv.byteStride : element;
        if (Status s = read(*view, a.byteOffset, stride, a.count, nullptr); !s) return s;
    }
    if (a.sparse.isSparse) {
        const auto& s = a.sparse;
        // The count is signed in tinygltf, so a negative one is refused before the cast below
        // would make it huge.
        if (s.count < 0 || static_cast<std::size_t>(s.count) > a.count)
            return Fail(
                fmt::format("{}: {} sparse values for {} elements", what, s.count, a.count));
        const auto count = static_cast<std::size_t>(s.count);
        const int indexSize = ComponentSize(s.indices.componentType);
        if (s.indices.componentType != kUnsignedByte && s.indices.componentType != kUnsignedShort &&
            s.indices.componentType != kUnsignedInt)
            return Fail(what + ": sparse indices that are not unsigned integers");
        Result<View> iv = BufferView(s.indices.bufferView, what + " (sparse indices)");
        if (!iv) return iv.status();
        const auto at = static_cast<std::uint64_t>(std::max(s.indices.byteOffset, 0));
        if (at > iv->size || count * static_cast<std::uint64_t>(indexSize) > iv->size - at)
            return Fail(what + ": its sparse indices run past their buffer view");
        std::vector<std::uint32_t> targets(count);
        for (std::size_t i = 0; i < count; ++i) {
            targets[i] = ReadIndex(iv->data + at + i * static_cast<std::size_t>(indexSize),
                                   s.indices.componentType);
            // The lambda writes to these positions without a check of its own, so each has to be
            // inside the output.
            if (targets[i] >= a.count)
                return Fail(fmt::format("{}: sparse index {} is past its {} elements", what,
                                        targets[i], a.count));
        }
        Result<View> vv = BufferView(s.values.bufferView, what + " (sparse values)");
        if (!vv) return vv.status();
        // Sparse values are packed tightly, so the stride is the element size whatever the view
        // says.
        if (Status r = read(*vv, static_cast<std::uint64_t>(std::max(s.values.byteOffset, 0)),
                            element, count, &targets);
            !r)
            return r;
    }
    return {};
}

// Reads an index accessor and makes sure that each index names one of the primitive's vertices.
// MakeMesh uses the indices on its arrays without testing them again.
Status Loader::ReadIndices(int index, std::size_t vertexCount,
                           std::vector<std::uint32_t>& out) const {
    const std::string what = fmt::format("accessor {} (indices)", index);
    if (index < 0 || static_cast<std::size_t>(index) >= gltf_.accessors.size())
        return Fail(what + " does not exist");
    const tinygltf::Accessor& a = gltf_.accessors[static_cast<std::size_t>(index)];
    if (a.type != TINYGLTF_TYPE_SCALAR ||
        (a.componentType != kUnsignedByte && a.componentType != kUnsignedShort &&
         a.componentType != kUnsignedInt))
        return Fail(what + " is not of unsigned integer scalars");
    if (a.sparse.isSparse) return Fail(what + " is sparse, which indices cannot be here");
    if (a.count > options_.maxIndices)
        return Fail(
            fmt::format("{} has {} elements (at most {})", what, a.count, options_.maxIndices));
    // Indices cannot do without a buffer view: -1 fails in this call, so the lookup that follows
    // has a valid number.
    Result<View> view = BufferView(a.bufferView, what);
    if (!view) return view.status();
    const auto& bv = gltf_.bufferViews[static_cast<std::size_t>(a.bufferView)];
    const std::uint64_t size = static_cast<std::uint64_t>(ComponentSize(a.componentType));
    const std::uint64_t stride = bv.byteStride ? bv.byteStride : size;
    if (stride < size || stride > kMaxStride)
        return Fail(fmt::format("{}: a byte stride of {}", what, stride));
    // An empty accessor skips the test because count - 1 would wrap. As in ReadFloats, the last
    // index needs only its own size.
    if (a.count > 0 &&
        (a.byteOffset > view->size || (a.count - 1) * stride + size > view->size - a.byteOffset))
        return Fail(fmt::format("{} runs past its buffer view's {} bytes", what, view->size));
    out.resize(a.count);
    for (std::size_t i = 0; i < a.count; ++i) {
        out[i] = ReadIndex(view->data + a.byteOffset + i * stride, a.componentType);
        if (out[i] >= vertexCount)
            return Fail(
                fmt::format("{}: index {} is past its {} vertices", what, out[i], vertexCount));
    }
    return {};
}

// A triangle list from a primitive's indices in its mode.
std::vector<std::uint32_t> Triangles(const std::vector<std::uint32_t>& in, int mode) {
    // Strips and fans are unrolled below; fewer than three indices give no triangles.
    if (mode == kTriangles) return in;
    std::vector<std::uint32_t> out;
    // In a strip each odd triangle has its first two corners swapped, which keeps the winding: 0 1
    // 2 3 gives (0, 1, 2) and (2, 1, 3). A fan turns the same input into (0, 1, 2) and (0, 2, 3).
    for (std::size_t i = 2; i < in.size(); ++i) {
        if (mode == kTriangleFan)
            out.insert(out.end(), {in[0], in[i - 1], in[i]});
        else if (i % 2 == 0)
            out.insert(out.end(), {in[i - 2], in[i - 1], in[i]});
        else
            out.insert(out.end(), {in[i - 1], in[i - 2], in[i]});
    }
    return out;
}

// Joins a glTF mesh's primitives into one Mesh with a sub-mesh for each. Their vertices lie one
// after another, streams that only some primitives have are filled up at the end, and the result
// is kept by index so that nodes can share it. Corner order stays as in the file, since negating z
// also turns the right-handed space into a left-handed one.
Result<std::shared_ptr<Mesh>> Loader::MakeMesh(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= gltf_.meshes.size())
        return Fail(fmt::format("mesh {} does not exist", index));
    const auto at = static_cast<std::size_t>(index);
    if (meshes_.empty()) {
        meshes_.resize(gltf_.meshes.size());
        meshMaterials_.resize(gltf_.meshes.size());
    }
    if (meshes_[at]) return meshes_[at];
    const tinygltf::Mesh& source = gltf_.meshes[at];
    auto mesh =
        std::make_shared<Mesh>(source.name.empty() ? fmt::format("Mesh {}", index) : source.name);
    // Where a primitive's vertices lie in the joined mesh and which optional streams it brought
    // along.
    struct Part {
        std::size_t first = 0, count = 0;  // vertices
        bool normals = false, tangents = false, uv = false, colors = false;
    };
    std::vector<Part> parts;
    std::vector<int>& materials = meshMaterials_[at];
    for (std::size_t p = 0; p < source.primitives.size(); ++p) {
        const tinygltf::Primitive& prim = source.primitives[p];
        const std::string what = fmt::format("mesh {} primitive {}", index, p);
        if (prim.mode != kTriangles && prim.mode != kTriangleStrip && prim.mode != kTriangleFan) {
            Log::Warning("{0}: {1} draws points or lines (mode {2}), which are left out", entry_,
                         what, prim.mode);
            // The primitive leaves neither a sub-mesh nor a material entry behind, so the two
            // lists keep matching.
            continue;
        }
        auto attribute = [&](const char* name) {
            auto it = prim.attributes.find(name);
            // -1 stands for a missing attribute; POSITION is the one that has to be there.
            return it == prim.attributes.end() ? -1 : it->second;
        };
        const int position = attribute("POSITION");
        if (position < 0) return Fail(what + " has no POSITION");
        std::vector<float> values;
        int n = 0;
        if (Status s = ReadFloats(position, {TINYGLTF_TYPE_VEC3}, values, n); !s) return s;
        Part part;
        // The number of vertices before this primitive, added to its indices further down: with 24
        // vertices in front, index 0 becomes 24.
        part.first = mesh->positions.size();
        part.count = values.size() / 3;
        vertices_ += part.count;
        if (vertices_ > options_.maxVertices)
            return Fail(fmt::format("more than {} vertices", options_.maxVertices));
        for (std::size_t i = 0; i < part.count; ++i) {
            // The mirror from glTF's axes to the engine's: z changes sign. Normals, tangents, node
            // transforms and animation keys follow the same rule.
            const glm::vec3 v(values[3 * i], values[3 * i + 1], -values[3 * i + 2]);
            if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
                return Fail(fmt::format("{}: position {} is not finite", what, i));
            mesh->positions.push_back(v);
        }
        // The other streams, each as long as the positions.
        auto stream = [&](const char* name, std::initializer_list<int> types,
                          auto&& put) -> Result<bool> {
            const int accessor = attribute(name);
            if (accessor < 0) return false;
            if (Status s = ReadFloats(accessor, types, values, n); !s) return s;
            const auto k = static_cast<std::size_t>(n);
            // A stream of another length would shift the data of the primitives after it, as the
            // streams are simply appended.
            if (values.size() / k != part.count)
                return Fail(fmt::format("{}: {} has {} elements for {} positions", what, name,
                                        values.size() / k, part.count));
            for (std::size_t i = 0; i < part.count; ++i) put(&values[i * k], n);
            return true;
        };
        auto normals = stream("NORMAL", {TINYGLTF_TYPE_VEC3}, [&](const float* v, int) {
            mesh->normals.emplace_back(v[0], v[1], -v[2]);
        });
        if (!normals) return normals.status();
        // The direction is mirrored like a normal, while the fourth component, the handedness, is
        // kept.
        auto tangents = stream("TANGENT", {TINYGLTF_TYPE_VEC4}, [&](const float* v, int) {
            mesh->tangents.emplace_back(v[0], v[1], -v[2], v[3]);
        });
        if (!tangents) return tangents.status();
        // glTF counts v from the top of the picture and the engine from the bottom, so 0 becomes 1
        // and 0.25 becomes 0.75.
        auto uv = stream("TEXCOORD_0", {TINYGLTF_TYPE_VEC2},
                         [&](const float* v, int) { mesh->uv.emplace_back(v[0], 1.f - v[1]); });
        if (!uv) return uv.status();
        auto colors =
            stream("COLOR_0", {TINYGLTF_TYPE_VEC3, TINYGLTF_TYPE_VEC4}, [&](const float* v, int k) {
                // Colours without alpha are made opaque.
                mesh->colors.emplace_back(v[0], v[1], v[2], k == 4 ? v[3] : 1.f);
            });
        if (!colors) return colors.status();
        // Until the streams are filled up, each holds only the data of the primitives that have
        // it. These flags are what tells where the gaps are.
        part.normals = *normals;
        part.tangents = *tangents;
        part.uv = *uv;
        part.colors = *colors;

        std::vector<std::uint32_t> order;
        if (prim.indices >= 0) {
            if (Status s = ReadIndices(prim.indices, part.count, order); !s) return s;
        } else {
            // Without indices the vertices are taken in order, as if numbered 0, 1, 2 and so on.
            order.resize(part.count);
            for (std::size_t i = 0; i < part.count; ++i) order[i] = static_cast<std::uint32_t>(i);
        }
        // Applies to plain lists only, since a strip or fan may have any length.
        if (prim.mode == kTriangles && order.size() % 3 != 0)
            return Fail(fmt::format("{}: {} indices are not whole triangles", what, order.size()));
        std::vector<std::uint32_t> triangles = Triangles(order, prim.mode);
        // Counted after unrolling: a strip of 5 indices adds 9.
        indices_ += triangles.size();
        if (indices_ > options_.maxIndices)
            return Fail(fmt::format("more than {} indices", options_.maxIndices));
        Mesh::SubMesh sub;
        sub.firstIndex = static_cast<std::uint32_t>(mesh->indices.size());
        sub.indexCount = static_cast<std::uint32_t>(triangles.size());
        for (std::uint32_t i : triangles)
            mesh->indices.push_back(static_cast<std::uint32_t>(part.first) + i);
        mesh->subMeshes.push_back(sub);
        materials.push_back(prim.material);
        parts.push_back(part);
    }
    // Streams some primitives lack: normals from the triangles, the rest with neutral values.
    auto any = [&](bool Part::*has) {
        return std::any_of(parts.begin(), parts.end(), [&](const Part& p) { return p.*has; });
    };
    // Rebuilds a stream to one value per vertex. If the first part has 4 vertices without the
    // stream and the second 3 with it, the 3 stored values become 4 neutral ones followed by those
    // 3. from advances only past parts that have data. A stream that no part has stays empty.
    auto fill = [&](auto& streamData, bool Part::*has, auto value) {
        if (!any(has)) return;
        std::remove_reference_t<decltype(streamData)> full;
        full.reserve(mesh->positions.size());
        std::size_t from = 0;
        for (const Part& p : parts) {
            if (p.*has) {
                full.insert(full.end(), streamData.begin() + static_cast<std::ptrdiff_t>(from),
                            streamData.begin() + static_cast<std::ptrdiff_t>(from + p.count));
                from += p.count;
            } else {
                full.insert(full.end(), p.count, value);
            }
        }
        streamData = std::move(full);
    };
    const bool computeNormals =
        std::any_of(parts.begin(), parts.end(), [](const Part& p) { return !p.normals; });
    if (computeNormals) {
        fill(mesh->normals, &Part::normals, glm::vec3(0.f));
        // When no primitive has normals, fill leaves the stream empty, and the sums below need a
        // zero for each vertex.
        if (mesh->normals.empty()) mesh->normals.assign(mesh->positions.size(), glm::vec3(0.f));
        // Marks the vertices whose normals are computed, so that normals from the file are left as
        // they are.
        std::vector<bool> computed(mesh->positions.size());
        for (const Part& p : parts)
            if (!p.normals)
                std::fill(computed.begin() + static_cast<std::ptrdiff_t>(p.first),
                          computed.begin() + static_cast<std::ptrdiff_t>(p.first + p.count), true);
        for (std::size_t t = 0; t + 2 < mesh->indices.size(); t += 3) {
            const std::uint32_t a = mesh->indices[t], b = mesh->indices[t + 1],
                                c = mesh->indices[t + 2];
            // One corner is enough to ask, because a triangle's corners belong to the same
            // primitive.
            if (!computed[a]) continue;
            const glm::vec3& pa = mesh->positions[a];
            // The front is the side the corners run counter-clockwise on screen (Mesh.h).
            const glm::vec3 n =
                glm::cross(mesh->positions[c] - pa, mesh->positions[b] - pa);  // area-weighted
            // The cross product's length is twice the triangle's area, so large triangles weigh
            // more at shared corners. Vertices that are not shared keep the flat normal of their
            // one triangle.
            for (std::uint32_t v : {a, b, c}) mesh->normals[v] += n;
        }
        for (std::size_t v = 0; v < mesh->normals.size(); ++v) {
            if (!computed[v]) continue;
            const float length = glm::length(mesh->normals[v]);
            // Vertices used by no triangle, or only by ones without area, have a zero sum; they
            // get the up direction, as dividing by the length would give NaN.
            mesh->normals[v] = length > 0.f ? mesh->normals[v] / length : glm::vec3(0, 1, 0);
        }
    }
    fill(mesh->tangents, &Part::tangents, glm::vec4(1.f, 0.f, 0.f, 1.f));
    fill(mesh->uv, &Part::uv, glm::vec2(0.f));
    fill(mesh->colors, &Part::colors, glm::vec4(1.f));
    if (Status valid = mesh->Validate(); !valid) return Fail(valid.error());
    mesh->MarkChanged();
    // Stored only once it is complete and valid. Later calls return early with it, so the asset's
    // list gets each mesh once.
    meshes_[at] = mesh;
    usedMeshes_.push_back(mesh);
    return mesh;
}

// KHR_texture_transform's offset and scale (its rotation is not read) as a texture property's
// scale (xy) and offset (zw), for the engine's v, which runs the other way (v' = 1 - v).
glm::vec4 ScaleOffset(const tinygltf::ExtensionMap& extensions) {
    glm::vec2 scale(1.f), offset(0.f);
    auto it = extensions.find("KHR_texture_transform");
    if (it != extensions.end() && it->second.IsObject()) {
        // A key that is missing or not a pair of finite numbers leaves the neutral value, so a
        // malformed extension does not fail the load.
        auto read = [&](const char* key, glm::vec2& out) {
            if (!it->second.Has(key)) return;
            const tinygltf::Value& v = it->second.Get(key);
            if (!v.IsArray() || v.Size() != 2 || !v.Get(0).IsNumber() || !v.Get(1).IsNumber())
                return;
            const glm::vec2 value(v.Get(0).GetNumberAsDouble(), v.Get(1).GetNumberAsDouble());
            if (std::isfinite(value.x) && std::isfinite(value.y)) out = value;
        };
        read("scale", scale);
        read("offset", offset);
    }
    // From 1 - ((1 - v) * s + o) = v * s + (1 - o - s). With scale 0.5 and offset 0.25 the new
    // offset is 0.25: the top edge, v = 1, goes to 0.75, which is glTF's 0.25 seen from below.
    // Without the extension the result is (1, 1, 0, 0).
    return {scale.x, scale.y, offset.x, 1.f - offset.y - scale.y};
}

std::shared_ptr<Shader> FindShader(const std::string& name) {
    // Until the renderer has registered its shaders, a stand-in of the same name: the
    // renderer finds the real one by the name it carries.
    if (auto shader = Shader::Find(name)) return shader;
    return std::make_shared<Shader>(name);
}

// Shared by the primitives that name no material and made at first use, so a model that does not
// need it does not list it. The values are glTF's defaults: white, metallic 1 and roughness 1,
// which is glossiness 0.
std::shared_ptr<Material> Loader::DefaultMaterial() {
    if (!defaultMaterial_) {
        defaultMaterial_ = std::make_shared<Material>("Default", FindShader("Standard"));
        defaultMaterial_->SetColor("_Color", {1, 1, 1, 1});
        defaultMaterial_->SetFloat("_Metallic", 1.f);
        defaultMaterial_->SetFloat("_Glossiness", 0.f);
        usedMaterials_.push_back(defaultMaterial_);
    }
    return defaultMaterial_;
}

// Joins a glTF texture's picture with its sampler's settings. Filter and wrap belong to the
// engine's Texture, so one picture used with two samplers becomes two textures.
Result<std::shared_ptr<Texture>> Loader::MakeTexture(int textureIndex, const std::string& what) {
    if (textureIndex < 0 || static_cast<std::size_t>(textureIndex) >= gltf_.textures.size())
        return Fail(fmt::format("{}: texture {} does not exist", what, textureIndex));
    const tinygltf::Texture& t = gltf_.textures[static_cast<std::size_t>(textureIndex)];
    if (t.source < 0 || static_cast<std::size_t>(t.source) >= pictures_.size())
        return Fail(fmt::format("{}: texture {} has no image", what, textureIndex));
    // What a texture without a sampler gets.
    TextureFilter filter = TextureFilter::Trilinear;
    TextureWrap wrap = TextureWrap::Repeat;
    if (t.sampler >= 0) {
        if (static_cast<std::size_t>(t.sampler) >= gltf_.samplers.size())
            return Fail(fmt::format("{}: sampler {} does not exist", what, t.sampler));
        const tinygltf::Sampler& s = gltf_.samplers[static_cast<std::size_t>(t.sampler)];
        // Nearest magnification decides for Point whatever the other filter says. Otherwise
        // blending between mipmaps, or a minification filter that is not set (-1), gives
        // Trilinear, and the rest Bilinear.
        if (s.magFilter == kNearest)
            filter = TextureFilter::Point;
        else if (s.minFilter == kLinearMipmapLinear || s.minFilter == kNearestMipmapLinear ||
                 s.minFilter == -1)
            filter = TextureFilter::Trilinear;
        else
            filter = TextureFilter::Bilinear;
        // One wrap mode for both axes: clamped only when both are.
        if (s.wrapS == kClampToEdge && s.wrapT == kClampToEdge) wrap = TextureWrap::Clamp;
    }
    // Keyed by the resulting settings and not by the texture's index, so glTF textures that come
    // out alike share one object, under the name of the first.
    auto key = std::make_tuple(t.source, static_cast<int>(filter), static_cast<int>(wrap));
    if (auto it = textures_.find(key); it != textures_.end()) return it->second;
    const Texture& picture = *pictures_[static_cast<std::size_t>(t.source)];
    const tinygltf::Image& image = gltf_.images[static_cast<std::size_t>(t.source)];
    std::string name = !t.name.empty()       ? t.name
                       : !image.name.empty() ? image.name
                                             : fmt::format("Texture {}", textureIndex);
    auto texture = std::make_shared<Texture>(std::move(name), picture.Width(), picture.Height(),
                                             picture.Pixels());
    texture->filter = filter;
    texture->wrap = wrap;
    textures_.emplace(key, texture);
    usedTextures_.push_back(texture);
    return texture;
}

// Makes a material once and returns the same one for later calls, which is why Load can ask again
// while it creates objects. A negative index means that none was named.
Result<std::shared_ptr<Material>> Loader::MakeMaterial(int index) {
    if (index < 0) return DefaultMaterial();
    if (static_cast<std::size_t>(index) >= gltf_.materials.size())
        return Fail(fmt::format("material {} does not exist", index));
    const auto at = static_cast<std::size_t>(index);
    if (materials_.empty()) materials_.resize(gltf_.materials.size());
    if (materials_[at]) return materials_[at];
    const tinygltf::Material& m = gltf_.materials[at];
    const std::string what = fmt::format("material {}", index);
    // The alpha mode picks the shader; any value other than MASK and BLEND is treated as opaque.
    const char* shader = m.alphaMode == "MASK"    ? "Standard/Cutout"
                         : m.alphaMode == "BLEND" ? "Standard/Transparent"
                                                  : "Standard";
    auto material = std::make_shared<Material>(
        m.name.empty() ? fmt::format("Material {}", index) : m.name, FindShader(shader));
    const auto& pbr = m.pbrMetallicRoughness;
    // Stands in for entries a factor list lacks: 1 for the base colour, 0 for the emission.
    auto factor = [](const std::vector<double>& v, std::size_t i, double fallback) {
        return static_cast<float>(i < v.size() ? v[i] : fallback);
    };
    material->SetColor("_Color",
                       {factor(pbr.baseColorFactor, 0, 1), factor(pbr.baseColorFactor, 1, 1),
                        factor(pbr.baseColorFactor, 2, 1), factor(pbr.baseColorFactor, 3, 1)});
    material->SetFloat("_Metallic", static_cast<float>(pbr.metallicFactor));
    // The shader's property runs the other way: roughness 0.3 is glossiness 0.7.
    material->SetFloat("_Glossiness", 1.f - static_cast<float>(pbr.roughnessFactor));
    if (m.alphaMode == "MASK") material->SetFloat("_Cutoff", static_cast<float>(m.alphaCutoff));
    if (m.doubleSided) material->SetFloat("_Cull", static_cast<float>(CullMode::Off));
    auto texture = [&](const char* property, const auto& info) -> Status {
        // No texture in this slot, which is not an error: the property is simply not set.
        if (info.index < 0) return {};
        auto t = MakeTexture(info.index, what);
        if (!t) return t.status();
        material->SetTexture(property, std::move(t).value());
        const glm::vec4 st = ScaleOffset(info.extensions);
        material->SetTextureScale(property, {st.x, st.y});
        material->SetTextureOffset(property, {st.z, st.w});
        return {};
    };
    if (Status s = texture("_MainTex", pbr.baseColorTexture); !s) return s;
    if (Status s = texture("_MetallicRoughnessMap", pbr.metallicRoughnessTexture); !s) return s;
    if (Status s = texture("_BumpMap", m.normalTexture); !s) return s;
    if (m.normalTexture.index >= 0) {
        material->SetFloat("_BumpScale", static_cast<float>(m.normalTexture.scale));
        material->EnableKeyword("_NORMALMAP");
    }
    if (Status s = texture("_OcclusionMap", m.occlusionTexture); !s) return s;
    const Color emission{factor(m.emissiveFactor, 0, 0), factor(m.emissiveFactor, 1, 0),
                         factor(m.emissiveFactor, 2, 0), 1.f};
    // The factor multiplies the texture, so with a black factor nothing would glow; the texture is
    // then not even made and the keyword stays off.
    if (emission.r > 0 || emission.g > 0 || emission.b > 0) {
        material->SetColor("_EmissionColor", emission);
        if (Status s = texture("_EmissionMap", m.emissiveTexture); !s) return s;
        material->EnableKeyword("_EMISSION");
    }
    materials_[at] = material;
    usedMaterials_.push_back(material);
    return material;
}

// Run for each reached node before objects exist, so SetTransform has no failure to report.
Status Loader::CheckTransform(const tinygltf::Node& node) const {
    const auto finite = [](const std::vector<double>& v) {
        return std::all_of(v.begin(), v.end(), [](double d) { return std::isfinite(d); });
    };
    if (!finite(node.matrix) || !finite(node.translation) || !finite(node.rotation) ||
        !finite(node.scale))
        return Fail(fmt::format("node \"{}\" has a transform that is not finite", node.name));
    return {};
}

// Sets a node's local transform in the engine's axes, from its matrix if it has one and otherwise
// from the separate parts. Parts the file leaves out keep the values a new Transform has.
void Loader::SetTransform(const tinygltf::Node& node, Transform& t) {
    if (node.matrix.size() == 16) {
        glm::mat4 m;
        // An entry changes sign when exactly one of its row and column is z. The z translation
        // (column 3, row 2) is therefore negated, while the z scale (column 2, row 2) is negated
        // twice and stays. The file's matrix is column by column, like glm's.
        const float mirror[4] = {1, 1, -1, 1};  // S * M * S, S = diag(1, 1, -1, 1)
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                m[c][r] = static_cast<float>(node.matrix[static_cast<std::size_t>(c * 4 + r)]) *
                          mirror[c] * mirror[r];
        glm::vec3 scale(glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])),
                        glm::length(glm::vec3(m[2])));
        glm::mat3 axes(1.f);
        // A column of length zero keeps the unit axis, which avoids a division by zero.
        for (int c = 0; c < 3; ++c)
            if (scale[c] > 0.f) axes[c] = glm::vec3(m[c]) / scale[c];
        // A negative determinant is a reflection, which no quaternion can express. Negating the x
        // scale and the x axis together leaves their product as it was and makes the axes a pure
        // rotation.
        if (glm::determinant(axes) < 0.f) {
            scale.x = -scale.x;
            axes[0] = -axes[0];
        }
        t.SetLocalPosition(glm::vec3(m[3]));
        t.SetLocalRotation(glm::quat_cast(axes));
        t.SetLocalScale(scale);
        return;
    }
    const auto& p = node.translation;
    if (p.size() == 3)
        t.SetLocalPosition(
            {static_cast<float>(p[0]), static_cast<float>(p[1]), -static_cast<float>(p[2])});
    const auto& q = node.rotation;  // x, y, z, w
    // The mirror in z reverses turns about x and y but not about z. A quarter turn about y, (0,
    // 0.707, 0, 0.707), becomes (0, -0.707, 0, 0.707). glm's constructor takes w first.
    if (q.size() == 4)
        t.SetLocalRotation(glm::quat(static_cast<float>(q[3]), -static_cast<float>(q[0]),
                                     -static_cast<float>(q[1]), static_cast<float>(q[2])));
    const auto& s = node.scale;
    if (s.size() == 3)
        t.SetLocalScale(
            {static_cast<float>(s[0]), static_cast<float>(s[1]), static_cast<float>(s[2])});
}

// Makes one clip per glTF animation and one curve per channel. A curve finds its object by path,
// so the object tree has to exist before this runs.
Result<std::vector<std::shared_ptr<AnimationClip>>> Loader::MakeClips(
    const std::vector<std::string>& paths) const {
    std::vector<std::shared_ptr<AnimationClip>> clips;
    for (std::size_t a = 0; a < gltf_.animations.size(); ++a) {
        const tinygltf::Animation& animation = gltf_.animations[a];
        auto clip = std::make_shared<AnimationClip>(
            animation.name.empty() ? fmt::format("Animation {}", a) : animation.name);
        for (std::size_t c = 0; c < animation.channels.size(); ++c) {
            const tinygltf::AnimationChannel& channel = animation.channels[c];
            const std::string what = fmt::format("animation {}, channel {}", a, c);
            if (channel.target_path == "weights") continue;  // morph targets are not read
            const int kind = channel.target_path == "translation" ? 0
                             : channel.target_path == "rotation"  ? 1
                             : channel.target_path == "scale"     ? 2
                                                                  : -1;
            if (kind < 0) return Fail(what + " animates \"" + channel.target_path + "\"");
            if (channel.target_node < 0 ||
                static_cast<std::size_t>(channel.target_node) >= gltf_.nodes.size())
                return Fail(what + " targets no node");
            const std::string& path = paths[static_cast<std::size_t>(channel.target_node)];
            if (path.empty()) continue;  // a node outside the default scene
            if (channel.sampler < 0 ||
                static_cast<std::size_t>(channel.sampler) >= animation.samplers.size())
                return Fail(what + " has no sampler");
            const tinygltf::AnimationSampler& sampler =
                animation.samplers[static_cast<std::size_t>(channel.sampler)];
            AnimationCurve curve;
            curve.path = path;
            curve.component = "Transform";
            curve.property = kind == 0   ? "localPosition"
                             : kind == 1 ? "localRotation"
                                         : "localScale";
            curve.rotation = kind == 1;
            if (sampler.interpolation == "STEP") {
                curve.interpolation = Interpolation::Step;
            } else if (sampler.interpolation == "CUBICSPLINE") {
                curve.interpolation = Interpolation::Cubic;
            } else if (sampler.interpolation.empty() || sampler.interpolation == "LINEAR") {
                curve.interpolation = Interpolation::Linear;
            } else {
                return Fail(what + " has the interpolation \"" + sampler.interpolation + "\"");
            }
            std::vector<float> times, values;
            int n = 0;
            if (Status s = ReadFloats(sampler.input, {TINYGLTF_TYPE_SCALAR}, times, n); !s)
                return s;
            if (Status s =
                    ReadFloats(sampler.output,
                               {kind == 1 ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3}, values, n);
                !s)
                return s;
            // Cubic curves store three elements per key: in-tangent, value and out-tangent.
            const std::size_t per = curve.interpolation == Interpolation::Cubic ? 3 : 1;
            // Two cubic translation keys need 2 * 3 * 3 = 18 floats. Refusing empty times here
            // also lets the code below take the last key without a test.
            if (times.empty() || values.size() != times.size() * per * static_cast<std::size_t>(n))
                return Fail(fmt::format("{}: {} outputs for {} key times", what,
                                        values.size() / static_cast<std::size_t>(n), times.size()));
            // In the engine's axes: z negated, rotations as (-x, -y, z, w).
            auto element = [&](std::size_t i) {
                // Components that the file's type lacks stay 0, as positions and scales fill only
                // three of the four.
                glm::vec4 v(0.f);
                for (int k = 0; k < n; ++k)
                    v[k] = values[i * static_cast<std::size_t>(n) + static_cast<std::size_t>(k)];
                if (kind == 0) v.z = -v.z;
                if (kind == 1) v = {-v.x, -v.y, v.z, v.w};
                return v;
            };
            for (std::size_t k = 0; k < times.size(); ++k) {
                // Equal neighbouring times are allowed. A NaN has to be caught by its own test,
                // because comparisons with it are false.
                if (!std::isfinite(times[k]) || times[k] < 0.f ||
                    (k > 0 && times[k] < times[k - 1]))
                    return Fail(what + " has key times that are negative or out of order");
                curve.times.push_back(times[k]);
                curve.inTangents.push_back(per == 3 ? element(3 * k) : glm::vec4(0.f));
                // For key 1 of a cubic curve the elements are 3, 4 and 5, so its value is element
                // 4; other curves take element 1.
                curve.values.push_back(element(per * k + (per == 3 ? 1 : 0)));
                curve.outTangents.push_back(per == 3 ? element(3 * k + 2) : glm::vec4(0.f));
            }
            for (const glm::vec4& v : curve.values)
                if (!std::isfinite(v.x + v.y + v.z + v.w))
                    return Fail(what + " has a value that is not finite");
            // The clip lasts until the latest key of its curves.
            clip->length = std::max(clip->length, curve.times.back());
            clip->curves.push_back(std::move(curve));
        }
        clips.push_back(std::move(clip));
    }
    return clips;
}

// Runs the whole load and hands the results to the asset. The lists of used meshes, materials and
// textures are moved out at the end, so a Loader is good for one call.
Result<std::shared_ptr<ModelAsset>> Loader::Load(std::span<const std::uint8_t> bytes) {
    World* world = bundle_.TargetWorld();
    if (!world) return Fail("no world to build the model's objects in");
    if (Status parsed = Parse(bytes); !parsed) return parsed;
    std::vector<int> roots, reached;
    if (Status nodes = CheckNodes(roots, reached); !nodes) return nodes;

    // Everything the nodes use, made before any object is.
    struct Item {
        int node;
        // Not owned; the world holds the objects, and a parent is created before its children are
        // pushed.
        GameObject* parent;
        std::string parentPath;  // below the model's root
    };
    // Only what the scene's nodes reach is made, so unused meshes and materials cost nothing and
    // cannot fail the load.
    for (int n : reached) {
        const tinygltf::Node& node = gltf_.nodes[static_cast<std::size_t>(n)];
        if (Status s = CheckTransform(node); !s) return s;
        if (node.mesh < 0) continue;
        auto mesh = MakeMesh(node.mesh);
        if (!mesh) return mesh.status();
        for (int material : meshMaterials_[static_cast<std::size_t>(node.mesh)])
            if (auto made = MakeMaterial(material); !made) return made.status();
    }

    // The template tree hangs below the world's holder object, and the asset refers to its root.
    GameObject* root = world->CreateObject(name_, &world->Holder().GetTransform());
    auto tree = std::make_shared<TemplateAsset>(name_, Ref<GameObject>(root));
    std::vector<Item> stack;
    std::vector<std::string> paths(gltf_.nodes.size());
    // Pushed in reverse so that they are popped in the file's order; the children below are
    // handled likewise. Objects are thus created parent first and siblings in order.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back({*it, root, ""});
    while (!stack.empty()) {
        const Item item = stack.back();
        stack.pop_back();
        const tinygltf::Node& node = gltf_.nodes[static_cast<std::size_t>(item.node)];
        GameObject* object =
            world->CreateObject(node.name.empty() ? fmt::format("Node {}", item.node) : node.name,
                                &item.parent->GetTransform());
        SetTransform(node, object->GetTransform());
        // The list has its full size from the start, so this reference stays valid. Paths leave
        // out the model's root: "Body/Wheel" for a wheel below a body. Nodes outside the scene
        // keep an empty path, which MakeClips takes as its sign to skip them.
        std::string& path = paths[static_cast<std::size_t>(item.node)];
        path = item.parentPath.empty() ? object->Name() : item.parentPath + "/" + object->Name();
        if (node.mesh >= 0) {
            const auto at = static_cast<std::size_t>(node.mesh);
            object->AddComponent<MeshFilter>()->mesh = meshes_[at];
            // Gets one material per sub-mesh. MakeMaterial cannot fail here, since the first loop
            // has already made each of them and it now returns the stored ones.
            auto* renderer = object->AddComponent<MeshRenderer>();
            for (int material : meshMaterials_[at])
                renderer->sharedMaterials.push_back(MakeMaterial(material).value());
        }
        for (auto c = node.children.rbegin(); c != node.children.rend(); ++c)
            stack.push_back({*c, object, path});
    }
    auto clips = MakeClips(paths);
    if (!clips) {
        // Clips are the one step that can fail after objects exist, so the tree is taken down
        // again before the error is returned.
        world->DestroyImmediate(root);
        return clips.status();
    }
    auto model =
        std::make_shared<ModelAsset>(name_, std::move(usedMeshes_), std::move(usedMaterials_),
                                     std::move(usedTextures_), std::move(tree));
    model->SetClips(std::move(clips).value());
    return model;
}

}  // namespace

Result<std::shared_ptr<ModelAsset>> LoadGltfModel(const std::string& name,
                                                  std::span<const std::uint8_t> bytes,
                                                  Bundle& bundle, const GltfOptions& options) {
    // The Loader is a temporary that ends with this call, so the references it keeps to the
    // arguments stay valid throughout.
    return Loader(name, bundle, options).Load(bytes);
}

}  // namespace engine
