/*
 * Turns an image into textured, coloured quads for the draw list. AppendImageQuads picks a shape
 * by the image's type; each shape works out positions in the rectangle's own space with matching
 * texture coordinates and hands them to UiQuadWriter, whose Quad maps the corners onto the canvas
 * plane and stamps the writer's current colour on them. Simple and filled images first pass
 * through ImageDrawRect to keep the aspect. Nothing is kept between calls; the only output is
 * vertices appended to the vector the writer refers to.
 */
#include "engine/uidraw/ImageGeometry.h"

#include <algorithm>
#include <cmath>

#include "engine/content/Texture.h"
#include "engine/ui/Image.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;

std::uint8_t Byte(float v) {
    // NaN passes through clamp unchanged and has no defined rounding, so non-finite channels
    // become 0, infinity included. Otherwise halves round up: 0.5 gives 127.5, stored as 128.
    if (!std::isfinite(v)) return 0;
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}

// Takes a unit-square point to the rectangle. Radial and straight fills use the same point as
// texture coordinate, so a partial fill uncovers the sprite instead of squeezing it.
glm::vec2 Lerp(const Rect& r, glm::vec2 t) {
    return r.Min() + r.Size() * t;
}

// Where a ray from `c` (inside the unit square or on its edge) at angle `a` leaves it.
glm::vec2 ExitPoint(glm::vec2 c, float a) {
    const glm::vec2 d{std::cos(a), std::sin(a)};
    // Longer than any path through the unit square (at most about 1.41), so a real edge always
    // lowers it.
    float t = 4.f;
    for (int i = 0; i < 2; ++i) {
        // Nearly zero components are skipped. At 180 degrees the float sine is a tiny negative
        // number, and from a centre on the bottom edge it would give t = 0 and pull the exit point
        // back onto the centre.
        if (d[i] > 1e-6f) t = std::min(t, (1.f - c[i]) / d[i]);
        if (d[i] < -1e-6f) t = std::min(t, -c[i] / d[i]);
    }
    return glm::clamp(c + d * t, glm::vec2(0.f), glm::vec2(1.f));
}

// A radial fill in the unit square: the part swept from angle `start` through `sweep`
// radians (direction `dir`: +1 counter-clockwise) about `c`, as a fan of triangles (each a
// quad with its last two corners equal).
void RadialFill(glm::vec2 c, float start, float sweep, float dir, const Rect& rect,
                UiQuadWriter& w) {
    // Room for the start point, up to four corners and the end point.
    std::array<glm::vec2, 6> points{};
    int n = 0;
    points[n++] = ExitPoint(c, start);
    // The square's corners strictly inside the sweep, in sweep order.
    std::array<std::pair<float, glm::vec2>, 4> corners{};
    int m = 0;
    for (glm::vec2 k : {glm::vec2(0, 0), glm::vec2(1, 0), glm::vec2(1, 1), glm::vec2(0, 1)}) {
        const glm::vec2 d = k - c;
        // A corner that is the centre itself has no direction, and its triangles would be empty.
        if (glm::dot(d, d) < 1e-8f) continue;
        float rel = (std::atan2(d.y, d.x) - start) * dir;
        // fmod keeps the sign, so a negative remainder is moved up a turn; rel is then how far the
        // sweep travels before it meets this corner.
        rel = std::fmod(rel, 2.f * kPi);
        if (rel < 0.f) rel += 2.f * kPi;
        // Corners at either end of the sweep are left out because ExitPoint already supplies them.
        // A quarter fill about the lower left, clockwise at amount 0.5, runs from 90 to 45
        // degrees: its points are (0,1) and (1,1), with no corner between, which makes one
        // triangle.
        if (rel > 1e-5f && rel < sweep - 1e-5f) corners[m++] = {rel, k};
    }
    std::sort(corners.begin(), corners.begin() + m,
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (int i = 0; i < m; ++i) points[n++] = corners[i].second;
    points[n++] = ExitPoint(c, start + dir * sweep);
    for (int i = 0; i + 1 < n; ++i) {
        const glm::vec2 a = points[i], b = points[i + 1];
        // Counter-clockwise on the screen whatever the direction of the sweep.
        const bool ccw = (a.x - c.x) * (b.y - c.y) - (a.y - c.y) * (b.x - c.x) >= 0.f;
        const glm::vec2 p = ccw ? a : b, q = ccw ? b : a;
        w.Quad({Lerp(rect, c), Lerp(rect, p), Lerp(rect, q), Lerp(rect, q)}, {c, p, q, q});
    }
}

void Filled(const Image& image, const Rect& rect, UiQuadWriter& w) {
    const float amount = std::clamp(image.fillAmount, 0.f, 1.f);
    if (amount <= 0.f) return;
    const int origin = image.fillOrigin;
    if (image.fillMethod == FillMethod::Horizontal || image.fillMethod == FillMethod::Vertical) {
        const int axis = image.fillMethod == FillMethod::Horizontal ? 0 : 1;
        glm::vec2 lo{0.f}, hi{1.f};
        // Origin 1 fills from the right or the top, other values from the left or the bottom:
        // amount 0.25 with origin 1 covers 0.75 to 1.
        if (origin == 1)
            lo[axis] = 1.f - amount;
        else
            hi[axis] = amount;
        w.Box(Rect::FromMinMax(Lerp(rect, lo), Lerp(rect, hi)), lo, hi);
        return;
    }
    if (amount >= 1.f) {
        w.Box(rect, {0.f, 0.f}, {1.f, 1.f});
        return;
    }
    const float dir = image.fillClockwise ? -1.f : 1.f;
    const float deg = kPi / 180.f;
    // Wraps any origin into 0..3 for the tables below, negative ones too: -1 becomes 3.
    const int o = ((origin % 4) + 4) % 4;
    glm::vec2 c{0.5f};
    float lo = 0.f, range = 2.f * kPi;  // the fill's angles: lo .. lo + range
    switch (image.fillMethod) {
        case FillMethod::Radial90: {
            static constexpr glm::vec2 kCorner[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            // The angle at which each corner's quarter turn begins, chosen so that lo to lo + 90
            // stays inside the square: the upper left corner covers -90 to 0. The two tables must
            // keep the same order.
            static constexpr float kLo[4] = {0.f, -90.f, 180.f, 90.f};
            c = kCorner[o];
            lo = kLo[o] * deg;
            range = kPi / 2.f;
            break;
        }
        case FillMethod::Radial180: {
            static constexpr glm::vec2 kEdge[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
            static constexpr float kLo[4] = {0.f, -90.f, 180.f, 90.f};
            c = kEdge[o];
            lo = kLo[o] * deg;
            range = kPi;
            break;
        }
        default: {
            // A full turn starts at the bottom, right, top or left for origins 0 to 3, whichever
            // way it goes.
            static constexpr float kStart[4] = {-90.f, 0.f, 90.f, 180.f};
            lo = kStart[o] * deg;
            break;
        }
    }
    // A corner or edge fill starts at the end of its range it sweeps away from.
    const bool full = image.fillMethod == FillMethod::Radial360;
    const float start = full || dir > 0.f ? lo : lo + range;
    RadialFill(c, start, range * amount, dir, rect, w);
}

void Sliced(const Image& image, const Rect& rect, UiQuadWriter& w) {
    const Texture* tex = image.sprite.get();
    const glm::vec2 texSize = tex ? glm::vec2(tex->Width(), tex->Height()) : glm::vec2(0.f);
    const auto& b = image.spriteBorder;  // left, bottom, right, top
    glm::vec2 lo{std::max(b[0], 0.f), std::max(b[1], 0.f)};
    glm::vec2 hi{std::max(b[2], 0.f), std::max(b[3], 0.f)};
    // Without a sprite or any border there is nothing to slice, so the whole texture is stretched
    // over the rectangle.
    if (texSize.x <= 0.f || texSize.y <= 0.f || (lo + hi) == glm::vec2(0.f)) {
        w.Box(rect, {0.f, 0.f}, {1.f, 1.f});
        return;
    }
    // Borders wider than the rectangle shrink in proportion.
    for (int i = 0; i < 2; ++i) {
        const float total = lo[i] + hi[i];
        if (total > rect.Size()[i] && total > 0.f) {
            // Borders of 20 and 40 in a width of 30 give k = 0.5, so 10 and 20, and the middle
            // column vanishes. The texture coordinates below still use the full borders, so the
            // border art is squeezed, not cropped.
            const float k = rect.Size()[i] / total;
            lo[i] *= k;
            hi[i] *= k;
        }
    }
    const std::array<float, 4> xs{rect.x, rect.x + lo.x, rect.x + rect.width - hi.x,
                                  rect.x + rect.width};
    const std::array<float, 4> ys{rect.y, rect.y + lo.y, rect.y + rect.height - hi.y,
                                  rect.y + rect.height};
    const glm::vec2 uvLo = glm::min(glm::vec2(b[0], b[1]) / texSize, glm::vec2(1.f));
    // Kept at or above uvLo so that borders that overlap in the texture do not mirror the middle
    // part.
    const glm::vec2 uvHi = glm::max(glm::vec2(1.f) - glm::vec2(b[2], b[3]) / texSize, uvLo);
    const std::array<float, 4> us{0.f, uvLo.x, uvHi.x, 1.f};
    const std::array<float, 4> vs{0.f, uvLo.y, uvHi.y, 1.f};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            // Drops columns and rows without extent, such as a zero border or a middle closed up
            // by shrunk borders.
            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
            w.Box(Rect::FromMinMax({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}), {us[i], vs[j]},
                  {us[i + 1], vs[j + 1]});
        }
    }
}

void Tiled(const Image& image, const Rect& rect, UiQuadWriter& w) {
    const Texture* tex = image.sprite.get();
    glm::vec2 tile = tex ? glm::vec2(tex->Width(), tex->Height()) : glm::vec2(0.f);
    if (tile.x <= 0.f || tile.y <= 0.f || rect.Area() <= 0.f) {
        w.Box(rect, {0.f, 0.f}, {1.f, 1.f});
        return;
    }
    const float count = std::ceil(rect.width / tile.x) * std::ceil(rect.height / tile.y);
    // Enlarges both sides by the root of the excess. A 1000 by 1000 rectangle with 10 by 10 tiles
    // needs 10000, so tiles grow to about 15.64 and 64 by 64 remain. The extra 0.1 percent keeps
    // rounding from adding another row or column.
    if (count > kMaxTiles) tile *= std::sqrt(count / kMaxTiles) * 1.001f;
    // Tiles start at the lower left. The small margin stops summed rounding errors from adding a
    // sliver at the far edge.
    for (float y = rect.y; y < rect.y + rect.height - 1e-3f; y += tile.y) {
        const float h = std::min(tile.y, rect.y + rect.height - y);
        for (float x = rect.x; x < rect.x + rect.width - 1e-3f; x += tile.x) {
            const float wdt = std::min(tile.x, rect.x + rect.width - x);
            // The last tile in a row or column is cut, not squeezed: 50 units left of a 100 unit
            // tile sample u from 0 to 0.5.
            w.Box({x, y, wdt, h}, {0.f, 0.f}, {wdt / tile.x, h / tile.y});
        }
    }
}

}  // namespace

std::array<std::uint8_t, 4> PackColor(const Color& c, float alpha) {
    return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a * alpha)};
}

void UiQuadWriter::Quad(const std::array<glm::vec2, 4>& p, const std::array<glm::vec2, 4>& uv) {
    // Always four vertices per quad, because the builder finds a quad's vertices at its number
    // times four.
    for (int i = 0; i < 4; ++i) {
        UiVertex v;
        v.position = map.Apply(p[i]);
        v.uv = uv[i];
        v.color = color;
        out.push_back(v);
    }
}

void UiQuadWriter::Box(const Rect& r, glm::vec2 uvMin, glm::vec2 uvMax) {
    Quad({r.Min(), glm::vec2(r.x, r.y + r.height), r.Max(), glm::vec2(r.x + r.width, r.y)},
         {uvMin, glm::vec2(uvMin.x, uvMax.y), uvMax, glm::vec2(uvMax.x, uvMin.y)});
}

Rect ImageDrawRect(const Image& image, const Rect& rect) {
    const Texture* tex = image.sprite.get();
    if (!image.preserveAspect || !tex || tex->Width() <= 0 || tex->Height() <= 0 ||
        rect.Area() <= 0.f)
        return rect;
    const float aspect = static_cast<float>(tex->Width()) / static_cast<float>(tex->Height());
    glm::vec2 size = rect.Size();
    if (size.x / size.y > aspect)
        size.x = size.y * aspect;
    else
        size.y = size.x / aspect;
    // The pivot (the origin of the rectangle's space) stays where it is.
    const glm::vec2 pivot = -rect.Min() / rect.Size();
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

void AppendImageQuads(const Image& image, const Rect& rect, UiQuadWriter& w) {
    if (rect.Area() <= 0.f) return;
    switch (image.type) {
        case ImageType::Simple:
            w.Box(ImageDrawRect(image, rect), {0.f, 0.f}, {1.f, 1.f});
            break;
        case ImageType::Sliced:
            Sliced(image, rect, w);
            break;
        case ImageType::Tiled:
            Tiled(image, rect, w);
            break;
        case ImageType::Filled:
            Filled(image, ImageDrawRect(image, rect), w);
            break;
    }
}

void AppendRawImageQuads(const RawImage& image, const Rect& rect, UiQuadWriter& w) {
    if (rect.Area() <= 0.f) return;
    const auto& uv = image.uvRect;
    // uvRect holds x, y, width and height; values outside 0..1 are passed on as they are.
    w.Box(rect, {uv[0], uv[1]}, {uv[0] + uv[2], uv[1] + uv[3]});
}

}  // namespace engine
