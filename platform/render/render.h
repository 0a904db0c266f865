#pragma once
// Drawing the world: renderers, their order, visibility, and the immediate overlay.
//
// Each frame's render phase takes every enabled renderer on an active live object and, for each camera
// (camera.h), the ones that camera sees, in this order, back to front:
//   1. sorting layer, in the order of the layer table (SortingLayers; unknown names count as "Default"),
//   2. sortingOrder, lower first,
//   3. for equal layer and order: depth in front of that camera, farther first,
//   4. then creation order, older first.
// A renderer is visible while its bounds lie at least partly inside some camera's view. When that
// changes, every component of its object gets OnBecameVisible / OnBecameInvisible, once per change
// (also for its first visible frame; disabling a visible renderer or deactivating its object makes it
// invisible).
//
// The phase records the frame as a list of textured quads (FrameList); the backend draws that list
// when it presents, and again for a screenshot. Headless runs record without ever drawing.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/render/texture.h"
#include "platform/ui/ui_tween.h"

struct SDL_Renderer;

namespace tt {

class Camera;

struct Bounds {
    Vec3 min, max;
    Vec3 center() const { return (min + max) * 0.5f; }
};

// How a renderer's pixels meet what lies under them: painted over (alpha), or added as light.
enum class BlendMode { Alpha, Additive };
TT_ENUM(BlendMode, Alpha, Additive)

// One quad of the frame, corners top-left, top-right, bottom-right, bottom-left, positioned in viewport
// fractions (y up) so the list draws at any resolution.
struct DrawQuad {
    std::shared_ptr<Texture> texture;  // null: a plain colour
    std::array<Vec2, 4> corner;
    std::array<Vec2, 4> uv;
    Color color;
    BlendMode blend = BlendMode::Alpha;
};
// A batch of triangles (meshes, lines), positioned like a quad's corners. Texture coordinates lie in
// [0, 1] with v down as in the image (the renderer's tiling keeps them there); per-vertex colours tint.
// It is drawn after the first `afterQuads` quads of the frame and before the rest, so meshes and quads
// keep the order they were recorded in.
struct DrawMesh {
    std::shared_ptr<Texture> texture;  // null: plain colours
    std::vector<Vec2> position;
    std::vector<Vec2> uv;
    std::vector<Color> color;
    std::vector<int> indices;  // three a triangle
    size_t afterQuads = 0;
    BlendMode blend = BlendMode::Alpha;
};
struct FrameList {
    Color background{0, 0, 0, 1};
    std::vector<DrawQuad> quads;
    std::vector<DrawMesh> meshes;
    // Appends a batch at the current end of the frame (sets its afterQuads).
    void Add(DrawMesh mesh);
};

// The sorting layers, back to front: the game hands its table at start-up ("Default" and the UI
// toolkit's "UI" until then).
class SortingLayers {
 public:
    static const std::vector<std::string>& names();
    static void Set(std::vector<std::string> backToFront);  // must hold "Default"; refused otherwise
    static int IndexOf(const std::string& name);            // unknown: Default's index (warned once)
};

class Renderer : public Component {
 public:
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
    BlendMode blendMode = BlendMode::Alpha;  // what it records is drawn this way

    Renderer();
    ~Renderer() override;
    bool isVisible() const { return m_visible; }
    // The world-space box around what it draws; nothing is drawn or visible without geometry.
    virtual Bounds bounds() const = 0;
    virtual bool HasGeometry() const { return true; }
    // Whether `camera` draws it at all: by default when the camera's culling mask holds the object's
    // layer; UI widgets are drawn by the camera of their UI root alone.
    virtual bool DrawnBy(const Camera& camera) const;
    // Adds its quads, as `camera` sees them, to the frame.
    virtual void Record(FrameList& frame, const Camera& camera) const = 0;
    long creationIndex() const { return m_index; }

 private:
    friend class Render;
    bool m_visible = false;
    long m_index = 0;
};

class SpriteRenderer : public Renderer, public AlphaControl {
    TT_COMPONENT(SpriteRenderer)
 public:
    std::shared_ptr<Sprite> sprite;
    Color color;  // tints the sprite; its alpha is the renderer's opacity
    bool flipX = false, flipY = false;

    float GetAlpha() const override { return color.a; }
    void SetAlpha(float alpha) override { color.a = alpha; }
    Bounds bounds() const override;
    bool HasGeometry() const override;
    void Record(FrameList& frame, const Camera& camera) const override;
    // World corners: top-left, top-right, bottom-right, bottom-left; false without a sprite.
    bool WorldCorners(std::array<Vec3, 4>& out) const;
};

class Render {
 public:
    // The order of rule 1–4 above: whether `a` draws before (under) `b`.
    struct SortKey { int layer = 0; int order = 0; float depth = 0; long index = 0; };
    static bool DrawsBefore(const SortKey& a, const SortKey& b);

    // Hooks the render phase into the frame (idempotent; renderers and cameras do it when made).
    static void Install();
    // The render phase: sort, cull, notify visibility, record the frame.
    static void RenderPhase();
    // The frame as last recorded (the overlay pass adds to it).
    static const FrameList& frame();

    // The overlay pass (OnOverlay) draws over everything in screen pixels, origin at the top left:
    // the part `uv` of the texture (fractions, from its top left) over `screenRect`.
    static void DrawTexture(Rect screenRect, std::shared_ptr<Texture> texture, Color tint = {},
                            Rect uv = {0, 0, 1, 1});

    // Backends: draws `frame` into the renderer's current target, `width` × `height` pixels.
    static void Draw(SDL_Renderer* renderer, const FrameList& frame, int width, int height);
};

}  // namespace tt
