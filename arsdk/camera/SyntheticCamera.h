#pragma once
// A camera that films a scene described in JSON, with its ground truth. The scene has
// pictures with printed widths and poses standing or lying in a room with a textured floor
// (metres, y up, the floor at y = 0, a camera with no rotation looks along +z), the camera's
// intrinsics (default 640x480, 60 degrees across), named shots (camera paths over time) and
// effects over time (noise, motion blur, defocus, gain, gamma, occluders):
//
//   {"intrinsics": {"width": 320, "height": 240, "fov": 60},
//    "pictures": [{"name": "poster", "width": 0.4, "pattern": 7,        // or "file": "a.png"
//                  "position": [0, 1.4, 1.2], "rotation": [0, 0, 0]}],  // degrees, x y z
//    "camera": {"position": [0, 1.4, 0], "target": [0, 1.4, 1]},
//    "shots": {"pan": {"keys": [{"t": 0, "position": [0, 1.4, 0], "target": [0, 1.4, 1]},
//                               {"t": 2, "position": [0.3, 1.4, 0], "target": [0.3, 1.4, 1]}],
//                      "effects": [{"kind": "occluder", "rect": [0, 0, 1, 1], "from": 1}]}},
//    "effects": [{"kind": "noise", "value": 2}],
//    "models": [{"name": "chair", "position": [1, 0.4, 2], "guide": [0, 1.4, 0]}],  // guide: a
//    viewpoint "torch": true, "focus": true, "seed": 1}
//
// An effect has a kind (noise: sigma in grey levels; motionBlur: pixels; defocus: sigma in
// pixels; gain; gamma; occluder: "rect" [x y w h] as fractions of the frame, "color" grey),
// a "value" reached at "from" and ramped linearly to "end" at "to" (seconds of the shot, or
// of the run for the scene's own effects). A picture without a file is drawn from a pattern
// seed: "detail": "rich" (the default) or "weak". Pictures are warped from the mip level
// matching their size in the frame. The torch brightens the near field; a new focus mode
// sharpens the picture over 0.3 s.
//
//   auto camera = arsdk::SyntheticCamera::FromJson(text);
//   (*camera)->PlayShot("pan").IgnoreError();       // starts at the next capture
//   (*camera)->Capture(t).IgnoreError();
//   for (const auto& truth : (*camera)->Truth()) ...   // poses, corners, visible fraction
#include <array>
#include <filesystem>
#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "arsdk/camera/CameraSource.h"

namespace arsdk {

struct SyntheticPicture {
    std::string name;
    float width = 0, height = 0;  // printed size, metres
    glm::vec3 position{0.f};      // centre
    glm::vec3 rotation{0.f};      // degrees about x, y, z
    int pixelWidth = 0, pixelHeight = 0;
    std::vector<std::uint8_t> rgba;
};

// What the camera saw of one picture in the last captured frame.
struct PictureTruth {
    std::string name;
    bool inFront = false;  // every corner in front of the camera
    // Camera from picture: picture axes x along its rows, y down its columns, z into it,
    // origin at its centre, metres; camera axes x right, y down, z forward.
    glm::mat3 rotation{1.f};
    glm::vec3 translation{0.f};
    // Top-left, top-right, bottom-right, bottom-left, in frame pixels (pixel centres at
    // integers).
    std::array<glm::vec2, 4> corners{};
    float visibleFraction = 0;  // of its area: inside the frame and not covered
};

// What the camera saw of a model (an object recognised by its shape from a guide view).
struct ModelTruth {
    std::string name;
    bool inView = false;      // its centre in front of the camera and inside the frame
    float guideAngle = 180;   // degrees between the camera's view of it and its guide view's
    glm::mat3 rotation{1.f};  // camera from model (the model's axes are the world's)
    glm::vec3 translation{0.f};
};

class SyntheticCamera final : public CameraSource {
public:
    // `folder` resolves relative picture files.
    static engine::Result<std::unique_ptr<SyntheticCamera>> FromJson(
        std::string_view text, const std::filesystem::path& folder = {});
    static engine::Result<std::unique_ptr<SyntheticCamera>> Load(const std::filesystem::path& file);
    // A room with nothing but its floor.
    static std::unique_ptr<SyntheticCamera> EmptyRoom();
    ~SyntheticCamera() override;

    engine::Status Capture(double time) override;
    CameraIntrinsics Intrinsics() const override { return intrinsics_; }
    CameraKind Kind() const override { return CameraKind::Synthetic; }
    engine::Status SetTorch(bool on) override;
    engine::Status SetFocusMode(FocusMode mode) override;
    void SetTorchAvailable(bool available) { torchAvailable_ = available; }

    // Plays the named shot from the next capture on (an error names an unknown one).
    engine::Status PlayShot(const std::string& name);
    std::vector<std::string> ShotNames() const;

    const std::vector<SyntheticPicture>& Pictures() const;
    // Of the last captured frame, one per picture in the scene's order.
    const std::vector<PictureTruth>& Truth() const { return truth_; }
    const std::vector<ModelTruth>& ModelsSeen() const { return models_; }
    glm::vec3 CameraPosition() const { return cameraPosition_; }
    // World from camera (columns: the camera's right, down and forward in the world).
    glm::mat3 CameraRotation() const { return cameraRotation_; }
    // Seconds of capturing after which the floor counts as detected ("planeAfter", 1 s).
    double PlaneAfter() const { return planeAfter_; }

private:
    SyntheticCamera();
    struct Scene;
    std::unique_ptr<Scene> scene_;
    CameraIntrinsics intrinsics_;
    bool torchAvailable_ = true;
    bool focusAvailable_ = true;
    double planeAfter_ = 1.0;
    bool torch_ = false;
    std::optional<double> focusStart_;  // when a focus mode was set (seconds of the run)
    bool focusPending_ = false;         // set, waiting for the next capture's time
    std::string shot_;
    std::optional<double> shotStart_;
    bool shotPending_ = false;
    std::vector<PictureTruth> truth_;
    std::vector<ModelTruth> models_;
    glm::vec3 cameraPosition_{0.f};
    glm::mat3 cameraRotation_{1.f};
};

}  // namespace arsdk
