// Shaders and materials from bundles, the shader registry, render components in scene files
// and mesh renderers' own materials.
#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include "engine/content/Bundle.h"
#include "engine/content/BundleWriter.h"
#include "engine/content/Texture.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Register.h"
#include "engine/render/Shader.h"
#include "engine/scene/SceneFile.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

// Packs shaders, materials and textures into a bundle on disk, loads them back and checks what the
// objects hold, how names resolve in the shader registry and how bad input is reported. Bytes and
// Png supply the raw content, and the fixture's Pack writes and reopens the bundle. The last test
// takes the other route, configuring render components from a scene file with a small asset source
// of its own. The shader registry is shared by the whole process, so what a test registers can
// outlast it.
std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// Encodes a single pixel in memory. The encoder takes a plain function pointer, so the lambda
// captures nothing and reaches the output through the context argument, appending each block it is
// given.
std::vector<std::uint8_t> Png() {
    const std::uint8_t rgba[4] = {10, 20, 30, 255};
    std::vector<std::uint8_t> out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* o = static_cast<std::vector<std::uint8_t>*>(context);
            o->insert(o->end(), static_cast<std::uint8_t*>(data),
                      static_cast<std::uint8_t*>(data) + size);
        },
        &out, 1, 1, 4, rgba, 4);
    return out;
}

// RenderType is set on the shader and LightMode on the pass, so that looking up a pass tag can be
// tested both directly and by falling back to the shader.
constexpr const char* kGlow = R"({"name": "Custom/Glow", "tags": {"RenderType": "Opaque"},
  "queue": 2100, "comment": "unknown keys are ignored",
  "passes": [{"name": "Main", "vertex": "void main() {}", "fragment": "void main() {}",
              "blend": "additive", "cull": "off", "zwrite": false, "ztest": "always",
              "tags": {"LightMode": "Always"}}]})";

struct RenderAssetsTest : ::testing::Test {
    vireo::test::TempDir dir;
    // Scene files name components by type, so the types have to be registered before a scene is
    // loaded.
    void SetUp() override { RegisterRenderComponents(); }
    // Writes the assets to a bundle file and loads it again. Each call reuses the same file name
    // in the test's folder. For a texture the text is ignored and the one-pixel PNG goes in
    // instead.
    Result<std::shared_ptr<Bundle>> Pack(
        const std::vector<std::tuple<std::string, AssetType, std::string>>& assets) {
        BundleWriter writer("look");
        for (const auto& [name, type, text] : assets)
            writer.Add(name, type, "assets/" + name,
                       type == AssetType::Texture ? Png() : Bytes(text));
        const auto file = dir.Path() / "look.bundle";
        // A failed write becomes the error of the returned result, so the caller sees it in its
        // own check on the bundle.
        if (Status s = writer.Write(file); !s) return s;
        return Bundle::LoadFromFile(file);
    }
};

TEST_F(RenderAssetsTest, BundlesCarryShadersFoundByNameWhileTheyLiveAndMaterialsUsingThem) {
    // The material names its shader by the name inside the shader's JSON, Custom/Glow, but its
    // texture by the asset's name in the bundle, wood.
    auto bundle = Pack({{"glow", AssetType::Shader, kGlow},
                        {"wood", AssetType::Texture, ""},
                        {"lamp", AssetType::Material,
                         R"({"shader": "Custom/Glow", "queue": 3100, "keywords": ["_EMISSION"],
                             "colors": {"_Color": [1, 0.5, 0]}, "floats": {"_Glossiness": 0.25},
                             "vectors": {"_Wind": [1, 2]}, "textures": {"_MainTex": "wood"}})"}});
    ASSERT_TRUE(bundle) << bundle.error();
    // Only the material is asked for; the shader and texture it uses have to be brought in by this
    // load.
    auto material = (*bundle)->LoadAsset<Material>("lamp");
    ASSERT_TRUE(material) << material.error();
    const Material& m = **material;
    ASSERT_NE(m.GetShader(), nullptr);
    const Shader& glow = *m.GetShader();
    EXPECT_EQ(glow.Name(), "Custom/Glow");
    EXPECT_EQ(glow.Tag("RenderType"), "Opaque");
    EXPECT_EQ(glow.renderQueue, 2100);
    ASSERT_EQ(glow.passes.size(), 1u);
    EXPECT_EQ(glow.passes[0].blend, BlendMode::Additive);
    EXPECT_EQ(glow.passes[0].cull, CullMode::Off);
    EXPECT_EQ(glow.passes[0].depthTest, DepthTest::Always);
    EXPECT_FALSE(glow.passes[0].depthWrite);
    EXPECT_EQ(glow.PassTag(0, "LightMode"), "Always");
    EXPECT_EQ(glow.PassTag(0, "RenderType"), "Opaque") << "the shader's, under the pass's own";
    // The material's own queue wins over the shader's 2100.
    EXPECT_EQ(m.RenderQueue(), 3100);
    EXPECT_TRUE(m.IsKeywordEnabled("_EMISSION"));
    // Three numbers are enough for a colour, and alpha becomes 1. In a vector the parts left out
    // become 0, as the check on _Wind shows.
    EXPECT_EQ(m.GetColor("_Color"), (Color{1, 0.5f, 0, 1}));
    EXPECT_FLOAT_EQ(m.GetFloat("_Glossiness"), 0.25f);
    EXPECT_EQ(m.GetVector("_Wind"), glm::vec4(1, 2, 0, 0));
    ASSERT_NE(m.GetTexture("_MainTex"), nullptr);
    // This is the red byte of the pixel written by Png, so the texture was really decoded from the
    // bundle.
    EXPECT_EQ(m.GetTexture("_MainTex")->Pixels()[0], 10);

    // Compares addresses: the registry must give the very shader the material uses, not a second
    // copy.
    EXPECT_EQ(Shader::Find("Custom/Glow").get(), &glow);
    // Overwriting the result drops the material and its hold on the shader. The references m and
    // glow must not be used from here on. The bundle is let go last, because Unload is called
    // through it.
    material = Status::Error("let go");
    (*bundle)->Unload(true);
    bundle = Status::Error("let go");
    EXPECT_EQ(Shader::Find("Custom/Glow"), nullptr) << "gone with its bundle";
    EXPECT_NE(Shader::Find("Standard"), nullptr);
}

TEST_F(RenderAssetsTest, WrongTypesFailTheAssetNamingTheKey) {
    struct Case {
        AssetType type;
        const char* json;
        const char* message;
    };
    // Each message is a part of the full error, chosen to name the key at fault. The case with a
    // bad queue also has an empty pass list, and expects the complaint about the queue, so the
    // queue has to be checked first.
    const Case cases[] = {
        {AssetType::Shader, "[1]", "shader 'x': not a JSON object"},
        {AssetType::Shader, R"({"passes": []})", "\"passes\" is not a list of at least one pass"},
        {AssetType::Shader, R"({"queue": "late", "passes": []})",
         "\"queue\" is not a whole number"},
        {AssetType::Shader, R"({"passes": [{"vertex": "v", "fragment": "f", "blend": "soft"}]})",
         "shader 'x', pass 0: \"blend\" is not one of opaque, alpha, premultiplied, additive"},
        {AssetType::Shader, R"({"passes": [{"vertex": "v"}]})",
         "needs \"vertex\" and \"fragment\""},
        {AssetType::Shader, R"({"passes": [{"vertex": "v", "fragment": "f", "zwrite": 1}]})",
         "\"zwrite\" is not true or false"},
        {AssetType::Material, R"({"shader": "Nope"})", "material 'x': no shader named 'Nope'"},
        {AssetType::Material, R"({"colors": {"_Color": "red"}})",
         "\"colors._Color\" is not a colour"},
        {AssetType::Material, R"({"floats": {"_Cutoff": [1]}})",
         "\"floats._Cutoff\" is not a number"},
        {AssetType::Material, R"({"textures": {"_MainTex": "missing"}})",
         "material 'x': texture _MainTex:"},
        {AssetType::Material, R"({"keywords": "_EMISSION"})",
         "\"keywords\" is not a list of texts"},
    };
    for (const Case& c : cases) {
        // Packing does not look into the JSON, so the bundle itself loads well and the error comes
        // only when the asset is asked for.
        auto bundle = Pack({{"x", c.type, c.json}});
        ASSERT_TRUE(bundle) << bundle.error();
        auto asset = (*bundle)->LoadAsset("x");
        ASSERT_FALSE(asset) << c.json;
        EXPECT_NE(asset.error().find(c.message), std::string::npos)
            << c.json << "\n got: " << asset.error();
    }
}

TEST_F(RenderAssetsTest, TheRegistryFindsTheLastRegisteredAndResetKeepsTheBuiltIns) {
    // Takes the name of a built-in shader on purpose, to show that a later registration hides an
    // earlier one.
    auto mine = std::make_shared<Shader>("Standard");
    Shader::Register(mine);
    EXPECT_EQ(Shader::Find("Standard"), mine);
    {
        auto passing = std::make_shared<Shader>("Standard");
        // The registry must not keep this shader alive. When passing goes out of scope its last
        // owner is gone, and the name falls back to mine.
        Shader::RegisterWhileAlive(passing);
        EXPECT_EQ(Shader::Find("Standard"), passing);
    }
    EXPECT_EQ(Shader::Find("Standard"), mine);
    // Drops mine from the registry even though the test still holds it, which also keeps it from
    // answering for Standard in later tests.
    Shader::ResetRegistry();
    ASSERT_NE(Shader::Find("Standard"), nullptr);
    EXPECT_NE(Shader::Find("Standard"), mine);
    EXPECT_FALSE(Shader::Find("Standard")->passes.empty());
}

TEST_F(RenderAssetsTest, SceneFilesConfigureCamerasLightsAndRenderers) {
    World world;
    auto red = std::make_shared<Material>("red", Shader::Find("Unlit/Color"));
    // Stands in for a bundle: it answers for one name and type and gives null for anything else.
    struct Assets : AssetSource {
        std::shared_ptr<Material> material;
        std::shared_ptr<Asset> FindAsset(const std::string& name, AssetType type) override {
            return name == "red" && type == AssetType::Material ? material : nullptr;
        }
    } assets;
    assets.material = red;
    // Enumerations are written as numbers: clear flags 2 is a solid colour and light type 2 a
    // point light. The culling mask 33 is 1 + 32, layers 0 and 5.
    const char* scene = R"({"objects": [
      {"name": "Eye", "tag": "MainCamera", "components": [{"type": "Camera", "fields": {
         "orthographic": true, "orthographicSize": 3, "clearFlags": 2,
         "backgroundColor": "#FF0000FF", "cullingMask": 33, "depth": 2,
         "rect": [0, 0.5, 1, 0.5]}}]},
      {"name": "Sun", "components": [{"type": "Light", "fields": {
         "type": 2, "range": 4, "intensity": 1.5, "cullingMask": -1}}]},
      {"name": "Box", "layer": 5, "components": [{"type": "MeshRenderer", "fields": {
         "sharedMaterials": [{"asset": "red"}]}}]}]})";
    // The asset source is handed in here so that the reference to red in the renderer's list can
    // be resolved during the load.
    auto roots = LoadScene(world, scene, "look.json", &assets);
    ASSERT_TRUE(roots) << roots.error();
    // Finding the camera this way also checks that the object's tag was read from the file.
    Camera* eye = Camera::Main(world);
    ASSERT_NE(eye, nullptr);
    EXPECT_TRUE(eye->orthographic);
    EXPECT_FLOAT_EQ(eye->orthographicSize, 3.f);
    EXPECT_EQ(eye->clearFlags, CameraClearFlags::SolidColor);
    EXPECT_EQ(eye->backgroundColor, (Color{1, 0, 0, 1}));
    EXPECT_EQ(eye->cullingMask, 33u);
    EXPECT_EQ(eye->rect, glm::vec4(0, 0.5f, 1, 0.5f));
    const Light* sun = world.Find("Sun")->GetComponent<Light>();
    EXPECT_EQ(sun->type, LightType::Point);
    // The file's -1 has to arrive as all 32 bits set, every layer, and not be refused or cut to 0.
    EXPECT_EQ(sun->cullingMask, 0xFFFFFFFFu);
    GameObject* box = world.Find("Box");
    EXPECT_EQ(box->Layer(), 5);
    auto* renderer = box->GetComponent<MeshRenderer>();
    ASSERT_EQ(renderer->sharedMaterials.size(), 1u);
    // Without a copy of its own, the renderer must give the shared object itself, so the address
    // is compared.
    EXPECT_EQ(renderer->MaterialFor(0), red.get());
    EXPECT_EQ(renderer->MaterialFor(3), red.get()) << "the last repeats";

    // The renderer's own copy changes only this object.
    Material* own = renderer->material();
    own->SetColor("_Color", {0, 1, 0, 1});
    EXPECT_NE(own, red.get());
    EXPECT_EQ(renderer->MaterialFor(0), own);
    // The shared material still has the default colour, so the green went to the copy alone.
    EXPECT_EQ(red->GetColor("_Color"), Color{});
    EXPECT_EQ(own->Name(), "red (Instance)");
}

}  // namespace
}  // namespace engine
