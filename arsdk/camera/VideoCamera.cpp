/*
 * Plays a clip forward by time, with two helpers that read intrinsics and write clips.
 * VideoCamera::Open settles the picture size before it looks for intrinsics, because
 * ReadIntrinsicsFile scales to that size. Capture compares the index in shown_ with the frame due
 * at the given time, so one call may read no frame, one or several. It does not seek, so an
 * earlier time cannot bring back an earlier frame.
 */
#include "arsdk/camera/VideoCamera.h"

#include <nlohmann/json.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <cmath>
#include <fstream>

#include "arsdk/camera/MatFrame.h"

namespace arsdk {

struct VideoCamera::Reader {
    cv::VideoCapture capture;
    double fps = 30;
};

VideoCamera::VideoCamera() : reader_(std::make_unique<Reader>()) {}
VideoCamera::~VideoCamera() = default;

engine::Result<CameraIntrinsics> ReadIntrinsicsFile(const std::filesystem::path& file, int width,
                                                    int height) {
    std::ifstream in(file);
    if (!in) return engine::Status::Error("no intrinsics file " + file.string());
    // With exceptions switched off, malformed text yields a discarded value, which the object
    // check below turns into an error.
    const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    const auto number = [&j](const char* key) {
        return j.contains(key) && j[key].is_number() ? std::optional(j[key].get<double>())
                                                     : std::nullopt;
    };
    if (j.is_discarded() || !j.is_object())
        return engine::Status::Error(file.string() + ": not a JSON object");
    if (auto fov = number("fov")) {
        if (!(*fov > 1 && *fov < 179))
            return engine::Status::Error(file.string() + ": fov 1..179 degrees");
        return CameraIntrinsics::FromFov(width, height, *fov);
    }
    const auto fx = number("fx"), fy = number("fy"), cx = number("cx"), cy = number("cy");
    if (!fx || !fy || !cx || !cy || !(*fx > 0) || !(*fy > 0))
        return engine::Status::Error(file.string() +
                                     ": needs \"fov\", or \"fx\", \"fy\", \"cx\" and \"cy\"");
    // Without a measured size the factor is 1. Measured at 640 wide and used at 320, sx is 0.5 and
    // an fx of 500 becomes 250.
    const double sx = width / number("width").value_or(width);
    const double sy = height / number("height").value_or(height);
    CameraIntrinsics c;
    c.width = width;
    c.height = height;
    c.fx = *fx * sx;
    c.fy = *fy * sy;
    // Pixel centres lie at integers, so the picture's left edge is at -0.5 and scaling has to
    // start from there. With sx 0.5 a cx of 319.5 becomes 320 * 0.5 - 0.5 = 159.5, still the
    // middle; plain scaling would give 159.75.
    c.cx = (*cx + 0.5) * sx - 0.5;
    c.cy = (*cy + 0.5) * sy - 0.5;
    return c;
}

engine::Status WriteVideoFile(const std::filesystem::path& file,
                              const std::vector<CameraFrame>& frames, double fps) {
    if (frames.empty()) return engine::Status::Error("no frames to write");
    const cv::Size size(frames.front().width, frames.front().height);
    cv::VideoWriter writer(file.string(), cv::CAP_FFMPEG,
                           cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), fps, size);
    if (!writer.isOpened())
        return engine::Status::Error("cannot write the video file " + file.string());
    for (const CameraFrame& f : frames) {
        // The first frame fixes the size. The check runs while writing, so a later mismatch
        // returns an error after earlier frames have gone to the writer.
        if (f.width != size.width || f.height != size.height || f.rgba.size() != size.area() * 4u)
            return engine::Status::Error("the frames of a clip must all be " +
                                         std::to_string(size.width) + "x" +
                                         std::to_string(size.height));
        const cv::Mat rgba(size, CV_8UC4, const_cast<std::uint8_t*>(f.rgba.data()));
        cv::Mat bgr;
        cv::cvtColor(rgba, bgr, cv::COLOR_RGBA2BGR);
        writer.write(bgr);
    }
    writer.release();
    return {};
}

engine::Result<std::unique_ptr<VideoCamera>> VideoCamera::Open(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return engine::Status::Error("no video file " + file.string());
    std::unique_ptr<VideoCamera> camera(new VideoCamera());
    camera->file_ = file;
    Reader& r = *camera->reader_;
    if (!r.capture.open(file.string(), cv::CAP_FFMPEG) || !r.capture.isOpened())
        return engine::Status::Error("cannot read the video file " + file.string());
    const double fps = r.capture.get(cv::CAP_PROP_FPS);
    if (fps > 0 && std::isfinite(fps)) r.fps = fps;
    const int width = static_cast<int>(r.capture.get(cv::CAP_PROP_FRAME_WIDTH));
    const int height = static_cast<int>(r.capture.get(cv::CAP_PROP_FRAME_HEIGHT));
    if (width <= 0 || height <= 0)
        return engine::Status::Error("the video file " + file.string() + " has no picture");
    std::filesystem::path json = file;
    // Appended to the full name: clip.mp4 looks for clip.mp4.json. A file that exists but cannot
    // be used fails Open instead of falling back to the default.
    json += ".json";
    if (std::filesystem::exists(json, ec)) {
        auto read = ReadIntrinsicsFile(json, width, height);
        if (!read) return read.status();
        camera->intrinsics_ = *read;
    } else {
        camera->intrinsics_ = CameraIntrinsics::FromFov(width, height);
    }
    return camera;
}

double VideoCamera::FramesPerSecond() const {
    return reader_->fps;
}

engine::Status VideoCamera::Capture(double time) {
    if (start_ < 0) start_ = time;
    // At 30 frames a second, 0.1 s after the first capture gives frame 3. The small addition keeps
    // a product that rounding left just under a whole number from falling one frame short.
    const long due = static_cast<long>(std::floor((time - start_) * reader_->fps + 1e-6));
    cv::Mat bgr;
    bool read = false;
    // shown_ starts at -1, so the first capture, with due 0, reads one frame. With due 3 and
    // shown_ 0, three frames are read to catch up while the clip lasts.
    while (shown_ < due && !ended_) {
        if (!reader_->capture.read(bgr) || bgr.empty()) {
            ended_ = true;
            if (shown_ < 0)
                return engine::Status::Error("the video file " + file_.string() + " has no frames");
            break;
        }
        ++shown_;
        read = true;
    }
    // No further frame was due or left, so frame_ is not touched.
    if (!read) return {};
    StoreFrame(bgr, time, frame_);
    return {};
}

}  // namespace arsdk
