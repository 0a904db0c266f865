/*
 * Turns a list of points into a coloured triangle strip and hands it to the frame. Record calls
 * BuildStrip, which takes each point through WorldPoint and emits a pair of vertices for it, then
 * RecordTriangles projects and culls the result for the camera. Directions, lengths and widths are
 * measured in x and y alone, while z is carried through from the points. bounds() pads by the same
 * mitre limit that BuildStrip cuts to, so the two must change together.
 */
#include "platform/render/line_renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/render/mesh_renderer.h"
#include "platform/data/serialize.h"
#include "platform/data/registry.h"

namespace tt {
namespace {

// Mitres longer than this many half-widths are cut to it, so a doubled-back line does not spike.
constexpr float kMiterLimit = 3;

// A quarter turn anticlockwise: (1, 0) becomes (0, 1), the left side of the direction of travel.
Vec2 Perp(Vec2 d) { return {-d.y, d.x}; }

}  // namespace

void LineRenderer::SetPositionCount(int count) {
    count = std::max(0, count);
    // Taken before the resize; once the count has been 0, the old last point is gone and new
    // points start at the origin.
    Vec3 fill = positions.empty() ? Vec3{} : positions.back();
    positions.resize(static_cast<size_t>(count), fill);
}

void LineRenderer::SetPosition(int index, Vec3 point) {
    if (index < 0 || index >= positionCount()) {
        LogWarning("LineRenderer on '" + gameObject().name() + "': no point " + std::to_string(index));
        return;
    }
    positions[static_cast<size_t>(index)] = point;
}

Vec3 LineRenderer::GetPosition(int index) const {
    // Unlike SetPosition, a bad index is not logged and yields a zero vector.
    if (index < 0 || index >= positionCount()) return {};
    return positions[static_cast<size_t>(index)];
}

// Does no range check: callers must pass an index below positionCount().
Vec3 LineRenderer::WorldPoint(int index) const {
    const Vec3& p = positions[static_cast<size_t>(index)];
    return useWorldSpace ? p : transform().TransformPoint(p);
}

void LineRenderer::BuildStrip(std::vector<Vec3>& vertices, std::vector<Color>& colors,
                              std::vector<int>& triangles) const {
    // Cleared before the early return, because Record reuses its buffers and a line of under two
    // points must not show the previous one.
    vertices.clear();
    colors.clear();
    triangles.clear();
    const int n = positionCount();
    if (n < 2) return;
    std::vector<Vec3> p(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) p[i] = WorldPoint(i);
    const bool closed = loop && n >= 3;
    // distance along the line for the width and colour
    std::vector<float> along(static_cast<size_t>(n) + 1, 0);
    // The step i == n measures the closing leg back to point 0, and exists just for a closed line.
    for (int i = 1; i <= n; ++i) {
        if (i == n && !closed) break;
        along[i] = along[i - 1] + (p[i % n].xy() - p[i - 1].xy()).Length();
    }
    float total = closed ? along[n] : along[n - 1];
    const int rows = closed ? n + 1 : n;  // a closed line repeats its first point at the end
    for (int r = 0; r < rows; ++r) {
        int i = r % n;
        auto dirTo = [&](int a, int b) { return (p[b].xy() - p[a].xy()).Normalized(); };
        Vec2 in{}, out{};
        if (closed || i > 0) in = dirTo((i - 1 + n) % n, i);
        if (closed || i < n - 1) out = dirTo(i, (i + 1) % n);
        // An open end, or a neighbour at the same x and y, gives no direction, so the other side's
        // is used.
        if (in == Vec2{}) in = out;
        if (out == Vec2{}) out = in;
        Vec2 normal = Perp((in + out).Normalized());
        if (normal == Vec2{}) normal = Perp(out);  // the line turns straight back
        // Cosine of half the turn; dividing by it keeps the strip's width constant through the
        // corner. Example: (0,0), (10,0), (10,10) with width 2 has cosHalf 0.707 and miter 1.414
        // at the middle point, giving vertices (9, 1) and (11, -1).
        float cosHalf = Vec2::Dot(normal, Perp(out));
        float miter = cosHalf > 1.0f / kMiterLimit ? 1 / cosHalf : kMiterLimit;
        // All points in one place give total 0; the start width and colour then apply instead of a
        // division by zero.
        float f = total > 0 ? along[r] / total : 0;
        float half = std::max(0.0f, Lerp(startWidth, endWidth, f)) * 0.5f * miter;
        Color c = Color::Lerp(startColor, endColor, f);
        Vec3 side{normal.x * half, normal.y * half, 0};
        vertices.push_back(p[i] + side);
        vertices.push_back(p[i] - side);
        colors.push_back(c);
        colors.push_back(c);
        if (r > 0) {
            int a = 2 * (r - 1);
            // Two triangles join this row to the previous one: row 1 adds 0, 1, 2 and 1, 3, 2.
            triangles.insert(triangles.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
        }
    }
}

Bounds LineRenderer::bounds() const {
    if (positions.empty()) {
        Vec3 o = transform().position();
        return {o, o};
    }
    Vec3 first = WorldPoint(0);
    Bounds b{first, first};
    for (int i = 0; i < positionCount(); ++i) {
        Vec3 w = WorldPoint(i);
        b.min = {std::min(b.min.x, w.x), std::min(b.min.y, w.y), std::min(b.min.z, w.z)};
        b.max = {std::max(b.max.x, w.x), std::max(b.max.y, w.y), std::max(b.max.z, w.z)};
    }
    // The furthest a mitred vertex can lie from its point: width 0.1 gives 0.05 * 3 = 0.15.
    float pad = std::max(startWidth, endWidth) * 0.5f * kMiterLimit;
    b.min = b.min - Vec3{pad, pad, 0};
    b.max = b.max + Vec3{pad, pad, 0};
    return b;
}

void LineRenderer::Record(FrameList& frame, const Camera& camera) const {
    // Kept between calls to reuse their memory; BuildStrip empties them each time.
    thread_local std::vector<Vec3> vertices;
    thread_local std::vector<Color> colors;
    thread_local std::vector<int> triangles;
    BuildStrip(vertices, colors, triangles);
    // No texture coordinates are passed, so the strip is drawn in its vertex colours without a
    // picture.
    WorldTriangles tris{&vertices, nullptr, &colors, &triangles};
    RecordTriangles(frame, camera, tris, nullptr, {}, Color{});
}

// Alpha has no entry of its own: it lives in startColor and endColor.
TT_REGISTER_COMPONENT(LineRenderer) {
    t.Field("positions", &LineRenderer::positions);
    t.Field("useWorldSpace", &LineRenderer::useWorldSpace);
    t.Field("loop", &LineRenderer::loop);
    t.Field("startWidth", &LineRenderer::startWidth);
    t.Field("endWidth", &LineRenderer::endWidth);
    t.Field("startColor", &LineRenderer::startColor);
    t.Field("endColor", &LineRenderer::endColor);
    t.Field("sortingLayerName", &LineRenderer::sortingLayerName);
    t.Field("sortingOrder", &LineRenderer::sortingOrder);
}

}  // namespace tt
