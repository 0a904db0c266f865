#pragma once
// Meshes: triangles in an object's local space, drawn in one plain colour or with a picture.
//
// A Mesh is a plain value the owner edits in place every frame (the water moves its surface vertices,
// the terrain rebuilds its fill); the renderer reads it when the frame is recorded. Texture
// coordinates have v up (v = 0 is the picture's bottom row). Coordinates beyond [0, 1] repeat the
// picture: the renderer cuts such triangles at every repeat, since the drawing back end takes only
// coordinates inside the picture.
#include <memory>
#include <vector>

#include "platform/render/render.h"
#include "platform/data/serialize.h"

namespace tt {

struct Mesh {
    std::vector<Vec3> vertices;
    std::vector<Vec2> uv;        // one per vertex; missing ones read (0, 0); none: drawn in plain colour
    std::vector<Color> colors;   // optional, one per vertex; missing ones read white
    std::vector<int> triangles;  // three indices a triangle; a triangle naming a missing vertex is skipped

    void Clear() { vertices.clear(); uv.clear(); colors.clear(); triangles.clear(); }
    // The box around the vertices (a zero box at the origin when there are none).
    Bounds LocalBounds() const;
};

// In scene data: {"vertices": [[x, y, z] ...], "uv": [[u, v] ...], "colors": [...], "triangles": [...]};
// every triangle index must name a vertex.
template <>
struct Codec<Mesh> {
    static bool Read(const nlohmann::json& in, Mesh& out, ReadContext& ctx);
    static void Write(const Mesh& value, WriteContext& ctx, nlohmann::json& out);
    static std::string Text(const Mesh& value);
};

class MeshRenderer : public Renderer, public AlphaControl {
    TT_COMPONENT(MeshRenderer)
 public:
    Mesh mesh;
    std::shared_ptr<Sprite> sprite;    // the picture, or part of a sheet; wins over `texture`
    std::shared_ptr<Texture> texture;  // a whole picture
    Color color;                       // tints everything; its alpha is the renderer's opacity

    float GetAlpha() const override { return color.a; }
    void SetAlpha(float alpha) override { color.a = alpha; }
    Bounds bounds() const override;
    bool HasGeometry() const override;
    void Record(FrameList& frame, const Camera& camera) const override;

 private:
    struct CutCache;
    mutable std::shared_ptr<CutCache> m_cut;  // the mesh cut into its picture's repeats, kept while unchanged
};

// Projects world-space triangles into the frame as one batch: tiles repeating texture coordinates,
// tints every vertex with `tint`, and maps (u, v) into `rect` of the picture (texture pixels). Shared by
// the mesh and line renderers.
struct WorldTriangles {
    const std::vector<Vec3>* world = nullptr;
    const std::vector<Vec2>* uv = nullptr;      // may be null: plain colour
    const std::vector<Color>* colors = nullptr;  // may be null
    const std::vector<int>* triangles = nullptr;
};
void RecordTriangles(FrameList& frame, const Camera& camera, const WorldTriangles& tris,
                     const std::shared_ptr<Texture>& texture, Rect rect, Color tint);

}  // namespace tt
