/*
 * Turns a path of points into three things that share its shape: a fill mesh, a strip mesh along
 * the path and an edge collider. Rebuild first cleans the points into a local path, and all three
 * parts are made from that copy, so picture and collision agree while the stored points stay as
 * they were. The fill outline goes through TriangulatePolygon; the strip builds its own triangles
 * row by row. Components and the strip's child object are looked up before being created, so
 * repeated calls refill the same ones. AddAutoPoint only edits the points, and nothing drawn
 * changes until Rebuild runs.
 */
#include "platform/render/terrain.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/physics/physics2d.h"
#include "platform/data/serialize.h"
#include "platform/data/registry.h"

namespace tt {
namespace {

// Rebuild and edge() both find the strip's object by this name, so a child called anything else is
// not reused and a second one is made.
constexpr const char* kEdgeChild = "TerrainEdge";

// Twice the signed area of triangle o, a, b: positive when b lies to the left of the line from o
// to a, zero when the three are in line.
float Cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Expects a, b, c counter-clockwise. A point on the border counts as inside, so a corner that
// merely touches a candidate ear still blocks it.
bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    float d1 = Cross(a, b, p), d2 = Cross(b, c, p), d3 = Cross(c, a, p);
    return d1 >= 0 && d2 >= 0 && d3 >= 0;
}

// Points closer than this are one point: the physics engine aborts on an edge shorter than its
// contact slop (half a centimetre), and a double click in the editing aid makes exactly that.
constexpr float kMinSpacing = 0.01f;

// Distance is measured from the last point kept, not the last one read, so slow drift still adds
// up: x = 0, 0.006, 0.012 keeps 0 and 0.012. Points with NaN or infinite coordinates are dropped
// before they can spoil that comparison.
std::vector<Vec2> WithoutRepeats(const std::vector<Vec2>& in, bool closed) {
    std::vector<Vec2> out;
    for (Vec2 p : in) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        if (out.empty() || (p - out.back()).Length() >= kMinSpacing) out.push_back(p);
    }
    // In a closed path the last point also joins the first, so an end point lying on the start
    // would make a closing edge that is too short.
    if (closed && out.size() > 1 && (out.front() - out.back()).Length() < kMinSpacing) out.pop_back();
    return out;
}

}  // namespace

// Cuts off one convex, empty corner at a time until three are left. The indices refer to the input
// order even when the winding was reversed. The unit square 0, 1, 2, 3 (counter-clockwise from the
// origin) first loses corner 0 as 3, 0, 1 and then leaves 1, 2, 3.
std::vector<int> TriangulatePolygon(const std::vector<Vec2>& poly) {
    std::vector<int> out;
    const int n = static_cast<int>(poly.size());
    if (n < 3) return out;
    float area = 0;
    // The shoelace sum gives twice the signed area; its sign alone is used, to tell the winding.
    for (int i = 0; i < n; ++i) area += poly[i].x * poly[(i + 1) % n].y - poly[(i + 1) % n].x * poly[i].y;
    std::vector<int> left(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) left[i] = area >= 0 ? i : n - 1 - i;  // counter-clockwise
    // ear cutting; a polygon that crosses itself runs out of ears and is finished as a fan
    int guard = 0;
    // Each round tries at most as many corners as are left, so n + (n - 1) + ... stays below the
    // limit; the loop ends at three corners or when a whole round finds no ear.
    while (left.size() > 3 && guard < 4 * n * n) {
        bool cut = false;
        const int m = static_cast<int>(left.size());
        for (int i = 0; i < m; ++i) {
            int a = left[(i + m - 1) % m], b = left[i], c = left[(i + 1) % m];
            ++guard;
            if (Cross(poly[a], poly[b], poly[c]) <= 0) continue;  // a reflex corner is no ear
            bool empty = true;
            for (int k : left)
                if (k != a && k != b && k != c && InTriangle(poly[k], poly[a], poly[b], poly[c])) {
                    empty = false;
                    break;
                }
            if (!empty) continue;
            out.insert(out.end(), {a, b, c});
            left.erase(left.begin() + i);
            cut = true;
            break;
        }
        if (!cut) break;
    }
    // Also emits the last triangle of an ordinary polygon, where exactly three corners remain.
    for (size_t i = 1; i + 1 < left.size(); ++i) out.insert(out.end(), {left[0], left[i], left[i + 1]});
    return out;
}

MeshRenderer* PathTerrain::fill() const { return gameObject().GetComponent<MeshRenderer>(); }

MeshRenderer* PathTerrain::edge() const {
    GameObject* child = gameObject().FindChild(kEdgeChild);
    return child ? child->GetComponent<MeshRenderer>() : nullptr;
}

// Between neighbours a and b the cost is the detour: |ap| + |pb| - |ab|. For points (0,0) and
// (4,0), adding (2,1) costs 2.24 at either end but 4.47 - 4 = 0.47 between them, so it goes in at
// index 1. On equal cost the earlier candidate stays, the back end first of all.
void PathTerrain::AddAutoPoint(Vec2 p) {
    if (points.size() < 2) {
        points.push_back(p);
        return;
    }
    // the cheapest place: at either end, or between two neighbours
    size_t best = points.size();
    float bestCost = (p - points.back()).Length();
    if (float front = (p - points.front()).Length(); front < bestCost) {
        best = 0;
        bestCost = front;
    }
    // A closed path has one more side, from the last point to the first; a point that fits there
    // best gets index size() and is appended.
    size_t sides = closed ? points.size() : points.size() - 1;
    for (size_t i = 0; i < sides; ++i) {
        Vec2 a = points[i], b = points[(i + 1) % points.size()];
        float cost = (p - a).Length() + (b - p).Length() - (b - a).Length();
        if (cost < bestCost) {
            bestCost = cost;
            best = i + 1;
        }
    }
    points.insert(points.begin() + static_cast<long>(best), p);
}

void PathTerrain::Rebuild() {
    std::vector<Vec2> path = WithoutRepeats(points, closed);
    if (path.size() != points.size())
        LogWarning("PathTerrain on '" + gameObject().Path() + "': repeated or broken points left out");
    // A closed path with fewer than three usable points encloses nothing and is handled as an open
    // one from here on.
    bool ring = closed && path.size() >= 3;

    // --- fill
    MeshRenderer* fillRenderer = fill();
    if (!fillRenderer) fillRenderer = gameObject().AddComponent<MeshRenderer>();
    fillRenderer->texture = fillTexture;
    fillRenderer->sprite = nullptr;
    fillRenderer->color = fillColor;
    fillRenderer->sortingLayerName = sortingLayerName;
    fillRenderer->sortingOrder = sortingOrder;
    Mesh& m = fillRenderer->mesh;
    m.Clear();
    std::vector<Vec2> outline = path;
    if (!ring && path.size() >= 2) {
        float lowest = path[0].y;
        for (Vec2 p : path) lowest = std::min(lowest, p.y);
        // Example: path (0,2), (4,3) with depth 4 has its lowest point at 2, so the bottom is -2
        // and the outline gains (4,-2) and (0,-2), in that order, to run back under the path
        // without crossing itself.
        float bottom = lowest - std::max(0.0f, depth);
        outline.push_back({path.back().x, bottom});
        outline.push_back({path.front().x, bottom});
    }
    float tile = fillTileSize > 0 ? fillTileSize : 1;
    for (Vec2 p : outline) {
        m.vertices.push_back({p.x, p.y, 0});
        // Texture coordinates come from local position, not from the outline, so moving one point
        // does not shift the picture elsewhere. With a tile of 4, x = 6 gives u = 1.5.
        m.uv.push_back(p / tile);
    }
    // Vertices were pushed in outline order, so the polygon's indices serve directly as vertex
    // indices.
    if (outline.size() >= 3) m.triangles = TriangulatePolygon(outline);

    // --- grass strip
    GameObject* child = gameObject().FindChild(kEdgeChild);
    if (edgeTexture && path.size() >= 2) {
        if (!child) {
            child = GameObject::Create(kEdgeChild);
            child->SetParent(&gameObject(), false);
            // Cameras choose by the object's layer, so the strip needs its parent's layer to be
            // seen by the same ones.
            child->SetLayer(gameObject().layer());
        }
        MeshRenderer* r = child->GetComponent<MeshRenderer>();
        if (!r) r = child->AddComponent<MeshRenderer>();
        r->texture = edgeTexture;
        r->color = edgeColor;
        r->sortingLayerName = sortingLayerName;
        r->sortingOrder = sortingOrder + 1;
        Mesh& e = r->mesh;
        e.Clear();
        const int n = static_cast<int>(path.size());
        // A ring repeats its first point as an extra row: u then ends at the full length of the
        // loop, where sharing the first row would run the picture backwards over the closing side.
        const int rows = ring ? n + 1 : n;
        float along = 0, half = std::max(0.0f, edgeWidth) * 0.5f;
        float tileLength = edgeTileLength > 0 ? edgeTileLength : 1;
        for (int k = 0; k < rows; ++k) {
            int i = k % n;
            if (k > 0) along += (path[i] - path[(k - 1) % n]).Length();
            // An open end has a side on one hand only; the missing direction is copied from the
            // other, so the strip ends square to the path.
            Vec2 in = (ring || i > 0) ? (path[i] - path[(i + n - 1) % n]).Normalized() : Vec2{};
            Vec2 out = (ring || i < n - 1) ? (path[(i + 1) % n] - path[i]).Normalized() : Vec2{};
            if (in == Vec2{}) in = out;
            if (out == Vec2{}) out = in;
            Vec2 dir = (in + out).Normalized();
            // Where the path turns straight back, the two directions cancel out and the outgoing
            // one is used.
            if (dir == Vec2{}) dir = out;
            Vec2 up{-dir.y, dir.x};
            float cosHalf = Vec2::Dot(up, Vec2{-out.y, out.x});
            // Widening by 1 / cos of half the turn keeps the strip's width constant through a
            // corner: a 90 degree turn gives 1 / 0.707 = 1.41. Sharp turns would shoot out into
            // long spikes, so the factor is held at 3.
            float miter = cosHalf > 0.34f ? 1 / cosHalf : 3;
            Vec2 top = path[i] + up * (half * miter), below = path[i] - up * (half * miter);
            e.vertices.push_back({top.x, top.y, 0});
            e.vertices.push_back({below.x, below.y, 0});
            e.uv.push_back({along / tileLength, 1});
            e.uv.push_back({along / tileLength, 0});
            if (k > 0) {
                // Row k owns vertices 2k (top) and 2k + 1 (below), so a is the top of the previous
                // row and the two triangles fill the quad between both rows.
                int a = 2 * (k - 1);
                e.triangles.insert(e.triangles.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
            }
        }
    } else if (child) {
        // The child stays for later use; emptying its mesh takes an earlier strip off the screen.
        if (auto* r = child->GetComponent<MeshRenderer>()) r->mesh.Clear();
    }

    // --- collider along the top
    if (createCollider && path.size() >= 2) {
        auto* collider = gameObject().GetComponent<EdgeCollider2D>();
        if (!collider) collider = gameObject().AddComponent<EdgeCollider2D>();
        collider->loop = ring;
        collider->SetPoints(path);
    }
}

// A member added to the class needs a line here too, or it is not registered.
TT_REGISTER_COMPONENT(PathTerrain) {
    t.Field("points", &PathTerrain::points);
    t.Field("closed", &PathTerrain::closed);
    t.Field("depth", &PathTerrain::depth);
    t.Field("fillTexture", &PathTerrain::fillTexture);
    t.Field("fillColor", &PathTerrain::fillColor);
    t.Field("fillTileSize", &PathTerrain::fillTileSize);
    t.Field("edgeTexture", &PathTerrain::edgeTexture);
    t.Field("edgeColor", &PathTerrain::edgeColor);
    t.Field("edgeWidth", &PathTerrain::edgeWidth);
    t.Field("edgeTileLength", &PathTerrain::edgeTileLength);
    t.Field("createCollider", &PathTerrain::createCollider);
    t.Field("sortingLayerName", &PathTerrain::sortingLayerName);
    t.Field("sortingOrder", &PathTerrain::sortingOrder);
}

}  // namespace tt
