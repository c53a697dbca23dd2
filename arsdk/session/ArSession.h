#pragma once
// The AR tracking SDK's session, one per run. It begins initialising when the first camera
// behaviour is created (or when Begin is called) and reports "initialised" with an error
// code (0 = none) on a later frame of the world it began in, once. It runs while it has
// initialised without error and a camera behaviour is active and enabled.
//
//   arsdk::ArSession::Initialized().Add(this, &Controller::ArSdkInitialized);  // in Awake
//   arsdk::ArSession::SetForcedErrorCode(3);    // from the command line: this run fails
//   arsdk::ArSession::Begin(world);             // Initialized(3) is raised two frames later
//   while (!arsdk::ArSession::IsRunning()) co_await engine::NextFrame();
//   arsdk::ArSession::Reset();                  // tests: back to not started
#include <cstdint>
#include <optional>

#include "engine/core/Event.h"

namespace engine {
class World;
}

namespace arsdk {

enum class SessionState {
    NotStarted = 0,
    Initialising = 1,
    Initialised = 2,  // finished without error
    Failed = 3        // finished with a non-zero error code
};

class ArSession {
public:
    // Frames after the one that began initialisation on which "initialised" is raised.
    static constexpr int kInitialisationFrames = 2;

    // Raised once, when initialisation has finished, with its error code (0 = none).
    static engine::Event<int>& Initialized();

    // Begins initialising in `world` (its frames deliver the notification). Returns false,
    // doing nothing, when the session has already begun.
    static bool Begin(engine::World& world);

    static SessionState State();
    // Initialisation has finished, with or without an error.
    static bool IsInitialized();
    // The error code initialisation finished with (0 until it has finished, and on success).
    static int ErrorCode();
    // Initialised without error and a camera behaviour is on.
    static bool IsRunning();

    // Camera behaviours report being switched on and off (counted).
    static void CameraStarted();
    static void CameraStopped();
    static int ActiveCameras();

    // The error code every later initialisation finishes with (nullopt: the real outcome,
    // which is no error). Set from the command line to show that start-up goes on.
    static void SetForcedErrorCode(std::optional<int> code);
    static std::optional<int> ForcedErrorCode();

    // Whether this device supports ground-plane and mid-air anchors (trackerless content).
    // Supported unless a run says otherwise.
    static bool AnchorsSupported();
    static void SetAnchorsSupported(bool supported);

    // Not started, no cameras, no forced error, anchors supported, no subscribers, pending
    // delivery dropped; the tracking layer reset too (no camera source, no targets).
    static void Reset();
};

}  // namespace arsdk
