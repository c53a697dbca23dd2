#pragma once
// Frames from a V4L2 device (OpenCV's V4L2 reader); the torch and the focus mode go through
// the device's flash-LED and automatic-focus controls when it has them, and are refused
// otherwise. Intrinsics: 60 degrees across.
//
//   auto camera = arsdk::V4l2Camera::Open("/dev/video0");
#include <memory>
#include <string>

#include "arsdk/camera/CameraSource.h"

namespace arsdk {

class V4l2Camera final : public CameraSource {
public:
    static engine::Result<std::unique_ptr<V4l2Camera>> Open(const std::string& device);
    ~V4l2Camera() override;

    engine::Status Capture(double time) override;
    CameraIntrinsics Intrinsics() const override { return intrinsics_; }
    CameraKind Kind() const override { return CameraKind::V4l2; }
    engine::Status SetTorch(bool on) override;
    engine::Status SetFocusMode(FocusMode mode) override;

private:
    V4l2Camera();
    engine::Status SetControl(unsigned id, int value, const char* what);
    struct Reader;
    std::unique_ptr<Reader> reader_;
    std::string device_;
    int fd_ = -1;  // for the device's controls
    CameraIntrinsics intrinsics_;
};

}  // namespace arsdk
