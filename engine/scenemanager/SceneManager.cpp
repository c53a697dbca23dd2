/*
 * Keeps the list of scene names and swaps the current scene for one of them. LoadScene collects
 * the present roots, builds the new scene and only then destroys the old roots; LoadSceneAsync
 * runs the same function from a frame hook and reports through a shared operation.
 */
#include "engine/scenemanager/SceneManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneFile.h"
#include "engine/scenemanager/ResourceAssets.h"

namespace engine {
namespace {

std::vector<std::string>& Scenes() {
    static std::vector<std::string> scenes;
    return scenes;
}

}  // namespace

void SceneManager::SetBuildScenes(std::vector<std::string> resourceNames) {
    Scenes() = std::move(resourceNames);
}

const std::vector<std::string>& SceneManager::BuildScenes() {
    return Scenes();
}

Status SceneManager::LoadScene(World& world, int index) {
    const auto& scenes = Scenes();
    if (index < 0 || index >= static_cast<int>(scenes.size()))
        return Status::Error("there is no scene " + std::to_string(index));
    auto text = Resources::LoadText(scenes[index]);
    if (!text) return text.status();
    // Built first, so a bad file leaves the current scene as it was.
    ResourceAssets assets(world);
    // By reference: the new scene's callbacks run before the old one is destroyed.
    std::vector<Ref<GameObject>> old;
    // Collected before the load, so the new scene's roots are not among them. The holder is
    // skipped because loaded templates live in it.
    for (const auto& root : world.RootObjects()) {
        if (!world.IsHolder(*root)) old.emplace_back(root.get());
    }
    if (auto roots = engine::LoadScene(world, text->text, scenes[index], &assets); !roots)
        return roots.status();
    for (const Ref<GameObject>& o : old) {
        if (o) world.Destroy(o.Get());
    }
    return {};
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(World& world, int index) {
    auto op = std::make_shared<SceneLoadOperation>();
    const std::int64_t requested = world.GetTime().FrameCount();
    // The id is known only once AddFrameHook returns, so the callback reads it through shared
    // storage.
    auto hook = std::make_shared<World::HookId>(0);
    *hook = world.AddFrameHook(FrameStep::DeliverCompletions, [&world, op, index, requested, hook] {
        // Waits for a frame after the request; while activation is held back, the hook stays
        // registered and checks again.
        if (world.GetTime().FrameCount() <= requested || !op->allowSceneActivation) return;
        world.RemoveFrameHook(*hook);
        if (Status loaded = LoadScene(world, index); !loaded) {
            op->failed = true;
            op->error = loaded.error();
            Log::Error("Scene {0} cannot be loaded: {1}", index, op->error);
        }
        // Set on failure too, so that loops waiting on it end.
        op->isDone = true;
    });
    return op;
}

}  // namespace engine
