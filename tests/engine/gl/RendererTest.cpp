// The renderer's pixels, read back and checked as properties: colours inside and outside
// known rectangles, computed blends, brighter and darker sides.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/gl/CanvasPass.h"
#include "engine/gl/HeadlessSurface.h"
#include "engine/input/Screen.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "tests/engine/gl/RenderFixture.h"

namespace vireo::test {
namespace {

using RendererTest = RenderFixture;

// Small scenes are built in the fixture's world, drawn by Render(), and single pixels of the
// returned picture are compared with colours worked out by hand. The fixture's view is 64 x 64 and
// orthographic with half-height 1, so a world unit is 32 pixels, the origin falls on (32, 32), row
// 0 is the bottom and the background is blue. Pixel numbers below follow from that unless a test
// changes the camera or screen. Some tests rebuild the fixture between cases, others alter one
// scene and render again. The last tests also replace the renderer's surface, hook in a canvas
// pass, or run without the fixture.
const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

TEST_F(RendererTest, DrawsAnUnlitQuadInsideItsRectangleAndTheClearColourAround) {
    // A quad of 1 x 0.5 centred on (0.25, -0.25): pixels x 24..56, y 16..32.
    AddMesh(engine::Mesh::Quad(), ColorMaterial("Unlit/Color", {1, 0, 0, 1}), {0.25f, -0.25f, 0},
            {1.f, 0.5f, 1.f});
    const engine::Picture frame = Render();
    ASSERT_EQ(frame.width, 64);
    ASSERT_EQ(frame.height, 64);
    // The high edges are exclusive: 55 and 31 are the last pixels covered, so these four corners
    // and the centre pin the rectangle from inside.
    for (auto [x, y] : {std::pair{24, 16}, {55, 16}, {24, 31}, {55, 31}, {40, 24}})
        EXPECT_TRUE(Near(At(frame, x, y), kRed)) << x << "," << y;
    // The first pixels beyond the left, right, bottom and top edges, then two corners of the
    // frame. A shift or scaling error of one pixel fails either here or in the loop above.
    for (auto [x, y] : {std::pair{23, 24}, {56, 24}, {40, 15}, {40, 32}, {0, 0}, {63, 63}})
        EXPECT_TRUE(Near(At(frame, x, y), kBlue)) << x << "," << y;
}

TEST_F(RendererTest, HeadlessRunsDrawOnlyWhenAskedAndTheFrameFollowsTheScreenSize) {
    AddMesh(engine::Mesh::Quad(), ColorMaterial("Unlit/Color", {1, 0, 0, 1}), {0, 0, 0});
    // This has to come before the first Render(), because afterwards there would be a frame to
    // read and the check below would prove nothing.
    world->RunFrames(3, 1 / 60.0);
    EXPECT_FALSE(renderer->ReadFrame()) << "a headless frame step draws nothing";
    EXPECT_EQ(Render().width, 64);
    // The new size is picked up by the next Render() with no other call; the renderer is not
    // rebuilt.
    engine::Screen::SetSize(80, 40);
    const engine::Picture wide = Render();
    ASSERT_EQ(wide.width, 80);
    ASSERT_EQ(wide.height, 40);
    // Half-height 1 over 40 pixels: the unit quad is 20 pixels square in the middle.
    EXPECT_TRUE(Near(At(wide, 40, 20), kRed));
    // The quad covers x 30..50, so 29 is the first pixel outside on the left and 51 lies just past
    // the right edge. A picture merely stretched from the square view would make the quad 40
    // pixels wide and turn both red.
    EXPECT_TRUE(Near(At(wide, 29, 20), kBlue));
    EXPECT_TRUE(Near(At(wide, 51, 20), kBlue));
}

TEST_F(RendererTest, ANearerQuadHidesAFartherOneWhateverTheOrder) {
    for (bool nearFirst : {true, false}) {
        // Each order needs an empty world, so the fixture is torn down and set up by hand. The
        // pairs stay balanced, since the framework's own SetUp ran before the body and its
        // TearDown runs after it.
        TearDown();
        SetUp();
        auto nearQuad = [&] {
            AddMesh(engine::Mesh::Quad(), ColorMaterial("Unlit/Color", {1, 0, 0, 1}), {0, 0, 1});
        };
        // The near quad covers x 16..48 and this one x 24..56. Column 40 is therefore in both and
        // column 52 in the far one only. The view is orthographic, so the greater distance does
        // not shrink it.
        auto farQuad = [&] {
            AddMesh(engine::Mesh::Quad(), ColorMaterial("Unlit/Color", {0, 1, 0, 1}), {0.25f, 0, 2},
                    glm::vec3(1.f));
        };
        if (nearFirst)
            nearQuad(), farQuad();
        else
            farQuad(), nearQuad();
        // With depth testing the creation order must not matter. If the later draw simply won, the
        // overlap would be green when the near quad is created first.
        const engine::Picture frame = Render();
        EXPECT_TRUE(Near(At(frame, 40, 32), kRed)) << "overlap, near first: " << nearFirst;
        EXPECT_TRUE(Near(At(frame, 52, 32), kGreen)) << "far only, near first: " << nearFirst;
    }
}

TEST_F(RendererTest, TransparentObjectsBlendBackToFront) {
    // Created nearest first: drawn farthest first all the same. Green at half over blue,
    // then red at half over that.
    AddMesh(engine::Mesh::Quad(), ColorMaterial("Unlit/Transparent", {1, 0, 0, 0.5f}), {0, 0, 1});
    // Covers x 24..56 against 16..48 for the red one, which leaves a strip of each colour alone on
    // either side of the overlap.
    AddMesh(engine::Mesh::Quad(), ColorMaterial("Unlit/Transparent", {0, 1, 0, 0.5f}),
            {0.25f, 0, 2});
    // White and opaque, behind both, at x 16..32 and y 32..48. It is created last, yet has to be
    // in the frame before the transparent quads blend over it.
    AddMesh(engine::Mesh::Quad(), ColorMaterial("Unlit/Color", {1, 1, 1, 1}), {-0.25f, 0.25f, 3},
            {0.5f, 0.5f, 1.f});
    const engine::Picture frame = Render();
    // Blue (0, 0, 255) under half green gives (0, 128, 128), and half red over that gives (128,
    // 64, 64). The opposite order would end at (64, 128, 64), so this pixel tells the two apart.
    EXPECT_TRUE(Near(At(frame, 40, 24), {128, 64, 64, 255}));  // both over the background
    EXPECT_TRUE(Near(At(frame, 52, 32), {0, 128, 128, 255}));  // green only
    EXPECT_TRUE(Near(At(frame, 20, 20), {128, 0, 128, 255}));  // red only
    // An opaque object behind a transparent one shows through it.
    EXPECT_TRUE(Near(At(frame, 20, 44), {255, 128, 128, 255}));
}

TEST_F(RendererTest, TexturesShowUprightAndTintedWithVertexColours) {
    // 2 x 2, rows from the top: red, green / blue, white.
    auto texture = std::make_shared<engine::Texture>(
        "checker", 2, 2,
        std::vector<std::uint8_t>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255,
                                  255});
    // Point filtering keeps each quarter of the screen one flat texel colour; blending between
    // texels would tint the sampled pixels.
    texture->filter = engine::TextureFilter::Point;
    auto material = ColorMaterial("Unlit/Texture", {1, 1, 1, 1});
    material->SetTexture("_MainTex", texture);
    AddMesh(engine::Mesh::Quad(), material, {0, 0, 0}, glm::vec3(2.f));  // the whole screen
    engine::Picture frame = Render();
    // Row 48 is in the upper half because the picture's rows count from the bottom, whereas the
    // texture's data starts with its top row. Red here shows that the two conventions are
    // reconciled.
    EXPECT_TRUE(Near(At(frame, 16, 48), kRed));  // top left
    EXPECT_TRUE(Near(At(frame, 48, 48), kGreen));
    EXPECT_TRUE(Near(At(frame, 16, 16), kBlue));
    EXPECT_TRUE(Near(At(frame, 48, 16), {255, 255, 255, 255}));

    // New pixels are uploaded again; vertex colours multiply.
    texture->SetPixels(1, 1, {255, 255, 255, 255});
    auto mesh = engine::Mesh::Quad();
    // One colour per vertex, and the quad has four. White texel times green gives green, which
    // both samples below expect, although the first was red and the second white before.
    mesh->colors.assign(4, {0.f, 1.f, 0.f, 1.f});
    mesh->MarkChanged();
    world->Find("Quad")->GetComponent<engine::MeshFilter>()->mesh = mesh;
    frame = Render();
    EXPECT_TRUE(Near(At(frame, 16, 48), kGreen));
    EXPECT_TRUE(Near(At(frame, 48, 16), kGreen));
}

// Turned by 45 degrees, the cube points a vertical edge at the camera, at x 0. Columns 24 and 40
// then sit on the faces to the left and right of that edge.
TEST_F(RendererTest, ALitCubeIsBrighterOnTheSideFacingTheLight) {
    auto material = ColorMaterial("Standard", {1, 1, 1, 1});
    material->SetFloat("_Glossiness", 0.f);
    engine::GameObject* cube = AddMesh(engine::Mesh::Cube(), material, {0, 0, 0}, glm::vec3(1.2f));
    cube->GetTransform().SetEulerAngles({0, 45, 0});
    engine::GameObject* sun = world->CreateObject("Sun");
    auto* light = sun->AddComponent<engine::Light>();
    light->type = engine::LightType::Directional;
    // Along the face normals of the two faces the camera sees, one light at a time.
    int brighter[2] = {};
    for (int i = 0; i < 2; ++i) {
        // An unrotated light shines along +Z. At 45 degrees it travels towards +X and +Z and meets
        // the left face head on while running parallel to the right one; at -45 degrees the roles
        // swap.
        sun->GetTransform().SetEulerAngles({0, i == 0 ? 45.f : -45.f, 0});
        const engine::Picture frame = Render();
        const Rgba left = At(frame, 24, 32), right = At(frame, 40, 32);
        // Positive when the left face is brighter. The checks need a gap above 100 in both rounds
        // and a negative product, meaning opposite signs, so they do not depend on which yaw
        // lights which side.
        brighter[i] = left.r - right.r;
    }
    EXPECT_GT(std::abs(brighter[0]), 100);
    EXPECT_GT(std::abs(brighter[1]), 100);
    EXPECT_LT(brighter[0] * brighter[1], 0) << "turning the light changes the lit side";

    // The same cube in perspective under a sky, a red point light and a glass pane, to look at.
    engine::Screen::SetSize(320, 240);
    camera->orthographic = false;
    camera->GetTransform().SetPosition({0, 1.2f, -3.5f});
    camera->GetTransform().SetEulerAngles({18, 0, 0});
    auto sky = std::make_shared<engine::Material>("sky", engine::Shader::Find("Skybox/Gradient"));
    sky->SetColor("_SkyColor", {0.2f, 0.4f, 0.9f, 1});
    sky->SetColor("_HorizonColor", {0.9f, 0.9f, 0.8f, 1});
    sky->SetColor("_GroundColor", {0.3f, 0.25f, 0.2f, 1});
    engine::RenderSettingsValue settings;
    settings.skybox = sky;
    engine::RenderSettings::Set(settings);
    // Together with the material in the render settings this puts the gradient behind the scene in
    // place of the flat background colour.
    camera->clearFlags = engine::CameraClearFlags::Skybox;
    sun->GetTransform().SetEulerAngles({50, 30, 0});
    engine::GameObject* bulb = world->CreateObject("Bulb");
    bulb->GetTransform().SetPosition({1.2f, 0.2f, -1.f});
    auto* red = bulb->AddComponent<engine::Light>();
    red->type = engine::LightType::Point;
    red->color = {1, 0.2f, 0.2f, 1};
    red->range = 3.f;
    red->intensity = 2.f;
    material->SetFloat("_Glossiness", 0.7f);
    AddMesh(engine::Mesh::Quad(), ColorMaterial("Standard/Transparent", {0.3f, 1, 0.4f, 0.4f}),
            {-0.9f, 0.3f, -1.2f}, glm::vec3(1.2f));
    WritePng(Render(), "/tmp/vireo-scene.png");
}

TEST_F(RendererTest, ANormalMapTurnsTheSurfaceTowardsItsLight) {
    engine::RenderSettingsValue settings;
    // Black ambient leaves the directional light as the sole source, so an unlit surface reads
    // close to 0 and the limit of 10 is meaningful.
    settings.ambientSkyColor = {0, 0, 0, 1};
    engine::RenderSettings::Set(settings);
    engine::GameObject* sun = world->CreateObject("Sun");
    sun->AddComponent<engine::Light>()->type = engine::LightType::Directional;
    // The quad faces the camera, along -Z, so this light only grazes it and its plain normal
    // receives nothing. Brightness can come only from a normal bent by the map.
    sun->GetTransform().SetEulerAngles({0, -90, 0});  // shining along -X: from the right
    struct Case {
        const char* what;
        // A channel maps from 0..255 to -1..1, so 255 gives x = 1 and 0 gives x = -1. The 128 in
        // the other two channels is nearly 0, which lays the normal almost flat along the X axis.
        std::uint8_t red;  // the map's x: 255 leans the normal right (+X), 0 left
        bool keyword;
        bool lit;
    };
    for (const Case& c : {Case{"leaning right", 255, true, true},
                          {"leaning left", 0, true, false},
                          Case{"a map without its keyword", 255, false, false}}) {
        auto material = ColorMaterial("Standard", {1, 1, 1, 1});
        material->SetTexture("_BumpMap",
                             std::make_shared<engine::Texture>(
                                 "bump", 1, 1, std::vector<std::uint8_t>{c.red, 128, 128, 255}));
        // The third case uses the same texture as the first but leaves the keyword off, so it
        // shows that assigning a map is not enough to switch normal mapping on.
        if (c.keyword) material->EnableKeyword("_NORMALMAP");
        // The previous quad would otherwise stay in the same plane as the new one. It must be gone
        // before AddMesh, and in the first round there is none to find.
        if (engine::GameObject* old = world->Find("Quad")) world->DestroyImmediate(old);
        AddMesh(engine::Mesh::Quad(), material, {0, 0, 0});
        const int red = At(Render(), 32, 32).r;
        if (c.lit)
            EXPECT_GT(red, 150) << c.what;
        else
            EXPECT_LT(red, 10) << c.what;
    }
}

TEST_F(RendererTest, APointLightReachesOnlyItsRange) {
    engine::RenderSettingsValue settings;
    settings.ambientSkyColor = {0.2f, 0.2f, 0.2f, 1};
    engine::RenderSettings::Set(settings);
    auto material = ColorMaterial("Standard", {1, 1, 1, 1});
    AddMesh(engine::Mesh::Quad(), material, {0, 0, 0}, glm::vec3(2.f));
    // Measured before any light exists, so it serves as the baseline for the later comparisons. An
    // ambient of 0.2 on white gives 0.2 x 255 = 51.
    const int ambient = At(Render(), 32, 32).r;
    EXPECT_NEAR(ambient, 51, 2);

    engine::GameObject* bulb = world->CreateObject("Bulb");
    // Just in front of the quad's left edge. Column 2 is about 0.3 from the light, well inside the
    // range of 1, while column 40 is at x 0.27 and so about 1.3 away.
    bulb->GetTransform().SetPosition({-1, 0, -0.3f});
    auto* light = bulb->AddComponent<engine::Light>();
    light->type = engine::LightType::Point;
    light->range = 1.f;
    light->intensity = 2.f;
    const engine::Picture frame = Render();
    EXPECT_GT(At(frame, 2, 32).r, ambient + 60) << "near the light";
    EXPECT_NEAR(At(frame, 40, 32).r, ambient, 2) << "beyond its range";
    EXPECT_NEAR(At(frame, 2, 63).r, At(frame, 2, 0).r, 2) << "symmetric about the light";

    // A spot light of 30 degrees from 2 in front: a circle of radius 2 tan 15 = 0.54 lit.
    light->type = engine::LightType::Spot;
    // The light moves back to 2 units from the quad, so the earlier range of 1 would no longer
    // reach it.
    light->range = 5.f;
    light->spotAngle = 30.f;
    bulb->GetTransform().SetPosition({0, 0, -2});
    const engine::Picture spot = Render();
    EXPECT_GT(At(spot, 32, 32).r, ambient + 60) << "inside the cone";
    EXPECT_NEAR(At(spot, 32 + 26, 32).r, ambient, 2) << "outside the cone (0.8 from its axis)";
    EXPECT_NEAR(At(spot, 32, 32 + 26).r, ambient, 2);
}

TEST_F(RendererTest, MaterialsShowTheirKeywordsCutoffsAndAmbient) {
    auto pixel = [](std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
        return std::make_shared<engine::Texture>("pixel", 1, 1,
                                                 std::vector<std::uint8_t>{r, g, b, a});
    };
    struct Case {
        const char* what;
        // A factory rather than a finished material: the loop calls it after rebuilding the
        // fixture, so each material is made for the world that draws it.
        std::function<std::shared_ptr<engine::Material>()> make;
        Rgba expected;
    };
    const Case cases[] = {
        {"emission on a black surface",
         [] {
             // A black base reflects no ambient light, so whatever colour appears is emission. The
             // next case sets the same emission colour without the keyword and must stay black.
             auto m = ColorMaterial("Standard", {0, 0, 0, 1});
             m->EnableKeyword("_EMISSION");
             m->SetColor("_EmissionColor", {0, 1, 0, 1});
             return m;
         },
         kGreen},
        {"emission colour without its keyword",
         [] {
             auto m = ColorMaterial("Standard", {0, 0, 0, 1});
             m->SetColor("_EmissionColor", {0, 1, 0, 1});
             return m;
         },
         {0, 0, 0, 255}},
        {"cut out below the cutoff",
         [&] {
             auto m = ColorMaterial("Unlit/Transparent Cutout", {1, 0, 0, 1});
             // Alpha 50 is 50 / 255 = 0.2, under the cutoff of 0.5, so the fragment is dropped and
             // the blue background remains.
             m->SetTexture("_MainTex", pixel(255, 255, 255, 50));
             m->SetFloat("_Cutoff", 0.5f);
             return m;
         },
         kBlue},
        {"kept above the cutoff",
         [&] {
             auto m = ColorMaterial("Standard/Cutout", {0, 0, 0, 1});
             // Alpha 200 is 0.78, above the cutoff, so the quad stays and its black base colour
             // hides the blue.
             m->SetTexture("_MainTex", pixel(255, 255, 255, 200));
             m->SetFloat("_Cutoff", 0.5f);
             return m;
         },
         {0, 0, 0, 255}},
        {"the camera's picture behind everything",
         [&] {
             // The mesh drawn with this shader covers only pixels 24..40, which is enough for the
             // loop's centre sample; the corner sample after the loop shows that it fills more
             // than that.
             auto m = ColorMaterial("Vireo/CameraBackground", {1, 1, 1, 1});
             m->SetTexture("_MainTex", pixel(255, 255, 0, 255));
             return m;
         },
         {255, 255, 0, 255}},
    };
    for (const Case& c : cases) {
        // A fresh world per case keeps earlier quads from covering the centre. Nothing is torn
        // down after the last case, so its camera background is still in the scene for the checks
        // that follow the loop.
        TearDown();
        SetUp();
        AddMesh(engine::Mesh::Quad(), c.make(), {0, 0, 0}, glm::vec3(0.5f));
        const engine::Picture frame = Render();
        EXPECT_TRUE(Near(At(frame, 32, 32), c.expected)) << c.what;
    }
    // The background fills the viewport, under what is in front of it.
    AddMesh(engine::Mesh::Quad(), ColorMaterial("Unlit/Color", {0, 1, 0, 1}), {0, 0, 1},
            glm::vec3(0.25f));
    // The green quad is at z 1, farther away than the background's own object at z 0, and still
    // has to appear over it. The background therefore cannot take part in depth testing at its
    // object's position.
    const engine::Picture frame = Render();
    EXPECT_TRUE(Near(At(frame, 2, 2), {255, 255, 0, 255}));
    EXPECT_TRUE(Near(At(frame, 32, 32), kGreen));

    // Trilight ambient: a face looking up takes the sky's colour, one looking sideways the
    // equator's.
    engine::RenderSettingsValue settings;
    settings.ambientMode = engine::AmbientMode::Trilight;
    settings.ambientSkyColor = {0, 0, 1, 1};
    settings.ambientEquatorColor = {1, 0, 0, 1};
    settings.ambientGroundColor = {0, 1, 0, 1};
    // The fixture is rebuilt after this call, so the checks below rely on the render settings
    // outliving TearDown and SetUp.
    engine::RenderSettings::Set(settings);
    TearDown();
    SetUp();
    engine::GameObject* up = AddMesh(engine::Mesh::Quad(), ColorMaterial("Standard", {1, 1, 1, 1}),
                                     {-0.5f, 0, 0}, glm::vec3(0.5f));
    // The quad's visible side looks along -Z; a pitch of 90 degrees turns it to +Y, towards the
    // sky colour.
    up->GetTransform().SetEulerAngles({90, 0, 0});
    AddMesh(engine::Mesh::Quad(), ColorMaterial("Standard", {1, 1, 1, 1}), {0.5f, 0, 0},
            glm::vec3(0.5f));
    // Seen from straight ahead the upward quad would be edge-on and invisible. From 3 up and 3
    // back, a 45 degree pitch aims at the origin, so both quads show, shortened vertically, with
    // their centres still at columns 16 and 48.
    camera->GetTransform().SetPosition({0, 3, -3});
    camera->GetTransform().SetEulerAngles({45, 0, 0});
    const engine::Picture lit = Render();
    const Rgba facingUp = At(lit, 16, 32), facingCamera = At(lit, 48, 32);
    EXPECT_GT(facingUp.b, 150) << "sky above";
    EXPECT_LT(facingUp.r, 100);
    EXPECT_GT(facingCamera.r, 150) << "equator sideways";
    EXPECT_LT(facingCamera.b, 100);
}

TEST_F(RendererTest, CamerasDrawInDepthOrderWithTheirCullingMasks) {
    engine::GameObject* left =
        AddMesh(engine::Mesh::Quad(), ColorMaterial("Unlit/Color", {1, 0, 0, 1}), {-0.5f, 0, 0});
    engine::GameObject* right =
        AddMesh(engine::Mesh::Quad(), ColorMaterial("Unlit/Color", {0, 1, 0, 1}), {0.5f, 0, 0});
    // The masks hold one bit per layer. This quad is on layer 5 and the other stays on layer 0, so
    // at first each camera sees exactly one of them.
    right->SetLayer(5);
    camera->cullingMask = 1u << 0;
    engine::GameObject* eye = world->CreateObject("Overlay camera");
    eye->GetTransform().SetPosition({0, 0, -5});
    auto* second = eye->AddComponent<engine::Camera>();
    second->orthographic = true;
    second->orthographicSize = 1.f;
    second->cullingMask = 1u << 5;
    second->clearFlags = engine::CameraClearFlags::Depth;

    struct Case {
        float depth;
        engine::CameraClearFlags clear;
        Rgba expectRight;
    };
    // At depth 1 the second camera draws last and clears only depth, adding green to the first
    // camera's picture. At -1 it draws first, and the first camera's clear then wipes its green,
    // leaving blue on the right.
    for (const Case& c : {Case{1.f, engine::CameraClearFlags::Depth, kGreen},
                          Case{-1.f, engine::CameraClearFlags::SolidColor, kBlue}}) {
        second->depth = c.depth;
        second->clearFlags = c.clear;
        const engine::Picture frame = Render();
        EXPECT_TRUE(Near(At(frame, 16, 32), kRed)) << c.depth;
        EXPECT_TRUE(Near(At(frame, 48, 32), c.expectRight)) << c.depth;
    }
    // A viewport rectangle: the second camera over the top-right quarter only, drawing both.
    second->depth = 1.f;
    second->cullingMask = ~0u;
    second->clearFlags = engine::CameraClearFlags::SolidColor;
    second->backgroundColor = {1, 1, 0, 1};
    // Given as fractions of the frame: left, bottom, width and height, so pixels 32..64 both ways.
    // Two world units of height now share 32 pixels.
    second->rect = {0.5f, 0.5f, 0.5f, 0.5f};
    left->GetTransform().SetPosition({0, 0, 0});
    const engine::Picture frame = Render();
    // That camera sees the world at 16 pixels a unit around (48, 48).
    EXPECT_TRUE(Near(At(frame, 44, 44), kRed));
    // Column 52 is x 0.28 in that view, inside both quads, which also share z 0. The check expects
    // the tie to go to the green one.
    EXPECT_TRUE(Near(At(frame, 52, 48), kGreen)) << "its mask takes layer 5";
    EXPECT_TRUE(Near(At(frame, 33, 33), {255, 255, 0, 255}));
    EXPECT_TRUE(Near(At(frame, 62, 62), {255, 255, 0, 255}));
    // The first camera below and left of it.
    EXPECT_TRUE(Near(At(frame, 20, 32), kRed));
    // Blue because the first camera's mask excludes the quad on layer 5, and row 16 lies below the
    // second camera's rectangle.
    EXPECT_TRUE(Near(At(frame, 48, 16), kBlue));
}

TEST_F(RendererTest, AShaderThatFailsIsDrawnMagentaAndNamedInTheLog) {
    auto broken = std::make_shared<engine::Shader>("Custom/Broken");
    broken->passes.push_back({});
    broken->passes[0].name = "Shiny";
    broken->passes[0].vertexSource =
        "void main() { gl_Position = _MatrixVP * _ObjectToWorld * vec4(in_Position, 1.0); }";
    broken->passes[0].fragmentSource = "void main() { out_Color = vec4(undefinedThing); }";
    // The capture must exist before the first Render(), since the failure is reported once and
    // later frames add no message.
    engine::LogCapture log;
    AddMesh(engine::Mesh::Quad(), std::make_shared<engine::Material>("m", broken), {0, 0, 0});
    for (int frame = 0; frame < 2; ++frame) {
        const engine::Picture picture = Render();
        EXPECT_TRUE(Near(At(picture, 32, 32), {255, 0, 255, 255}));
        EXPECT_TRUE(Near(At(picture, 4, 4), kBlue));
    }
    EXPECT_EQ(log.Count("Shader 'Custom/Broken', pass 'Shiny': the fragment shader does not "
                        "compile"),
              1);
    EXPECT_TRUE(log.Contains("undefinedThing")) << "the compiler's message";
}

TEST_F(RendererTest, ReplacementShadersDrawEveryObjectOrThoseWithTheTag) {
    auto replacement = std::make_shared<engine::Shader>("Custom/Replacement");
    for (auto [type, colour] : {std::pair{"Opaque", "vec4(0.0, 1.0, 0.0, 1.0)"},
                                {"Transparent", "vec4(1.0, 1.0, 0.0, 1.0)"}}) {
        engine::ShaderPass pass;
        // The source uses _MatrixVP, _ObjectToWorld and in_Position without declaring them, so the
        // renderer has to supply those declarations.
        pass.vertexSource =
            "void main() { gl_Position = _MatrixVP * _ObjectToWorld * vec4(in_Position, 1.0); }";
        pass.fragmentSource = std::string("void main() { out_Color = ") + colour + "; }";
        pass.tags["RenderType"] = type;
        // The order matters later: with Opaque first and Transparent second, the yellow pass is
        // the last one drawn when all passes apply.
        replacement->passes.push_back(pass);
    }
    auto untagged = std::make_shared<engine::Shader>("Custom/Untagged");
    // Copies the passes alone, so the shader draws like the built-in one but carries no RenderType
    // tag for the replacement to match.
    untagged->passes = engine::Shader::Find("Unlit/Color")->passes;
    AddMesh(engine::Mesh::Quad(), ColorMaterial("Unlit/Color", {1, 0, 0, 1}), {-0.5f, 0.5f, 0});
    AddMesh(engine::Mesh::Quad(), ColorMaterial("Unlit/Transparent", {1, 0, 0, 1}),
            {0.5f, 0.5f, 0});
    AddMesh(engine::Mesh::Quad(), std::make_shared<engine::Material>("plain", untagged),
            {0, -0.5f, 0});

    // For each object, the tag's value on its own shader selects the replacement pass with the
    // same value. An object without the tag has no match and is left out.
    camera->SetReplacementShader(replacement, "RenderType");
    engine::Picture frame = Render();
    EXPECT_TRUE(Near(At(frame, 16, 48), kGreen)) << "an opaque object: the Opaque pass";
    EXPECT_TRUE(Near(At(frame, 48, 48), {255, 255, 0, 255})) << "the Transparent pass";
    EXPECT_TRUE(Near(At(frame, 32, 16), kBlue)) << "no tag: not drawn";

    camera->SetReplacementShader(replacement, "");
    frame = Render();
    // Every pass for every object: the last (yellow) wins on each.
    for (auto [x, y] : {std::pair{16, 48}, {48, 48}, {32, 16}})
        EXPECT_TRUE(Near(At(frame, x, y), {255, 255, 0, 255})) << x << "," << y;

    // The material "plain" sets no colour, so it falls back to white; the replacement leaves no
    // trace on the materials themselves.
    camera->ResetReplacementShader();
    EXPECT_TRUE(Near(At(Render(), 32, 16), {255, 255, 255, 255})) << "its own (white) again";
}

TEST_F(RendererTest, SkyboxAndFogComeFromTheRenderSettings) {
    auto sky = std::make_shared<engine::Material>("sky", engine::Shader::Find("Skybox/Gradient"));
    sky->SetColor("_SkyColor", {0, 0, 1, 1});
    sky->SetColor("_HorizonColor", {1, 1, 1, 1});
    sky->SetColor("_GroundColor", {0, 1, 0, 1});
    engine::RenderSettingsValue settings;
    settings.skybox = sky;
    settings.fog = true;
    settings.fogMode = engine::FogMode::Linear;
    settings.fogColor = {1, 0, 1, 1};
    settings.fogStartDistance = 2.f;
    settings.fogEndDistance = 10.f;
    engine::RenderSettings::Set(settings);
    camera->orthographic = false;
    camera->fieldOfView = 90.f;
    camera->clearFlags = engine::CameraClearFlags::Skybox;
    // Red at 6 along the view: halfway into the fog.
    AddMesh(engine::Mesh::Quad(), ColorMaterial("Unlit/Color", {1, 0, 0, 1}), {0, 0, 1});
    // The camera is at z -5, so the fog share is (6 - 2) / (10 - 2) = 0.5. Half red and half
    // magenta gives (255, 0, 128).
    engine::Picture frame = Render();
    WritePng(frame, "/tmp/vireo-sky-fog.png");
    EXPECT_TRUE(Near(At(frame, 32, 32), {255, 0, 128, 255}));
    // With a 90 degree field of view the outer rows look about 44 degrees up and down, well off
    // the horizon. The quad spans under 3 pixels each way from the centre and stays out of both
    // samples.
    const Rgba top = At(frame, 32, 63), bottom = At(frame, 32, 0);
    EXPECT_GT(top.b, 200);
    EXPECT_LT(top.g, 200);
    EXPECT_GT(bottom.g, 200);
    EXPECT_LT(bottom.b, 200);

    settings.skybox = nullptr;  // the camera's colour instead
    engine::RenderSettings::Set(settings);
    // The clear mode is still Skybox and fog is still on, so this also shows that a missing sky
    // falls back to the plain colour and that fog does not tint the background.
    EXPECT_TRUE(Near(At(Render(), 32, 63), kBlue));
}

// Destroying the world first must leave the renderer usable for reading and still registered as
// the backend. Only destroying the renderer clears that registration, after which the static
// ReadFrame() reports failure.
TEST_F(RendererTest, RendererOutlivesItsWorld) {
    AddMesh(engine::Mesh::Quad(), ColorMaterial("Unlit/Color", {1, 0, 0, 1}), {0, 0, 0});
    EXPECT_TRUE(Near(At(Render(), 32, 32), kRed));
    world.reset();
    EXPECT_TRUE(renderer->ReadFrame()) << "the last frame stays readable";
    EXPECT_EQ(engine::Graphics::Backend(), renderer.get());
    renderer.reset();
    EXPECT_EQ(engine::Graphics::Backend(), nullptr);
    EXPECT_FALSE(engine::Graphics::ReadFrame());
}

// A window stand-in: the headless context, drawn at every frame step, counting presents.
class EveryFrameSurface final : public engine::RenderSurface {
public:
    // Takes ownership of the wrapped surface but only borrows the counter, which therefore has to
    // outlive this object.
    EveryFrameSurface(std::unique_ptr<engine::RenderSurface> inner, int& presents)
        : inner_(std::move(inner)), presents_(presents) {}
    glm::ivec2 Size() const override { return inner_->Size(); }
    void MakeCurrent() override { inner_->MakeCurrent(); }
    // Counts and does not forward, so the wrapped surface is never asked to present.
    void Present() override { ++presents_; }
    // This answer is what makes the world's frame steps draw; the plain headless surface draws
    // only on request.
    bool DrawsEveryFrame() const override { return true; }

private:
    std::unique_ptr<engine::RenderSurface> inner_;
    int& presents_;
};

TEST_F(RendererTest, AWindowIsDrawnAndPresentedAtEveryFrameStep) {
    // Dropped before its successor is created, so the two are never attached to the same world
    // together.
    renderer.reset();
    int presents = 0;
    auto headless = engine::CreateHeadlessSurface();
    ASSERT_TRUE(headless);
    auto made = engine::Renderer::Create(
        *world, std::make_unique<EveryFrameSurface>(std::move(*headless), presents));
    ASSERT_TRUE(made) << made.error();
    renderer = std::move(*made);
    AddMesh(engine::Mesh::Quad(), ColorMaterial("Unlit/Color", {1, 0, 0, 1}), {0, 0, 0});
    // Render() is not called anywhere in this test, so the three presents and the frame read back
    // come from the steps alone.
    world->RunFrames(3, 1 / 60.0);
    EXPECT_EQ(presents, 3);
    auto frame = renderer->ReadFrame();
    ASSERT_TRUE(frame) << "drawn without being asked";
    EXPECT_TRUE(Near(At(*frame, 32, 32), kRed));
    renderer.reset();
    // The world keeps stepping without a renderer. A hook left behind would call into a destroyed
    // object or raise the count to 5.
    world->RunFrames(2, 1 / 60.0);
    EXPECT_EQ(presents, 3) << "the frame hook went with the renderer";
}

// Writes each callback down as one line of text in a single list, so one comparison checks the
// arguments as well as the order between cameras and overlay.
class RecordingCanvasPass final : public engine::gl::CanvasPass {
public:
    std::vector<std::string> calls;
    void DrawWorldSpace(engine::gl::GlDevice&, engine::World&,
                        const engine::gl::CameraView& view) override {
        // The viewport's z and w are its width and height in pixels.
        calls.push_back("world " + view.camera.GetGameObject().Name() + " mask " +
                        std::to_string(view.cullingMask) + " viewport " +
                        std::to_string(view.viewport.z) + "x" + std::to_string(view.viewport.w));
    }
    void DrawOverlay(engine::gl::GlDevice&, engine::World&, glm::ivec2 size) override {
        calls.push_back("overlay " + std::to_string(size.x) + "x" + std::to_string(size.y));
    }
};

TEST_F(RendererTest, TheCanvasPassIsCalledPerCameraThenOnceOverTheFrame) {
    engine::GameObject* eye = world->CreateObject("Second");
    auto* second = eye->AddComponent<engine::Camera>();
    // Lower than the fixture camera's depth, so this camera comes first in the list although it
    // was created second.
    second->depth = -1;
    second->cullingMask = 1u << 5;
    second->rect = {0, 0, 0.5f, 1};
    Render();  // without a pass nothing is called
    auto pass = std::make_unique<RecordingCanvasPass>();
    // The renderer takes ownership on the next line; this plain pointer stays valid only while the
    // renderer keeps the pass.
    RecordingCanvasPass* recorded = pass.get();
    renderer->SetCanvasPass(std::move(pass));
    Render();
    // Bit 5 is 32, and half the width of a 64 x 64 frame gives 32x64. The overlay comes once,
    // after both cameras, with the size of the whole frame.
    EXPECT_EQ(recorded->calls, (std::vector<std::string>{
                                   "world Second mask 32 viewport 32x64",
                                   "world Camera mask " + std::to_string(~0u) + " viewport 64x64",
                                   "overlay 64x64"}));
}

TEST_F(RendererTest, GlobalValuesFillWhatMaterialsLeaveUnset) {
    auto shader = std::make_shared<engine::Shader>("Custom/Tinted");
    engine::ShaderPass pass;
    pass.vertexSource =
        "void main() { gl_Position = _MatrixVP * _ObjectToWorld * vec4(in_Position, 1.0); }";
    pass.fragmentSource =
        "uniform vec4 _Tint; uniform float _Level;\n"
        "void main() { out_Color = vec4(_Tint.rgb * _Level, 1.0); }";
    shader->passes.push_back(pass);
    auto own = std::make_shared<engine::Material>("own", shader);
    own->SetColor("_Tint", {0, 1, 0, 1});
    AddMesh(engine::Mesh::Quad(), own, {-0.5f, 0, 0});
    AddMesh(engine::Mesh::Quad(), std::make_shared<engine::Material>("bare", shader), {0.5f, 0, 0});
    // Set after both materials were created and still effective, so globals are looked up when
    // drawing. A material's own value wins: green x 0.5 gives 128 on the left, while the bare
    // material takes the global red.
    engine::Shader::SetGlobalVector("_Tint", {1, 0, 0, 1});
    engine::Shader::SetGlobalFloat("_Level", 0.5f);
    const engine::Picture frame = Render();
    EXPECT_TRUE(Near(At(frame, 16, 32), {0, 128, 0, 255})) << "its own colour, the global level";
    EXPECT_TRUE(Near(At(frame, 48, 32), {128, 0, 0, 255})) << "both global";
}

TEST_F(RendererTest, AChangedMeshIsUploadedAgainAndABrokenOneIsNotDrawn) {
    auto mesh = engine::Mesh::Quad();
    AddMesh(mesh, ColorMaterial("Unlit/Color", {1, 0, 0, 1}), {0, 0, 0});
    EXPECT_TRUE(Near(At(Render(), 32, 32), kRed));
    // The quad now covers pixels 40 to the right edge of the frame, so the centre turns blue and
    // column 50 stays red. Drawing the old upload would give red at the centre.
    for (auto& p : mesh->positions) p.x += 0.75f;  // to x 0.25 .. 1.25
    mesh->MarkChanged();
    engine::Picture frame = Render();
    EXPECT_TRUE(Near(At(frame, 32, 32), kBlue));
    EXPECT_TRUE(Near(At(frame, 50, 32), kRed));

    engine::LogCapture log;
    // Three indices are added so that the list still forms whole triangles, and the index past the
    // four vertices (0..3) is the single thing wrong.
    mesh->indices.push_back(99);
    mesh->indices.push_back(0);
    mesh->indices.push_back(1);
    mesh->MarkChanged();
    // The two good triangles disappear as well: one bad index rejects the whole mesh. Rendering
    // twice shows that the message is logged once, not per frame.
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(Near(At(Render(), 50, 32), kBlue));
    EXPECT_EQ(log.Count("Mesh not drawn: mesh 'Quad': index 99 is past its 4 vertices"), 1);
}

TEST(HeadlessSurfaceTest, WithoutADriverFailsWithOneClearSentence) {
    // The vendor list is read at the first EGL call, so the check runs in a fresh child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit code 3 stands for the expected failure and 1 for a surface that was made after all. The
    // variable is set inside the child only, and the pattern is matched against what it prints to
    // stderr.
    EXPECT_EXIT(
        {
            setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent", 1);
            auto surface = engine::CreateHeadlessSurface();
            std::fprintf(stderr, "%s\n", surface ? "made a surface" : surface.error().c_str());
            std::exit(surface ? 1 : 3);
        },
        ::testing::ExitedWithCode(3),
        "No OpenGL ES 3\\.0 driver: [a-zA-Z]+ failed \\(EGL_[A-Z_]+\\)");
}

}  // namespace
}  // namespace vireo::test
