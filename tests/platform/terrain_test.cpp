// Path terrain: the fill and grass meshes it builds from its path, the collider along the top, and the
// polygon filling that both rest on.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/render/mesh_renderer.h"
#include "platform/core/object.h"
#include "platform/physics/physics2d.h"
#include "platform/render/terrain.h"
#include "platform/render/texture.h"
#include "platform/core/world.h"

namespace tt {
namespace {

float PolygonArea(const std::vector<Vec2>& p) {
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i) a += p[i].x * p[(i + 1) % p.size()].y - p[(i + 1) % p.size()].x * p[i].y;
    return std::fabs(a) / 2;
}

float TrianglesArea(const std::vector<Vec2>& p, const std::vector<int>& tris) {
    float a = 0;
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        Vec2 x = p[tris[t]], y = p[tris[t + 1]], z = p[tris[t + 2]];
        a += std::fabs((y.x - x.x) * (z.y - x.y) - (y.y - x.y) * (z.x - x.x)) / 2;
    }
    return a;
}

TEST(TriangulateTest, FillsSimplePolygonsOfEitherWinding) {
    struct Case {
        const char* name;
        std::vector<Vec2> polygon;
    };
    const Case cases[] = {
        {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {"clockwise square", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}},
        {"a valley (concave)", {{-4, 0}, {-1, -1}, {0, -3}, {1, -1}, {4, 0}, {4, -6}, {-4, -6}}},
        {"a comb", {{0, 0}, {1, 0}, {1, 3}, {2, 3}, {2, 0}, {3, 0}, {3, 3}, {4, 3}, {4, -1}, {0, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto tris = TriangulatePolygon(c.polygon);
        EXPECT_EQ(tris.size(), 3 * (c.polygon.size() - 2));
        EXPECT_NEAR(TrianglesArea(c.polygon, tris), PolygonArea(c.polygon), 1e-4f);  // covered once, no overlap
    }
    EXPECT_TRUE(TriangulatePolygon({{0, 0}, {1, 1}}).empty());
}

class TerrainTest : public ::testing::Test {
 protected:
    void SetUp() override { World::Reset(); }
    void TearDown() override { World::Reset(); }
};

TEST_F(TerrainTest, RebuildMakesTheFillGrassAndColliderFromThePath) {
    GameObject* o = GameObject::Create("Ground");
    o->transform().SetPosition({10, 0, 0});
    auto* t = o->AddComponent<PathTerrain>();
    t->points = {{-4, 0}, {0, 1}, {4, 0}};
    t->depth = 2;
    t->edgeTexture = Texture::Solid(8, 8, {0.3f, 0.8f, 0.2f, 1});
    t->edgeWidth = 0.5f;
    t->sortingOrder = 5;
    t->Rebuild();

    MeshRenderer* fill = t->fill();
    ASSERT_TRUE(fill);
    Bounds local = fill->mesh.LocalBounds();
    EXPECT_EQ(local.min, (Vec3{-4, -2, 0}));  // down to depth below the lowest point
    EXPECT_EQ(local.max, (Vec3{4, 1, 0}));
    EXPECT_FLOAT_EQ(fill->bounds().min.x, 6);  // where the object is
    std::vector<Vec2> flat;
    for (Vec3 v : fill->mesh.vertices) flat.push_back(v.xy());
    EXPECT_NEAR(TrianglesArea(flat, fill->mesh.triangles), 8 * 2 + 4, 1e-4f);
    EXPECT_EQ(fill->sortingOrder, 5);

    MeshRenderer* grass = t->edge();
    ASSERT_TRUE(grass);
    EXPECT_EQ(grass->sortingOrder, 6);  // over the fill
    EXPECT_EQ(grass->mesh.vertices.size(), 6u);
    EXPECT_NEAR(grass->mesh.LocalBounds().min.x, -4, 0.2f);

    auto* collider = o->GetComponent<EdgeCollider2D>();
    ASSERT_TRUE(collider);
    EXPECT_EQ(collider->points, t->points);
    EXPECT_FALSE(collider->loop);

    // the editing aid: a clicked point goes where it fits, the path is rebuilt
    t->AddAutoPoint({2, 1});
    t->AddAutoPoint({-6, -1});
    EXPECT_EQ(t->points, (std::vector<Vec2>{{-6, -1}, {-4, 0}, {0, 1}, {2, 1}, {4, 0}}));
    t->Rebuild();
    EXPECT_EQ(collider->points, t->points);
    EXPECT_EQ(o->GetComponents<EdgeCollider2D>().size(), 1u);  // rebuilt, not added again
    EXPECT_EQ(t->fill()->mesh.LocalBounds().min, (Vec3{-6, -3, 0}));
}

TEST_F(TerrainTest, AClosedPathFillsItsInsideAndRepeatedPointsAreDropped) {
    GameObject* o = GameObject::Create("Island");
    auto* t = o->AddComponent<PathTerrain>();
    // the reset shape of the editing aid, with a double click on a corner, a shaky one on another
    // and the first point again at the end: edges that short would abort the physics engine
    t->points = {{-16, 4}, {16, 4}, {16, 4}, {16, -4}, {16.002f, -4}, {-16, -4}, {-16, 4}};
    t->closed = true;
    t->Rebuild();
    std::vector<Vec2> flat;
    for (Vec3 v : t->fill()->mesh.vertices) flat.push_back(v.xy());
    EXPECT_EQ(flat.size(), 4u);
    EXPECT_NEAR(TrianglesArea(flat, t->fill()->mesh.triangles), 32 * 8, 1e-3f);
    auto* collider = o->GetComponent<EdgeCollider2D>();
    ASSERT_TRUE(collider);
    EXPECT_TRUE(collider->loop);
    EXPECT_EQ(collider->points.size(), 4u);
    EXPECT_FALSE(t->edge());  // no grass picture, no grass
    World::Frame(1.0f / 60);  // the physics step takes the ring
    EXPECT_TRUE(collider->hasFixtures());
    // texture coordinates repeat every tile
    t->fillTileSize = 8;
    t->Rebuild();
    Vec2 uvMax{};
    for (Vec2 uv : t->fill()->mesh.uv) uvMax = {std::max(uvMax.x, uv.x), std::max(uvMax.y, uv.y)};
    EXPECT_EQ(uvMax, (Vec2{2, 0.5f}));
}

}  // namespace
}  // namespace tt
