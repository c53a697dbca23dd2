#pragma once
// Private to arsdk/camera: a captured OpenCV picture (BGR or grey) stored as the source's
// newest frame, RGBA8.
#include <opencv2/imgproc.hpp>

#include "arsdk/camera/CameraSource.h"

namespace arsdk {

inline void StoreFrame(const cv::Mat& bgr, double time, CameraFrame& frame) {
    cv::Mat rgba;
    cv::cvtColor(bgr, rgba, bgr.channels() == 1 ? cv::COLOR_GRAY2RGBA : cv::COLOR_BGR2RGBA);
    frame.width = rgba.cols;
    frame.height = rgba.rows;
    frame.timestamp = time;
    ++frame.index;
    frame.rgba.assign(rgba.data, rgba.data + rgba.total() * 4);
}

}  // namespace arsdk
