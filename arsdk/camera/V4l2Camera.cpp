/*
 * Grabs frames through OpenCV and drives the device's controls through a second descriptor of its
 * own. Open sets up both and derives the intrinsics from the size the reader reports. After that
 * Capture uses the reader alone, while SetTorch and SetFocusMode go through SetControl to the
 * descriptor. A camera whose descriptor could not be opened therefore still gives frames.
 */
#include "arsdk/camera/V4l2Camera.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "arsdk/camera/MatFrame.h"

namespace arsdk {

struct V4l2Camera::Reader {
    cv::VideoCapture capture;
};

V4l2Camera::V4l2Camera() : reader_(std::make_unique<Reader>()) {}

// Defined here, where Reader is complete, because unique_ptr needs the full type to delete it. The
// descriptor is a plain int, so it is closed by hand.
V4l2Camera::~V4l2Camera() {
    if (fd_ >= 0) ::close(fd_);
}

engine::Result<std::unique_ptr<V4l2Camera>> V4l2Camera::Open(const std::string& device) {
    std::error_code ec;
    if (!std::filesystem::exists(device, ec))
        return engine::Status::Error("no camera device " + device);
    std::unique_ptr<V4l2Camera> camera(new V4l2Camera());
    camera->device_ = device;
    if (!camera->reader_->capture.open(device, cv::CAP_V4L2) ||
        !camera->reader_->capture.isOpened())
        return engine::Status::Error("cannot open the camera device " + device);
    const int width = static_cast<int>(camera->reader_->capture.get(cv::CAP_PROP_FRAME_WIDTH));
    const int height = static_cast<int>(camera->reader_->capture.get(cv::CAP_PROP_FRAME_HEIGHT));
    // A reported width or height of zero or less is replaced by 640 or 480.
    camera->intrinsics_ =
        CameraIntrinsics::FromFov(width > 0 ? width : 640, height > 0 ? height : 480);
    // Failure does not fail Open: fd_ stays negative and SetControl turns each request down.
    camera->fd_ = ::open(device.c_str(), O_RDWR | O_NONBLOCK);
    return camera;
}

engine::Status V4l2Camera::Capture(double time) {
    cv::Mat bgr;
    if (!reader_->capture.read(bgr) || bgr.empty())
        return engine::Status::Error("the camera device " + device_ + " gave no frame");
    StoreFrame(bgr, time, frame_);
    return {};
}

engine::Status V4l2Camera::SetControl(unsigned id, int value, const char* what) {
    v4l2_queryctrl query{};
    query.id = id;
    // Asks the driver first, so that an absent or disabled control is told apart from one that
    // refuses the value.
    if (fd_ < 0 || ::ioctl(fd_, VIDIOC_QUERYCTRL, &query) != 0 ||
        (query.flags & V4L2_CTRL_FLAG_DISABLED))
        return engine::Status::Error(std::string("the camera device ") + device_ + " has no " +
                                     what);
    v4l2_control control{};
    control.id = id;
    control.value = value;
    if (::ioctl(fd_, VIDIOC_S_CTRL, &control) != 0)
        return engine::Status::Error(std::string("the camera device ") + device_ + " refused its " +
                                     what + ": " + std::strerror(errno));
    return {};
}

engine::Status V4l2Camera::SetTorch(bool on) {
    return SetControl(V4L2_CID_FLASH_LED_MODE,
                      on ? V4L2_FLASH_LED_MODE_TORCH : V4L2_FLASH_LED_MODE_NONE, "torch");
}

engine::Status V4l2Camera::SetFocusMode(FocusMode mode) {
    // Fixed and Infinity switch automatic focus off; any other mode switches it on.
    return SetControl(V4L2_CID_FOCUS_AUTO,
                      mode == FocusMode::Fixed || mode == FocusMode::Infinity ? 0 : 1,
                      "automatic focus");
}

}  // namespace arsdk
