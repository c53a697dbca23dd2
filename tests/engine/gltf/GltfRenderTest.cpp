// Models as the renderer draws them: a cube covers the area its corners project to, the
// front of a textured face shows its picture upright, and assimp's BoxTextured its logo.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/gltf/Register.h"
#include "engine/input/Screen.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Shader.h"
#include "engine/scene/Template.h"
#include "tests/engine/content/BundleFixtures.h"
#include "tests/engine/gl/RenderFixture.h"
#include "tests/engine/gltf/GltfFixtures.h"
#include "tests/support/TempDir.h"

namespace engine::test {
namespace {

using vireo::test::Rgba;

constexpr int kSize = 256;

class ModelRenderTest : public vireo::test::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        if (HasFatalFailure()) return;
        RegisterGltfAssets();
        Screen::SetSize(kSize, kSize);
        camera->orthographic = false;
        camera->fieldOfView = 50.f;
        RenderSettingsValue light;  // flat white ambient: unlit faces show their albedo
        light.ambientSkyColor = {1, 1, 1, 1};
        RenderSettings::Set(light);
    }
    // The model loaded from the files and instantiated into the scene.
    GameObject* Place(const Files& files, const std::string& name) {
        auto bundle = PackBundle(*world, dir.Path(), files);
        if (!bundle) return nullptr;
        auto model = bundle->LoadAsset<ModelAsset>(name);
        EXPECT_TRUE(model) << model.error();
        if (!model) return nullptr;
        model_ = *model;
        return Instantiate(*model_->Template()->Root());
    }
    // Pixels that are not the clear colour (blue).
    static int Covered(const Picture& p) {
        int n = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (!vireo::test::Near(At(p, x, y), {0, 0, 255, 255}, 3)) ++n;
        return n;
    }
    // Where a world point lands on the screen, in pixels from the bottom-left, through the
    // camera's matrices.
    glm::vec2 Project(glm::vec3 world) const {
        const glm::vec4 clip =
            camera->ProjectionMatrix() * camera->WorldToCameraMatrix() * glm::vec4(world, 1.f);
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        return (ndc * 0.5f + 0.5f) * static_cast<float>(kSize);
    }

    vireo::test::TempDir dir;
    std::shared_ptr<ModelAsset> model_;
};

// The area of the convex hull of the points (Andrew's monotone chain, then the shoelace).
double HullArea(std::vector<glm::dvec2> p) {
    std::sort(p.begin(), p.end(),
              [](auto a, auto b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    auto cross = [](glm::dvec2 o, glm::dvec2 a, glm::dvec2 b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::vector<glm::dvec2> hull(2 * p.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p[i]) <= 0) --k;
        hull[k++] = p[i];
    }
    for (std::size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], p[i - 1]) <= 0) --k;
        hull[k++] = p[i - 1];
    }
    hull.resize(k - 1);
    double area = 0;
    for (std::size_t i = 0; i < hull.size(); ++i) {
        const glm::dvec2 a = hull[i], b = hull[(i + 1) % hull.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return std::abs(area) / 2;
}

TEST_F(ModelRenderTest, CubeCoversItsProjectedSilhouette) {
    GameObject* root = Place({{"cube.glb", CubeDoc().Glb()}}, "cube.glb");
    ASSERT_NE(root, nullptr);
    // The node sits at glTF (1, 2, 3), the engine's (1, 2, -3) below the root: turn the root
    // so that three faces show and bring the cube to 3.5 units in front of the camera.
    const glm::quat turn = EulerDegreesToQuat({25.f, 40.f, 10.f});
    root->GetTransform().SetRotation(turn);
    root->GetTransform().SetPosition(glm::vec3(0.2f, 0.1f, -1.5f) - turn * glm::vec3(1, 2, -3));
    GameObject* sun = world->CreateObject("Sun");
    sun->GetTransform().SetRotation(EulerDegreesToQuat({50.f, -30.f, 0.f}));
    sun->AddComponent<Light>();
    RenderSettingsValue dim;
    dim.ambientSkyColor = {0.2f, 0.2f, 0.2f, 1};
    RenderSettings::Set(dim);
    const Picture frame = Render();
    WritePng(frame, "/tmp/vireo-gltf-cube.png");

    Transform& cube = root->GetTransform().GetChild(0)->GetGameObject().GetTransform();
    std::vector<glm::dvec2> corners;
    for (float x : {-0.5f, 0.5f})
        for (float y : {-0.5f, 0.5f})
            for (float z : {-0.5f, 0.5f})
                corners.emplace_back(Project(cube.TransformPoint({x, y, z})));
    const double expected = HullArea(corners);
    ASSERT_GT(expected, 2000.0) << "the cube should fill a good part of the frame";
    const int covered = Covered(frame);
    EXPECT_NEAR(covered, expected, expected * 0.01);
    std::cout << "covered " << covered << " pixels, projected " << expected << "\n";
}

TEST_F(ModelRenderTest, TexturedFrontFaceShowsItsPictureUpright) {
    // A picture of four quadrants on the cube seen face on: glTF's +Z face, which looks at
    // glTF's viewer and so at the engine's camera on -Z.
    const Bytes quadrants = [] {
        Bytes rgba;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) {
                const std::uint8_t c[2][2][3] = {{{255, 0, 0}, {0, 255, 0}},  // top: red, green
                                                 {{255, 255, 0}, {255, 255, 255}}};
                rgba.insert(rgba.end(), {c[y][x][0], c[y][x][1], c[y][x][2], 255});
            }
        return rgba;
    }();
    GltfDoc doc = CubeDoc();
    doc.json["nodes"][0].erase("rotation");
    doc.json["images"] = {{{"uri", "quadrants.png"}}};
    doc.json["samplers"] = {{{"magFilter", 9728}, {"minFilter", 9728}}};
    doc.json["textures"] = {{{"source", 0}, {"sampler", 0}}};
    doc.json["materials"][0]["pbrMetallicRoughness"] = {
        {"baseColorTexture", {{"index", 0}}}, {"metallicFactor", 0.0}, {"roughnessFactor", 1.0}};
    GameObject* root =
        Place({{"q.glb", doc.Glb()}, {"quadrants.png", EncodePng(2, 2, quadrants)}}, "q.glb");
    ASSERT_NE(root, nullptr);
    root->GetTransform().SetPosition({-1.f, -2.f, 4.f});  // the cube at (0, 0, 1)
    Picture frame = Render();
    WritePng(frame, "/tmp/vireo-gltf-quadrants.png");
    const glm::vec2 c = Project({0, 0, 0.5f});  // the front face's centre
    const int d = 20;
    auto at = [&](int dx, int dy) {
        return At(frame, static_cast<int>(c.x) + dx, static_cast<int>(c.y) + dy);
    };
    EXPECT_TRUE(vireo::test::Near(at(-d, d), {255, 0, 0, 255}, 8)) << "top left";
    EXPECT_TRUE(vireo::test::Near(at(d, d), {0, 255, 0, 255}, 8)) << "top right";
    EXPECT_TRUE(vireo::test::Near(at(-d, -d), {255, 255, 0, 255}, 8)) << "bottom left";
    EXPECT_TRUE(vireo::test::Near(at(d, -d), {255, 255, 255, 255}, 8)) << "bottom right";

    // KHR_texture_transform: half the picture's width and height from its top right corner
    // (glTF's u 0.5..1, v 0..0.5) covers the face: all green.
    doc.json["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"]["extensions"] = {
        {"KHR_texture_transform", {{"offset", {0.5, 0.0}}, {"scale", {0.5, 0.5}}}}};
    world->DestroyImmediate(root);
    root = Place({{"q.glb", doc.Glb()}, {"quadrants.png", EncodePng(2, 2, quadrants)}}, "q.glb");
    ASSERT_NE(root, nullptr);
    root->GetTransform().SetPosition({-1.f, -2.f, 4.f});
    frame = Render();
    for (int dx : {-d, d})
        for (int dy : {-d, d})
            EXPECT_TRUE(vireo::test::Near(at(dx, dy), {0, 255, 0, 255}, 8)) << dx << ", " << dy;
}

TEST_F(ModelRenderTest, BoxTexturedShowsItsLogo) {
    if (!std::filesystem::exists("/usr/share/assimp/models/glTF2/BoxTextured-glTF"))
        GTEST_SKIP() << "assimp-testmodels is not installed";
    std::string name;
    const Files files = AssimpFolder("glTF2/BoxTextured-glTF/BoxTextured.gltf", name);
    GameObject* root = Place(files, name);
    ASSERT_NE(root, nullptr);
    root->GetTransform().SetPosition({0.f, 0.f, 0.f});
    const Picture frame = Render();
    WritePng(frame, "/tmp/vireo-gltf-boxtextured.png");
    // The logo: sky blue above, green below, white between.
    const glm::vec2 c = Project({0, 0, -0.5f});
    auto at = [&](int dx, int dy) {
        return At(frame, static_cast<int>(c.x) + dx, static_cast<int>(c.y) + dy);
    };
    const Rgba sky = at(-10, 25), ground = at(0, -25);
    EXPECT_GT(sky.b, sky.r + 40) << "sky " << sky.r << " " << sky.g << " " << sky.b;
    EXPECT_GT(ground.g, ground.b + 40)
        << "ground " << ground.r << " " << ground.g << " " << ground.b;
}

}  // namespace
}  // namespace engine::test
