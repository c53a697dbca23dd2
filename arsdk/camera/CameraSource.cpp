/*
 * Turns a short description into an opened camera and supplies the refusals that a source without
 * a torch or focus control inherits. OpenCamera splits the text at its first colon, builds the
 * matching source and passes any open error straight back. Without the torch option, the synthetic
 * camera is told so itself, while the other two kinds are wrapped in a class that forwards
 * everything else.
 */
#include "arsdk/camera/CameraSource.h"

#include "arsdk/camera/SyntheticCamera.h"
#include "arsdk/camera/V4l2Camera.h"
#include "arsdk/camera/VideoCamera.h"

namespace arsdk {

engine::Status CameraSource::SetTorch(bool) {
    return engine::Status::Error("this camera has no torch");
}

engine::Status CameraSource::SetFocusMode(FocusMode) {
    return engine::Status::Error("this camera has no focus control");
}

namespace {

// A camera whose device has no torch: every request for it is refused.
class WithoutTorch final : public CameraSource {
public:
    explicit WithoutTorch(std::unique_ptr<CameraSource> inner) : inner_(std::move(inner)) {}
    engine::Status Capture(double time) override {
        engine::Status s = inner_->Capture(time);
        // Frame() is not virtual and returns this object's own frame_, so the inner frame must be
        // copied here.
        frame_ = inner_->Frame();
        return s;
    }
    CameraIntrinsics Intrinsics() const override { return inner_->Intrinsics(); }
    CameraKind Kind() const override { return inner_->Kind(); }
    engine::Status SetFocusMode(FocusMode mode) override { return inner_->SetFocusMode(mode); }

private:
    std::unique_ptr<CameraSource> inner_;
};

}  // namespace

engine::Result<std::unique_ptr<CameraSource>> OpenCamera(std::string_view description,
                                                         CameraOptions options) {
    const std::size_t colon = description.find(':');
    const std::string kind(description.substr(0, colon));
    // "video:a:b" gives the kind "video" and the argument "a:b".
    const std::string argument(colon == std::string_view::npos ? ""
                                                               : description.substr(colon + 1));
    std::unique_ptr<CameraSource> camera;
    if (kind == "synthetic") {
        if (argument.empty()) {
            auto room = SyntheticCamera::EmptyRoom();
            if (!options.torch) room->SetTorchAvailable(false);
            return std::unique_ptr<CameraSource>(std::move(room));
        }
        auto loaded = SyntheticCamera::Load(argument);
        if (!loaded) return loaded.status();
        // Only ever switches the torch off: with the option on, the scene file's own "torch" value
        // stands.
        if (!options.torch) (*loaded)->SetTorchAvailable(false);
        return std::unique_ptr<CameraSource>(std::move(loaded).value());
    }
    if (kind == "video") {
        if (argument.empty()) return engine::Status::Error("video: needs a file (video:FILE)");
        auto opened = VideoCamera::Open(argument);
        if (!opened) return opened.status();
        camera = std::move(opened).value();
    } else if (kind == "v4l2") {
        // Both "v4l2" and "v4l2:" open the default device.
        auto opened = V4l2Camera::Open(argument.empty() ? "/dev/video0" : argument);
        if (!opened) return opened.status();
        camera = std::move(opened).value();
    } else {
        return engine::Status::Error("unknown camera \"" + std::string(description) +
                                     "\" (synthetic[:FILE], video:FILE or v4l2[:DEVICE])");
    }
    if (!options.torch) camera = std::make_unique<WithoutTorch>(std::move(camera));
    return camera;
}

}  // namespace arsdk
