/*
 * Holds the process-wide camera, image tracker and model targets, and drives them from a hook in
 * one world's frame loop. The static methods share one TrackingData, created on first use. On each
 * run the hook decides whether there is anything to do, captures a frame, and hands it first to
 * the image tracker and then to the model targets. Attach and Reset both detach first, so at most
 * one world holds the hook.
 */
#include "arsdk/tracking/ArTracking.h"

#include "arsdk/camera/SyntheticCamera.h"
#include "arsdk/targets/TargetBuilder.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace arsdk {
namespace {

struct TrackingData {
    std::unique_ptr<CameraSource> camera;
    std::unique_ptr<ImageTracker> tracker = std::make_unique<ImageTracker>();
    ModelTargets models;
    engine::WorldHandle world;
    engine::World::HookId hook = 0;
    bool failing = false;  // the camera's failure has been reported
};

TrackingData& Data() {
    static TrackingData data;
    return data;
}

// The world is kept as a handle because it may be gone by now; a null result just skips the
// removal. Clearing the handle and the hook makes a second call harmless.
void Detach() {
    TrackingData& d = Data();
    if (engine::World* world = engine::World::Resolve(d.world)) world->RemoveFrameHook(d.hook);
    d.world = {};
    d.hook = 0;
}

}  // namespace

void ArTracking::UseCamera(std::unique_ptr<CameraSource> camera) {
    Data().camera = std::move(camera);
    // Lets the new camera's first failure be logged even if the old one was failing.
    Data().failing = false;
}

CameraSource* ArTracking::Camera() {
    return Data().camera.get();
}

// The reference ends with the next Reset, which replaces the tracker.
ImageTracker& ArTracking::Tracker() {
    return *Data().tracker;
}

ModelTargets& ArTracking::Models() {
    return Data().models;
}

// The file is read completely before the first Add, so a failed load leaves the tracker unchanged.
// Targets are added to those already there; loading twice adds them twice under new ids.
engine::Status ArTracking::LoadDatabase(const std::filesystem::path& file) {
    auto db = ReadTargetDatabase(file);
    if (!db) return db.status();
    for (ImageTargetData& t : db->targets) Tracker().Add(std::move(t));
    return {};
}

engine::Result<int> ArTracking::CreateImageTarget(const engine::Texture& texture, float widthMetres,
                                                  std::string name) {
    // Qualified because the plain name would find this member function.
    auto target = arsdk::CreateImageTarget(texture, widthMetres, std::move(name));
    if (!target) return target.status();
    return Tracker().Add(std::move(target).value());
}

engine::Status ArTracking::PlayShot(const std::string& name) {
    // The cast of a null camera is null too, so having no camera gives the same refusal.
    auto* synthetic = dynamic_cast<SyntheticCamera*>(Camera());
    if (!synthetic)
        return engine::Status::Error("camera " + name + ": only the synthetic camera plays shots");
    return synthetic->PlayShot(name);
}

engine::Status ArTracking::SetTorch(bool on) {
    if (!Camera()) return engine::Status::Error("no camera");
    return Camera()->SetTorch(on);
}

engine::Status ArTracking::SetFocusMode(FocusMode mode) {
    if (!Camera()) return engine::Status::Error("no camera");
    return Camera()->SetFocusMode(mode);
}

void ArTracking::Attach(engine::World& world, std::function<bool()> running) {
    Detach();
    TrackingData& d = Data();
    d.world = world.Handle();
    // The hook belongs to the world that runs it, so that world is alive whenever it runs.
    d.hook = world.AddFrameHook(
        engine::FrameStep::DeliverCompletions, [&world, running = std::move(running)] {
            // Looked up on each run instead of captured, so a camera or tracker replaced after
            // Attach is used from the next frame on. An empty `running` counts as running.
            TrackingData& s = Data();
            if (!s.camera || (running && !running()) ||
                (!s.tracker->AnyEnabled() && s.models.Count() == 0))
                return;
            // On failure neither tracker runs, so targets keep the status of the last good frame.
            if (engine::Status taken = s.camera->Capture(world.GetTime().RealtimeSinceStartup());
                !taken) {
                if (!s.failing) engine::Log::Error("The camera failed: {0}", taken.error());
                s.failing = true;
                return;
            }
            s.failing = false;
            s.tracker->Process(s.camera->Frame(), s.camera->Intrinsics());
            s.models.Process(*s.camera);
        });
}

// Detaching comes first, so no hook is left to run on the emptied state.
void ArTracking::Reset() {
    Detach();
    TrackingData& d = Data();
    d.camera.reset();
    d.tracker = std::make_unique<ImageTracker>();
    d.models = ModelTargets();
    d.failing = false;
}

}  // namespace arsdk
