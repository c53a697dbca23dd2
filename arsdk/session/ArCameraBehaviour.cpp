/*
 * Turns component callbacks into session calls: Awake starts the session and attaches tracking,
 * and the later callbacks feed its camera count.
 */
#include "arsdk/session/ArCameraBehaviour.h"

#include "arsdk/session/ArSession.h"
#include "arsdk/tracking/ArTracking.h"
#include "engine/core/Describe.h"

namespace arsdk {

void ArCameraBehaviour::Awake() {
    Instance = this;
    ArSession::Begin(GetWorld());
    ArTracking::Attach(GetWorld(), [] { return ArSession::IsRunning(); });
}

void ArCameraBehaviour::OnEnable() {
    SetCamera(true);
}

void ArCameraBehaviour::OnDisable() {
    SetCamera(false);
}

void ArCameraBehaviour::OnDestroy() {
    SetCamera(false);
}

void ArCameraBehaviour::SetCamera(bool on) {
    // OnDestroy may follow OnDisable; without this check one behaviour would be counted off twice
    // and cancel another's count.
    if (on == cameraOn_) return;
    cameraOn_ = on;
    if (on) {
        ArSession::CameraStarted();
    } else {
        ArSession::CameraStopped();
    }
}

void RegisterSessionComponents() {
    engine::RegisterComponent<ArCameraBehaviour>("ArCameraBehaviour");
}

}  // namespace arsdk
