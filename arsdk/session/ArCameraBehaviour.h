#pragma once
// The AR tracking SDK's behaviour on the AR camera object: creating it begins the session's
// initialisation and attaches the camera's frames to its world (ArTracking), and while it is
// active and enabled the session's camera is on (the session runs once initialised without
// error, and its frames are tracked). The one created last is `Instance`.
//
//   auto* sdk = cameraObject->AddComponent<arsdk::ArCameraBehaviour>();  // session begins
//   sdk->SetEnabled(false);          // camera off: ArSession::IsRunning() is false
//   arsdk::RegisterSessionComponents();   // "ArCameraBehaviour" in scene files
#include "engine/core/Component.h"
#include "engine/core/DescribeFwd.h"
#include "engine/core/Ref.h"

namespace arsdk {

class ArCameraBehaviour : public engine::Component {
public:
    static inline engine::Ref<ArCameraBehaviour> Instance;

    // Whether this behaviour currently holds the session's camera on.
    bool CameraOn() const { return cameraOn_; }

    static void Describe(engine::TypeBuilder<ArCameraBehaviour>&) {}

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void SetCamera(bool on);
    bool cameraOn_ = false;
};

// Registers the session's components for scene files; calling again does nothing.
void RegisterSessionComponents();

}  // namespace arsdk
