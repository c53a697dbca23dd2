/*
 * Keeps the whole session in one static SessionData. Begin moves it from NotStarted to
 * Initialising and leaves a frame hook in the world; that hook later settles the error code, sets
 * Initialised or Failed and raises the event. IsRunning combines this outcome with the camera
 * count, and Reset returns to NotStarted, the one state from which Begin works.
 */
#include "arsdk/session/ArSession.h"

#include "arsdk/tracking/ArTracking.h"
#include "engine/core/World.h"

namespace arsdk {
namespace {

struct SessionData {
    engine::Event<int> initialized;
    SessionState state = SessionState::NotStarted;
    int errorCode = 0;
    int activeCameras = 0;
    std::optional<int> forcedError;
    bool anchorsSupported = true;
    engine::WorldHandle world;  // where the notification is pending
    engine::World::HookId hook = 0;
    std::uint64_t generation = 0;  // counts Begin calls: a stale delivery never fires
};

SessionData& Data() {
    static SessionData data;
    return data;
}

void DropPendingHook() {
    SessionData& d = Data();
    // The world may have ended since, taking the hook with it.
    if (engine::World* world = engine::World::Resolve(d.world)) world->RemoveFrameHook(d.hook);
    d.hook = 0;
    d.world = {};
}

}  // namespace

engine::Event<int>& ArSession::Initialized() {
    return Data().initialized;
}

bool ArSession::Begin(engine::World& world) {
    SessionData& d = Data();
    if (d.state != SessionState::NotStarted) return false;
    d.state = SessionState::Initialising;
    d.world = world.Handle();
    const std::uint64_t generation = ++d.generation;
    // Begun on frame 10, the hook returns early until frame 12.
    const std::int64_t due = world.GetTime().FrameCount() + kInitialisationFrames;
    // Delivered with the frame's other completions, like any platform callback. The hook
    // belongs to the world that runs it, so that world is alive whenever it runs.
    d.hook = world.AddFrameHook(engine::FrameStep::DeliverCompletions, [&world, due, generation] {
        SessionData& s = Data();
        // A Reset followed by a new Begin raises the generation, so a hook left from the earlier
        // start does nothing here.
        if (s.generation != generation || s.state != SessionState::Initialising) return;
        if (world.GetTime().FrameCount() < due) return;
        world.RemoveFrameHook(s.hook);
        s.hook = 0;
        s.world = {};
        // Read at delivery, not in Begin, so a code forced in between still counts: 3 ends in
        // Failed, 0 or none in Initialised.
        s.errorCode = s.forcedError.value_or(0);
        s.state = s.errorCode == 0 ? SessionState::Initialised : SessionState::Failed;
        // Raised last, so that handlers asking for State or ErrorCode see the final values.
        s.initialized.Raise(s.errorCode);
    });
    return true;
}

SessionState ArSession::State() {
    return Data().state;
}

bool ArSession::IsInitialized() {
    const SessionState s = Data().state;
    return s == SessionState::Initialised || s == SessionState::Failed;
}

int ArSession::ErrorCode() {
    return Data().errorCode;
}

bool ArSession::AnchorsSupported() {
    return Data().anchorsSupported;
}

void ArSession::SetAnchorsSupported(bool supported) {
    Data().anchorsSupported = supported;
}

bool ArSession::IsRunning() {
    const SessionData& d = Data();
    return d.state == SessionState::Initialised && d.activeCameras > 0;
}

void ArSession::CameraStarted() {
    ++Data().activeCameras;
}

void ArSession::CameraStopped() {
    SessionData& d = Data();
    // The floor at zero matters after Reset: a behaviour that was still on reports its stop later,
    // and a negative count would swallow the next start.
    if (d.activeCameras > 0) --d.activeCameras;
}

int ArSession::ActiveCameras() {
    return Data().activeCameras;
}

void ArSession::SetForcedErrorCode(std::optional<int> code) {
    Data().forcedError = code;
}

std::optional<int> ArSession::ForcedErrorCode() {
    return Data().forcedError;
}

void ArSession::Reset() {
    // Comes first and leaves the generation alone: counting from 0 again could let a stale hook
    // match a new start.
    DropPendingHook();
    SessionData& d = Data();
    d.initialized.Clear();
    d.state = SessionState::NotStarted;
    d.errorCode = 0;
    d.activeCameras = 0;
    d.forcedError.reset();
    d.anchorsSupported = true;
    ArTracking::Reset();
}

}  // namespace arsdk
