// glTF animations as clips: node channels in the engine's axes, on the nodes' object paths,
// played on a copy of the model; damaged channels refuse the model.
#include <cmath>
#include <functional>

#include <glm/gtc/quaternion.hpp>

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/gltf/ModelAsset.h"
#include "engine/scene/Template.h"
#include "tests/engine/gltf/GltfFixtures.h"

namespace engine::test {
namespace {

const float kHalf = std::sqrt(0.5f);

// The cube moving from (1, 2, 3) to (3, 2, 1), turning in one step to its rest rotation
// (90 degrees about +Y) at 1 s, and growing from 1 to 3 on a cubic spline with flat tangents.
GltfDoc AnimatedCube() {
    GltfDoc doc = CubeDoc();
    const int times = doc.AddAccessor(doc.AddView(std::vector<float>{0, 1}), 5126, 2, "SCALAR");
    const int moves =
        doc.AddAccessor(doc.AddView(std::vector<float>{1, 2, 3, 3, 2, 1}), 5126, 2, "VEC3");
    const int turns = doc.AddAccessor(
        doc.AddView(std::vector<float>{0, 0, 0, 1, 0, kHalf, 0, kHalf}), 5126, 2, "VEC4");
    const int scales = doc.AddAccessor(
        doc.AddView(std::vector<float>{0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 3, 3, 3, 0, 0, 0}), 5126,
        6, "VEC3");
    auto channel = [](int sampler, const char* path) {
        return nlohmann::json{{"sampler", sampler}, {"target", {{"node", 0}, {"path", path}}}};
    };
    doc.json["animations"] = {
        {{"name", "Arrive"},
         {"samplers",
          {{{"input", times}, {"output", moves}},
           {{"input", times}, {"output", turns}, {"interpolation", "STEP"}},
           {{"input", times}, {"output", scales}, {"interpolation", "CUBICSPLINE"}}}},
         {"channels",
          {channel(0, "translation"), channel(1, "rotation"), channel(2, "scale"),
           channel(0, "weights")}}}};
    return doc;
}

TEST_F(ModelTest, AnimationsBecomeClipsInTheEnginesAxes) {
    auto model = LoadModel({{"assets/cube.glb", AnimatedCube().Glb()}}, "assets/cube.glb");
    ASSERT_TRUE(model) << model.error();
    ASSERT_EQ((*model)->Clips().size(), 1u);
    const AnimationClip& clip = *(*model)->Clips()[0];
    EXPECT_EQ(clip.Name(), "Arrive");
    EXPECT_FLOAT_EQ(clip.length, 1.f);
    ASSERT_EQ(clip.curves.size(), 3u);  // morph weights are left out
    EXPECT_EQ(clip.curves[0].path, "Cube");
    EXPECT_EQ(clip.curves[1].property, "localRotation");

    GameObject* copy = Instantiate(*(*model)->Template()->Root());
    Transform& cube = *copy->GetTransform().GetChild(0);
    const glm::quat rest = cube.LocalRotation();
    auto* animation = copy->AddComponent<Animation>();
    animation->clip = (*model)->Clips()[0];
    world.RunFrames(4, 1 / 8.f);  // 0.5 s
    const glm::vec3 p = cube.LocalPosition();
    EXPECT_NEAR(p.x, 2.f, 1e-5f);
    EXPECT_NEAR(p.y, 2.f, 1e-5f);
    EXPECT_NEAR(p.z, -2.f, 1e-5f);                    // z negated
    EXPECT_NEAR(cube.LocalRotation().w, 1.f, 1e-5f);  // the step has not come yet
    EXPECT_NEAR(cube.LocalScale().x, 2.f, 1e-5f);
    world.RunFrames(4, 1 / 8.f);
    // The last key is the node's own rotation, converted as the node's was.
    EXPECT_NEAR(std::abs(glm::dot(cube.LocalRotation(), rest)), 1.f, 1e-5f);
    EXPECT_NEAR(cube.LocalRotation().y, -kHalf, 1e-5f);
    EXPECT_NEAR(cube.LocalScale().z, 3.f, 1e-5f);
}

TEST_F(ModelTest, DamagedAnimationChannelsRefuseTheModel) {
    struct Case {
        std::function<void(GltfDoc&)> change;
        const char* error;
    };
    const Case cases[] = {
        {[](GltfDoc& d) { d.json["animations"][0]["channels"][0]["target"]["node"] = 7; },
         "animation 0, channel 0 targets no node"},
        {[](GltfDoc& d) { d.json["animations"][0]["channels"][1]["sampler"] = 9; },
         "animation 0, channel 1 has no sampler"},
        {[](GltfDoc& d) { d.json["animations"][0]["samplers"][0]["interpolation"] = "BOUNCE"; },
         "has the interpolation \"BOUNCE\""},
        {[](GltfDoc& d) { d.json["accessors"][6]["count"] = 1; }, "1 outputs for 2 key times"},
        {[](GltfDoc& d) { d.json["animations"][0]["samplers"][0]["output"] = 6; },
         "accessor 6 has a type or component type"},
    };
    for (const Case& c : cases) {
        GltfDoc doc = AnimatedCube();
        c.change(doc);
        auto model = LoadModel({{"assets/cube.glb", doc.Glb()}}, "assets/cube.glb");
        ASSERT_FALSE(model) << c.error;
        EXPECT_NE(model.error().find(c.error), std::string::npos) << model.error();
        EXPECT_EQ(world.Holder().GetTransform().ChildCount(), 0) << "objects left behind";
    }
}

}  // namespace
}  // namespace engine::test
