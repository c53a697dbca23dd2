// The image tracker against the plain per-frame pipeline (ORB, brute-force matching, ratio
// test, homography) on the same synthetic frames, on one core: a generated set of 12 rich and
// 3 weak pictures in one database, sequences per tilt bin (0 to 70 degrees) with the picture
// covering 5 to 80% of the frame, blur, noise, gain and occlusion; cold frames; a still camera
// for jitter; four targets at once for the frame time.
//
//   tracking_bench                         # 60 frames a sequence
//   VIREO_TRACKING_FRAMES=300 tracking_bench
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <glm/geometric.hpp>
#include <string>
#include <vector>

#include "arsdk/camera/SyntheticCamera.h"
#include "arsdk/targets/TargetBuilder.h"
#include "arsdk/tracking/ImageTracker.h"
#include "arsdk/tracking/PlainDetector.h"
#include "bench/support/Goals.h"

namespace {

using Clock = std::chrono::steady_clock;
// Pictures 0 to 11 are rich and 12 to 14 weak. The scenes below show only rich ones, so the weak
// ones are in the database purely as candidates for a false report.
constexpr int kRich = 12, kWeak = 3;
constexpr double kFrame = 1 / 30.0;
constexpr float kPictureWidth = 0.25f;
constexpr float kHit = 5.f;  // mean corner error of a correct report, pixels

// The number i alone fixes the name, pattern, aspect and detail, so a picture placed in a scene is
// the same one that went into the database under that index. Only position and rotation differ
// between scenes.
std::string PictureJson(int i, const std::string& position, const std::string& rotation) {
    const bool weak = i >= kRich;
    return "{\"name\": \"p" + std::to_string(i) +
           "\", \"width\": " + std::to_string(kPictureWidth) +
           ", \"pattern\": " + std::to_string(100 + i) +
           ", \"aspect\": " + (i % 3 == 0 ? "1.0" : "0.75") +
           (weak ? ", \"detail\": \"weak\"" : "") + ", \"position\": " + position +
           ", \"rotation\": " + rotation + "}";
}

// Corners are compared index by index, so a pose with the right outline but its corners in another
// order counts as a large error.
float MeanCornerError(const std::array<glm::vec2, 4>& a, const std::array<glm::vec2, 4>& b) {
    float sum = 0;
    for (int c = 0; c < 4; ++c) sum += glm::length(a[c] - b[c]);
    return sum / 4;
}

// Nearest rank, on a copy because it sorts: for 100 values and p = 0.95 the index is 0.95 * 99 +
// 0.5 = 94.55, cut to 94. No values give NAN, which Goals::AtMost turns into a failed goal.
double Percentile(std::vector<float> v, double p) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1) + 0.5))];
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Sums over the four sequences of one tilt bin. `frames` counts only the frames judged for recall,
// `timedFrames` those in the time sums, and `coldFrames` those also given to a fresh tracker, so
// each sum has to be divided by its own count.
struct Tally {
    int frames = 0, oursHit = 0, plainHit = 0, coldFrames = 0, coldOurs = 0, coldPlain = 0;
    // `reports` grows by the tracker's target count on each frame, found or not, and is the
    // denominator of both false rates.
    long oursFalse = 0, plainFalse = 0, reports = 0;
    std::vector<float> oursError, plainError;
    double oursMs = 0, plainMs = 0, coldOursMs = 0, coldPlainMs = 0;
    int timedFrames = 0;
};

// One sequence: picture `picture` turned `tilt` degrees, covering about `coverage` of the
// frame, with this sequence's effects.
std::string SequenceScene(int picture, float tilt, float coverage, int variant, int frames,
                          bool still = false) {
    // Focal length in pixels for a 60 degree horizontal view: 320 / tan(30°) = 554.3. It must
    // agree with the width and fov in the scene below.
    const double fx = 0.5 * 640 / std::tan(M_PI / 6);
    // The same aspect rule as in PictureJson; the two have to change together.
    const double h = kPictureWidth * (picture % 3 == 0 ? 1.0 : 0.75);
    // Solves width * h * fx² * cos(tilt) / d² = coverage * 640 * 480 for the distance d. A square
    // picture facing the camera at coverage 0.2 gives sqrt(0.0625 / 0.2) = 0.559.
    double d = std::sqrt(kPictureWidth * h * fx * fx * std::cos(tilt * M_PI / 180) /
                         (coverage * 640 * 480));
    // Keeps the untilted width within 560 of the 640 pixels, so d is at least 0.25 * 554.3 / 560 =
    // 0.247. A 0.75 aspect picture at coverage 0.8 would come to 0.242 and is moved back, covering
    // a little less than asked.
    d = std::max(d, kPictureWidth * fx / 560);
    // The picture stands at z = 1.5 and the camera looks at it from d in front.
    const double z = 1.5 - d, seconds = frames * kFrame;
    // Odd variants turn the picture the other way, so both directions of tilt occur in each bin.
    const std::string sign = variant % 2 ? "-" : "";
    std::string effects = "[";
    // main passes the coverage index as the variant, so each effect goes with one coverage: 5%
    // with noise, 20% with the gain sweep, 50% with growing motion blur, 80% with defocus and the
    // occluder.
    switch (variant % 4) {
        case 0:
            effects += R"({"kind": "noise", "value": 2})";
            break;
        case 1:
            effects +=
                R"({"kind": "noise", "value": 5}, {"kind": "gain", "value": 0.4, "end": 1.6, "from": 0, "to": )" +
                std::to_string(seconds) + "}";
            break;
        case 2:
            effects +=
                R"({"kind": "noise", "value": 3}, {"kind": "motionBlur", "value": 0, "end": 20, "from": 0, "to": )" +
                std::to_string(seconds) + "}";
            break;
        default:
            // The occluder is there for the middle third: with 60 frames the sequence lasts 2 s
            // and it stays from 0.667 to 1.333 s. The tracker has to hold or recover the picture
            // across it.
            effects +=
                R"({"kind": "noise", "value": 3}, {"kind": "defocus", "value": 1.5}, {"kind": "occluder", "rect": [0.3, 0, 0.2, 1], "from": )" +
                std::to_string(seconds / 3) + ", \"to\": " + std::to_string(2 * seconds / 3) + "}";
    }
    effects += "]";
    char keys[512];
    // The camera drifts 0.06 sideways and 0.02 up and backs off by 5% of d while aiming at the
    // picture's centre. With `still` both keys hold the same position, leaving only the effects to
    // change the image.
    std::snprintf(keys, sizeof keys,
                  R"([{"t": 0, "position": [-0.03, 1.4, %.4f], "target": [0, 1.4, 1.5]},
                      {"t": %.3f, "position": [%.2f, %.2f, %.4f], "target": [0, 1.4, 1.5]}])",
                  z, seconds, still ? -0.03 : 0.03, still ? 1.4 : 1.42, z + (still ? 0 : 0.05 * d));
    return R"({"intrinsics": {"width": 640, "height": 480, "fov": 60}, "seed": )" +
           std::to_string(variant + 1) + R"(, "pictures": [)" +
           PictureJson(picture, "[0, 1.4, 1.5]", "[0, " + sign + std::to_string(tilt) + ", 0]") +
           R"(], "shots": {"s": {"keys": )" + keys + R"(, "effects": )" + effects + "}}}";
}

std::unique_ptr<arsdk::SyntheticCamera> Camera(const std::string& json) {
    auto camera = arsdk::SyntheticCamera::FromJson(json);
    if (!camera) {
        std::fprintf(stderr, "scene: %s\n", camera.error().c_str());
        std::exit(1);
    }
    if (!(*camera)->PlayShot("s")) std::exit(1);
    return std::move(camera).value();
}

// Targets are added in database order, and the callers rely on a target's id being its picture
// number.
std::unique_ptr<arsdk::ImageTracker> Tracker(const std::vector<arsdk::ImageTargetData>& targets) {
    auto tracker = std::make_unique<arsdk::ImageTracker>();
    for (const auto& t : targets) tracker->Add(t);
    // Index building is not frame time: one blank frame first.
    arsdk::CameraFrame blank;
    blank.width = 640;
    blank.height = 480;
    blank.rgba.assign(640 * 480 * 4, 128);
    tracker->Process(blank, arsdk::CameraIntrinsics::FromFov(640, 480));
    return tracker;
}

// Any status but NoPose counts here. The jitter and four-target parts ask for Tracked itself,
// which is stricter.
bool HasPose(arsdk::TrackingStatus s) {
    return s != arsdk::TrackingStatus::NoPose;
}

}  // namespace

int main() {
    arsdk::SetTrackingThreads(1);
    // At least 12 frames, also when the variable is not a number (atoi then gives 0). The later
    // parts drop their first 5 frames, so 7 or more remain to divide by.
    const int frames = std::max(
        12, std::atoi(std::getenv("VIREO_TRACKING_FRAMES") ? std::getenv("VIREO_TRACKING_FRAMES")
                                                           : "60"));
    // The database: every picture of the set.
    std::string all = R"({"pictures": [)";
    for (int i = 0; i < kRich + kWeak; ++i)
        all += (i ? "," : "") + PictureJson(i, "[0, 0, 5]", "[0, 0, 0]");
    all += "]}";
    std::vector<arsdk::ImageTargetData> targets;
    {
        auto set = arsdk::SyntheticCamera::FromJson(all);
        if (!set) return 1;
        for (const auto& p : (*set)->Pictures())
            targets.push_back(
                arsdk::BuildImageTarget(p.rgba.data(), p.pixelWidth, p.pixelHeight, p.width, p.name)
                    .value());
    }
    arsdk::PlainDetector plain(targets);

    const std::vector<float> tilts = {0, 30, 45, 60, 70};
    const std::vector<float> coverages = {0.05f, 0.2f, 0.5f, 0.8f};
    std::vector<Tally> bins(tilts.size());
    for (std::size_t b = 0; b < tilts.size(); ++b) {
        for (int k = 0; k < 4; ++k) {
            // Moves on three pictures per tilt bin, so neighbouring bins share one: pictures 0 to
            // 3 at 0 degrees, 3 to 6 at 30, and 9, 10, 11, 0 at 60.
            const int picture = static_cast<int>((k + 3 * b) % kRich);
            auto camera = Camera(SequenceScene(picture, tilts[b], coverages[k], k, frames));
            auto tracker = Tracker(targets);
            auto cold = Tracker(targets);
            Tally& t = bins[b];
            // The tally runs on over the bin's four sequences; these marks let the line printed
            // below show this sequence alone.
            const int hitsBefore = t.oursHit, plainBefore = t.plainHit, framesBefore = t.frames;
            for (int f = 0; f < frames; ++f) {
                // The frame is rendered before the clock is read, so its cost falls on neither
                // side.
                if (!camera->Capture(f * kFrame)) return 1;
                const arsdk::CameraFrame& frame = camera->Frame();
                const arsdk::PictureTruth& truth = camera->Truth()[0];
                const auto k0 = Clock::now();
                tracker->Process(frame, camera->Intrinsics());
                const auto k1 = Clock::now();
                const std::vector<arsdk::PlainDetection> found = plain.Detect(frame);
                const auto k2 = Clock::now();
                // The first two frames count for neither time nor recall, but wrong reports on
                // them do count.
                if (f >= 2) {
                    t.oursMs += Ms(k1 - k0);
                    t.plainMs += Ms(k2 - k1);
                    ++t.timedFrames;
                }
                // The scene holds a single picture, so a pose for another id is false.
                for (int id = 0; id < tracker->Count(); ++id) {
                    if (id != picture && HasPose(tracker->Target(id).status)) ++t.oursFalse;
                }
                for (const auto& d : found) t.plainFalse += d.target != picture;
                t.reports += tracker->Count();
                if (truth.visibleFraction < 0.5f || f < 2)
                    continue;  // counted where mostly in view
                ++t.frames;
                const arsdk::TargetState& s = tracker->Target(picture);
                // The error of every pose is kept, also of one too far off to be a hit. A pose 20
                // pixels out therefore lowers recall and raises the error percentiles too.
                if (HasPose(s.status)) {
                    const float e = MeanCornerError(s.corners, truth.corners);
                    t.oursError.push_back(e);
                    t.oursHit += e < kHit;
                }
                for (const auto& d : found) {
                    if (d.target != picture) continue;
                    const float e = MeanCornerError(d.corners, truth.corners);
                    t.plainError.push_back(e);
                    t.plainHit += e < kHit;
                    // Only the first detection of the picture is judged, so the plain pipeline
                    // gets at most one hit a frame, like the tracker.
                    break;
                }
                // Every 10th frame, cold: a tracker that has seen nothing (detected counts).
                if (f % 10 == 5) {
                    // Built before the clock starts, so neither adding the targets nor the blank
                    // frame is timed. At 60 frames this happens on frames 5, 15 and so on to 55,
                    // where the picture is at least half visible.
                    auto fresh = Tracker(targets);
                    const auto c0 = Clock::now();
                    fresh->Process(frame, camera->Intrinsics());
                    t.coldOursMs += Ms(Clock::now() - c0);
                    // The plain pipeline's time on this very frame is used again instead of
                    // running it a second time.
                    t.coldPlainMs += Ms(k2 - k1);
                    ++t.coldFrames;
                    const arsdk::TargetState& c = fresh->Target(picture);
                    t.coldOurs +=
                        HasPose(c.status) && MeanCornerError(c.corners, truth.corners) < kHit;
                    for (const auto& d : found)
                        t.coldPlain +=
                            d.target == picture && MeanCornerError(d.corners, truth.corners) < kHit;
                }
            }
            // Stays at 1 or more, so a sequence with no judged frame prints 0% and does not divide
            // by zero.
            const int counted = std::max(1, t.frames - framesBefore);
            std::printf(
                "  tilt %2.0f, %2.0f%% of the frame, effects %d: recall %5.1f%%, plain %5.1f%%\n",
                tilts[b], 100 * coverages[k], k, 100.0 * (t.oursHit - hitsBefore) / counted,
                100.0 * (t.plainHit - plainBefore) / counted);
        }
    }

    // A still camera: how much the corners move when nothing does but the noise.
    double jitter = 0;
    {
        // Picture 1, facing the camera, at 20% coverage with variant 0, whose only effect is
        // noise.
        auto camera = Camera(SequenceScene(1, 0, 0.2f, 0, frames, true));
        auto tracker = Tracker(targets);
        std::vector<std::array<glm::vec2, 4>> seen;
        for (int f = 0; f < frames; ++f) {
            if (!camera->Capture(f * kFrame)) return 1;
            tracker->Process(camera->Frame(), camera->Intrinsics());
            // The first 5 frames and those not Tracked are left out, so settling in does not count
            // as jitter.
            if (f >= 5 && tracker->Target(1).status == arsdk::TrackingStatus::Tracked)
                seen.push_back(tracker->Target(1).corners);
        }
        double sum = 0;
        std::array<glm::vec2, 4> mean{};
        for (const auto& s : seen)
            for (int c = 0; c < 4; ++c) mean[c] += s[c] / static_cast<float>(seen.size());
        for (const auto& s : seen)
            for (int c = 0; c < 4; ++c) sum += glm::dot(s[c] - mean[c], s[c] - mean[c]);
        // Root mean square distance of a corner from its own mean position, over 4 corners a
        // frame. A constant offset from the true place does not show here; that is what the corner
        // error measures. With no tracked frame it is NAN and the goal fails.
        jitter = seen.empty() ? NAN : std::sqrt(sum / (4.0 * seen.size()));
    }

    // Four targets at once.
    double four = 0, fourPlain = 0;
    int fourTracked = 0;
    {
        std::string scene =
            R"({"intrinsics": {"width": 640, "height": 480, "fov": 60}, "pictures": [)";
        // Centres are 0.32 apart across and 0.24 down, so pictures 0.25 wide and at most 0.25 high
        // do not overlap: in the left column the half heights of pictures 4 and 6 add up to 0.219.
        const char* places[] = {"[-0.16, 1.52, 1.0]", "[0.16, 1.52, 1.0]", "[-0.16, 1.28, 1.0]",
                                "[0.16, 1.28, 1.0]"};
        for (int i = 0; i < 4; ++i)
            scene += (i ? "," : "") + PictureJson(i + 4, places[i], "[0, 0, 0]");
        scene +=
            R"(], "shots": {"s": {"keys": [{"t": 0, "position": [0, 1.4, 0.2], "target": [0, 1.4, 1]},
                     {"t": 4, "position": [0.04, 1.41, 0.2], "target": [0, 1.4, 1]}],
                     "effects": [{"kind": "noise", "value": 2}]}}})";
        auto camera = Camera(scene);
        auto tracker = Tracker(targets);
        int timed = 0;
        for (int f = 0; f < frames; ++f) {
            if (!camera->Capture(f * kFrame)) return 1;
            const auto k0 = Clock::now();
            tracker->Process(camera->Frame(), camera->Intrinsics());
            const auto k1 = Clock::now();
            // Run for its time only; the detections are dropped.
            plain.Detect(camera->Frame());
            const auto k2 = Clock::now();
            if (f < 5) continue;
            four += Ms(k1 - k0);
            fourPlain += Ms(k2 - k1);
            ++timed;
            int tracked = 0;
            // Ids 4 to 7 are the pictures placed above as i + 4. A frame counts only when all four
            // are tracked in it.
            for (int i = 4; i < 8; ++i)
                tracked += tracker->Target(i).status == arsdk::TrackingStatus::Tracked;
            fourTracked += tracked == 4;
        }
        four /= timed;
        fourPlain /= timed;
        // Turns the count into a whole percentage, rounded down: 54 of 55 frames give 98.
        fourTracked = 100 * fourTracked / timed;
    }

    std::printf("%d frames a sequence, 4 sequences a tilt bin, 640x480, one core\n\n", frames);
    std::printf(
        "tilt | recall ours | plain | cold ours | plain | error ours med/p95 | plain med/p95 | "
        "false ours | plain | ms ours | plain | fps ours\n");
    Tally total;
    double oursMs = 0, plainMs = 0, coldOursMs = 0, coldPlainMs = 0;
    int timed = 0, coldFrames = 0;
    std::vector<double> missed, behind;
    for (std::size_t b = 0; b < tilts.size(); ++b) {
        const Tally& t = bins[b];
        const double recall = 100.0 * t.oursHit / std::max(1, t.frames);
        const double plainRecall = 100.0 * t.plainHit / std::max(1, t.frames);
        const double ms = t.oursMs / std::max(1, t.timedFrames);
        std::printf(
            "%4.0f | %10.1f%% | %5.1f%% | %8.0f%% | %4.0f%% | %8.2f / %6.2f | %6.2f / %6.2f | "
            "%9.3f%% | %4.2f%% | %7.2f | %5.2f | %7.0f\n",
            tilts[b], recall, plainRecall, 100.0 * t.coldOurs / std::max(1, t.coldFrames),
            100.0 * t.coldPlain / std::max(1, t.coldFrames), Percentile(t.oursError, 0.5),
            Percentile(t.oursError, 0.95), Percentile(t.plainError, 0.5),
            Percentile(t.plainError, 0.95), 100.0 * t.oursFalse / std::max(1L, t.reports),
            100.0 * t.plainFalse / std::max(1L, t.reports), ms,
            t.plainMs / std::max(1, t.timedFrames), 1000 / ms);
        missed.push_back(100 - recall);
        // Being ahead of the plain pipeline counts as 0. A negative figure would fail, as
        // Goals::AtMost takes it for a missing one.
        behind.push_back(std::max(0.0, plainRecall - recall));
        // The errors are pooled, so the overall percentiles are taken over single frames and not
        // averaged from the bins.
        total.oursError.insert(total.oursError.end(), t.oursError.begin(), t.oursError.end());
        total.oursFalse += t.oursFalse;
        total.reports += t.reports;
        oursMs += t.oursMs;
        plainMs += t.plainMs;
        timed += t.timedFrames;
        coldOursMs += t.coldOursMs;
        coldPlainMs += t.coldPlainMs;
        coldFrames += t.coldFrames;
    }
    std::printf(
        "\nstill camera jitter: %.3f px RMS; four targets: tracked together on %d%% of frames\n",
        jitter, fourTracked);
    // No benchmark results are passed in, so no goal is skipped by a filter; every figure comes
    // from the loops above.
    vireo::bench::Goals goals;
    for (std::size_t b = 0; b < tilts.size(); ++b) {
        const std::string bin = "tilt " + std::to_string(static_cast<int>(tilts[b]));
        // Up to 60 degrees 1% may be missed, at 70 degrees 10%: a recall of 98.5% misses 1.5% and
        // fails at 45 degrees but passes at 70.
        goals.AtMost(bin + ": frames missed", missed[b], tilts[b] <= 60 ? 1 : 10, "%");
        goals.AtMost(bin + ": frames missed beyond the plain pipeline's", behind[b], 0, "points");
    }
    goals.AtMost("corner error, median", Percentile(total.oursError, 0.5), 2, "px");
    goals.AtMost("corner error, p95", Percentile(total.oursError, 0.95), 5, "px");
    goals.AtMost("false detections", 100.0 * total.oursFalse / std::max(1L, total.reports), 0.1,
                 "%");
    goals.AtMost("still camera jitter", jitter, 0.3, "px RMS");
    // Total time over total timed frames, so each frame weighs the same whatever its bin. The
    // tracker may take at most a quarter of the plain pipeline's time.
    goals.RatioAtMost("frame time tracking 1 target / plain pipeline", oursMs / timed,
                      plainMs / timed, 0.25, "ms");
    goals.RatioAtMost("frame time tracking 4 targets / plain pipeline", four, fourPlain, 0.25,
                      "ms");
    // A cold frame has no earlier pose to start from, so the limit is the plain pipeline's full
    // time. Without any cold frame both figures are 0, which RatioAtMost reports as a failure.
    goals.RatioAtMost("frame time re-detecting / plain pipeline",
                      coldOursMs / std::max(1, coldFrames), coldPlainMs / std::max(1, coldFrames),
                      1.0, "ms");
    return goals.Finish();
}
