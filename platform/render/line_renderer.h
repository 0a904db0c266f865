#pragma once
// Lines through a list of points (ropes, hoses), drawn as a strip of triangles in the picture plane.
// The width and colour run from the start values at the first point to the end values at the last,
// by the distance along the line; corners are mitred (a very sharp corner is cut off). With `loop` the
// last point joins the first.
#include <vector>

#include "platform/render/render.h"

namespace tt {

class LineRenderer : public Renderer, public AlphaControl {
    TT_COMPONENT(LineRenderer)
 public:
    std::vector<Vec3> positions;
    bool useWorldSpace = true;  // false: the points are in the object's local space
    bool loop = false;
    float startWidth = 0.1f, endWidth = 0.1f;  // world units
    Color startColor, endColor;

    int positionCount() const { return static_cast<int>(positions.size()); }
    void SetPositionCount(int count);        // new points repeat the last one (or the origin)
    void SetPosition(int index, Vec3 point);  // an index outside the line is ignored (logged)
    Vec3 GetPosition(int index) const;

    float GetAlpha() const override { return startColor.a; }
    void SetAlpha(float alpha) override { startColor.a = alpha; endColor.a = alpha; }
    Bounds bounds() const override;
    bool HasGeometry() const override { return positions.size() >= 2; }
    void Record(FrameList& frame, const Camera& camera) const override;
    // The strip as world-space triangles (two vertices a point, left then right of the line).
    void BuildStrip(std::vector<Vec3>& vertices, std::vector<Color>& colors, std::vector<int>& triangles) const;

 private:
    Vec3 WorldPoint(int index) const;
};

}  // namespace tt
