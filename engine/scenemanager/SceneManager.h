#pragma once
// The program's scenes by index. Each scene is a built-in resource in the scene-file format;
// loading one replaces the current scene (every root object is destroyed at the end of the
// frame) and builds the new one with the built-in resources as its assets.
//
//   engine::SceneManager::SetBuildScenes({"Scenes/Initialization", "Scenes/Main"});
//   if (engine::Status s = engine::SceneManager::LoadScene(world, 0); !s) ...  // now
//   auto op = engine::SceneManager::LoadSceneAsync(world, 1);  // on a later frame
//   while (!op->isDone) co_await engine::NextFrame();
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Status.h"

namespace engine {

class World;

// A scene load in progress. The scene is built at the completion step of the first frame
// after the request on which allowSceneActivation holds.
struct SceneLoadOperation {
    bool allowSceneActivation = true;
    bool isDone = false;
    bool failed = false;
    std::string error;
};

class SceneManager {
public:
    static void SetBuildScenes(std::vector<std::string> resourceNames);
    static const std::vector<std::string>& BuildScenes();

    // Replaces the current scene with scene `index`. Fails (and nothing changes) when there
    // is no such scene or its file is bad.
    static Status LoadScene(World& world, int index);
    // The same on a later frame. A failure is logged as an error and reported in the
    // operation.
    static std::shared_ptr<SceneLoadOperation> LoadSceneAsync(World& world, int index);
};

}  // namespace engine
