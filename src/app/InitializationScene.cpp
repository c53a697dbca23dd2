/*
 * Waits one frame in a coroutine, then starts loading the main scene in the background with
 * activation allowed from the outset.
 */
#include "src/app/InitializationScene.h"

#include "engine/scenemanager/SceneManager.h"

namespace vireo {

void InitializationScene::Start() {
    (void)StartRoutine(LoadMainScene());
}

engine::Routine InitializationScene::LoadMainScene() {
    co_await engine::NextFrame();
    auto load = engine::SceneManager::LoadSceneAsync(GetWorld(), kMainSceneIndex);
    load->allowSceneActivation = true;
}

}  // namespace vireo
