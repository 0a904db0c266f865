#pragma once
// Path terrain: the ground of a map drawn from a path of points along its top.
//
// Rebuild() makes the fill (the ground below an open path down to `depth` below its lowest point, or
// the inside of a closed path) as a mesh on this object's MeshRenderer, the grass strip along the path
// as a mesh on the child "TerrainEdge", and sets this object's EdgeCollider2D to the path so the
// wheels roll on exactly what is drawn. Fill and grass repeat their pictures every `fillTileSize` and
// `edgeTileLength` world units. It rebuilds on start; after changing the points call Rebuild().
#include <memory>
#include <string>
#include <vector>

#include "platform/render/mesh_renderer.h"
#include "platform/core/object.h"

namespace tt {

class PathTerrain : public Component {
    TT_COMPONENT(PathTerrain)
 public:
    std::vector<Vec2> points;  // local, along the top of the ground
    bool closed = false;
    float depth = 4;
    std::shared_ptr<Texture> fillTexture;  // null: plain `fillColor`
    Color fillColor;
    float fillTileSize = 4;
    std::shared_ptr<Texture> edgeTexture;  // null: no grass strip
    Color edgeColor;
    float edgeWidth = 0.6f;      // across the path, centred on it
    float edgeTileLength = 2;
    bool createCollider = true;
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;  // the grass draws one above

    void OnStart() override { Rebuild(); }
    void Rebuild();
    // Adds a point where it lengthens the path least (between two neighbours, or at an end).
    void AddAutoPoint(Vec2 local);
    void ClearPoints() { points.clear(); }

    MeshRenderer* fill() const;
    MeshRenderer* edge() const;
};

// Triangles filling a simple polygon (either winding), three indices each; empty when it has fewer
// than three corners. Exposed for tests.
std::vector<int> TriangulatePolygon(const std::vector<Vec2>& polygon);

}  // namespace tt
