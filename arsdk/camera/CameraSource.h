#pragma once
// Where the AR layer's camera frames come from: one interface over the synthetic scene, a
// video file and a V4L2 device. The session takes a frame at the DeliverCompletions step of
// every frame, so the same frames give the same results.
//
//   auto camera = arsdk::OpenCamera("video:clip.mp4");      // or "synthetic:room.json", "v4l2"
//   if (!camera) { std::cerr << camera.error(); return 2; }
//   if (engine::Status s = (*camera)->Capture(world.GetTime().RealtimeSinceStartup()); !s) ...
//   const arsdk::CameraFrame& f = (*camera)->Frame();   // RGBA, size, timestamp
//   (*camera)->SetTorch(true);                          // an error when the device refuses
#include <cstdint>
#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Status.h"

namespace arsdk {

// A pinhole camera: focal lengths and principal point in pixels of a frame of this size.
struct CameraIntrinsics {
    int width = 640;
    int height = 480;
    double fx = 0, fy = 0, cx = 0, cy = 0;

    // Square pixels, the principal point at the centre, `horizontalFovDegrees` across.
    static CameraIntrinsics FromFov(int width, int height, double horizontalFovDegrees = 60.0);
};

// The newest frame: RGBA8, row by row from the top; `timestamp` in seconds of the run's clock.
struct CameraFrame {
    int width = 0;
    int height = 0;
    double timestamp = 0;
    std::uint64_t index = 0;  // counts captured frames from 1 (0: none yet)
    std::vector<std::uint8_t> rgba;
};

enum class CameraKind { Synthetic, VideoFile, V4l2 };
enum class FocusMode { Fixed, Auto, Continuous, Infinity, Macro };

class CameraSource {
public:
    virtual ~CameraSource() = default;

    // Takes the newest frame at `time` (seconds of the run's clock). An error when the camera
    // fails; the previous frame stays.
    virtual engine::Status Capture(double time) = 0;
    const CameraFrame& Frame() const { return frame_; }
    virtual CameraIntrinsics Intrinsics() const = 0;
    virtual CameraKind Kind() const = 0;

    // Optional capabilities: an error says why the device refuses.
    virtual engine::Status SetTorch(bool on);
    virtual engine::Status SetFocusMode(FocusMode mode);

protected:
    CameraFrame frame_;
};

struct CameraOptions {
    bool torch = true;  // false: the device has no torch (SetTorch refuses)
};

// Opens a camera by its description: "synthetic" (an empty room), "synthetic:FILE.json",
// "video:FILE" or "v4l2[:DEVICE]" (default /dev/video0). A missing file or device, or an
// unreadable one, is an error that names it.
engine::Result<std::unique_ptr<CameraSource>> OpenCamera(std::string_view description,
                                                         CameraOptions options = {});

}  // namespace arsdk
