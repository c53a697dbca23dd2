#pragma once
// The component of the bootstrap scene: one frame after it is first enabled it loads the
// main scene (index 1), which replaces the bootstrap scene as soon as it has loaded.
#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"
#include "engine/core/Routine.h"

namespace vireo {

class InitializationScene : public engine::Component {
public:
    static constexpr int kMainSceneIndex = 1;

    static void Describe(engine::TypeBuilder<InitializationScene>&) {}

protected:
    void Start() override;

private:
    engine::Routine LoadMainScene();
};

}  // namespace vireo
