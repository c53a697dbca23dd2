/*
 * Recognises planar pictures in camera frames and follows them from frame to frame. Each frame is
 * turned grey; targets that have a homography (picture pixels to frame pixels) are followed by
 * optical flow, then Detect looks for the rest by matching ORB descriptors. Both routes fit a
 * homography with RANSAC, may sharpen it by image alignment, derive pose and status from its
 * corners in Measure, and pick fresh points in Seed. An Entry carries this state between frames,
 * and an empty `h` means the target has no pose. Status events go out after the whole frame is
 * done.
 */
#include "arsdk/tracking/ImageTracker.h"

#include <glm/geometric.hpp>
#include <opencv2/calib3d.hpp>
#include <opencv2/flann.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

#include "arsdk/targets/Features.h"

namespace arsdk {
namespace {

// A detection search asks for this many features; the rematch inside a tracked outline asks for
// half, 350.
constexpr int kFrameFeatures = 700;
constexpr int kMaxPoints = 150;
constexpr int kMinInliers = 15;  // a detection's homography
// Features found at coarse pyramid levels are placed loosely; the alignment sharpens the fit.
constexpr double kDetectionThreshold = 5.0;
constexpr int kMinTrackPoints = 10;  // a frame-to-frame measurement
// With 100 points seeded, fewer than 60 survivors trigger a rematch and new points.
constexpr double kReseedBelow = 0.6;
constexpr int kRematchEvery = 10;
// The best distance must be below 0.8 of the runner-up's: 40 passes against 60 (limit 48) but not
// against 45 (limit 36).
constexpr float kRatio = 0.8f;
// Of a descriptor's 256 bits, how many may differ in a match.
constexpr int kMaxDistance = 64;
constexpr float kSamePoint = 4.f;  // picture pixels: views repeat points
constexpr float kForwardBackward = 1.f;
constexpr float kPatchChange = 12.f;   // mean grey difference of a followed patch
constexpr std::size_t kVoteAbove = 4;  // candidates above which an LSH vote picks
// How many of the voted candidates get the full matching in one frame.
constexpr int kVerifyPerFrame = 2;
constexpr int kSearchWhileTrackingEvery = 5;
constexpr int kRefineSide = 200;
// Seeds avoid where the frame differs from the picture by this many of its deviations.
constexpr double kDisagree = 1.0;
constexpr double kLimitedArea = 0.01;
constexpr double kLimitedDegrees = 80;

// A pair of indices: `frame` into the features found in the camera frame, `feature` into the
// target's stored ones.
struct Match {
    int frame;
    int feature;
};

// One target with its tracking state. state.id is its index in Impl::targets. picturePoints[i] and
// framePoints[i] are the same spot in the two images, so the lists must change together. `seeded`
// is the point count at the last Seed, the base for judging losses, and `bridged` counts frames
// since the last measurement.
struct Entry {
    ImageTargetData data;
    TargetState state;
    std::vector<cv::Mat> mips;                            // the grey copy, then halved
    cv::Mat h;                                            // picture to frame, with a pose
    std::vector<cv::Point2f> picturePoints, framePoints;  // followed points
    std::size_t seeded = 0;
    int bridged = 0;
    int sinceMatch = 0;
    bool measured = false;  // this frame
};

// The picture's corners in its grey copy's pixels.
std::vector<cv::Point2f> PictureCorners(const Entry& t) {
    const float w = static_cast<float>(t.data.greyWidth), h = static_cast<float>(t.data.greyHeight);
    return {{-0.5f, -0.5f}, {w - 0.5f, -0.5f}, {w - 0.5f, h - 0.5f}, {-0.5f, h - 0.5f}};
}

std::vector<cv::Point2f> Transform(const std::vector<cv::Point2f>& in, const cv::Mat& h) {
    std::vector<cv::Point2f> out;
    if (!in.empty()) cv::perspectiveTransform(in, out, h);
    return out;
}

// The median distance between the homography's picture points and where they were seen.
double MedianError(const cv::Mat& h, const std::vector<cv::Point2f>& picture,
                   const std::vector<cv::Point2f>& frame) {
    // The lists must not be empty, or the last line reads past the end; Refine checks this before
    // calling. With an even count the upper middle value is taken, the third smallest of four. A
    // few covered points hardly move a median.
    const std::vector<cv::Point2f> mapped = Transform(picture, h);
    std::vector<double> d(mapped.size());
    for (std::size_t i = 0; i < mapped.size(); ++i) d[i] = cv::norm(mapped[i] - frame[i]);
    std::nth_element(d.begin(), d.begin() + d.size() / 2, d.end());
    return d[d.size() / 2];
}

// A quad the tracker believes: convex, wound as the picture, not degenerate.
bool PlausibleQuad(const std::vector<cv::Point2f>& q, double frameArea) {
    double sign = 0;
    for (int i = 0; i < 4; ++i) {
        const cv::Point2f a = q[(i + 1) % 4] - q[i], b = q[(i + 2) % 4] - q[(i + 1) % 4];
        const double cross = a.x * b.y - a.y * b.x;
        // A positive turn at all four corners means the quad is convex and not mirrored, so a
        // picture seen from behind or folded over itself is refused.
        if (cross <= 0) return false;  // the picture's corners run clockwise in image axes
        sign += cross;
    }
    const double area = std::abs(cv::contourArea(q));
    // For a 640x480 frame the area must lie between about 31 pixels and 50 frames. The upper bound
    // is generous because a close picture reaches far beyond the frame.
    return area > frameArea * 1e-4 && area < frameArea * 50;
}

}  // namespace

const char* TrackingStatusName(TrackingStatus status) {
    switch (status) {
        case TrackingStatus::NoPose:
            return "no pose";
        case TrackingStatus::Limited:
            return "limited";
        case TrackingStatus::Detected:
            return "detected";
        case TrackingStatus::Tracked:
            return "tracked";
        case TrackingStatus::ExtendedTracked:
            return "extended tracked";
    }
    return "?";
}

const char* TrackingInfoName(TrackingInfo info) {
    switch (info) {
        case TrackingInfo::Normal:
            return "normal";
        case TrackingInfo::FewFeatures:
            return "few features";
        case TrackingInfo::FastMotion:
            return "fast motion";
        case TrackingInfo::OutOfView:
            return "out of view";
    }
    return "?";
}

struct ImageTracker::Impl {
    std::vector<Entry> targets;
    // The last frame's grey image, where the points are followed from. Empty before the first
    // frame and after a change of size.
    cv::Mat previous;
    // The camera matrix in the current frame's pixels, set before each Impl::Process; Measure
    // needs it for the pose.
    cv::Mat k;
    double frameArea = 1;
    cv::Size frameSize;
    // The LSH index over every target's descriptors, rebuilt when targets are added.
    std::unique_ptr<cv::flann::Index> lsh;
    cv::Mat lshDescriptors;
    // Row r of lshDescriptors belongs to target lshOwner[r].
    std::vector<int> lshOwner;
    bool lshStale = true;

    void Process(const cv::Mat& grey);
    void Follow(Entry& t, const cv::Mat& grey);
    void Seed(Entry& t, const cv::Mat& grey);
    void Refine(Entry& t, const cv::Mat& grey, const std::vector<cv::Point2f>* picture = nullptr,
                const std::vector<cv::Point2f>* frame = nullptr);
    cv::Mat ExpectedPicture(const Entry& t, const cv::Mat& frameTo, cv::Size size,
                            double scale) const;
    std::vector<Match> MatchTarget(const Entry& t, const Features& f) const;
    bool Fit(Entry& t, const std::vector<cv::Point2f>& picture,
             const std::vector<cv::Point2f>& frame, int minInliers,
             std::vector<cv::Point2f>* keptPicture, std::vector<cv::Point2f>* keptFrame,
             double threshold = 3.0);
    void Detect(const cv::Mat& grey);
    std::vector<int> Vote(const Features& f, const std::vector<int>& candidates);
    void BuildIndex();
    // Counts processed frames, to space out searches while something is tracked.
    std::int64_t frames = 0;
    void Measure(Entry& t, int inliers);
    void Lose(Entry& t);
};

ImageTracker::ImageTracker() : impl_(std::make_unique<Impl>()) {}
// Defined here because destroying the unique_ptr needs the complete Impl.
ImageTracker::~ImageTracker() = default;

// The id is the index in `targets`, and Detect and Vote index by it, so entries are appended and
// must not be removed or reordered.
int ImageTracker::Add(ImageTargetData data) {
    Entry t;
    t.state.id = static_cast<int>(impl_->targets.size());
    t.state.name = data.name;
    t.data = std::move(data);
    impl_->targets.push_back(std::move(t));
    Entry& added = impl_->targets.back();
    // Cloned so that the first level owns its pixels and does not point into data.grey.
    added.mips.push_back(
        cv::Mat(added.data.greyHeight, added.data.greyWidth, CV_8U, added.data.grey.data())
            .clone());
    // Halves until a side drops below 32: 512x384 gives 256x192, 128x96, 64x48 and 32x24, five
    // levels with the copy itself.
    while (added.mips.back().cols >= 32 && added.mips.back().rows >= 32) {
        cv::Mat down;
        cv::pyrDown(added.mips.back(), down);
        added.mips.push_back(down);
    }
    impl_->lshStale = true;
    return added.state.id;
}

// An unknown id throws std::out_of_range. Disabling a target that has a pose drops it and raises
// the event at once, not on the next frame; enabling raises nothing, and the next search includes
// the target.
void ImageTracker::SetEnabled(int id, bool enabled) {
    Entry& t = impl_->targets.at(static_cast<std::size_t>(id));
    t.state.enabled = enabled;
    if (!enabled && t.state.status != TrackingStatus::NoPose) {
        impl_->Lose(t);
        t.state.status = TrackingStatus::NoPose;
        statusChanged_.Raise(id, t.state.status, t.state.info);
    }
}

int ImageTracker::Count() const {
    return static_cast<int>(impl_->targets.size());
}

bool ImageTracker::AnyEnabled() const {
    return std::any_of(impl_->targets.begin(), impl_->targets.end(),
                       [](const Entry& t) { return t.state.enabled; });
}

// The reference points into the vector of targets, so a later Add may invalidate it. The same goes
// for the pointer from Find.
const TargetState& ImageTracker::Target(int id) const {
    return impl_->targets.at(static_cast<std::size_t>(id)).state;
}

// With duplicate names the first one added is returned.
const TargetState* ImageTracker::Find(std::string_view name) const {
    for (const auto& t : impl_->targets) {
        if (t.state.name == name) return &t.state;
    }
    return nullptr;
}

// A frame whose buffer does not match its size is ignored and changes nothing. Otherwise the
// statuses are noted, the frame is processed and the differences are raised as events.
void ImageTracker::Process(const CameraFrame& frame, const CameraIntrinsics& intrinsics) {
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.rgba.size() != static_cast<std::size_t>(frame.width) * frame.height * 4)
        return;
    const cv::Mat rgba(frame.height, frame.width, CV_8UC4,
                       const_cast<std::uint8_t*>(frame.rgba.data()));
    cv::Mat grey;
    cv::cvtColor(rgba, grey, cv::COLOR_RGBA2GRAY);
    // Intrinsics measured at another size are scaled to the frame's.
    const double sx = static_cast<double>(frame.width) / intrinsics.width;
    const double sy = static_cast<double>(frame.height) / intrinsics.height;
    // The principal point is scaled about pixel edges, not centres: cx = 319.5 at width 640
    // becomes 320 * 0.5 - 0.5 = 159.5 at width 320, still the middle.
    impl_->k = (cv::Mat_<double>(3, 3) << intrinsics.fx * sx, 0, (intrinsics.cx + 0.5) * sx - 0.5,
                0, intrinsics.fy * sy, (intrinsics.cy + 0.5) * sy - 0.5, 0, 0, 1);
    // Comparing before and after the whole frame raises net changes only: a target lost while
    // following and found again by Detect in the same frame raises nothing if its status ends up
    // the same. A change of info alone raises no event.
    std::vector<std::pair<TrackingStatus, TrackingInfo>> before;
    for (const auto& t : impl_->targets) before.emplace_back(t.state.status, t.state.info);
    impl_->Process(grey);
    for (std::size_t i = 0; i < impl_->targets.size(); ++i) {
        const TargetState& s = impl_->targets[i].state;
        if (s.status != before[i].first) statusChanged_.Raise(s.id, s.status, s.info);
    }
}

// Runs one frame: follow the targets that have a homography, settle those that could not be
// measured, then search for others. Detect comes last because it masks out what was measured in
// this frame.
void ImageTracker::Impl::Process(const cv::Mat& grey) {
    if (grey.size() != frameSize) {
        // A new frame size: nothing followed carries over.
        for (Entry& t : targets) {
            t.framePoints.clear();
            t.picturePoints.clear();
        }
        previous.release();
        frameSize = grey.size();
    }
    frameArea = static_cast<double>(grey.total());
    // `measured` is cleared for each target, including disabled ones, since Detect counts and
    // masks by it.
    for (Entry& t : targets) {
        t.measured = false;
        if (!t.state.enabled || t.h.empty()) continue;
        // Taken before Follow, as a successful Measure overwrites the status.
        const TrackingStatus was = t.state.status;
        Follow(t, grey);
        if (!t.measured) {
            if (was == TrackingStatus::Detected) {
                // Not confirmed: it never counted.
                t.h.release();
                t.state.status = TrackingStatus::NoPose;
                t.state.info = TrackingInfo::Normal;
            } else if (++t.bridged > kExtendedFrames) {
                t.h.release();
                t.state.status = TrackingStatus::NoPose;
            } else {
                t.state.status = TrackingStatus::ExtendedTracked;
            }
        }
    }
    Detect(grey);
    // Shares the pixels instead of copying them. This works because the caller makes a new grey
    // image for each frame.
    previous = grey;
    ++frames;
}

// Moves the target's points from the previous frame to this one, fits a homography to the
// survivors and measures the target. It returns without measuring when the fit fails, and
// Impl::Process then decides between bridging and dropping.
void ImageTracker::Impl::Follow(Entry& t, const cv::Mat& grey) {
    std::vector<cv::Point2f> picture, frame;
    if (!previous.empty() && !t.framePoints.empty()) {
        std::vector<cv::Point2f> forward, backward;
        std::vector<std::uint8_t> okForward, okBackward;
        std::vector<float> err;
        const cv::TermCriteria stop(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 20, 0.03);
        std::vector<float> errBack;
        cv::calcOpticalFlowPyrLK(previous, grey, t.framePoints, forward, okForward, err, {21, 21},
                                 3, stop);
        // The points are followed back again: a point that does not return to within one pixel of
        // its start was matched to the wrong place and is dropped below.
        cv::calcOpticalFlowPyrLK(grey, previous, forward, backward, okBackward, errBack, {21, 21},
                                 3, stop);
        for (std::size_t i = 0; i < forward.size(); ++i) {
            // A patch that no longer looks as it did is covered or gone, wherever it settled.
            if (!okForward[i] || !okBackward[i] || err[i] > kPatchChange) continue;
            const cv::Point2f d = backward[i] - t.framePoints[i];
            if (d.dot(d) > kForwardBackward * kForwardBackward) continue;
            if (forward[i].x < 0 || forward[i].y < 0 || forward[i].x > grey.cols - 1 ||
                forward[i].y > grey.rows - 1)
                continue;
            picture.push_back(t.picturePoints[i]);
            frame.push_back(forward[i]);
        }
    }
    // Cleared before the fit, so a failed frame leaves no points from an older image to follow
    // against a newer one.
    t.framePoints.clear();
    t.picturePoints.clear();
    // Kept to restore on failure and to measure how far the corners moved.
    const cv::Mat last = t.h.clone();
    std::vector<cv::Point2f> keptPicture, keptFrame;
    // Fit changes t.h on success only and returns the pairs that agreed with it, so points that
    // slid off the picture are weeded out here.
    bool fitted = picture.size() >= static_cast<std::size_t>(kMinTrackPoints) &&
                  Fit(t, picture, frame, kMinTrackPoints, &keptPicture, &keptFrame);
    // Every 10th frame (and when the points thin out) match features inside the outline too.
    const bool thin = keptFrame.size() < kReseedBelow * static_cast<double>(t.seeded);
    // sinceMatch goes up once per fitted frame. Following alone lets small errors add up; matching
    // against the stored features ties the fit to the picture again.
    if (fitted && (++t.sinceMatch >= kRematchEvery || thin)) {
        cv::Mat inside(grey.size(), CV_8U, cv::Scalar(0));
        std::vector<cv::Point> quad;
        for (const cv::Point2f& p : Transform(PictureCorners(t), t.h))
            quad.emplace_back(cvRound(p.x), cvRound(p.y));
        cv::fillConvexPoly(inside, quad, cv::Scalar(255));
        const Features f = DetectFeatures(grey, kFrameFeatures / 2, &inside);
        const std::vector<Match> matches = MatchTarget(t, f);
        // Followed and matched pairs are fitted together, so a few wrong matches are outvoted by
        // points known to lie on the picture.
        std::vector<cv::Point2f> mp = keptPicture, mf = keptFrame;
        for (const Match& m : matches) {
            const TargetFeature& tf = t.data.features[m.feature];
            mp.emplace_back(tf.x, tf.y);
            mf.emplace_back(f.points[m.frame].x, f.points[m.frame].y);
        }
        if (matches.size() >= static_cast<std::size_t>(kMinInliers)) {
            const cv::Mat followed = t.h.clone();
            if (!Fit(t, mp, mf, kMinTrackPoints, nullptr, nullptr)) t.h = followed;
        }
        Refine(t, grey, &keptPicture, &keptFrame);
        // Zero also tells the code below that a rematch happened in this frame, which makes it
        // choose new points.
        t.sinceMatch = 0;
    }
    if (!fitted) {
        t.h = last;
        return;
    }
    // Where the corners would be had nothing moved since the last frame.
    const std::vector<cv::Point2f> was = Transform(PictureCorners(t), last);
    const bool reseed =
        keptFrame.size() < kReseedBelow * static_cast<double>(t.seeded) || t.sinceMatch == 0;
    // New points take their picture coordinates from the fit: align it on the picture first.
    if (reseed && t.sinceMatch != 0) Refine(t, grey, &keptPicture, &keptFrame);
    Measure(t, static_cast<int>(keptFrame.size()));
    // Seed runs after the homography is final, because it computes the new points' picture
    // coordinates from it.
    if (reseed) {
        Seed(t, grey);
    } else {
        // The points stay where they were measured: they follow the image, not the fit.
        t.picturePoints = keptPicture;
        t.framePoints = keptFrame;
    }
    // The mean corner movement is compared with 8% of the frame's diagonal: 64 pixels at 640x480,
    // where the diagonal is 800. Fast motion replaces only Normal, so out of view and few features
    // stay reported.
    double moved = 0;
    for (int c = 0; c < 4; ++c)
        moved += glm::length(t.state.corners[c] - glm::vec2(was[c].x, was[c].y)) / 4;
    if (t.state.info == TrackingInfo::Normal && moved > 0.08 * std::hypot(grey.cols, grey.rows))
        t.state.info = TrackingInfo::FastMotion;
}

// Fits picture to frame with RANSAC and accepts the result only with enough inliers and a
// plausible outline; on any failure t.h is untouched. `threshold` is in frame pixels. The kept
// lists must be given both or neither, and must not be the input lists, since they are cleared
// before the inputs are read.
bool ImageTracker::Impl::Fit(Entry& t, const std::vector<cv::Point2f>& picture,
                             const std::vector<cv::Point2f>& frame, int minInliers,
                             std::vector<cv::Point2f>* keptPicture,
                             std::vector<cv::Point2f>* keptFrame, double threshold) {
    // A homography needs at least four pairs, whatever the caller's minimum.
    if (picture.size() < static_cast<std::size_t>(std::max(minInliers, 4))) return false;
    std::vector<std::uint8_t> inlier;
    cv::Mat h = cv::findHomography(picture, frame, cv::RANSAC, threshold, inlier, 2000, 0.995);
    if (h.empty()) return false;
    const int count = cv::countNonZero(inlier);
    if (count < minInliers) return false;
    if (!PlausibleQuad(Transform(PictureCorners(t), h), frameArea)) return false;
    t.h = h;
    if (keptPicture) {
        keptPicture->clear();
        keptFrame->clear();
        for (std::size_t i = 0; i < inlier.size(); ++i) {
            if (!inlier[i]) continue;
            keptPicture->push_back(picture[i]);
            keptFrame->push_back(frame[i]);
        }
    }
    return true;
}

void ImageTracker::Impl::Seed(Entry& t, const cv::Mat& grey) {
    // Corners to follow inside the outline (a margin in), where the frame looks like the
    // picture (not where something covers it), given their picture coordinates.
    const std::vector<cv::Point2f> corners = Transform(PictureCorners(t), t.h);
    // The picture may reach past the frame, so only the visible part of its box is worked on.
    const cv::Rect box = cv::boundingRect(corners) & cv::Rect(0, 0, grey.cols, grey.rows);
    t.framePoints.clear();
    t.picturePoints.clear();
    // Reset before the early return: a target seen less than 8 pixels wide or high gets no points,
    // so the next Follow fails and it is bridged.
    t.seeded = 0;
    if (box.width < 8 || box.height < 8) return;
    // Shifts frame pixels to the box's own, with no scaling.
    const cv::Mat toBox = (cv::Mat_<double>(3, 3) << 1, 0, -box.x, 0, 1, -box.y, 0, 0, 1);
    cv::Mat inside(box.size(), CV_8U, cv::Scalar(0));
    cv::Point2f centre(0, 0);
    for (const auto& c : corners) centre += c * 0.25f;
    std::vector<cv::Point> quad;
    for (const auto& c : corners)
        quad.emplace_back(cvRound(centre.x + (c.x - centre.x) * 0.92f) - box.x,
                          cvRound(centre.y + (c.y - centre.y) * 0.92f) - box.y);
    // The quad was drawn in to 92% about its centre, so a corner 100 pixels out sits at 92. That
    // keeps points off the border, where the background would be part of the followed patch.
    cv::fillConvexPoly(inside, quad, cv::Scalar(255));
    // Brightness as the picture's, then where the two differ much.
    cv::Mat expected = ExpectedPicture(t, toBox, box.size(), 1.0), seen;
    grey(box).convertTo(seen, CV_32F);
    expected.convertTo(expected, CV_32F);
    cv::Scalar em, es, sm, ss;
    cv::meanStdDev(expected, em, es, inside);
    cv::meanStdDev(seen, sm, ss, inside);
    // Where either image is almost flat, its deviation says nothing and dividing by it would blow
    // up noise, so the comparison is skipped and the plain outline is used.
    if (ss[0] > 1 && es[0] > 1) {
        // Matches mean and contrast: with the frame at mean 100, deviation 20 and the picture at
        // 120 and 40, a grey of 110 becomes 10 * 2 + 120 = 140. Lighting then does not count as a
        // difference.
        seen = (seen - sm[0]) * (es[0] / ss[0]) + em[0];
        cv::Mat diff;
        cv::absdiff(seen, expected, diff);
        // Smooths the difference so that thin lines caused by a slightly shifted edge do not punch
        // holes in the mask.
        cv::GaussianBlur(diff, diff, {0, 0}, 2);
        inside.setTo(0, diff > kDisagree * es[0]);
    }
    std::vector<cv::Point2f> points;
    // At most kMaxPoints corners, at least 6 pixels apart, so that they spread over the picture.
    cv::goodFeaturesToTrack(grey(box), points, kMaxPoints, 0.01, 6, inside, 5);
    for (cv::Point2f& p : points)
        p += cv::Point2f(static_cast<float>(box.x), static_cast<float>(box.y));
    t.framePoints = points;
    // Any error in t.h is frozen into these pairs, which is why callers refine the homography
    // before seeding.
    t.picturePoints = Transform(points, t.h.inv());
    t.seeded = points.size();
}

// The grey copy as the homography puts it in a frame, mapped by `frameTo` (frame pixels to
// the result's), from the mip level matching its size there.
cv::Mat ImageTracker::Impl::ExpectedPicture(const Entry& t, const cv::Mat& frameTo, cv::Size size,
                                            double scale) const {
    const std::vector<cv::Point2f> corners = Transform(PictureCorners(t), t.h);
    float longest = 1;
    for (int c = 0; c < 4; ++c)
        longest = std::max(longest,
                           static_cast<float>(cv::norm(corners[c] - corners[(c + 1) % 4]) * scale));
    // Picks the level nearest above the size on screen, to avoid aliasing: a copy 512 wide whose
    // longest edge shows as 120 pixels gives log2(4.27), so level 2, which is 128 wide. A picture
    // shown larger than the copy uses level 0.
    int level = static_cast<int>(std::floor(std::log2(std::max(1.f, t.mips[0].cols / longest))));
    level = std::clamp(level, 0, static_cast<int>(t.mips.size()) - 1);
    // Level pixels to copy pixels: x0 = (xL + 0.5) * 2^L - 0.5.
    const double s = std::ldexp(1.0, level), o = 0.5 * s - 0.5;
    const cv::Mat toCopy = (cv::Mat_<double>(3, 3) << s, 0, o, 0, s, o, 0, 0, 1);
    cv::Mat expected;
    // Read from right to left: level pixels to copy pixels, to frame pixels, to the result's.
    // Places outside the picture come out black.
    cv::warpPerspective(t.mips[level], expected, frameTo * t.h * toCopy, size, cv::INTER_LINEAR,
                        cv::BORDER_CONSTANT);
    return expected;
}

// Sharpens the homography on the picture itself: the grey copy, warped into the frame as
// the homography has it (from the mip level matching its size), is aligned with the frame
// inside the outline (enhanced correlation), and the alignment corrects the homography.
void ImageTracker::Impl::Refine(Entry& t, const cv::Mat& grey,
                                const std::vector<cv::Point2f>* picture,
                                const std::vector<cv::Point2f>* frame) {
    const std::vector<cv::Point2f> corners = Transform(PictureCorners(t), t.h);
    const cv::Rect box = cv::boundingRect(corners) & cv::Rect(0, 0, grey.cols, grey.rows);
    // Too small to align with any gain; the homography stays as it is.
    if (box.width < 16 || box.height < 16) return;
    // Aligned at most kRefineSide pixels across: sharp enough, and its cost stays bounded.
    const double k =
        std::min(1.0, static_cast<double>(kRefineSide) / std::max(box.width, box.height));
    // A 500x300 box gives k = 0.4 and a size of 200x120.
    const cv::Size size(std::max(8, cvRound(box.width * k)), std::max(8, cvRound(box.height * k)));
    float longest = 1;
    for (int c = 0; c < 4; ++c)
        longest =
            std::max(longest, static_cast<float>(cv::norm(corners[c] - corners[(c + 1) % 4]) * k));
    // Taken from the rounded size and not from k, so the mapping fits the resized image exactly on
    // both axes.
    const double sx = static_cast<double>(size.width) / box.width,
                 sy = static_cast<double>(size.height) / box.height;
    // Moves the box to the origin and scales about pixel edges, x' = (x + 0.5 - box.x) * sx - 0.5,
    // the placement that cv::resize uses for `seen`.
    const cv::Mat toBox = (cv::Mat_<double>(3, 3) << sx, 0, (0.5 - box.x) * sx - 0.5, 0, sy,
                           (0.5 - box.y) * sy - 0.5, 0, 0, 1);
    cv::Mat expected = ExpectedPicture(t, toBox, size, k), seen;
    cv::resize(grey(box), seen, size, 0, 0, cv::INTER_AREA);
    cv::Mat inside(size, CV_8U, cv::Scalar(0));
    const std::vector<cv::Point2f> scaled = Transform(corners, toBox);
    cv::Point2f centre(0, 0);
    for (const auto& c : scaled) centre += c * 0.25f;
    std::vector<cv::Point> quad;
    for (const auto& c : scaled)
        quad.emplace_back(cvRound(centre.x + (c.x - centre.x) * 0.9f),
                          cvRound(centre.y + (c.y - centre.y) * 0.9f));
    // The outline is drawn in to 90%, so background along the border does not take part in the
    // alignment.
    cv::fillConvexPoly(inside, quad, cv::Scalar(255));
    // Warp from the expected picture's pixels to the frame's (both in the scaled box).
    cv::Mat warp = cv::Mat::eye(3, 3, CV_32F);
    // OpenCV throws when the correlation breaks down, for example on a picture without detail or
    // when the images hardly overlap. That is an expected outcome here, not an error.
    try {
        cv::findTransformECC(
            expected, seen, warp, cv::MOTION_HOMOGRAPHY,
            cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 30, 1e-4), inside, 3);
    } catch (const cv::Exception&) {
        return;  // no convergence: the homography stays
    }
    // The alignment works in float while the other matrices are double, and cv::Mat products need
    // one type.
    cv::Mat w;
    warp.convertTo(w, CV_64F);
    // Read from right to left: picture to frame, into the scaled box, through the correction found
    // there, and back to frame pixels.
    const cv::Mat h = toBox.inv() * w * toBox * t.h;
    const std::vector<cv::Point2f> moved = Transform(PictureCorners(t), h);
    // The farthest any corner moved, in frame pixels. The limit below is a tenth of the longest
    // edge plus 4: with an edge of 200 pixels, 24. Dividing by k undoes the scaling of `longest`.
    double shift = 0;
    for (int c = 0; c < 4; ++c) shift = std::max(shift, cv::norm(moved[c] - corners[c]));
    // A large correction is a wrong alignment, not a sharper one.
    if (shift > 0.1 * longest / k + 4 || !PlausibleQuad(moved, frameArea)) return;
    // Followed points are measured where the picture is seen: an alignment that fits them
    // worse was pulled by something in front of the picture.
    if (picture && !picture->empty() &&
        MedianError(h, *picture, *frame) > MedianError(t.h, *picture, *frame) + 0.25)
        return;
    t.h = h;
}

// Built for the processor's popcount instruction, which the distances inlined here use.
#if defined(__x86_64__)
__attribute__((target("popcnt")))
#endif
std::vector<Match>
ImageTracker::Impl::MatchTarget(const Entry& t, const Features& f) const {
    // Compares each frame descriptor with all of the target's features and keeps the closest if it
    // is near enough and clearly better than the runner-up. Several frame features may pick the
    // same target feature; the RANSAC fit sorts that out.
    std::vector<Match> out;
    const auto& features = t.data.features;
    for (std::size_t q = 0; q < f.descriptors.size(); ++q) {
        const Descriptor& d = f.descriptors[q];
        // With no runner-up the second distance stays at the maximum, so the ratio test passes and
        // kMaxDistance alone decides.
        int best = std::numeric_limits<int>::max(), second = std::numeric_limits<int>::max();
        int bestIndex = -1;
        for (std::size_t i = 0; i < features.size(); ++i) {
            const int dist = HammingDistance(d, features[i].descriptor);
            // A distance not below the runner-up's can change neither value.
            if (dist >= second) continue;
            if (bestIndex >= 0) {
                const float dx = features[i].x - features[bestIndex].x,
                            dy = features[i].y - features[bestIndex].y;
                // The same corner is stored once for each view it was found in, with similar
                // descriptors. Counting such a copy as the runner-up would fail the ratio test for
                // good matches, so it may replace the best but never becomes second.
                const bool samePoint = dx * dx + dy * dy <= kSamePoint * kSamePoint;
                if (dist < best) {
                    if (!samePoint) second = best;
                    best = dist;
                    bestIndex = static_cast<int>(i);
                } else if (!samePoint) {
                    second = dist;
                }
            } else {
                best = dist;
                bestIndex = static_cast<int>(i);
            }
        }
        if (bestIndex >= 0 && best <= kMaxDistance && best < kRatio * second)
            out.push_back({static_cast<int>(q), bestIndex});
    }
    return out;
}

// One LSH index over every target's descriptors, remembering whose each one is.
void ImageTracker::Impl::BuildIndex() {
    // The index's hash functions are drawn at random: from a fixed seed, so that the same
    // targets always give the same index (OpenCV's own generator is restored after).
    cvflann::seed_random(1);
    cv::RNG& rng = cv::theRNG();
    // The generator is shared by other OpenCV users on this thread, so its state is saved before
    // it is reseeded.
    const std::uint64_t saved = rng.state;
    rng.state = 0x5eed;
    std::size_t total = 0;
    for (const Entry& t : targets) total += t.data.features.size();
    lshDescriptors.create(static_cast<int>(total), 32, CV_8U);
    lshOwner.clear();
    int row = 0;
    // Disabled targets are indexed too, so switching one on or off needs no rebuild; Vote looks
    // only at the candidates' tallies.
    for (const Entry& t : targets) {
        for (const TargetFeature& tf : t.data.features) {
            // The row and its owner are added in step, which is what lets Vote turn a row number
            // into a target.
            std::memcpy(lshDescriptors.ptr(row++), tf.descriptor.data(), 32);
            lshOwner.push_back(t.state.id);
        }
    }
    // Without any features there is nothing to index; the null pointer makes Vote return no
    // candidates.
    lsh = total > 0 ? std::make_unique<cv::flann::Index>(lshDescriptors,
                                                         cv::flann::LshIndexParams(6, 22, 0),
                                                         cvflann::FLANN_DIST_HAMMING)
                    : nullptr;
    rng.state = saved;
    lshStale = false;
}

// Narrows many candidates down cheaply: each frame feature votes for the owner of its nearest
// stored descriptor, and the best two with at least 4 votes are returned for full matching. Votes
// of 9, 3 and 12 for ids 0, 1 and 2 give 2 and 0.
std::vector<int> ImageTracker::Impl::Vote(const Features& f, const std::vector<int>& candidates) {
    if (lshStale) BuildIndex();
    if (!lsh || f.descriptors.empty()) return {};
    cv::Mat query(static_cast<int>(f.descriptors.size()), 32, CV_8U);
    for (std::size_t i = 0; i < f.descriptors.size(); ++i)
        std::memcpy(query.ptr(static_cast<int>(i)), f.descriptors[i].data(), 32);
    cv::Mat indices, distances;
    lsh->knnSearch(query, indices, distances, 1, cv::flann::SearchParams(32));
    std::vector<int> votes(targets.size(), 0);
    for (int i = 0; i < indices.rows; ++i) {
        const int index = indices.at<int>(i, 0);
        // The search is approximate and may find no neighbour, so the row is checked before use.
        // The distance limit, 64 - 14 = 50 bits, is tighter than in MatchTarget because no ratio
        // test follows.
        if (index >= 0 && index < static_cast<int>(lshOwner.size()) &&
            distances.at<int>(i, 0) <= kMaxDistance - 14)
            ++votes[lshOwner[index]];
    }
    std::vector<int> picked = candidates;
    // Stable, so equal votes keep the order of the ids and the same frame gives the same choice.
    std::stable_sort(picked.begin(), picked.end(),
                     [&votes](int a, int b) { return votes[a] > votes[b]; });
    picked.resize(std::min<std::size_t>(picked.size(), kVerifyPerFrame));
    std::erase_if(picked, [&votes](int id) { return votes[id] < 4; });
    return picked;
}

// Searches the frame for enabled targets that Follow did not measure, including those being
// bridged. It stops early when enough are held, when nothing is left to look for, or between the
// spaced searches, since detecting features over the whole frame is costly.
void ImageTracker::Impl::Detect(const cv::Mat& grey) {
    int held = 0;
    std::vector<int> candidates;
    for (const Entry& t : targets) {
        if (!t.state.enabled) continue;
        if (t.measured) {
            ++held;
        } else {
            candidates.push_back(t.state.id);
        }
    }
    if (held >= kMaxTracked || candidates.empty()) return;
    // While targets are tracked, more are searched for on every few frames only.
    if (held > 0 && frames % kSearchWhileTrackingEvery != 0) return;
    // Up to four candidates are matched directly; above that the index is needed for the vote.
    if (candidates.size() > kVoteAbove && lshStale) BuildIndex();
    // What is tracked is not searched again.
    cv::Mat mask(grey.size(), CV_8U, cv::Scalar(255));
    for (const Entry& t : targets) {
        if (!t.measured) continue;
        std::vector<cv::Point> quad;
        for (const cv::Point2f& p : Transform(PictureCorners(t), t.h))
            quad.emplace_back(cvRound(p.x), cvRound(p.y));
        cv::fillConvexPoly(mask, quad, cv::Scalar(0));
    }
    const Features f = DetectFeatures(grey, kFrameFeatures, &mask);
    // Each frame feature gives at most one match, so with fewer features no target could reach the
    // minimum.
    if (f.points.size() < static_cast<std::size_t>(kMinInliers)) return;
    if (candidates.size() > kVoteAbove) candidates = Vote(f, candidates);
    for (const int id : candidates) {
        if (held >= kMaxTracked) break;
        Entry& t = targets[static_cast<std::size_t>(id)];
        const std::vector<Match> matches = MatchTarget(t, f);
        if (matches.size() < static_cast<std::size_t>(kMinInliers)) continue;
        std::vector<cv::Point2f> picture, frame, keptPicture, keptFrame;
        for (const Match& m : matches) {
            picture.emplace_back(t.data.features[m.feature].x, t.data.features[m.feature].y);
            frame.emplace_back(f.points[m.frame].x, f.points[m.frame].y);
        }
        const cv::Mat last = t.h.clone();
        if (!Fit(t, picture, frame, kMinInliers, &keptPicture, &keptFrame, kDetectionThreshold)) {
            t.h = last;
            continue;
        }
        // Read before Measure, which overwrites the status. A bridged target keeps what Measure
        // gives it, while a new one is set to Detected and must be followed in the next frame or
        // it is dropped.
        const bool known = t.state.status == TrackingStatus::ExtendedTracked;
        // No followed points exist yet, so the alignment is judged by its size and outline alone.
        Refine(t, grey);
        Measure(t, static_cast<int>(keptFrame.size()));
        // A target bridged until now is known again; a new one waits for the next frame.
        if (!known) t.state.status = TrackingStatus::Detected;
        // Gives the next frame's Follow points to work with; without them a new detection could
        // not be confirmed.
        Seed(t, grey);
        t.sinceMatch = 0;
        // Counts towards kMaxTracked, so the loop stops as soon as the limit is reached.
        ++held;
    }
}

// Turns the current homography into corners, pose, status and info, and marks the target as
// measured in this frame. It reads `k`, frameArea and frameSize, which must already describe this
// frame. `inliers` affects the info only.
void ImageTracker::Impl::Measure(Entry& t, int inliers) {
    t.measured = true;
    t.bridged = 0;
    const std::vector<cv::Point2f> corners = Transform(PictureCorners(t), t.h);
    for (int c = 0; c < 4; ++c) t.state.corners[c] = {corners[c].x, corners[c].y};
    // The pose from the corners and the printed size (IPPE), refined on the followed points.
    const float w = t.data.width, h = t.data.height;
    // In metres about the picture's centre, in the same order as PictureCorners. The points lie in
    // the plane z = 0, as the IPPE method needs.
    const std::vector<cv::Point3f> object = {
        {-w / 2, -h / 2, 0}, {w / 2, -h / 2, 0}, {w / 2, h / 2, 0}, {-w / 2, h / 2, 0}};
    cv::Mat rvec, tvec;
    // Both steps solve from the four corners. If no solution is found, rotation and translation
    // keep their previous values while the status is still updated.
    if (cv::solvePnP(object, corners, k, cv::noArray(), rvec, tvec, false, cv::SOLVEPNP_IPPE)) {
        cv::solvePnPRefineLM(object, corners, k, cv::noArray(), rvec, tvec);
        cv::Mat r;
        cv::Rodrigues(rvec, r);
        // glm indexes by column first and cv::Mat by row first, so the indices swap.
        for (int col = 0; col < 3; ++col) {
            for (int row = 0; row < 3; ++row)
                t.state.rotation[col][row] = static_cast<float>(r.at<double>(row, col));
        }
        t.state.translation = {static_cast<float>(tvec.at<double>(0)),
                               static_cast<float>(tvec.at<double>(1)),
                               static_cast<float>(tvec.at<double>(2))};
    }
    // Limited when small or seen nearly edge-on.
    const double area = std::abs(cv::contourArea(corners));
    const glm::vec3 toTarget = glm::normalize(t.state.translation);
    // The cosine between the picture's normal and the line of sight: 1 straight on, 0 edge-on.
    // Beyond 80 degrees it falls below 0.174 and the pose counts as limited. So does an outline
    // under 1% of the frame, 3072 pixels at 640x480.
    const double facing = std::abs(glm::dot(t.state.rotation[2], toTarget));
    const bool limited =
        area < kLimitedArea * frameArea || facing < std::cos(kLimitedDegrees * M_PI / 180);
    t.state.status = limited ? TrackingStatus::Limited : TrackingStatus::Tracked;
    // Out of view when less than half of it is in the frame.
    const std::vector<cv::Point2f> frame = {{-0.5f, -0.5f},
                                            {frameSize.width - 0.5f, -0.5f},
                                            {frameSize.width - 0.5f, frameSize.height - 0.5f},
                                            {-0.5f, frameSize.height - 0.5f}};
    std::vector<cv::Point2f> seen;
    // The share of the outline inside the frame: 4000 of 10000 pixels gives 0.4 and so out of
    // view. That is reported before few features, which means fewer than 30 inliers.
    const double inFrame = area > 0 ? cv::intersectConvexConvex(corners, frame, seen) / area : 0;
    t.state.info = inFrame < 0.5               ? TrackingInfo::OutOfView
                   : inliers < 2 * kMinInliers ? TrackingInfo::FewFeatures
                                               : TrackingInfo::Normal;
}

// Drops the pose and the points but leaves the status to the caller, which still needs to raise
// the change. With `h` empty, Impl::Process passes the target over until Detect finds it again.
void ImageTracker::Impl::Lose(Entry& t) {
    t.h.release();
    t.framePoints.clear();
    t.picturePoints.clear();
    t.measured = false;
}

}  // namespace arsdk
