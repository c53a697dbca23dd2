/*
 * Renders frames of a room described in JSON and records the exact pose and visibility of its
 * contents beside each frame. FromJson checks the document and fills a Scene, which Capture then
 * only reads. PlayShot and SetFocusMode just set a pending flag, and the next Capture turns it
 * into a start time, so they need no clock. Capture picks the camera pose, draws floor and
 * pictures, applies the effects and finally replaces the stored frame. Noise is seeded from the
 * scene's seed and the capture time, so the same calls at the same times repeat the same pixels.
 */
#include "arsdk/camera/SyntheticCamera.h"

#include <glm/geometric.hpp>
#include <glm/gtx/euler_angles.hpp>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

namespace arsdk {
namespace {

using Json = nlohmann::json;

enum class EffectKind { Noise, MotionBlur, Defocus, Gain, Gamma, Occluder };

// A disturbance of the image that runs from `value` to `end` between the times `from` and `to`,
// both included.
struct Effect {
    EffectKind kind = EffectKind::Noise;
    float value = 0, end = 0;
    double from = 0, to = 1e30;
    cv::Rect2f rect;  // occluder, fractions of the frame
    float grey = 80;  // occluder
    // The value at `t`, or nothing outside [from, to].
    std::optional<float> At(double t) const {
        if (t < from || t > to) return std::nullopt;
        // With no closing time, or a zero-length span, there is nothing to interpolate over, so
        // the value stays constant.
        if (!(to > from) || to > 1e29) return value;
        // With value 0, end 8, from 2 and to 4, the time 3 gives k = 0.5 and a result of 4.
        const double k = (t - from) / (to - from);
        return static_cast<float>(value + (end - value) * k);
    }
};

// A camera pose at time `t`: where it stands, the point it looks at, and its roll in degrees.
struct Key {
    double t = 0;
    glm::vec3 position{0.f}, target{0.f, 0.f, 1.f};
    float roll = 0;
};

// The keys are never empty and never go back in time; FromJson checks both, and Sample depends on
// them.
struct Shot {
    std::vector<Key> keys;
    std::vector<Effect> effects;
};

struct Picture {
    SyntheticPicture info;
    // Holds at least level 0, which is the full-size picture.
    std::vector<cv::Mat> mips;  // RGBA, level 0 first
};

}  // namespace

// Everything read from the document. `pictures` and `infos` share one index, which is also the
// index into truth_ and the number written in Capture's owner map.
struct SyntheticCamera::Scene {
    std::vector<Picture> pictures;
    // A second copy of each picture's info, so that Pictures() can return a plain list by
    // reference without exposing the mips.
    std::vector<SyntheticPicture> infos;
    // Used when no shot has been played: eye height 1.4, looking level along +z.
    Key camera{0, {0.f, 1.4f, 0.f}, {0.f, 1.4f, 1.f}, 0};
    std::map<std::string, Shot> shots;
    std::vector<Effect> effects;
    std::uint32_t seed = 1;
    // A model is not drawn; Capture only works out where it would appear and how far the view is
    // from its guide viewpoint.
    struct Model {
        std::string name;
        glm::vec3 position{0.f}, guide{0.f};
    };
    std::vector<Model> models;
};

namespace {

// A missing key is not an error and leaves `out` as it was, so callers set the default first. A
// value that cannot be converted to T becomes an error instead of an exception.
template <class T>
engine::Status Read(const Json& j, const char* key, T& out) {
    if (!j.contains(key)) return {};
    try {
        out = j.at(key).get<T>();
    } catch (const Json::exception&) {
        return engine::Status::Error(std::string("\"") + key + "\" has the wrong type");
    }
    return {};
}

engine::Status ReadVec3(const Json& j, const char* key, glm::vec3& out) {
    if (!j.contains(key)) return {};
    const Json& v = j.at(key);
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() ||
        !v[2].is_number())
        return engine::Status::Error(std::string("\"") + key + "\" must be [x, y, z]");
    // Written only after all three numbers are checked, so an error never leaves a half-changed
    // vector.
    out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    return {};
}

// A picture drawn from a seed: shapes of many sizes over a noisy background ("rich"), or a
// smooth gradient with one soft blob ("weak").
cv::Mat PatternPicture(int seed, bool rich, int width, int height) {
    // The sequence of draws from this generator is part of the picture: adding, removing or moving
    // a call changes everything drawn after it for every seed.
    cv::RNG rng(static_cast<std::uint64_t>(seed) * 7919u + 17u);
    cv::Mat img(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Runs from 60 at the top left to just under 220 at the bottom right, leaving headroom
            // before the channels saturate.
            const double g = 60 + 120.0 * x / width + 40.0 * y / height;
            img.at<cv::Vec3b>(y, x) =
                cv::Vec3b(cv::saturate_cast<uchar>(g * 0.8), cv::saturate_cast<uchar>(g),
                          cv::saturate_cast<uchar>(g * 0.9));
        }
    }
    // Returns before the generator is used, so weak pictures of equal size are identical whatever
    // their seed.
    if (!rich) {
        cv::circle(img, {width / 2, height / 2}, std::min(width, height) / 4,
                   cv::Scalar(150, 160, 170), cv::FILLED, cv::LINE_AA);
        cv::GaussianBlur(img, img, {0, 0}, 12);
        return img;
    }
    cv::Mat noise(height, width, CV_8UC3);
    // Adds 0 to 39 per channel; the sum saturates at 255 and does not wrap.
    rng.fill(noise, cv::RNG::UNIFORM, 0, 40);
    img += noise;
    for (int i = 0; i < 260; ++i) {
        const cv::Scalar colour(rng.uniform(0, 256), rng.uniform(0, 256), rng.uniform(0, 256));
        const cv::Point p(rng.uniform(0, width), rng.uniform(0, height));
        // Drawing the exponent evenly favours small shapes while still allowing large ones:
        // exp(1.0) truncates to 2 and is raised to 3, and exp(4.2) gives 66 pixels.
        const int size = std::max(3, static_cast<int>(std::exp(rng.uniform(1.0, 4.2))));
        switch (rng.uniform(0, 4)) {
            case 0:
                cv::circle(img, p, size, colour, rng.uniform(0, 2) ? cv::FILLED : 2, cv::LINE_AA);
                break;
            case 1:
                cv::rectangle(img, p, p + cv::Point(size, size * rng.uniform(1, 3) / 2), colour,
                              cv::FILLED, cv::LINE_AA);
                break;
            case 2:
                cv::line(img, p,
                         p + cv::Point(rng.uniform(-size, size) * 2, rng.uniform(-size, size) * 2),
                         colour, rng.uniform(1, 4), cv::LINE_AA);
                break;
            default: {
                std::vector<cv::Point> tri{p, p + cv::Point(size, rng.uniform(-size, size)),
                                           p + cv::Point(rng.uniform(-size, size), size)};
                cv::fillConvexPoly(img, tri, colour, cv::LINE_AA);
            }
        }
    }
    return img;
}

// Appends to `out` one effect at a time, so a failure leaves the earlier ones in the list. The
// callers then give up the whole camera.
engine::Status ReadEffects(const Json& list, std::vector<Effect>& out) {
    if (!list.is_array()) return engine::Status::Error("\"effects\" must be a list");
    static const std::map<std::string, EffectKind> kinds = {
        {"noise", EffectKind::Noise},     {"motionBlur", EffectKind::MotionBlur},
        {"defocus", EffectKind::Defocus}, {"gain", EffectKind::Gain},
        {"gamma", EffectKind::Gamma},     {"occluder", EffectKind::Occluder}};
    for (const Json& e : list) {
        if (!e.is_object()) return engine::Status::Error("an effect must be an object");
        std::string kind;
        if (engine::Status s = Read(e, "kind", kind); !s) return s;
        const auto it = kinds.find(kind);
        if (it == kinds.end()) return engine::Status::Error("unknown effect kind \"" + kind + "\"");
        Effect effect;
        effect.kind = it->second;
        effect.value = effect.kind == EffectKind::Occluder ? 1.f : 0.f;
        if (engine::Status s = Read(e, "value", effect.value); !s) return s;
        // Must come before "end" is read: an effect that gives only "value" then keeps that value
        // for its whole span.
        effect.end = effect.value;
        for (auto [key, field] : {std::pair{"from", &effect.from}, std::pair{"to", &effect.to}}) {
            if (engine::Status s = Read(e, key, *field); !s) return s;
        }
        if (engine::Status s = Read(e, "end", effect.end); !s) return s;
        if (effect.kind == EffectKind::Occluder) {
            std::vector<float> r;
            if (engine::Status s = Read(e, "rect", r); !s) return s;
            // Also catches a missing "rect", since Read then leaves the list empty.
            if (r.size() != 4)
                return engine::Status::Error("an occluder needs \"rect\": [x, y, w, h]");
            effect.rect = {r[0], r[1], r[2], r[3]};
            if (engine::Status s = Read(e, "color", effect.grey); !s) return s;
        }
        out.push_back(effect);
    }
    return {};
}

// Fields that are absent keep what `key` already holds, except the target, which is always set
// anew from the position.
engine::Status ReadKey(const Json& j, Key& key) {
    if (!j.is_object()) return engine::Status::Error("a camera key must be an object");
    if (engine::Status s = Read(j, "t", key.t); !s) return s;
    if (engine::Status s = ReadVec3(j, "position", key.position); !s) return s;
    // Needs the position just read: without a "target" the camera looks along +z from wherever it
    // stands.
    key.target = key.position + glm::vec3(0, 0, 1);
    if (engine::Status s = ReadVec3(j, "target", key.target); !s) return s;
    if (engine::Status s = Read(j, "roll", key.roll); !s) return s;
    // LookRotation normalizes this difference, and a zero vector has no direction.
    if (glm::length(key.target - key.position) < 1e-6f)
        return engine::Status::Error("a camera's target is at its position");
    return {};
}

// Interpolates linearly between the two keys around `t` and holds the first or last key outside
// their range. Needs at least one key, in time order. Two inner keys with the same time make a
// cut: that time still gives the first, and anything later starts from the second.
Key Sample(const std::vector<Key>& keys, double t) {
    if (t <= keys.front().t) return keys.front();
    if (t >= keys.back().t) return keys.back();
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].t) {
            const Key& a = keys[i - 1];
            const Key& b = keys[i];
            // Between keys at 1 and 3, the time 1.5 gives k = 0.25, a quarter of the way from a to
            // b.
            const float k = static_cast<float>((t - a.t) / std::max(b.t - a.t, 1e-9));
            return {t, a.position + (b.position - a.position) * k,
                    a.target + (b.target - a.target) * k, a.roll + (b.roll - a.roll) * k};
        }
    }
    return keys.back();
}

// World from camera: columns right, down, forward.
glm::mat3 LookRotation(const Key& key) {
    const glm::vec3 f = glm::normalize(key.target - key.position);
    glm::vec3 up(0, 1, 0);
    // Within about 2.6 degrees of straight up or down the cross product below nearly vanishes, so
    // another axis stands in for up.
    if (std::abs(glm::dot(up, f)) > 0.999f) up = glm::vec3(0, 0, 1);
    // For a level view along +z this gives +x as right and +y as up.
    glm::vec3 r = glm::normalize(glm::cross(up, f));
    glm::vec3 u = glm::cross(f, r);
    const float roll = glm::radians(key.roll);
    // A positive roll turns the right vector towards up; both vectors stay of unit length and
    // perpendicular.
    const glm::vec3 r2 = r * std::cos(roll) + u * std::sin(roll);
    const glm::vec3 u2 = u * std::cos(roll) - r * std::sin(roll);
    // Up is negated because image rows count downwards. The world (x right, y up, z ahead) is
    // left-handed and the camera axes are right-handed, so the determinant is -1; the transpose is
    // still the inverse.
    return glm::mat3(r2, -u2, f);
}

// A floor of 0.25 m tiles of different greys with a finer texture, fading with distance
// so that far tiles do not alias.
std::uint8_t FloorGrey(float x, float z, float distance) {
    // Rounding with floor keeps the tiles even across zero: x = 0.6 falls in tile 2 and x = -0.1
    // in tile -1, where a plain cast would merge the tiles on both sides of 0.
    const int tx = static_cast<int>(std::floor(x * 4));
    const int tz = static_cast<int>(std::floor(z * 4));
    std::uint32_t h =
        static_cast<std::uint32_t>(tx) * 73856093u ^ static_cast<std::uint32_t>(tz) * 19349663u;
    // Mixes the tile's two indices so that neighbours differ, and the top 8 bits become the shade.
    // A tile therefore keeps its grey from frame to frame with nothing stored.
    h = (h ^ (h >> 13)) * 0x5bd1e995u;
    const float tile = static_cast<float>(h >> 24) / 255.f;
    const float fine = 0.5f + 0.5f * std::sin(x * 37.f) * std::sin(z * 41.f);
    // Full contrast up to 2 m, then falling with distance: 0.5 at 4 m. The lower bound of 0.1
    // prevents a division by zero.
    const float fade = std::clamp(2.0f / std::max(distance, 0.1f), 0.f, 1.f);
    // Close up the result lies between 70 and 150: 110, plus or minus 30 for the tile and 10 for
    // the fine texture.
    const float g = 110.f + fade * (60.f * (tile - 0.5f) + 20.f * (fine - 0.5f));
    return static_cast<std::uint8_t>(std::clamp(g, 0.f, 255.f));
}

// Time is rounded to whole microseconds, so tiny floating-point differences do not change the
// noise; the large multiplier spreads neighbouring times far apart.
std::uint64_t TimeSeed(std::uint32_t seed, double time) {
    return static_cast<std::uint64_t>(std::llround(time * 1e6)) * 0x9E3779B97F4A7C15ull + seed;
}

}  // namespace

CameraIntrinsics CameraIntrinsics::FromFov(int width, int height, double horizontalFovDegrees) {
    CameraIntrinsics c;
    c.width = width;
    c.height = height;
    // Half the width over the tangent of half the angle: 640 pixels at 60 degrees give 320 /
    // 0.577, about 554. The same value serves both axes, so the vertical angle follows from the
    // height.
    c.fx = c.fy = 0.5 * width / std::tan(0.5 * horizontalFovDegrees * M_PI / 180.0);
    // Pixel centres lie on whole coordinates, so the middle of 640 columns is 319.5 and the image
    // spans -0.5 to 639.5. Capture uses the same convention for picture edges and model bounds.
    c.cx = 0.5 * (width - 1);
    c.cy = 0.5 * (height - 1);
    return c;
}

SyntheticCamera::SyntheticCamera()
    : scene_(std::make_unique<Scene>()), intrinsics_(CameraIntrinsics::FromFov(640, 480)) {}
// Defined here because Scene is complete only in this file, and its owner needs the full type to
// delete it.
SyntheticCamera::~SyntheticCamera() = default;

std::unique_ptr<SyntheticCamera> SyntheticCamera::EmptyRoom() {
    return std::unique_ptr<SyntheticCamera>(new SyntheticCamera());
}

// Passes on the file's folder, so relative picture paths are resolved against the scene file and
// not the working directory.
engine::Result<std::unique_ptr<SyntheticCamera>> SyntheticCamera::Load(
    const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return engine::Status::Error("no synthetic scene file " + file.string());
    std::stringstream text;
    text << in.rdbuf();
    auto camera = FromJson(text.str(), file.parent_path());
    if (!camera) return engine::Status::Error(file.string() + ": " + camera.error());
    return camera;
}

// Fills a camera in place, section by section. Any error returns at once and drops the unfinished
// camera, so a caller never sees a partly loaded scene.
engine::Result<std::unique_ptr<SyntheticCamera>> SyntheticCamera::FromJson(
    std::string_view text, const std::filesystem::path& folder) {
    // Exceptions are turned off for parsing, so malformed text comes back as a discarded value.
    const Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return engine::Status::Error("not a JSON object");
    // Starting from the empty room means each absent section keeps its default.
    auto camera = EmptyRoom();
    Scene& scene = *camera->scene_;
    if (doc.contains("intrinsics")) {
        const Json& in = doc["intrinsics"];
        int width = 640, height = 480;
        double fov = 60;
        if (engine::Status s = Read(in, "width", width); !s) return s;
        if (engine::Status s = Read(in, "height", height); !s) return s;
        if (engine::Status s = Read(in, "fov", fov); !s) return s;
        // The angle must stay below 180 degrees, where the tangent grows without bound and the
        // focal length falls to zero.
        if (width < 16 || height < 16 || width > 8192 || height > 8192 || !(fov > 1 && fov < 179))
            return engine::Status::Error("intrinsics: 16..8192 pixels, fov 1..179 degrees");
        camera->intrinsics_ = CameraIntrinsics::FromFov(width, height, fov);
    }
    if (engine::Status s = Read(doc, "seed", scene.seed); !s) return s;
    if (engine::Status s = Read(doc, "torch", camera->torchAvailable_); !s) return s;
    if (engine::Status s = Read(doc, "planeAfter", camera->planeAfter_); !s) return s;
    bool focus = true;
    if (engine::Status s = Read(doc, "focus", focus); !s) return s;
    camera->focusAvailable_ = focus;
    if (doc.contains("camera")) {
        if (engine::Status s = ReadKey(doc["camera"], scene.camera); !s) return s;
    }
    if (doc.contains("effects")) {
        if (engine::Status s = ReadEffects(doc["effects"], scene.effects); !s) return s;
    }
    if (doc.contains("pictures")) {
        if (!doc["pictures"].is_array())
            return engine::Status::Error("\"pictures\" must be a list");
        for (const Json& p : doc["pictures"]) {
            if (!p.is_object()) return engine::Status::Error("a picture must be an object");
            Picture pic;
            SyntheticPicture& info = pic.info;
            if (engine::Status s = Read(p, "name", info.name); !s) return s;
            if (engine::Status s = Read(p, "width", info.width); !s) return s;
            if (info.name.empty() || !(info.width > 0))
                return engine::Status::Error("a picture needs a name and a width in metres");
            if (engine::Status s = ReadVec3(p, "position", info.position); !s) return s;
            if (engine::Status s = ReadVec3(p, "rotation", info.rotation); !s) return s;
            cv::Mat bgr;
            if (p.contains("file")) {
                std::string file;
                if (engine::Status s = Read(p, "file", file); !s) return s;
                // An absolute path in "file" replaces the folder, as the path operator defines.
                const std::filesystem::path path = folder / file;
                bgr = cv::imread(path.string(), cv::IMREAD_COLOR);
                if (bgr.empty())
                    return engine::Status::Error("cannot read picture " + path.string());
            } else {
                int seed = 1;
                float aspect = 0.75f;
                std::string detail = "rich";
                if (engine::Status s = Read(p, "pattern", seed); !s) return s;
                if (engine::Status s = Read(p, "aspect", aspect); !s) return s;
                if (engine::Status s = Read(p, "detail", detail); !s) return s;
                if (!(aspect > 0.1f && aspect < 10.f))
                    return engine::Status::Error("aspect 0.1..10");
                // The aspect is height over width, so 0.75 gives 640 by 480. Any "detail" other
                // than "weak" counts as rich.
                bgr = PatternPicture(seed, detail != "weak", 640, std::lround(640 * aspect));
            }
            cv::Mat rgba;
            cv::cvtColor(bgr, rgba, cv::COLOR_BGR2RGBA);
            info.pixelWidth = rgba.cols;
            info.pixelHeight = rgba.rows;
            // The height in metres follows from the pixels: a width of 0.2 with 640 by 480 pixels
            // gives 0.15, so the image is never stretched.
            info.height = info.width * rgba.rows / rgba.cols;
            info.rgba.assign(rgba.data, rgba.data + rgba.total() * 4);
            pic.mips.push_back(rgba);
            // Each level halves the last until one side is 16 or less: 640 by 480 goes down to 20
            // by 15, six levels in all.
            while (pic.mips.back().cols > 16 && pic.mips.back().rows > 16) {
                cv::Mat down;
                cv::pyrDown(pic.mips.back(), down);
                pic.mips.push_back(down);
            }
            // Both lists grow together here, which keeps their indices equal.
            scene.infos.push_back(info);
            scene.pictures.push_back(std::move(pic));
        }
    }
    if (doc.contains("models")) {
        if (!doc["models"].is_array()) return engine::Status::Error("\"models\" must be a list");
        for (const Json& m : doc["models"]) {
            Scene::Model model;
            if (!m.is_object()) return engine::Status::Error("a model must be an object");
            if (engine::Status s = Read(m, "name", model.name); !s) return s;
            if (engine::Status s = ReadVec3(m, "position", model.position); !s) return s;
            if (engine::Status s = ReadVec3(m, "guide", model.guide); !s) return s;
            // The guide angle in Capture is measured from the model towards the guide, which needs
            // a distance between them.
            if (model.name.empty() || glm::length(model.guide - model.position) < 1e-4f)
                return engine::Status::Error(
                    "a model needs a name and a guide viewpoint away from it");
            scene.models.push_back(std::move(model));
        }
    }
    if (doc.contains("shots")) {
        if (!doc["shots"].is_object()) return engine::Status::Error("\"shots\" must be an object");
        for (const auto& [name, s] : doc["shots"].items()) {
            Shot shot;
            if (!s.is_object() || !s.contains("keys") || !s["keys"].is_array() || s["keys"].empty())
                return engine::Status::Error("shot \"" + name + "\" needs a list of \"keys\"");
            for (const Json& k : s["keys"]) {
                // Each key starts from the defaults and not from the key before it, so one without
                // a "position" stands at the origin, not where the camera last was.
                Key key;
                if (engine::Status st = ReadKey(k, key); !st)
                    return engine::Status::Error("shot \"" + name + "\": " + st.error());
                // Equal times are allowed and make a cut; only a step back is refused, as Sample
                // searches forwards.
                if (!shot.keys.empty() && key.t < shot.keys.back().t)
                    return engine::Status::Error("shot \"" + name + "\": keys out of time order");
                shot.keys.push_back(key);
            }
            if (s.contains("effects")) {
                if (engine::Status st = ReadEffects(s["effects"], shot.effects); !st)
                    return engine::Status::Error("shot \"" + name + "\": " + st.error());
            }
            scene.shots[name] = std::move(shot);
        }
    }
    return camera;
}

const std::vector<SyntheticPicture>& SyntheticCamera::Pictures() const {
    return scene_->infos;
}

// The names come out in alphabetical order, since the shots are kept in a sorted map.
std::vector<std::string> SyntheticCamera::ShotNames() const {
    std::vector<std::string> names;
    for (const auto& entry : scene_->shots) names.push_back(entry.first);
    return names;
}

// An unknown name changes nothing, so a running shot goes on. Playing the current shot again
// restarts it at the next Capture.
engine::Status SyntheticCamera::PlayShot(const std::string& name) {
    if (!scene_->shots.contains(name)) {
        std::string known;
        for (const std::string& n : ShotNames()) known += (known.empty() ? "" : ", ") + n;
        return engine::Status::Error("no shot \"" + name + "\" in the synthetic scene" +
                                     (known.empty() ? std::string() : " (shots: " + known + ")"));
    }
    // Only names found in the map are stored, which Capture's lookup with at() relies on.
    shot_ = name;
    shotPending_ = true;
    return {};
}

// Without a torch, switching it off is refused too. The new state shows from the next Capture.
engine::Status SyntheticCamera::SetTorch(bool on) {
    if (!torchAvailable_) return engine::Status::Error("this camera has no torch");
    torch_ = on;
    return {};
}

engine::Status SyntheticCamera::SetFocusMode(FocusMode mode) {
    if (!focusAvailable_) return engine::Status::Error("this camera has a fixed focus");
    // Fixed is accepted without any effect; each other mode starts the short refocus blur that
    // Capture draws.
    if (mode != FocusMode::Fixed) focusPending_ = true;
    return {};
}

// Draws one frame and its ground truth in a fixed order: floor, pictures, occluders, visibility,
// torch, blur, tone and noise. Visibility is counted after the occluders, because they hide
// pictures, while the later steps change only colours. The stored frame is replaced at the very
// end.
engine::Status SyntheticCamera::Capture(double time) {
    const Scene& scene = *scene_;
    // The shot's own clock starts at this frame, so the first frame after PlayShot is exactly at
    // shot time 0.
    if (shotPending_) {
        shotStart_ = time;
        shotPending_ = false;
    }
    if (focusPending_) {
        focusStart_ = time;
        focusPending_ = false;
    }
    const Shot* shot = nullptr;
    double shotTime = 0;
    if (!shot_.empty()) {
        shot = &scene.shots.at(shot_);
        shotTime = time - shotStart_.value_or(time);
    }
    const Key key = shot ? Sample(shot->keys, shotTime) : scene.camera;
    cameraPosition_ = key.position;
    cameraRotation_ = LookRotation(key);
    // The rotation's columns are perpendicular unit vectors, so the transpose is its inverse.
    const glm::mat3 toCamera = glm::transpose(cameraRotation_);
    const CameraIntrinsics& k = intrinsics_;
    const int W = k.width, H = k.height;

    // The floor, by a ray per pixel; above the horizon a plain wall colour.
    cv::Mat frame(H, W, CV_8UC4);
    // Depth along the viewing axis, kept for the torch.
    cv::Mat depth(H, W, CV_32F);
    const glm::vec3 right = cameraRotation_[0], down = cameraRotation_[1],
                    forward = cameraRotation_[2];
    for (int y = 0; y < H; ++y) {
        auto* row = frame.ptr<cv::Vec4b>(y);
        auto* d = depth.ptr<float>(y);
        const glm::vec3 rowDir = forward + down * static_cast<float>((y - k.cy) / k.fy);
        for (int x = 0; x < W; ++x) {
            // Left at its natural length on purpose: its forward part is exactly 1, so a multiple
            // t of it lies at depth t.
            const glm::vec3 dir = rowDir + right * static_cast<float>((x - k.cx) / k.fx);
            // Only rays that point down from above the plane y = 0 reach the floor; the small
            // margin avoids huge distances near the horizon. An eye at 1.4 and dir.y = -0.5 give t
            // = 2.8.
            if (dir.y < -1e-4f && key.position.y > 0) {
                const float t = -key.position.y / dir.y;
                const glm::vec3 hit = key.position + dir * t;
                const float distance = t * glm::length(dir);
                const std::uint8_t g = FloorGrey(hit.x, hit.z, distance);
                row[x] = cv::Vec4b(g, g, static_cast<std::uint8_t>(g * 0.95f), 255);
                d[x] = t;
            } else {
                const auto g = static_cast<std::uint8_t>(170 + 30 * std::clamp(dir.y, -1.f, 1.f));
                row[x] = cv::Vec4b(g, g, g, 255);
                // So far away that the torch adds nothing to the wall.
                d[x] = 1e6f;
            }
        }
    }

    // Pictures, far ones first, each warped from the mip level matching its size.
    truth_.assign(scene.pictures.size(), {});
    // The index of the picture on top at each pixel, or -1. The 16-bit type limits a scene to
    // indices up to 32767.
    cv::Mat owner(H, W, CV_16S, cv::Scalar(-1));
    std::vector<std::pair<float, std::size_t>> order;
    std::vector<double> areas(scene.pictures.size(), 0.0);
    for (std::size_t i = 0; i < scene.pictures.size(); ++i) {
        const SyntheticPicture& p = scene.pictures[i].info;
        PictureTruth& truth = truth_[i];
        truth.name = p.name;
        // Angles are in degrees: the turn about z acts on the picture first, then x, then y.
        const glm::mat3 rot = glm::mat3(glm::eulerAngleYXZ(
            glm::radians(p.rotation.y), glm::radians(p.rotation.x), glm::radians(p.rotation.z)));
        const glm::vec3 xc = toCamera * rot[0];
        // Flipped so that the picture's own y axis runs down, like its rows.
        const glm::vec3 yc = -(toCamera * rot[1]);
        // The third column comes from the cross product, so the reported matrix is a proper
        // rotation although toCamera is a reflection.
        truth.rotation = glm::mat3(xc, yc, glm::cross(xc, yc));
        truth.translation = toCamera * (p.position - key.position);
        const float hw = p.width / 2, hh = p.height / 2;
        // Top left, top right, bottom right, bottom left; the source corners used for the warp
        // must keep this order.
        const glm::vec2 local[4] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
        truth.inFront = true;
        for (int c = 0; c < 4; ++c) {
            const glm::vec3 pc = truth.translation + xc * local[c].x + yc * local[c].y;
            // One corner closer than 0.05 m is enough to leave the whole picture out, because a
            // perspective warp breaks down at the camera plane.
            if (pc.z < 0.05f) truth.inFront = false;
            // Keeps the division finite for such pictures; their corners are filled in but are not
            // true projections.
            const float z = std::max(pc.z, 1e-3f);
            truth.corners[c] = {static_cast<float>(k.fx * pc.x / z + k.cx),
                                static_cast<float>(k.fy * pc.y / z + k.cy)};
        }
        if (!truth.inFront) continue;
        std::vector<cv::Point2f> quad;
        for (const glm::vec2& c : truth.corners) quad.emplace_back(c.x, c.y);
        // The area of the whole outline, including what lies outside the frame, so a picture half
        // out of view counts as about half visible.
        areas[i] = std::abs(cv::contourArea(quad));
        order.emplace_back(truth.translation.z, i);
    }
    // Nearer pictures are painted over farther ones. The order goes by the depth of the centre,
    // and at equal depth the lower index ends up on top.
    std::sort(order.begin(), order.end(), std::greater<>());
    const cv::Rect frameRect(0, 0, W, H);
    for (const auto& [distance, i] : order) {
        const Picture& pic = scene.pictures[i];
        const PictureTruth& truth = truth_[i];
        std::vector<cv::Point2f> quad;
        for (const glm::vec2& c : truth.corners) quad.emplace_back(c.x, c.y);
        const cv::Rect box = cv::boundingRect(quad) & frameRect;
        if (box.empty()) continue;
        float longest = 0;
        for (int c = 0; c < 4; ++c)
            longest = std::max(longest, glm::length(truth.corners[c] - truth.corners[(c + 1) % 4]));
        // Picks the level closest to the drawn size without being smaller: 640 columns shown 150
        // pixels long give log2(4.27), about 2.09, so level 2 with 160 columns.
        int level = static_cast<int>(
            std::floor(std::log2(std::max(1.f, pic.mips[0].cols / std::max(longest, 1.f)))));
        level = std::clamp(level, 0, static_cast<int>(pic.mips.size()) - 1);
        const cv::Mat& src = pic.mips[level];
        const float sw = static_cast<float>(src.cols), sh = static_cast<float>(src.rows);
        // The outer edges of the border pixels, not their centres, so the image fills its full
        // metric size.
        std::vector<cv::Point2f> from = {
            {-0.5f, -0.5f}, {sw - 0.5f, -0.5f}, {sw - 0.5f, sh - 0.5f}, {-0.5f, sh - 0.5f}};
        std::vector<cv::Point2f> to;
        // Relative to the clipped box, since only that part of the frame is warped.
        for (const cv::Point2f& q : quad) to.emplace_back(q.x - box.x, q.y - box.y);
        const cv::Mat h = cv::getPerspectiveTransform(from, to);
        cv::Mat warped, mask;
        cv::warpPerspective(src, warped, h, box.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT);
        cv::Mat ones(src.size(), CV_8U, cv::Scalar(255));
        // The same warp of a solid image marks the covered pixels. Nearest sampling keeps the mask
        // at 0 or 255, so each pixel has a single owner.
        cv::warpPerspective(ones, mask, h, box.size(), cv::INTER_NEAREST, cv::BORDER_CONSTANT);
        warped.copyTo(frame(box), mask);
        owner(box).setTo(static_cast<short>(i), mask);
        // The depth of the centre stands for the whole picture, so the torch lights it evenly.
        depth(box).setTo(distance, mask);
    }

    // Effects of the scene (on the run's clock) and of the shot (on its own).
    std::vector<std::pair<const Effect*, float>> active;
    // Scene effects go in before those of the shot: in the loop below the last one of a kind wins,
    // so a shot overrides the scene. Occluders are all drawn.
    for (const Effect& e : scene.effects) {
        if (auto v = e.At(time)) active.emplace_back(&e, *v);
    }
    if (shot) {
        for (const Effect& e : shot->effects) {
            if (auto v = e.At(shotTime)) active.emplace_back(&e, *v);
        }
    }
    float noise = 0, motion = 0, defocus = 0, gain = 1, gamma = 1;
    for (const auto& [e, v] : active) {
        switch (e->kind) {
            case EffectKind::Noise:
                noise = v;
                break;
            case EffectKind::MotionBlur:
                motion = v;
                break;
            case EffectKind::Defocus:
                defocus = v;
                break;
            case EffectKind::Gain:
                gain = v;
                break;
            case EffectKind::Gamma:
                gamma = v;
                break;
            // Painted before the torch and blur so that both affect it. It takes its pixels from
            // their owners, which lowers the visible fraction, and its depth of 0.3 gets the full
            // torch boost.
            case EffectKind::Occluder: {
                const cv::Rect r =
                    cv::Rect(cv::Point(std::lround(e->rect.x * W), std::lround(e->rect.y * H)),
                             cv::Point(std::lround((e->rect.x + e->rect.width) * W),
                                       std::lround((e->rect.y + e->rect.height) * H))) &
                    frameRect;
                const auto g = static_cast<std::uint8_t>(std::clamp(e->grey, 0.f, 255.f));
                frame(r).setTo(cv::Scalar(g, g, g, 255));
                owner(r).setTo(-1);
                depth(r).setTo(0.3f);
                break;
            }
        }
    }
    // Visible fractions, from the pixels each picture owns in the end.
    std::vector<double> seen(scene.pictures.size(), 0.0);
    for (int y = 0; y < H; ++y) {
        const short* o = owner.ptr<short>(y);
        for (int x = 0; x < W; ++x) {
            if (o[x] >= 0) seen[o[x]] += 1;
        }
    }
    for (std::size_t i = 0; i < truth_.size(); ++i) {
        // A picture of 10000 pixels with 2500 covered gives 0.75. The cap is needed because
        // counted pixels can slightly exceed the outline's exact area; pictures not in front have
        // area 0 and report 0.
        truth_[i].visibleFraction =
            areas[i] > 0 ? static_cast<float>(std::min(1.0, seen[i] / areas[i])) : 0.f;
    }

    if (torch_) {
        // The torch lights what is near: up to 2.5 times brighter at 0.3 m, little beyond 2 m.
        for (int y = 0; y < H; ++y) {
            auto* row = frame.ptr<cv::Vec4b>(y);
            const float* d = depth.ptr<float>(y);
            for (int x = 0; x < W; ++x) {
                // Gives 2.5 at a depth of 0.3, about 1.55 at 0.9 and 1.09 at 2. Anything closer is
                // held at 2.5 below.
                const float boost = 1.f + 1.5f * std::exp(-(d[x] - 0.3f) / 0.6f);
                for (int c = 0; c < 3; ++c)
                    row[x][c] = cv::saturate_cast<std::uint8_t>(row[x][c] * std::min(boost, 2.5f));
            }
        }
    }
    if (focusStart_) {
        const double since = time - *focusStart_;
        // Blur starts at 4 and falls evenly to 0 over 0.3 seconds, so it is 2 after 0.15. Taking
        // the larger value keeps a stronger defocus effect in force.
        if (since < 0.3) defocus = std::max(defocus, static_cast<float>(4.0 * (1.0 - since / 0.3)));
    }
    if (defocus > 0.05f) cv::GaussianBlur(frame, frame, {0, 0}, defocus);
    if (motion >= 1.f) {
        const int length = std::lround(motion);
        // A horizontal average whose weights sum to 1, so the brightness is unchanged: a motion of
        // 5.4 averages 5 pixels.
        cv::Mat kernel = cv::Mat::ones(1, length, CV_32F) / static_cast<float>(length);
        cv::filter2D(frame, frame, -1, kernel);
    }
    // Skips the conversion to floating point and back when it would change nothing.
    if (gain != 1.f || gamma != 1.f || noise > 0.f) {
        cv::Mat f;
        frame.convertTo(f, CV_32F, 1.0 / 255);
        // Applied before the gain, on values from 0 to 1: with gamma 2 a value of 0.25 becomes
        // 0.5, so a gamma above 1 brightens.
        if (gamma != 1.f) cv::pow(f, 1.0 / gamma, f);
        f *= gain;
        if (noise > 0.f) {
            // A fresh generator for every frame: the noise depends on the seed and the time, not
            // on how many frames came before.
            cv::RNG rng(TimeSeed(scene.seed, time));
            cv::Mat n(f.size(), CV_32FC4);
            // The effect's value is the standard deviation in grey levels of 255, scaled here to
            // the 0 to 1 range.
            rng.fill(n, cv::RNG::NORMAL, 0, noise / 255.0);
            f += n;
        }
        f.convertTo(frame, CV_8U, 255);
        std::vector<cv::Mat> channels;
        cv::split(frame, channels);
        // Gain and noise also altered the alpha channel, which must be opaque again.
        channels[3].setTo(255);
        cv::merge(channels, frame);
    }

    models_.clear();
    for (const Scene::Model& m : scene.models) {
        ModelTruth truth;
        truth.name = m.name;
        // Models have no rotation of their own, so only the camera's turn remains.
        truth.rotation = toCamera;
        truth.translation = toCamera * (m.position - key.position);
        const glm::vec3& c = truth.translation;
        // Behind or almost at the camera the projection means nothing, so the test is skipped. It
        // checks only the model's position against the frame edges, not whether something hides
        // it.
        if (c.z > 0.05f) {
            const double x = k.fx * c.x / c.z + k.cx, y = k.fy * c.y / c.z + k.cy;
            truth.inView = x >= -0.5 && y >= -0.5 && x <= W - 0.5 && y <= H - 0.5;
        }
        const glm::vec3 seen = glm::normalize(key.position - m.position);
        const glm::vec3 guide = glm::normalize(m.guide - m.position);
        // 0 degrees when the camera stands in the guide's direction, at any distance, and 180 on
        // the opposite side. The clamp stops rounding just past 1 from making acos return NaN.
        truth.guideAngle = glm::degrees(std::acos(std::clamp(glm::dot(seen, guide), -1.f, 1.f)));
        models_.push_back(truth);
    }

    frame_.width = W;
    frame_.height = H;
    frame_.timestamp = time;
    ++frame_.index;
    frame_.rgba.assign(frame.data, frame.data + frame.total() * 4);
    return {};
}

}  // namespace arsdk
