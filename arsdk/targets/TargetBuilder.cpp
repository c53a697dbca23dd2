/*
 * Turns a picture into the data a tracker recognises it by: a grey copy with a fixed longer side,
 * and feature points with descriptors taken from several renderings of that copy. BuildImageTarget
 * makes the copy, detects on it directly, on eight tilted warps and on a half-size version, and
 * passes the results through one lambda that maps the points back to the copy's pixels.
 * Descriptors thus come from different views while the coordinates share one system.
 * CreateImageTarget feeds it from an engine texture, and TargetWarnings judges the finished
 * features by those of view 0.
 */
#include "arsdk/targets/TargetBuilder.h"

#include <opencv2/imgproc.hpp>

#include <glm/trigonometric.hpp>

#include <cmath>

#include "arsdk/targets/Features.h"
#include "engine/content/Texture.h"

namespace arsdk {
namespace {

// Two tilts in four directions plus the half-size view make a target ask for at most 600 + 8 * 200
// + 200 = 2400 features.
constexpr int kFrontalFeatures = 600;
constexpr int kTiltedFeatures = 200;
constexpr float kTilts[] = {60.f, 70.f};

// The copy's corners as seen by a camera two picture-widths away, the picture turned by
// `degrees` about its vertical (horizontal = true) or horizontal axis, in a view as tall
// (or as wide) as the copy.
std::vector<cv::Point2f> TiltedCorners(cv::Size size, float degrees, bool horizontal, int sign) {
    const float a = glm::radians(degrees) * static_cast<float>(sign);
    const float w = 1.f, h = static_cast<float>(size.height) / static_cast<float>(size.width);
    const float distance = 2.f, focal = 2.f;
    std::vector<cv::Point2f> out;
    const float corners[4][2] = {
        {-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
    for (const auto& c : corners) {
        float x = c[0], y = c[1], z = 0;
        if (horizontal) {
            // The half turned towards the camera gets a negative z and is drawn larger: at 60
            // degrees x = 0.5 becomes 0.25 with z = -0.433 and projects to 0.319, while x = -0.5
            // projects to -0.206.
            z = -x * std::sin(a);
            x = x * std::cos(a);
        } else {
            z = -y * std::sin(a);
            y = y * std::cos(a);
        }
        out.emplace_back(focal * x / (distance + z), focal * y / (distance + z));
    }
    const cv::Rect2f box = cv::boundingRect(out);
    const float scale = horizontal ? size.height / box.height : size.width / box.width;
    for (cv::Point2f& p : out) p = (p - box.tl()) * scale;
    return out;
}

}  // namespace

engine::Result<ImageTargetData> BuildImageTarget(const std::uint8_t* rgba, int width, int height,
                                                 float widthMetres, std::string name) {
    if (name.empty()) return engine::Status::Error("an image target needs a name");
    // Written as a negated range so that a NaN width is refused too.
    if (!(widthMetres > 0 && widthMetres < 1000))
        return engine::Status::Error("target " + name +
                                     ": the printed width must be above 0 metres");
    if (width < 16 || height < 16 || rgba == nullptr)
        return engine::Status::Error("target " + name +
                                     ": the picture is smaller than 16x16 pixels");
    // Wraps the caller's pixels without copying them, so rows must be packed at width * 4 bytes.
    // The const_cast is only for cv::Mat's constructor; the conversion below just reads.
    const cv::Mat colour(height, width, CV_8UC4, const_cast<std::uint8_t*>(rgba));
    cv::Mat grey;
    cv::cvtColor(colour, grey, cv::COLOR_RGBA2GRAY);
    // The longer side becomes kTargetGreySide, whether that shrinks or enlarges the picture. The
    // floor of 8 pixels keeps a very long, thin picture from rounding its short side away.
    const double scale = static_cast<double>(kTargetGreySide) / std::max(width, height);
    cv::resize(grey, grey,
               cv::Size(std::max(8, static_cast<int>(std::lround(width * scale))),
                        std::max(8, static_cast<int>(std::lround(height * scale)))),
               0, 0, scale < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);

    ImageTargetData t;
    t.name = std::move(name);
    t.width = widthMetres;
    // Taken from the source's aspect ratio, not from the rounded grey size: 0.42 m wide at 800x600
    // pixels gives 0.315 m.
    t.height = widthMetres * static_cast<float>(height) / static_cast<float>(width);
    t.greyWidth = grey.cols;
    t.greyHeight = grey.rows;
    t.grey.assign(grey.data, grey.data + grey.total());
    // Reads t.greyWidth and t.greyHeight, so those must be set before the first call. `back` maps
    // the view's pixels to the copy's and is null when the view is the copy itself.
    const auto add = [&t](const Features& f, std::uint8_t view, const cv::Mat* back) {
        for (std::size_t i = 0; i < f.points.size(); ++i) {
            cv::Point2f p(f.points[i].x, f.points[i].y);
            if (back) {
                std::vector<cv::Point2f> in{p}, out;
                cv::perspectiveTransform(in, out, *back);
                p = out[0];
            }
            if (p.x < 0 || p.y < 0 || p.x > t.greyWidth - 1 || p.y > t.greyHeight - 1) continue;
            t.features.push_back({p.x, p.y, view, f.descriptors[i]});
        }
    };
    // View 0 marks the straight-on features, which TargetWarnings counts.
    add(DetectFeatures(grey, kFrontalFeatures), 0, nullptr);
    // Pixel centres lie on whole numbers, so the picture's outer edges are at -0.5 and size - 0.5.
    // The tracker uses the same corners for its homographies.
    const std::vector<cv::Point2f> square = {{-0.5f, -0.5f},
                                             {grey.cols - 0.5f, -0.5f},
                                             {grey.cols - 0.5f, grey.rows - 0.5f},
                                             {-0.5f, grey.rows - 0.5f}};
    // Views 1 to 4 are the 60 degree tilts, 5 to 8 the 70 degree ones, and 9 is left for the
    // half-size view.
    std::uint8_t view = 1;
    for (const float tilt : kTilts) {
        for (const auto& [horizontal, sign] :
             {std::pair{true, 1}, {true, -1}, {false, 1}, {false, -1}}) {
            const std::vector<cv::Point2f> corners =
                TiltedCorners(grey.size(), tilt, horizontal, sign);
            const cv::Rect box = cv::boundingRect(corners);
            const cv::Mat h = cv::getPerspectiveTransform(square, corners);
            cv::Mat warped, mask;
            cv::warpPerspective(grey, warped, h, box.br(), cv::INTER_AREA);
            cv::warpPerspective(cv::Mat(grey.size(), CV_8U, cv::Scalar(255)), mask, h, box.br(),
                                cv::INTER_NEAREST);
            // Three passes of the default 3x3 kernel pull the mask in by three pixels, so that the
            // border between the warped picture and its black surroundings gives no features.
            cv::erode(mask, mask, cv::Mat(), {-1, -1}, 3);
            const cv::Mat back = h.inv();
            add(DetectFeatures(warped, kTiltedFeatures, &mask), view++, &back);
        }
    }
    // Straight on at half size, for pictures small in the frame (below what ORB's own
    // pyramid reaches from the full copy).
    cv::Mat half;
    // Whole-number division drops the last pixel of an odd side: 513 becomes 256. The factors
    // below are therefore computed from the real sizes instead of taken as 2.
    cv::resize(grey, half, cv::Size(grey.cols / 2, grey.rows / 2), 0, 0, cv::INTER_AREA);
    const double sx = static_cast<double>(grey.cols) / half.cols,
                 sy = static_cast<double>(grey.rows) / half.rows;
    // Maps pixel centres, x = (xh + 0.5) * sx - 0.5. At sx = 2, half-size pixel 10 lands on 20.5,
    // midway between the pixels 20 and 21 it averages.
    const cv::Mat up =
        (cv::Mat_<double>(3, 3) << sx, 0, 0.5 * sx - 0.5, 0, sy, 0.5 * sy - 0.5, 0, 0, 1);
    add(DetectFeatures(half, kTiltedFeatures, nullptr), view, &up);
    return t;
}

engine::Result<ImageTargetData> CreateImageTarget(const engine::Texture& texture, float widthMetres,
                                                  std::string name) {
    // BuildImageTarget takes a bare pointer and cannot check its length, so the buffer must hold
    // exactly four bytes a pixel here. The cast comes first to keep the product from overflowing
    // int.
    if (texture.IsRenderTexture() ||
        texture.Pixels().size() != static_cast<std::size_t>(texture.Width()) * texture.Height() * 4)
        return engine::Status::Error("target " + name + ": the texture has no pixels to read");
    return BuildImageTarget(texture.Pixels().data(), texture.Width(), texture.Height(), widthMetres,
                            std::move(name));
}

std::vector<std::string> TargetWarnings(const ImageTargetData& target) {
    std::vector<std::string> warnings;
    int frontal = 0;
    constexpr int kCells = 4;
    int cells[kCells][kCells] = {};
    for (const TargetFeature& f : target.features) {
        if (f.view != 0) continue;
        ++frontal;
        // Sorts the feature into a 4x4 grid: in a copy 512 wide, x = 300 gives 2.34 and so column
        // 2. The clamp keeps a point on the border inside the array.
        const int cx = std::clamp(static_cast<int>(f.x * kCells / target.greyWidth), 0, kCells - 1);
        const int cy =
            std::clamp(static_cast<int>(f.y * kCells / target.greyHeight), 0, kCells - 1);
        ++cells[cy][cx];
    }
    if (frontal < 200)
        warnings.push_back("only " + std::to_string(frontal) +
                           " features: the picture has little detail and may not be recognised");
    int empty = 0;
    for (const auto& row : cells) {
        // A cell with fewer than 3 features counts as nearly empty.
        for (int c : row) empty += c < 3;
    }
    // 16 / 3 is 5 in whole numbers, so six such cells are needed. A picture with under 200
    // features gets the first warning alone.
    if (frontal >= 200 && empty > kCells * kCells / 3)
        warnings.push_back("features are bunched in part of the picture (" + std::to_string(empty) +
                           " of " + std::to_string(kCells * kCells) +
                           " areas nearly empty): it tracks poorly when that part is hidden");
    return warnings;
}

}  // namespace arsdk
