#include "platform/render/mesh_renderer.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/render/camera.h"
#include "platform/core/log.h"
#include "platform/data/serialize.h"
#include "platform/data/registry.h"

namespace tt {
namespace {

// A triangle crossing more repeats than this is drawn with its coordinates clamped instead: nothing in
// the game tiles that finely, and a broken mesh must not stall the frame.
constexpr int kMaxCellsPerTriangle = 1024;

struct Corner {
    Vec3 p;
    Vec2 uv;
    Color c;
};

Corner Mix(const Corner& a, const Corner& b, float t) {
    return {Vec3::Lerp(a.p, b.p, t), a.uv + (b.uv - a.uv) * t, Color::Lerp(a.c, b.c, t)};
}

Color Tint(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Keeps the part of `poly` where sign * (uv[axis] - edge) >= 0.
void ClipHalf(std::vector<Corner>& poly, std::vector<Corner>& out, int axis, float edge, float sign) {
    out.clear();
    auto side = [&](const Corner& k) { return sign * ((axis == 0 ? k.uv.x : k.uv.y) - edge); };
    for (size_t i = 0; i < poly.size(); ++i) {
        const Corner& a = poly[i];
        const Corner& b = poly[(i + 1) % poly.size()];
        float sa = side(a), sb = side(b);
        if (sa >= 0) out.push_back(a);
        if ((sa >= 0) != (sb >= 0)) out.push_back(Mix(a, b, sa / (sa - sb)));
    }
    poly.swap(out);
}

// Triangles cut at every repeat of their picture, still in the space their corners were given in:
// positions, final texture coordinates (inside the picture), untinted colours and fanned indices.
// `ranges[t]` is where source triangle t's part of the vertices and indices starts.
struct CutMesh {
    std::vector<Vec3> p;
    std::vector<Vec2> uv;
    std::vector<Color> c;
    std::vector<int> indices;
    struct Range { int vertex, index; };
    std::vector<Range> ranges;  // one per source triangle, plus one at the end
};

class Batch {
 public:
    Batch(CutMesh& out, const std::shared_ptr<Texture>& texture, Rect rect) : m_out(out), m_textured(texture != nullptr) {
        if (texture) {
            float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
            m_u0 = rect.x / w;
            m_du = rect.width / w;
            m_v0 = rect.y / h;
            m_dv = rect.height / h;
        }
    }

    // A polygon whose coordinates lie in the repeat starting at `cell`: fanned into triangles.
    void Polygon(std::vector<Corner>& poly, Vec2 cell) {
        // a cut through a corner repeats it; the software back end misreads such slivers
        auto same = [](const Corner& a, const Corner& b) {
            return std::fabs(a.uv.x - b.uv.x) < 1e-5f && std::fabs(a.uv.y - b.uv.y) < 1e-5f &&
                   (a.p - b.p).Length() < 1e-5f;
        };
        size_t kept = 0;
        for (size_t i = 0; i < poly.size(); ++i)
            if (kept == 0 || !same(poly[i], poly[kept - 1])) poly[kept++] = poly[i];
        while (kept > 1 && same(poly[kept - 1], poly[0])) --kept;
        poly.resize(kept);
        if (poly.size() < 3) return;
        int base = static_cast<int>(m_out.p.size());
        for (const Corner& k : poly) {
            m_out.p.push_back(k.p);
            float u = Clamp(k.uv.x - cell.x, 0, 1), t = Clamp(k.uv.y - cell.y, 0, 1);
            m_out.uv.push_back({m_u0 + u * m_du, m_v0 + (1 - t) * m_dv});
            m_out.c.push_back(k.c);
        }
        for (int i = 1; i + 1 < static_cast<int>(poly.size()); ++i) {
            m_out.indices.push_back(base);
            m_out.indices.push_back(base + i);
            m_out.indices.push_back(base + i + 1);
        }
    }

    void Triangle(const Corner& a, const Corner& b, const Corner& c) {
        m_poly.assign({a, b, c});
        if (!m_textured) {
            Polygon(m_poly, {});
            return;
        }
        float minU = std::min({a.uv.x, b.uv.x, c.uv.x}), maxU = std::max({a.uv.x, b.uv.x, c.uv.x});
        float minV = std::min({a.uv.y, b.uv.y, c.uv.y}), maxV = std::max({a.uv.y, b.uv.y, c.uv.y});
        if (!std::isfinite(minU + maxU + minV + maxV)) return;
        // the repeats it covers; a coordinate of exactly 1 still belongs to the first repeat
        float u0 = std::floor(minU), v0 = std::floor(minV);
        float u1 = std::max(u0 + 1, std::ceil(maxU)), v1 = std::max(v0 + 1, std::ceil(maxV));
        float cells = (u1 - u0) * (v1 - v0);
        if (cells == 1 || cells > kMaxCellsPerTriangle) {
            Polygon(m_poly, {u0, v0});
            return;
        }
        for (float cu = u0; cu < u1; ++cu) {
            for (float cv = v0; cv < v1; ++cv) {
                m_cut.assign({a, b, c});
                ClipHalf(m_cut, m_tmp, 0, cu, 1);
                ClipHalf(m_cut, m_tmp, 0, cu + 1, -1);
                ClipHalf(m_cut, m_tmp, 1, cv, 1);
                ClipHalf(m_cut, m_tmp, 1, cv + 1, -1);
                Polygon(m_cut, {cu, cv});
            }
        }
    }

    // Marks where the next source triangle's share begins.
    void Mark() { m_out.ranges.push_back({static_cast<int>(m_out.p.size()), static_cast<int>(m_out.indices.size())}); }

 private:
    CutMesh& m_out;
    bool m_textured;
    float m_u0 = 0, m_du = 1, m_v0 = 0, m_dv = 1;
    std::vector<Corner> m_poly, m_cut, m_tmp;
};

// Cuts the triangles that `keep` lets through (all when it is null); the others get an empty range.
// Returns false when a triangle names a vertex that is not there (it is skipped).
bool Cut(const WorldTriangles& tris, const std::shared_ptr<Texture>& texture, Rect rect,
         const std::vector<char>* keep, CutMesh& out) {
    out = {};
    const auto& points = *tris.world;
    const auto& index = *tris.triangles;
    const int n = static_cast<int>(points.size());
    Batch batch(out, tris.uv ? texture : nullptr, rect);
    bool complete = true;
    auto corner = [&](int i) {
        Corner k;
        k.p = points[i];
        k.uv = tris.uv && i < static_cast<int>(tris.uv->size()) ? (*tris.uv)[i] : Vec2{};
        k.c = tris.colors && i < static_cast<int>(tris.colors->size()) ? (*tris.colors)[i] : Color{};
        return k;
    };
    for (size_t t = 0; t + 2 < index.size(); t += 3) {
        batch.Mark();
        int a = index[t], b = index[t + 1], c = index[t + 2];
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) {
            complete = false;
            continue;
        }
        if (keep && !(*keep)[t / 3]) continue;
        batch.Triangle(corner(a), corner(b), corner(c));
    }
    batch.Mark();
    return complete;
}

void WarnBadIndices() {
    static bool warned = false;
    if (!warned) LogWarning("a mesh names vertices it does not have: those triangles are not drawn");
    warned = true;
}

// Which triangles can be seen: all their corners in front of the camera's near plane (a corner behind
// it cannot be projected), and not wholly to one side of the view (a map's terrain is mostly off screen).
void VisibleTriangles(const Camera& camera, const std::vector<Vec3>& world, const std::vector<int>& index,
                      std::vector<char>& visible) {
    thread_local std::vector<Vec3> view;
    thread_local std::vector<char> projectable;
    const int n = static_cast<int>(world.size());
    view.resize(world.size());
    projectable.resize(world.size());
    const CameraProjection projection(camera);
    for (int i = 0; i < n; ++i) {
        Vec3 local = projection.ToCamera(world[i]);
        projectable[i] = camera.orthographic || local.z >= camera.nearClipPlane;
        if (projectable[i]) view[i] = projection.CameraToViewport(local);
    }
    visible.assign(index.size() / 3, 0);
    for (size_t t = 0; t + 2 < index.size(); t += 3) {
        int a = index[t], b = index[t + 1], c = index[t + 2];
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
        if (!projectable[a] || !projectable[b] || !projectable[c]) continue;
        const Vec3 &p = view[a], &q = view[b], &r = view[c];
        bool aside = (p.x < 0 && q.x < 0 && r.x < 0) || (p.x > 1 && q.x > 1 && r.x > 1) ||
                     (p.y < 0 && q.y < 0 && r.y < 0) || (p.y > 1 && q.y > 1 && r.y > 1);
        visible[t / 3] = !aside;
    }
}

// Appends the visible triangles' cut parts to `mesh`: each point placed by `toWorld`, projected and tinted.
template <class ToWorld>
void Emit(const CutMesh& cut, const std::vector<char>& visible, const Camera& camera, ToWorld toWorld, Color tint,
          DrawMesh& mesh) {
    const CameraProjection projection(camera);
    for (size_t t = 0; t + 1 < cut.ranges.size() && t < visible.size(); ++t) {
        if (!visible[t]) continue;
        const CutMesh::Range from = cut.ranges[t], to = cut.ranges[t + 1];
        const int base = static_cast<int>(mesh.position.size()) - from.vertex;
        for (int v = from.vertex; v < to.vertex; ++v) {
            Vec3 screen = projection.ToViewport(toWorld(cut.p[v]));
            mesh.position.push_back({screen.x, screen.y});
            mesh.uv.push_back(cut.uv[v]);
            mesh.color.push_back(Tint(cut.c[v], tint));
        }
        for (int i = from.index; i < to.index; ++i) mesh.indices.push_back(cut.indices[i] + base);
    }
}

}  // namespace

Bounds Mesh::LocalBounds() const {
    if (vertices.empty()) return {};
    Bounds b{vertices[0], vertices[0]};
    for (const Vec3& p : vertices) {
        b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y), std::min(b.min.z, p.z)};
        b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y), std::max(b.max.z, p.z)};
    }
    return b;
}

void RecordTriangles(FrameList& frame, const Camera& camera, const WorldTriangles& tris,
                     const std::shared_ptr<Texture>& texture, Rect rect, Color tint) {
    if (!tris.world || !tris.triangles || tint.a <= 0) return;
    thread_local std::vector<char> visible;
    thread_local CutMesh cut;
    VisibleTriangles(camera, *tris.world, *tris.triangles, visible);
    if (!Cut(tris, texture, rect, &visible, cut)) WarnBadIndices();
    DrawMesh mesh;
    mesh.texture = tris.uv ? texture : nullptr;
    Emit(cut, visible, camera, [](Vec3 p) { return p; }, tint, mesh);
    if (!mesh.indices.empty()) frame.Add(std::move(mesh));
}

// ------------------------------------------------------------------------------------- MeshRenderer

bool MeshRenderer::HasGeometry() const { return mesh.vertices.size() >= 3 && mesh.triangles.size() >= 3; }

Bounds MeshRenderer::bounds() const {
    Bounds local = mesh.LocalBounds();
    Vec3 p = transform().TransformPoint(local.min);
    Bounds b{p, p};
    for (int i = 0; i < 8; ++i) {
        Vec3 c{i & 1 ? local.max.x : local.min.x, i & 2 ? local.max.y : local.min.y,
               i & 4 ? local.max.z : local.min.z};
        Vec3 w = transform().TransformPoint(c);
        b.min = {std::min(b.min.x, w.x), std::min(b.min.y, w.y), std::min(b.min.z, w.z)};
        b.max = {std::max(b.max.x, w.x), std::max(b.max.y, w.y), std::max(b.max.z, w.z)};
    }
    return b;
}

// The cut of a mesh into repeats, made in the mesh's own space and kept while the mesh, its picture and
// the part of the picture stay the same: a map's terrain is cut once, not every frame.
struct MeshRenderer::CutCache {
    Mesh mesh;
    bool textured = false;
    int width = 0, height = 0;  // the picture's size: the cut's coordinates are fractions of it
    Rect rect;
    CutMesh cut;
    int changes = 0;  // frames in a row the mesh had changed
};

void MeshRenderer::Record(FrameList& frame, const Camera& camera) const {
    if (color.a <= 0) return;
    // the world positions are made afresh each frame: the owner may have moved any vertex
    thread_local std::vector<Vec3> world;
    world.resize(mesh.vertices.size());
    const Affine toWorld = transform().LocalToWorld();
    for (size_t i = 0; i < world.size(); ++i) world[i] = toWorld.Apply(mesh.vertices[i]);
    std::shared_ptr<Texture> picture = sprite ? sprite->texture() : texture;
    Rect rect = sprite ? sprite->rect()
                       : (picture ? Rect{0, 0, static_cast<float>(picture->width()), static_cast<float>(picture->height())}
                                  : Rect{});
    // without texture coordinates there is nothing to map the picture by: plain colour
    if (mesh.uv.empty()) picture = nullptr;

    if (!m_cut) m_cut = std::make_shared<CutCache>();
    CutCache& cache = *m_cut;
    const int width = picture ? picture->width() : 0, height = picture ? picture->height() : 0;
    bool same = cache.textured == (picture != nullptr) && cache.width == width && cache.height == height &&
                cache.rect.x == rect.x && cache.rect.y == rect.y &&
                cache.rect.width == rect.width && cache.rect.height == rect.height &&
                cache.mesh.vertices == mesh.vertices && cache.mesh.uv == mesh.uv &&
                cache.mesh.colors == mesh.colors && cache.mesh.triangles == mesh.triangles &&
                !cache.cut.ranges.empty();
    cache.changes = same ? 0 : cache.changes + 1;
    // a mesh edited every frame (the water's surface) is cut afresh, only where it can be seen; now and
    // then it is kept again in case it has come to rest
    if (cache.changes >= 2 && cache.changes % 30 != 0) {
        WorldTriangles tris{&world, picture ? &mesh.uv : nullptr, mesh.colors.empty() ? nullptr : &mesh.colors,
                            &mesh.triangles};
        RecordTriangles(frame, camera, tris, picture, rect, color);
        return;
    }
    if (!same) {
        cache.mesh = mesh;
        cache.textured = picture != nullptr;
        cache.width = width;
        cache.height = height;
        cache.rect = rect;
        WorldTriangles local{&cache.mesh.vertices, picture ? &cache.mesh.uv : nullptr,
                             cache.mesh.colors.empty() ? nullptr : &cache.mesh.colors, &cache.mesh.triangles};
        if (!Cut(local, picture, rect, nullptr, cache.cut)) WarnBadIndices();
    }
    thread_local std::vector<char> visible;
    VisibleTriangles(camera, world, mesh.triangles, visible);
    DrawMesh out;
    out.texture = picture;
    Emit(cache.cut, visible, camera, [&toWorld](Vec3 p) { return toWorld.Apply(p); }, color, out);
    if (!out.indices.empty()) frame.Add(std::move(out));
}

// ------------------------------------------------------------------------------------- scene data

bool Codec<Mesh>::Read(const nlohmann::json& in, Mesh& out, ReadContext& ctx) {
    if (!in.is_object()) {
        ctx.Fail("expected a mesh {\"vertices\": [...], \"triangles\": [...]}, got " + ReadContext::Describe(in));
        return false;
    }
    Mesh m;
    bool ok = true;
    if (in.contains("vertices")) ok &= Codec<std::vector<Vec3>>::Read(in["vertices"], m.vertices, ctx);
    if (in.contains("uv")) ok &= Codec<std::vector<Vec2>>::Read(in["uv"], m.uv, ctx);
    if (in.contains("colors")) ok &= Codec<std::vector<Color>>::Read(in["colors"], m.colors, ctx);
    if (in.contains("triangles")) ok &= Codec<std::vector<int32_t>>::Read(in["triangles"], m.triangles, ctx);
    if (!ok) return false;
    if (m.triangles.size() % 3 != 0) {
        ctx.Fail("a mesh's triangles take three indices each; it has " + std::to_string(m.triangles.size()));
        return false;
    }
    for (int i : m.triangles)
        if (i < 0 || i >= static_cast<int>(m.vertices.size())) {
            ctx.Fail("triangle index " + std::to_string(i) + " names no vertex (the mesh has " +
                     std::to_string(m.vertices.size()) + ")");
            return false;
        }
    out = std::move(m);
    return true;
}

void Codec<Mesh>::Write(const Mesh& m, WriteContext& ctx, nlohmann::json& out) {
    out = [&]() -> nlohmann::json {
    nlohmann::json j = nlohmann::json::object();
    j["vertices"] = Written(m.vertices, ctx);
    if (!m.uv.empty()) j["uv"] = Written(m.uv, ctx);
    if (!m.colors.empty()) j["colors"] = Written(m.colors, ctx);
    j["triangles"] = Written(m.triangles, ctx);
    return j;
}();
}

std::string Codec<Mesh>::Text(const Mesh& m) {
    return std::to_string(m.vertices.size()) + " vertices, " + std::to_string(m.triangles.size() / 3) + " triangles";
}

TT_REGISTER_COMPONENT(MeshRenderer) {
    t.Field("mesh", &MeshRenderer::mesh);
    t.Field("sprite", &MeshRenderer::sprite);
    t.Field("texture", &MeshRenderer::texture);
    t.Field("color", &MeshRenderer::color);
    t.Field("sortingLayerName", &MeshRenderer::sortingLayerName);
    t.Field("sortingOrder", &MeshRenderer::sortingOrder);
}

}  // namespace tt
