// Scenes by index: loading one replaces the current scene, even when the new scene's
// callbacks change the old one while it is being built.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Describe.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/resources/Resources.h"
#include "engine/scenemanager/SceneManager.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

// Destroys the object named "Old" at once when it wakes up.
class Sweeper : public Component {
public:
    static void Describe(TypeBuilder<Sweeper>&) {}

protected:
    void Awake() override {
        if (GameObject* old = GetWorld().Find("Old")) GetWorld().DestroyImmediate(old);
    }
};

TEST(SceneManager, ANewSceneMayDestroyTheOldOneWhileItLoads) {
    RegisterComponent<Sweeper>("Sweeper");
    vireo::test::TempDir dir;
    std::ofstream(dir.Path() / "Old.json") << R"({"objects": [{"name": "Old"}, {"name": "Kept"}]})";
    std::ofstream(dir.Path() / "New.json")
        << R"({"objects": [{"name": "New", "components": [{"type": "Sweeper"}]}]})";
    Resources::SetRoot(dir.Path());
    SceneManager::SetBuildScenes({"Old", "New"});

    World world;
    ASSERT_EQ(SceneManager::LoadScene(world, 0).error(), "");
    ASSERT_EQ(SceneManager::LoadScene(world, 1).error(), "");
    EXPECT_EQ(world.Find("Old"), nullptr);  // gone before the scene change reached it
    world.RunFrame(1 / 60.0);
    EXPECT_EQ(world.Find("Kept"), nullptr);
    EXPECT_NE(world.Find("New"), nullptr);
    Resources::ResetRoot();
    SceneManager::SetBuildScenes({});
}

}  // namespace
}  // namespace engine
