// Meshes and lines: where their triangles land, repeating pictures, a mesh edited every frame, line
// widths and corners, and the bounds that decide their visibility.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/render/camera.h"
#include "platform/host/host.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/core/object.h"
#include "platform/render/particles.h"
#include "platform/core/random.h"
#include "platform/render/render.h"
#include "platform/data/resources.h"
#include "platform/data/serialize.h"
#include "platform/render/terrain.h"
#include "platform/core/world.h"

namespace tt {
namespace {

const Color kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1}, kBlack{0, 0, 0, 1};

// A screenshot read back, for its pixels: x from the left, y from the top.
class Picture {
 public:
    explicit Picture(const std::string& png) {
        if (SDL_Surface* loaded = IMG_Load(png.c_str())) {
            m_s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
        }
    }
    ~Picture() { SDL_FreeSurface(m_s); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    Color at(int x, int y) const {
        if (!m_s || x < 0 || y < 0 || x >= m_s->w || y >= m_s->h) return {-1, -1, -1, -1};
        const Uint8* p = static_cast<const Uint8*>(m_s->pixels) + y * m_s->pitch + x * 4;
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
    }

 private:
    SDL_Surface* m_s = nullptr;
};

// A square of `side` world units centred on the object, texture coordinates 0..`repeats`.
Mesh Square(float side, float repeats = 1) {
    float h = side / 2;
    Mesh m;
    m.vertices = {{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}};
    m.uv = {{0, 0}, {repeats, 0}, {repeats, repeats}, {0, repeats}};
    m.triangles = {0, 1, 2, 0, 2, 3};
    return m;
}

class MeshTest : public ::testing::Test {
 protected:
    void SetUp() override {
        World::Reset();
        HostOptions o;
        o.headless = true;
        ASSERT_TRUE(Host::Init(o));
        // orthographic, 5 units up and down: 76.8 pixels a unit, the origin at pixel (512, 384)
        GameObject* c = GameObject::Create("Main Camera");
        c->SetTag("MainCamera");
        c->transform().SetPosition({0, 0, -10});
        camera = c->AddComponent<Camera>();
        camera->orthographic = true;
        camera->backgroundColor = kBlack;
    }
    void TearDown() override {
        Host::Shutdown();
        World::Reset();
        std::filesystem::remove(shot);
    }
    Color Shot(int x, int y) {
        if (!Host::SaveScreenshot(shot)) return {-1, -1, -1, -1};
        return Picture(shot).at(x, y);
    }
    MeshRenderer* MakeMesh(Mesh mesh, Color color, Vec3 at = {}) {
        GameObject* o = GameObject::Create("mesh");
        o->transform().SetPosition(at);
        auto* r = o->AddComponent<MeshRenderer>();
        r->mesh = std::move(mesh);
        r->color = color;
        return r;
    }
    Camera* camera = nullptr;
    // one file a test program, so test programs running side by side never read each other's
    std::string shot = (std::filesystem::temp_directory_path() /
                        ("tinkertow-mesh-test-" + std::to_string(SDL_GetPerformanceCounter()) + ".png"))
                           .string();
};

TEST_F(MeshTest, APlainMeshShowsItsColourWhereItIsAndFollowsItsEdits) {
    MeshRenderer* r = MakeMesh(Square(2), kRed);
    ASSERT_TRUE(Host::Step());
    EXPECT_EQ(Shot(512, 384), kRed);
    EXPECT_EQ(Shot(512 + 90, 384), kBlack);  // 1.17 units right: outside the 2-unit square

    // the owner moves its vertices in place, as the water does every frame
    for (int frame = 1; frame <= 3; ++frame) {
        for (Vec3& v : r->mesh.vertices) v.x += 1;
        ASSERT_TRUE(Host::Step());
        SCOPED_TRACE(frame);
        EXPECT_EQ(Shot(512 + static_cast<int>(std::lround(frame * 76.8f)), 384), kRed);
        EXPECT_EQ(Shot(512 + static_cast<int>(std::lround((frame - 1.5f) * 76.8f)) - 5, 384), kBlack);
    }
    // vertex colours tint the renderer's colour
    r->mesh.colors.assign(4, kBlue);
    r->color = {1, 1, 1, 1};
    ASSERT_TRUE(Host::Step());
    EXPECT_EQ(Shot(512 + 230, 384), kBlue);
}

TEST_F(MeshTest, RepeatingTextureCoordinatesAreCutIntoTilesInsideThePicture) {
    // a picture red on its left half, blue on its right: repeated three times across the square
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 8, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Rect leftHalf{0, 0, 32, 8}, rightHalf{32, 0, 32, 8};
    SDL_FillRect(s, &leftHalf, SDL_MapRGBA(s->format, 255, 0, 0, 255));
    SDL_FillRect(s, &rightHalf, SDL_MapRGBA(s->format, 0, 0, 255, 255));
    auto texture = Texture::FromSurface(s);
    MeshRenderer* r = MakeMesh(Square(6, 3), {1, 1, 1, 1});
    r->texture = texture;
    ASSERT_TRUE(Host::Step());
    const auto& meshes = Render::frame().meshes;
    ASSERT_EQ(meshes.size(), 1u);
    for (Vec2 uv : meshes[0].uv) {
        EXPECT_GE(uv.x, 0);
        EXPECT_LE(uv.x, 1);
        EXPECT_GE(uv.y, 0);
        EXPECT_LE(uv.y, 1);
    }
    // each tile is 2 units square, red on its left unit; rows above and below the diagonal alike
    const float left = 512 - 3 * 76.8f;
    for (int row : {384 - 150, 384 + 10, 384 + 150})
        for (int tile = 0; tile < 3; ++tile) {
            SCOPED_TRACE("row " + std::to_string(row) + ", tile " + std::to_string(tile));
            EXPECT_EQ(Shot(static_cast<int>(left + (tile * 2 + 0.4f) * 76.8f), row), kRed);
            EXPECT_EQ(Shot(static_cast<int>(left + (tile * 2 + 1.6f) * 76.8f), row), kBlue);
        }

    // the cut is kept while the mesh stays the same: the tiles still follow the object when it moves
    // and turns, and a new picture or fewer repeats are cut afresh
    r->transform().SetPosition({1, 0, 0});
    r->transform().SetRotation(Quat::Euler(0, 0, 180));  // now blue on each tile's left unit
    ASSERT_TRUE(Host::Step());
    EXPECT_EQ(Shot(static_cast<int>(left + 1.4f * 76.8f), 384 + 10), kBlue);
    EXPECT_EQ(Shot(static_cast<int>(left + 2.6f * 76.8f), 384 + 10), kRed);
    r->mesh = Square(6, 1);  // one picture across: red on the square's left (after the turn: its right)
    ASSERT_TRUE(Host::Step());
    EXPECT_EQ(Shot(static_cast<int>(left + 1.4f * 76.8f), 384 + 10), kBlue);
    EXPECT_EQ(Shot(static_cast<int>(left + 5.4f * 76.8f), 384 + 10), kRed);  // a tile's blue left before
    SDL_Surface* green = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(green, nullptr, SDL_MapRGBA(green->format, 0, 255, 0, 255));
    r->texture = Texture::FromSurface(green);
    ASSERT_TRUE(Host::Step());
    EXPECT_EQ(Shot(static_cast<int>(left + 3.6f * 76.8f), 384 + 10), (Color{0, 1, 0, 1}));
}

TEST_F(MeshTest, BrokenMeshesDrawWhatTheyCanAndNeverReadPastTheirVertices) {
    Mesh m = Square(2);
    m.triangles = {0, 1, 2, 0, 2, 9, 0, 1};  // a triangle naming a vertex it lacks, and a stray pair
    MeshRenderer* r = MakeMesh(m, kRed);
    r->texture = Texture::Solid(4, 4, {1, 1, 1, 1});
    ASSERT_TRUE(Host::Step());
    ASSERT_EQ(Render::frame().meshes.size(), 1u);
    EXPECT_EQ(Render::frame().meshes[0].indices.size(), 3u);
    EXPECT_EQ(Shot(512 + 40, 384 + 40), kRed);  // the lower right half
}

TEST_F(MeshTest, MeshesAndQuadsKeepTheirSortingOrder) {
    MeshRenderer* back = MakeMesh(Square(2), kRed);
    MeshRenderer* front = MakeMesh(Square(1), kBlue);
    back->sortingOrder = 1;
    front->sortingOrder = 2;
    ASSERT_TRUE(Host::Step());
    EXPECT_EQ(Shot(512, 384), kBlue);
    back->sortingOrder = 3;
    ASSERT_TRUE(Host::Step());
    EXPECT_EQ(Shot(512, 384), kRed);
}

TEST_F(MeshTest, BoundsFollowTheVerticesSoVisibilityDoes) {
    MeshRenderer* r = MakeMesh(Square(2), kRed);
    World::Frame(1.0f / 60);
    EXPECT_TRUE(r->isVisible());
    for (Vec3& v : r->mesh.vertices) v.x += 20;  // the object stays, its mesh leaves the view
    World::Frame(1.0f / 60);
    EXPECT_FALSE(r->isVisible());
    Bounds b = r->bounds();
    EXPECT_FLOAT_EQ(b.min.x, 19);
    EXPECT_FLOAT_EQ(b.max.x, 21);
    r->mesh.Clear();  // nothing to draw: never visible
    for (Vec3& v : r->mesh.vertices) v.x -= 20;
    World::Frame(1.0f / 60);
    EXPECT_FALSE(r->isVisible());
}

TEST_F(MeshTest, MeshesComeFromSceneDataAndBadOnesAreNamed) {
    auto ok = LoadTemplateFromString(R"({ "objects": [ { "name": "Sign", "components": [
        { "type": "MeshRenderer", "color": [1, 0, 0, 1], "mesh": {
            "vertices": [[-1, -1, 0], [1, -1, 0], [1, 1, 0], [-1, 1, 0]],
            "uv": [[0, 0], [1, 0], [1, 1], [0, 1]], "triangles": [0, 1, 2, 0, 2, 3] } } ] } ] })",
                                     "sign.json");
    ASSERT_TRUE(ok.faults.empty()) << ok.faults.front();
    GameObject* copy = Instantiate(*ok.tmpl);
    ASSERT_TRUE(copy);
    ASSERT_TRUE(Host::Step());
    EXPECT_EQ(Shot(512 + 60, 384 - 60), kRed);

    struct Bad {
        const char* mesh;
        const char* says;
    };
    const Bad bad[] = {
        {R"({"vertices": [[0, 0, 0]], "triangles": [0, 0]})", "three indices"},
        {R"({"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "triangles": [0, 1, 3]})", "index 3 names no vertex"},
        {R"({"vertices": "many"})", "expected a list"},
        {R"([1, 2, 3])", "expected a mesh"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.mesh);
        auto r = LoadTemplateFromString(std::string(R"({ "objects": [ { "name": "Sign", "components": [
            { "type": "MeshRenderer", "mesh": )") + b.mesh + "} ] } ] }",
                                        "bad.json");
        ASSERT_FALSE(r.faults.empty());
        EXPECT_NE(r.faults.front().find(b.says), std::string::npos) << r.faults.front();
        EXPECT_NE(r.faults.front().find("mesh"), std::string::npos) << r.faults.front();
    }
}

// ---------------------------------------------------------------------------------------- lines

float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }

TEST_F(MeshTest, LineStripsHaveTheirWidthsAndMitredCorners) {
    GameObject* o = GameObject::Create("line");
    auto* line = o->AddComponent<LineRenderer>();
    struct Case {
        const char* name;
        std::vector<Vec3> points;
        bool loop;
        float startWidth, endWidth;
        std::vector<float> across;  // the strip's width at each row
    };
    const float corner = 0.5f * std::sqrt(2.0f);
    const Case cases[] = {
        {"tapering", {{-2, 0, 0}, {0, 0, 0}, {2, 0, 0}}, false, 1, 0.2f, {1, 0.6f, 0.2f}},
        {"right angle mitres", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}}, false, 0.5f, 0.5f, {0.5f, 2 * corner * 0.5f, 0.5f}},
        {"a closed square joins up", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true, 0.2f, 0.2f,
         {0.2f * std::sqrt(2.0f), 0.2f * std::sqrt(2.0f), 0.2f * std::sqrt(2.0f), 0.2f * std::sqrt(2.0f),
          0.2f * std::sqrt(2.0f)}},
        {"doubling back is cut at the limit", {{0, 0, 0}, {2, 0, 0}, {0, 0.01f, 0}}, false, 1, 1, {1, 3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        line->positions = c.points;
        line->loop = c.loop;
        line->startWidth = c.startWidth;
        line->endWidth = c.endWidth;
        std::vector<Vec3> v;
        std::vector<Color> colors;
        std::vector<int> tris;
        line->BuildStrip(v, colors, tris);
        ASSERT_EQ(v.size(), 2 * c.across.size());
        for (size_t i = 0; i < c.across.size(); ++i) EXPECT_NEAR(Distance(v[2 * i], v[2 * i + 1]), c.across[i], 1e-3f);
        EXPECT_EQ(tris.size(), 6 * (c.across.size() - 1));
    }
}

TEST_F(MeshTest, ALineDrawsInItsColoursAndLocalPointsFollowTheObject) {
    GameObject* o = GameObject::Create("line");
    auto* line = o->AddComponent<LineRenderer>();
    line->positions = {{-3, 0, 0}, {3, 0, 0}};
    line->startWidth = line->endWidth = 0.5f;
    line->startColor = kRed;
    line->endColor = kBlue;
    ASSERT_TRUE(Host::Step());
    EXPECT_EQ(Shot(512, 384 + 30), kBlack);  // 0.39 units below: outside the half-unit line
    Color left = Shot(512 - 220, 384), right = Shot(512 + 220, 384);
    EXPECT_GT(left.r, 0.9f);
    EXPECT_GT(right.b, 0.9f);

    line->useWorldSpace = false;
    o->transform().SetPosition({0, 2, 0});
    ASSERT_TRUE(Host::Step());
    EXPECT_EQ(Shot(512, 384), kBlack);
    EXPECT_GT(Shot(512, 384 - 154).r + Shot(512, 384 - 154).b, 0.9f);
    EXPECT_NEAR(line->bounds().min.y, 2 - 0.25f * 3, 1e-4f);  // padded for the widest mitre

    line->SetPositionCount(1);  // a single point draws nothing and is never visible
    World::Frame(1.0f / 60);
    EXPECT_FALSE(line->isVisible());
    line->SetPosition(5, {});  // out of range: ignored
    EXPECT_EQ(line->positionCount(), 1);
}

// One scene with every kind of renderer, drawn through the orthographic and the perspective camera;
// the pictures stay in the temp folder (tinkertow-scene-*.png) for a person to look at.
TEST_F(MeshTest, ASceneWithEveryRendererDrawsEachWhereItIs) {
    Random::Seed(3);
    camera->backgroundColor = {0.53f, 0.81f, 0.95f, 1};
    GameObject* ground = GameObject::Create("Ground");
    auto* terrain = ground->AddComponent<PathTerrain>();
    terrain->points = {{-8, -2}, {-3, -1.5f}, {0, -2.5f}, {3, -1}, {8, -1.5f}};
    terrain->depth = 3;
    terrain->fillColor = {0.55f, 0.35f, 0.2f, 1};
    terrain->edgeTexture = Texture::Solid(16, 16, {0.3f, 0.75f, 0.25f, 1});
    terrain->createCollider = false;
    terrain->Rebuild();

    MeshRenderer* checker = MakeMesh(Square(2, 2), {1, 1, 1, 1}, {-4, 1.5f, 0});
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 255));
    SDL_Rect q1{0, 0, 16, 16}, q2{16, 16, 16, 16};
    SDL_FillRect(s, &q1, SDL_MapRGBA(s->format, 200, 0, 0, 255));
    SDL_FillRect(s, &q2, SDL_MapRGBA(s->format, 200, 0, 0, 255));
    checker->texture = Texture::FromSurface(s);

    GameObject* rope = GameObject::Create("rope");
    auto* line = rope->AddComponent<LineRenderer>();
    line->positions = {{-1, 3, 0}, {0, 2, 0}, {1, 2.5f, 0}, {2, 1.5f, 0}};
    line->startWidth = 0.3f;
    line->endWidth = 0.05f;
    line->startColor = {0.4f, 0.25f, 0.1f, 1};
    line->endColor = {1, 1, 0, 1};

    GameObject* sparks = GameObject::Create("sparks");
    sparks->transform().SetPosition({4, 1, 0});
    auto* fx = sparks->AddComponent<ParticleSystem>();
    fx->shape = ParticleShape::Circle;
    fx->startSpeed = 1.5f;
    fx->startLifetime = 1;
    fx->startSize = 0.4f;
    fx->rateOverTime = 40;
    fx->startColor = {1, 0.6f, 0.1f, 1};

    for (int i = 0; i < 30; ++i) ASSERT_TRUE(Host::Step());
    auto dir = std::filesystem::temp_directory_path();
    ASSERT_TRUE(Host::SaveScreenshot((dir / "tinkertow-scene-ortho.png").string()));
    Picture ortho((dir / "tinkertow-scene-ortho.png").string());
    auto px = [&](float x, float y) {
        return ortho.at(static_cast<int>(512 + x * 76.8f), static_cast<int>(384 - y * 76.8f));
    };
    EXPECT_EQ(px(0, -4), (Color{140 / 255.0f, 89 / 255.0f, 51 / 255.0f, 1}));  // soil
    Color grass = px(-3, -1.5f);
    EXPECT_GT(grass.g, grass.r);
    // the checker repeats its picture twice each way: half-unit squares, red at the top left
    EXPECT_EQ(px(-4.75f, 2.25f), (Color{200 / 255.0f, 0, 0, 1}));
    EXPECT_EQ(px(-4.25f, 2.25f), (Color{1, 1, 1, 1}));
    EXPECT_EQ(px(-4.25f, 1.75f), (Color{200 / 255.0f, 0, 0, 1}));
    int sparksSeen = 0;  // orange dots somewhere around the emitter
    for (float x = 2.5f; x < 5.5f; x += 0.1f)
        for (float y = -0.5f; y < 2.5f; y += 0.1f) {
            Color c = px(x, y);
            if (c.r > 0.8f && c.b < 0.6f) ++sparksSeen;
        }
    EXPECT_GT(sparksSeen, 5);
    Color cord = px(-0.5f, 2.5f);
    EXPECT_LT(cord.b, 0.3f);  // brown going yellow, not sky

    camera->orthographic = false;  // the maps' kind of camera
    ASSERT_TRUE(Host::Step());
    ASSERT_TRUE(Host::SaveScreenshot((dir / "tinkertow-scene-perspective.png").string()));
    EXPECT_EQ(Picture((dir / "tinkertow-scene-perspective.png").string()).at(512, 740),
              (Color{140 / 255.0f, 89 / 255.0f, 51 / 255.0f, 1}));
}

}  // namespace
}  // namespace tt
