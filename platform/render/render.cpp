/*
 * Collects what the live renderers show into a frame list of quads and meshes, then plays that
 * list through SDL. Renderers enter a shared list when constructed and leave it when destroyed.
 * The render phase clears the frame, and for each drawing camera culls, sorts and records the
 * drawable renderers, then reports visibility changes to their objects. Corners are stored as
 * viewport fractions with y up, and Draw turns them into pixels with y down. DrawTexture appends
 * to the same frame, so it has to run after the render phase, which would otherwise wipe its quad.
 */
#include "platform/render/render.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_set>
#include <utility>

#include "platform/render/camera.h"
#include "platform/host/host.h"
#include "platform/core/log.h"
#include "platform/data/serialize.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"

namespace tt {
namespace {

// The sorting layers, back to front. Until the game hands its own table there are two: the play field
// and the UI toolkit's layer above it.
std::vector<std::string>& LayerTable() {
    static std::vector<std::string> table{"Default", "UI"};
    return table;
}

// Never freed: renderers that die at exit still take themselves out.
std::vector<Renderer*>& LiveRenderers() {
    static auto* live = new std::vector<Renderer*>;
    return *live;
}
// Grows with each renderer constructed and gives the last tie-breaker in the drawing order.
long g_nextRendererIndex = 0;

FrameList& CurrentFrame() {
    static FrameList frame;
    return frame;
}

bool Drawable(const Renderer& r) {
    // The cheap state tests come first, so HasGeometry is asked just of renderers that are alive,
    // enabled and active.
    return r.alive() && r.enabled() && r.gameObject().live() && r.gameObject().activeInHierarchy() &&
           r.HasGeometry();
}

// Whether any part of a world box is in the camera's view (conservative when it crosses the near plane).
bool InView(const Camera& cam, const Bounds& b) {
    Vec3 corners[8];
    // The bits of i pick min or max per axis: i = 5, binary 101, takes max x, min y and max z.
    for (int i = 0; i < 8; ++i)
        corners[i] = {i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y, i & 4 ? b.max.z : b.min.z};
    int inFront = 0, beyond = 0;
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    const CameraProjection projection(cam);
    for (const Vec3& c : corners) {
        Vec3 local = projection.ToCamera(c);
        if (local.z > cam.farClipPlane) ++beyond;
        // Corners before the near plane are left out of the screen rectangle; in perspective,
        // projecting them would give meaningless positions.
        if (local.z < cam.nearClipPlane) continue;
        ++inFront;
        Vec3 v = projection.CameraToViewport(local);
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
    }
    // Out of view when no corner has reached the near plane, or when all eight lie past the far
    // plane.
    if (inFront == 0 || beyond == 8) return false;
    if (inFront < 8 && !cam.orthographic) return true;  // straddles the camera: cannot project it all
    // The view spans 0 to 1 on both axes. The comparisons are strict, so a box that just touches
    // an edge counts as outside.
    return minX < 1 && maxX > 0 && minY < 1 && maxY > 0;
}

void Announce(Renderer& r, bool visible) {
    // References are gathered before the first callback, since a callback may add or remove
    // components while the list is being walked. Each one is tested again just before its call, as
    // an earlier callback may have destroyed it.
    std::vector<Ref<Component>> targets;
    for (auto& c : r.gameObject().components())
        if (c->alive()) targets.emplace_back(c.get());
    for (auto& ref : targets) {
        Component* c = ref.get();
        if (!c) continue;
        if (visible) c->OnBecameVisible();
        else c->OnBecameInvisible();
    }
}

Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(Clamp(std::isfinite(v) ? v : 0, 0, 1) * 255)); }

// Cuts a convex polygon (screen pixels) to the rectangle [0, w] × [0, h], carrying the texture
// coordinates along. SDL 2.26's software renderer reads outside the picture when a mirrored quad
// reaches past the screen's edge, and crashes; a mirrored quad is therefore cut to the screen first.
std::vector<SDL_Vertex> ClipToScreen(const SDL_Vertex* in, int n, float w, float h) {
    std::vector<SDL_Vertex> poly(in, in + n), next;
    // One pass per screen edge: corners inside are kept, and where a side of the polygon crosses
    // the edge a new corner is added. If all corners are outside, the polygon becomes empty and
    // later passes do nothing.
    auto cut = [&](auto inside, auto cross) {
        next.clear();
        for (size_t i = 0; i < poly.size(); ++i) {
            const SDL_Vertex& a = poly[i];
            const SDL_Vertex& b = poly[(i + 1) % poly.size()];
            if (inside(a)) next.push_back(a);
            if (inside(a) != inside(b)) {
                float t = cross(a, b);
                // The new corner keeps the colour of `a`; no blending is needed because the caller
                // gives all four corners one colour.
                SDL_Vertex v = a;
                v.position = {a.position.x + (b.position.x - a.position.x) * t,
                              a.position.y + (b.position.y - a.position.y) * t};
                v.tex_coord = {a.tex_coord.x + (b.tex_coord.x - a.tex_coord.x) * t,
                               a.tex_coord.y + (b.tex_coord.y - a.tex_coord.y) * t};
                next.push_back(v);
            }
        }
        poly.swap(next);
    };
    auto edge = [&](bool horizontal, float limit, bool keepBelow) {
        auto coord = [horizontal](const SDL_Vertex& v) { return horizontal ? v.position.x : v.position.y; };
        // The division is reached only when one end is inside and the other outside, so the two
        // coordinates differ. For the edge at 0 with ends at -10 and 30, t is 10 / 40 = 0.25.
        cut([=](const SDL_Vertex& v) { return keepBelow ? coord(v) <= limit : coord(v) >= limit; },
            [=](const SDL_Vertex& a, const SDL_Vertex& b) { return (limit - coord(a)) / (coord(b) - coord(a)); });
    };
    edge(true, 0, false);
    edge(true, w, true);
    edge(false, 0, false);
    edge(false, h, true);
    return poly;
}

}  // namespace

// ------------------------------------------------------------------------------------ SortingLayers

const std::vector<std::string>& SortingLayers::names() { return LayerTable(); }

void SortingLayers::Set(std::vector<std::string> backToFront) {
    // IndexOf falls back to "Default", so a table without it is refused as a whole.
    if (std::find(backToFront.begin(), backToFront.end(), "Default") == backToFront.end()) {
        LogError("SortingLayers: the table must hold \"Default\"; keeping the old one");
        return;
    }
    LayerTable() = std::move(backToFront);
}

int SortingLayers::IndexOf(const std::string& name) {
    const auto& t = LayerTable();
    auto it = std::find(t.begin(), t.end(), name);
    if (it != t.end()) return static_cast<int>(it - t.begin());
    static std::set<std::string> warned;
    // The set remembers names already reported, so a misspelt layer warns once and not in each
    // frame.
    if (warned.insert(name).second) LogWarning("unknown sorting layer '" + name + "': drawn as Default");
    return static_cast<int>(std::find(t.begin(), t.end(), "Default") - t.begin());
}

// ----------------------------------------------------------------------------------------- Renderer

Renderer::Renderer() : m_index(g_nextRendererIndex++) {
    // Creating any renderer makes sure the render phase is hooked up, so no separate setup call is
    // needed.
    Render::Install();
    LiveRenderers().push_back(this);
}

Renderer::~Renderer() {
    auto& live = LiveRenderers();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

bool Renderer::DrawnBy(const Camera& camera) const { return camera.SeesLayer(gameObject().layer()); }

// ----------------------------------------------------------------------------------- SpriteRenderer

bool SpriteRenderer::WorldCorners(std::array<Vec3, 4>& out) const {
    if (!sprite) return false;
    // The pivot is a fraction of the size that lands on the object's origin: a 2 by 1 sprite with
    // pivot (0.5, 0.5) spans -1 to 1 and -0.5 to 0.5.
    Vec2 size = sprite->size(), pivot = sprite->pivot();
    float x0 = -pivot.x * size.x, x1 = (1 - pivot.x) * size.x;
    float y0 = -pivot.y * size.y, y1 = (1 - pivot.y) * size.y;
    // Top left, top right, bottom right, bottom left. Record lists its texture coordinates in this
    // order, so the two must change together.
    const Vec2 local[4] = {{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
    for (int i = 0; i < 4; ++i) {
        Vec2 p = local[i];
        // a flip mirrors the picture about the object's origin, as a negative scale would
        if (flipX) p.x = -p.x;
        if (flipY) p.y = -p.y;
        out[i] = transform().TransformPoint(Vec3{p.x, p.y, 0});
    }
    return true;
}

bool SpriteRenderer::HasGeometry() const { return sprite != nullptr; }

Bounds SpriteRenderer::bounds() const {
    std::array<Vec3, 4> c;
    if (!WorldCorners(c)) {
        // Without a sprite the box shrinks to a point at the object's position.
        Vec3 p = transform().position();
        return {p, p};
    }
    Bounds b{c[0], c[0]};
    for (const Vec3& p : c) {
        b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y), std::min(b.min.z, p.z)};
        b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y), std::max(b.max.z, p.z)};
    }
    return b;
}

void SpriteRenderer::Record(FrameList& frame, const Camera& camera) const {
    std::array<Vec3, 4> world;
    if (!WorldCorners(world) || color.a <= 0) return;
    DrawQuad q;
    const CameraProjection projection(camera);
    for (int i = 0; i < 4; ++i) {
        // a corner behind the near plane cannot be projected: such a sprite is not drawn
        Vec3 local = projection.ToCamera(world[i]);
        // The return is safe for the frame list, since the quad is pushed only after all four
        // corners have passed.
        if (!camera.orthographic && local.z < camera.nearClipPlane) return;
        Vec3 v = projection.CameraToViewport(local);
        q.corner[i] = {v.x, v.y};
    }
    const Texture& t = *sprite->texture();
    Rect r = sprite->rect();
    // Pixel rects become fractions of the picture, clamped so that a rect hanging over its edge
    // does not sample outside. v0, from the rect's smaller y, goes with the top corners, because
    // SDL counts texture rows downwards.
    float u0 = Clamp(r.x / t.width(), 0, 1), u1 = Clamp((r.x + r.width) / t.width(), 0, 1);
    float v0 = Clamp(r.y / t.height(), 0, 1), v1 = Clamp((r.y + r.height) / t.height(), 0, 1);
    q.uv = {Vec2{u0, v0}, Vec2{u1, v0}, Vec2{u1, v1}, Vec2{u0, v1}};
    q.texture = sprite->texture();
    q.color = color;
    frame.quads.push_back(std::move(q));
}

// ------------------------------------------------------------------------------------------- Render

bool Render::DrawsBefore(const SortKey& a, const SortKey& b) {
    // Layer decides first, then order within the layer, then distance, farther first so that
    // nearer things paint over.
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    if (a.depth != b.depth) return a.depth > b.depth;
    // Indices are unique, so no two renderers tie. Without this, std::sort could swap equal ones
    // from frame to frame and make them flicker.
    return a.index < b.index;
}

void Render::Install() {
    static int hook = 0;
    // Zero marks the hook as not yet added, which makes repeated calls harmless.
    if (!hook) hook = World::AddHook(World::Hook::Render, [] { Render::RenderPhase(); });
}

const FrameList& Render::frame() { return CurrentFrame(); }

void Render::RenderPhase() {
    FrameList& frame = CurrentFrame();
    // Emptied in place, so last frame's quads go, including those from DrawTexture.
    frame.quads.clear();
    frame.meshes.clear();
    std::vector<Camera*> cameras = Camera::drawing();
    // The first drawing camera sets the background for the whole frame; with no camera it is
    // opaque black.
    frame.background = cameras.empty() ? Color{0, 0, 0, 1} : cameras.front()->backgroundColor;

    std::vector<Renderer*> drawable;
    for (Renderer* r : LiveRenderers())
        if (Drawable(*r)) drawable.push_back(r);

    // Shared by all cameras: a renderer seen by any one of them counts as visible.
    std::unordered_set<const Renderer*> seen;
    struct Item {
        SortKey key;
        Renderer* renderer;
    };
    std::vector<Item> items;
    for (Camera* cam : cameras) {
        items.clear();
        for (Renderer* r : drawable) {
            if (!r->DrawnBy(*cam)) continue;
            Bounds b = r->bounds();
            if (!InView(*cam, b)) continue;
            seen.insert(r);
            // Depth is the camera-space z of the box's centre, so a large object is sorted by its
            // middle and not by its nearest point.
            SortKey key{SortingLayers::IndexOf(r->sortingLayerName), r->sortingOrder,
                        cam->WorldToCamera(b.center()).z, r->m_index};
            items.push_back({key, r});
        }
        std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return DrawsBefore(a.key, b.key); });
        for (const Item& it : items) {
            // The sizes before Record mark where this renderer's draws begin, so that its blend
            // mode is stamped on those alone.
            size_t quads = frame.quads.size(), meshes = frame.meshes.size();
            it.renderer->Record(frame, *cam);
            if (it.renderer->blendMode == BlendMode::Alpha) continue;
            for (size_t i = quads; i < frame.quads.size(); ++i) frame.quads[i].blend = it.renderer->blendMode;
            for (size_t i = meshes; i < frame.meshes.size(); ++i) frame.meshes[i].blend = it.renderer->blendMode;
        }
    }

    // decide every change first: a notified component may create or destroy renderers
    std::vector<std::pair<Ref<Renderer>, bool>> changes;
    // Walks all live renderers, not just the drawable ones, so that one disabled or emptied since
    // the last frame is reported invisible.
    for (Renderer* r : LiveRenderers()) {
        bool now = seen.count(r) > 0;
        if (now == r->m_visible) continue;
        // Stored before any callback runs, so the flags are already up to date when components are
        // told.
        r->m_visible = now;
        changes.emplace_back(r, now);
    }
    for (auto& [ref, visible] : changes)
        if (Renderer* r = ref.get()) Announce(*r, visible);
}

void Render::DrawTexture(Rect s, std::shared_ptr<Texture> texture, Color tint, Rect uv) {
    Install();
    Vec2 size = Host::ScreenSize();
    float x0 = s.x / size.x, x1 = (s.x + s.width) / size.x;
    // Screen y runs down and viewport y runs up. On an 800 by 600 screen, a rect at (0, 0) of 400
    // by 150 gets x from 0 to 0.5, top 1 and bottom 0.75.
    float top = 1 - s.y / size.y, bottom = 1 - (s.y + s.height) / size.y;
    DrawQuad q;
    q.texture = std::move(texture);
    q.corner = {Vec2{x0, top}, Vec2{x1, top}, Vec2{x1, bottom}, Vec2{x0, bottom}};
    // `uv` is already in fractions of the picture, unlike a sprite's rect in pixels, and its
    // smaller y goes with the top edge.
    float u0 = uv.x, u1 = uv.x + uv.width, v0 = uv.y, v1 = uv.y + uv.height;
    q.uv = {Vec2{u0, v0}, Vec2{u1, v0}, Vec2{u1, v1}, Vec2{u0, v1}};
    q.color = tint;
    CurrentFrame().quads.push_back(std::move(q));
}

void Render::Draw(SDL_Renderer* renderer, const FrameList& frame, int width, int height) {
    if (!renderer) return;
    // textures are shared by renderers of both kinds: each draw says how it blends
    auto SetBlend = [renderer](SDL_Texture* t, BlendMode mode) {
        SDL_BlendMode sdl = mode == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
        // SDL takes the blend mode from the texture when there is one, and from the renderer's
        // draw mode for untextured geometry.
        if (t) SDL_SetTextureBlendMode(t, sdl);
        else SDL_SetRenderDrawBlendMode(renderer, sdl);
    };
    const Color& bg = frame.background;
    // Blending is off for the fill, so the background replaces the old pixels whatever was left
    // there.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, Byte(bg.r), Byte(bg.g), Byte(bg.b), 255);
    SDL_Rect all{0, 0, width, height};
    SDL_RenderFillRect(renderer, &all);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);  // for quads of plain colour
    // Two triangles that share the diagonal from corner 0 to corner 2.
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    std::vector<SDL_Vertex> scratch;
    auto drawMesh = [&](const DrawMesh& m) {
        SDL_Texture* t = nullptr;
        // A mesh that names a texture but gets no SDL texture for it is skipped, not drawn as a
        // flat shape. One without a texture goes on with a null `t`.
        if (m.texture && !(t = m.texture->ForRenderer(renderer))) return;
        if (m.indices.empty() || m.position.empty()) return;
        SetBlend(t, m.blend);
        scratch.resize(m.position.size());
        for (size_t i = 0; i < m.position.size(); ++i) {
            SDL_Vertex& v = scratch[i];
            v.position = {m.position[i].x * width, (1 - m.position[i].y) * height};
            // Short colour and coordinate lists are allowed: vertices past their end get the
            // default colour and (0, 0).
            const Color& c = i < m.color.size() ? m.color[i] : Color{};
            v.color = {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
            Vec2 uv = i < m.uv.size() ? m.uv[i] : Vec2{};
            v.tex_coord = {Clamp(uv.x, 0, 1), Clamp(uv.y, 0, 1)};
        }
        SDL_RenderGeometry(renderer, t, scratch.data(), static_cast<int>(scratch.size()), m.indices.data(),
                           static_cast<int>(m.indices.size()));
    };
    size_t nextMesh = 0;
    // Runs one step past the last quad so that meshes recorded after all quads are reached too.
    for (size_t qi = 0; qi <= frame.quads.size(); ++qi) {
        // A mesh with afterQuads = 2 is drawn after quads 0 and 1 and before quad 2. This stands
        // ahead of the skips below, so a quad without a usable texture does not hold meshes back.
        while (nextMesh < frame.meshes.size() && frame.meshes[nextMesh].afterQuads <= qi)
            drawMesh(frame.meshes[nextMesh++]);
        if (qi == frame.quads.size()) break;
        const DrawQuad& q = frame.quads[qi];
        SDL_Texture* t = nullptr;
        if (q.texture && !(t = q.texture->ForRenderer(renderer))) continue;
        SetBlend(t, q.blend);
        SDL_Color c{Byte(q.color.r), Byte(q.color.g), Byte(q.color.b), Byte(q.color.a)};
        SDL_Vertex v[4];
        for (int i = 0; i < 4; ++i) {
            v[i].position = {q.corner[i].x * width, (1 - q.corner[i].y) * height};
            v[i].color = c;
            v[i].tex_coord = {q.uv[i].x, q.uv[i].y};
        }
        auto cross = [](SDL_FPoint a, SDL_FPoint b, SDL_FPoint c) {
            return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        };
        // Compares the winding on screen with the winding in the picture; opposite signs mean
        // mirrored. Corners (0, 0), (10, 0), (10, 10) give +100; flipped in x they are (10, 0),
        // (0, 0), (0, 10) and give -100, while the picture's winding stays positive.
        bool mirrored = cross(v[0].position, v[1].position, v[2].position) *
                            cross(v[0].tex_coord, v[1].tex_coord, v[2].tex_coord) < 0;
        bool onScreen = true;
        for (const SDL_Vertex& corner : v)
            onScreen = onScreen && corner.position.x >= 0 && corner.position.x <= width &&
                       corner.position.y >= 0 && corner.position.y <= height;
        // Mirrored quads wholly on screen need no cutting and take the ordinary path.
        if (!mirrored || onScreen) {
            SDL_RenderGeometry(renderer, t, v, 4, kIndices, 6);
            continue;
        }
        std::vector<SDL_Vertex> cut = ClipToScreen(v, 4, float(width), float(height));
        // A cut polygon of five corners gives three triangles, all sharing corner 0. Fewer than
        // three corners draw nothing.
        for (size_t i = 2; i < cut.size(); ++i) {  // a fan of triangles over the cut polygon
            SDL_Vertex tri[3] = {cut[0], cut[i - 1], cut[i]};
            SDL_RenderGeometry(renderer, t, tri, 3, nullptr, 0);
        }
    }
    while (nextMesh < frame.meshes.size()) drawMesh(frame.meshes[nextMesh++]);
}

void FrameList::Add(DrawMesh mesh) {
    // Quads and meshes sit in separate lists, so this count is what keeps their painting order.
    // Meshes must be added in drawing order, because Draw walks them with a single forward index.
    mesh.afterQuads = quads.size();
    meshes.push_back(std::move(mesh));
}

// ------------------------------------------------------------------------------------ scene data
// Cameras are registered here beside the renderers: every program that reads scene data links this
// file through the art loaders (Texture::RegisterLoaders).

TT_REGISTER_COMPONENT(SpriteRenderer) {
    t.Field("sprite", &SpriteRenderer::sprite);
    t.Field("color", &SpriteRenderer::color);
    t.Field("flipX", &SpriteRenderer::flipX);
    t.Field("flipY", &SpriteRenderer::flipY);
    // This field and the next come from the Renderer base and feed the sort key in the render
    // phase.
    t.Field("sortingLayerName", &SpriteRenderer::sortingLayerName);
    t.Field("sortingOrder", &SpriteRenderer::sortingOrder);
}

TT_REGISTER_COMPONENT(Camera) {
    t.Field("orthographic", &Camera::orthographic);
    t.Field("orthographicSize", &Camera::orthographicSize);
    t.Field("fieldOfView", &Camera::fieldOfView);
    t.Field("nearClipPlane", &Camera::nearClipPlane);
    t.Field("farClipPlane", &Camera::farClipPlane);
    t.Field("backgroundColor", &Camera::backgroundColor);
    t.Field("depth", &Camera::depth);
    t.Field("cullingMask", &Camera::cullingMask);
}

}  // namespace tt
