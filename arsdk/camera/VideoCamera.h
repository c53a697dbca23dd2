#pragma once
// Frames from a video file (through OpenCV's FFmpeg reader), chosen by timestamp on the
// run's clock: the first capture shows the first frame, and a capture t seconds later shows
// the frame due at t. After the last frame the last one stays. Intrinsics come from
// FILE.json next to the clip ({"fx", "fy", "cx", "cy"} or {"fov"}), else 60 degrees across.
//
//   auto camera = arsdk::VideoCamera::Open("clip.mp4");
#include <filesystem>
#include <memory>
#include <vector>

#include "arsdk/camera/CameraSource.h"

namespace arsdk {

class VideoCamera final : public CameraSource {
public:
    static engine::Result<std::unique_ptr<VideoCamera>> Open(const std::filesystem::path& file);
    ~VideoCamera() override;

    engine::Status Capture(double time) override;
    CameraIntrinsics Intrinsics() const override { return intrinsics_; }
    CameraKind Kind() const override { return CameraKind::VideoFile; }
    // Whether a capture found no frame after the last one shown.
    bool Ended() const { return ended_; }
    double FramesPerSecond() const;
    // Measured intrinsics, instead of those the clip came with.
    void SetIntrinsics(const CameraIntrinsics& intrinsics) { intrinsics_ = intrinsics; }

private:
    VideoCamera();
    struct Reader;
    std::unique_ptr<Reader> reader_;
    std::filesystem::path file_;
    CameraIntrinsics intrinsics_;
    double start_ = -1;
    long shown_ = -1;  // index of the frame shown
    bool ended_ = false;
};

// Writes frames (all of one size) as a clip at `fps` (Motion JPEG; an .avi name suits it).
engine::Status WriteVideoFile(const std::filesystem::path& file,
                              const std::vector<CameraFrame>& frames, double fps);

// Reads intrinsics for frames of `width` x `height` from a JSON file: {"fx", "fy", "cx",
// "cy"} in pixels, or {"fov"} in degrees across (optionally with the "width" and "height"
// they were measured at, scaled to this size).
engine::Result<CameraIntrinsics> ReadIntrinsicsFile(const std::filesystem::path& file, int width,
                                                    int height);

}  // namespace arsdk
