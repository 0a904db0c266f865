// FillSprite: the picture is revealed from its fixed border to the brush, unstretched, and hides again
// when the brush goes back; nothing shows without a brush.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "components/fill_sprite.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/texture.h"
#include "support/game_fixture.h"

namespace tt {
namespace {

using Border = FillSprite::FixedBorder;

// Runs FillSprite for whole frames and reads back the mesh on the MeshRenderer of the same object.
// A test attaches the brush through _Pos, moves it, and compares the lowest and highest vertex
// coordinates with the part that should show. These spans are in the picture's own space, x from
// -1 to 1 and y from -0.5 to 0.5, while brush positions are world points. The fixture leaves _Pos
// unset, so each test decides when the brush counts.
struct Span {
    float lo, hi;
};

// A 200 × 100 pixel picture (2 × 1 units) centred at (3, 1), and a brush.
class FillSpriteTest : public GameTest {
 protected:
    void SetUp() override {
        GameTest::SetUp();
        paint = GameObject::Create("Paint");
        paint->transform().SetPosition({3, 1, 0});
        fill = paint->AddComponent<FillSprite>();
        fill->_Tex = Texture::Solid(200, 100, {0.9f, 0.3f, 0.3f, 1});
        brush = GameObject::Create("Brush");
    }
    // The frame after the move lets the fill rebuild its mesh; a check made before it would read
    // the previous position.
    void BrushAt(Vec2 world) {
        brush->transform().SetPosition({world.x, world.y, 0});
        Frame();
    }
    const Mesh& mesh() const { return paint->GetComponent<MeshRenderer>()->mesh; }
    Span Xs() const { return SpanOf([](const Vec3& v) { return v.x; }); }
    Span Ys() const { return SpanOf([](const Vec3& v) { return v.y; }); }
    template <class F>
    Span SpanOf(F f) const {
        // Starts inside out, so an empty mesh yields 1e9 and -1e9 and fails a span check.
        Span s{1e9f, -1e9f};
        for (const Vec3& v : mesh().vertices) s = {std::min(s.lo, f(v)), std::max(s.hi, f(v))};
        return s;
    }
    // Every corner shows the part of the picture that lies under it: nothing is stretched.
    void ExpectUnstretched() const {
        ASSERT_EQ(mesh().vertices.size(), 4u);
        ASSERT_EQ(mesh().uv.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            // Fits the 2 × 1 unit picture: x = -1 gives u = 0 and x = 0 gives 0.5. A picture of
            // another size needs other factors.
            EXPECT_NEAR(mesh().uv[i].x, (mesh().vertices[i].x + 1) / 2, 1e-5) << "corner " << i;
            EXPECT_NEAR(mesh().uv[i].y, mesh().vertices[i].y + 0.5f, 1e-5) << "corner " << i;
        }
        EXPECT_EQ(mesh().triangles, (std::vector<int>{0, 1, 2, 2, 1, 3}));
    }

    GameObject* paint = nullptr;
    GameObject* brush = nullptr;
    FillSprite* fill = nullptr;
};

TEST_F(FillSpriteTest, ThePictureShowsFromItsBorderToTheBrush) {
    // World points turn local by subtracting (3, 1). For the right border, 3.5 becomes 0.5, which
    // is 0.5 of 2 units in from the edge at 1, so the rate is 0.25. Points beyond the picture
    // clamp to 0 or 1, and at 0 the mesh still has four corners.
    struct Case {
        const char* what;
        Border border;
        Vec2 brush;  // world
        float rate;
        Span xs, ys;  // the revealed part, in the picture's own space
    } cases[] = {
        {"left, brush at the centre", Border::Left, {3, 1}, 0.5f, {-1, 0}, {-0.5f, 0.5f}},
        {"left, brush left of the picture", Border::Left, {1, 1}, 0, {-1, -1}, {-0.5f, 0.5f}},
        {"left, brush right of the picture", Border::Left, {5, 3}, 1, {-1, 1}, {-0.5f, 0.5f}},
        {"right, a quarter in", Border::Right, {3.5f, 1}, 0.25f, {0.5f, 1}, {-0.5f, 0.5f}},
        {"top, a quarter down", Border::Top, {3, 1.25f}, 0.25f, {-1, 1}, {0.25f, 0.5f}},
        {"bottom, a quarter up", Border::Bottom, {2, 0.75f}, 0.25f, {-1, 1}, {-0.5f, -0.25f}},
    };
    fill->_Pos = brush;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fill->_FixedBorder = c.border;
        BrushAt(c.brush);
        EXPECT_NEAR(fill->rate(), c.rate, 1e-5);
        EXPECT_NEAR(Xs().lo, c.xs.lo, 1e-5);
        EXPECT_NEAR(Xs().hi, c.xs.hi, 1e-5);
        EXPECT_NEAR(Ys().lo, c.ys.lo, 1e-5);
        EXPECT_NEAR(Ys().hi, c.ys.hi, 1e-5);
        ExpectUnstretched();
    }
    EXPECT_EQ(paint->GetComponent<MeshRenderer>()->texture, fill->_Tex);
}

TEST_F(FillSpriteTest, NothingShowsWithoutABrushAndGoingBackHidesThePaintAgain) {
    Frame();
    EXPECT_TRUE(mesh().vertices.empty());
    fill->_Pos = brush;
    BrushAt({4, 1});
    EXPECT_NEAR(Xs().hi, 1, 1e-5);
    BrushAt({2.5f, 1});
    EXPECT_NEAR(fill->rate(), 0.25f, 1e-5);
    EXPECT_NEAR(Xs().hi, -0.5f, 1e-5);
    ExpectUnstretched();
    // _Pos is not cleared here, so the fill itself has to notice that its brush is gone.
    DestroyImmediate(brush);
    Frame();
    EXPECT_TRUE(mesh().vertices.empty());
}

TEST_F(FillSpriteTest, ThePictureKeepsToTheBrushWhenThePaintLayerIsScaled) {
    paint->transform().SetLocalScale({2, 2, 1});  // now 4 × 2 units in the world
    fill->_Pos = brush;
    BrushAt({4, 1});                               // a quarter of the scaled width right of the centre
    EXPECT_NEAR(fill->rate(), 0.75f, 1e-5);
    // The clamped point is in world space. Locally the brush is at (4 - 3) / 2 = 0.5, and (0.5 +
    // 1) / 2 gives the rate of 0.75.
    EXPECT_NEAR(fill->clampedPoint().x, 4, 1e-5);
    ExpectUnstretched();
}

TEST_F(FillSpriteTest, AMissingPictureDrawsNothingWithOneWarning) {
    fill->_Tex.reset();
    fill->_Pos = brush;
    BrushAt({3, 1});
    BrushAt({4, 1});
    EXPECT_TRUE(mesh().vertices.empty());
    EXPECT_EQ(CountLogs("'Paint': field '_Tex' has no picture"), 1);
    fill->_Tex = Texture::Solid(100, 100, {});  // a picture given later is used
    BrushAt({3, 1});
    // 100 pixels make 1 unit, so this picture runs from -0.5 to 0.5 and a brush at its centre
    // shows the left half.
    EXPECT_NEAR(Xs().lo, -0.5f, 1e-5);
    EXPECT_NEAR(Xs().hi, 0, 1e-5);
}

}  // namespace
}  // namespace tt
