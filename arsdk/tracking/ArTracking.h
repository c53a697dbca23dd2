#pragma once
// The AR layer's camera and image tracker, one per run. Attached to a world, it takes the
// camera's newest frame and tracks it at every DeliverCompletions step while the session
// runs and an image target is enabled or a model target is added, so this frame's updates see this
// frame's status; the same frames give the same results. A camera that fails is reported once in
// the log until it delivers again.
//
//   arsdk::ArTracking::UseCamera(std::move(camera).value());   // from --camera
//   arsdk::ArTracking::LoadDatabase("targets/catalogue.xml").IgnoreError();
//   arsdk::ArTracking::Attach(world, [] { return arsdk::ArSession::IsRunning(); });
//   arsdk::ArTracking::Tracker().StatusChanged().Add(...);
//   arsdk::ArTracking::Reset();                                // tests: no camera, no targets
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "arsdk/camera/CameraSource.h"
#include "arsdk/tracking/ImageTracker.h"
#include "arsdk/tracking/ModelTargets.h"

namespace engine {
class Texture;
class World;
}  // namespace engine

namespace arsdk {

class ArTracking {
public:
    // The camera frames come from (replacing the one before); nullptr: none.
    static void UseCamera(std::unique_ptr<CameraSource> camera);
    // The camera in use (owned here; valid until the next UseCamera or Reset), or nullptr.
    static CameraSource* Camera();
    static ImageTracker& Tracker();
    static ModelTargets& Models();

    // Adds every target of a database file (NAME.xml or NAME.dat) to the tracker.
    static engine::Status LoadDatabase(const std::filesystem::path& file);
    // A target made at run time from a texture printed `widthMetres` wide; its id.
    static engine::Result<int> CreateImageTarget(const engine::Texture& texture, float widthMetres,
                                                 std::string name);

    // The synthetic camera plays a shot from its next frame; other cameras refuse.
    static engine::Status PlayShot(const std::string& name);
    // Asks the camera; refused without one.
    static engine::Status SetTorch(bool on);
    static engine::Status SetFocusMode(FocusMode mode);

    // Takes and tracks a frame at each DeliverCompletions step of `world` while `running()`
    // holds and there is an enabled image target or a model target. Attaching again moves to the
    // new world.
    static void Attach(engine::World& world, std::function<bool()> running);

    // No camera, no image or model targets, detached.
    static void Reset();
};

}  // namespace arsdk
