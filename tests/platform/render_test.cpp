// Sprite rendering: the order things are drawn in, visibility notifications, textures from files, and
// headless screenshots that show what was drawn where it was drawn.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/render/camera.h"
#include "platform/host/host.h"
#include "platform/core/object.h"
#include "platform/render/render.h"
#include "platform/data/resources.h"
#include "platform/render/texture.h"
#include "platform/core/time.h"
#include "platform/core/world.h"

namespace tt {
namespace {

// Builds small scenes of coloured sprites and checks them at two stages: the quads that the render
// phase queues, and the pixels of a saved headless screenshot. RenderTest gives a test an empty
// world, a camera and one-unit sprites; HostTest adds a headless host, started after the world is
// emptied and shut down before it is emptied again. The sorting layers and resource folders are
// shared by the whole program, so tests that change them keep the old values and put them back.
// Fixture pictures are looked up beside the source, through the path in __FILE__.
const std::filesystem::path kFixtures = std::filesystem::path(__FILE__).parent_path() / "fixtures";

std::string ReadFile(const std::filesystem::path& p) {
    // Binary mode keeps picture bytes unchanged on platforms that translate line ends. A file that
    // cannot be opened gives an empty string, which Texture::Decode refuses with a reason.
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kYellow{1, 1, 0, 1}, kBlack{0, 0, 0, 1};

class RenderTest : public ::testing::Test {
 protected:
    void SetUp() override { World::Reset(); }
    void TearDown() override { World::Reset(); }

    Camera* MakeCamera(Vec3 at, bool orthographic) {
        GameObject* o = GameObject::Create("Main Camera");
        o->SetTag("MainCamera");
        o->transform().SetPosition(at);
        auto* c = o->AddComponent<Camera>();
        c->orthographic = orthographic;
        c->backgroundColor = kBlack;
        return c;
    }
    // A square of one world unit in one colour.
    SpriteRenderer* MakeSprite(const std::string& name, Color color, Vec3 at = {}) {
        // One white sprite is made on first use and shared by later calls, across world resets
        // too. The renderer's colour tints it, so no test needs a texture for each colour.
        static auto white = Sprite::Whole(Texture::Solid(100, 100, {1, 1, 1, 1}));
        GameObject* o = GameObject::Create(name);
        o->transform().SetPosition(at);
        auto* r = o->AddComponent<SpriteRenderer>();
        r->sprite = white;
        r->color = color;
        return r;
    }
};

TEST_F(RenderTest, SortOrderIsLayerThenOrderThenDepthThenAge) {
    struct Side {
        const char* layer;
        int order;
        float z;
    };
    struct Case {
        const char* name;
        Side a, b;  // a is made first
        const char* drawn;
    };
    // The camera looks along +z from z = -114.5, so a larger z is farther away and drawn first.
    // The unknown layer takes the place of Default, which follows Background in the table, so b is
    // drawn before a.
    const Case cases[] = {
        {"layer table order", {"Foreground", 0, 0}, {"Background", 0, 0}, "ba"},
        {"layer beats order", {"Default", 10, 0}, {"Foreground", -5, 0}, "ab"},
        {"lower order first", {"Default", 2, 0}, {"Default", 1, 0}, "ba"},
        {"farther first", {"Default", 0, 0}, {"Default", 0, 5}, "ba"},
        {"order beats depth", {"Default", 1, 0}, {"Default", 0, -5}, "ba"},
        {"all equal: older first", {"Default", 0, 0}, {"Default", 0, 0}, "ab"},
        {"unknown layer counts as Default", {"NoSuchLayer", 0, 0}, {"Background", 0, 0}, "ba"},
    };
    const std::vector<std::string> gameLayers = SortingLayers::names();
    SortingLayers::Set({"Background", "Default", "Foreground"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty world, or sprites of earlier cases would add to the two
        // quads expected.
        World::Reset();
        MakeCamera({0, 0, -114.5f}, false);
        // The order of the tuples is the order of creation, which decides the case where all else
        // is equal.
        for (auto [side, color, name] : {std::tuple{c.a, kRed, "a"}, std::tuple{c.b, kGreen, "b"}}) {
            SpriteRenderer* r = MakeSprite(name, color, {0, 0, side.z});
            r->sortingLayerName = side.layer;
            r->sortingOrder = side.order;
        }
        // Called without a host: the queued quads can be read from the frame without drawing a
        // pixel.
        Render::RenderPhase();
        const auto& quads = Render::frame().quads;
        ASSERT_EQ(quads.size(), 2u);
        std::string drawn;
        // Both sprites share a texture, so colour is what tells their quads apart.
        for (const DrawQuad& q : quads) drawn += q.color == kRed ? "a" : "b";
        EXPECT_EQ(drawn, c.drawn);
    }
    SortingLayers::Set(gameLayers);
}

// Writes down the visibility notifications its object gets.
struct VisibilityLog : Component {
    TT_COMPONENT(VisibilityLog)
    std::vector<std::string>* log = nullptr;
    // Runs after the entry is written, so a test can change the world in the middle of the
    // announcements.
    std::function<void()> onInvisible;
    // The log is used without a check, so a test must set it before the first frame.
    void OnBecameVisible() override { log->push_back(name() + " visible"); }
    void OnBecameInvisible() override {
        log->push_back(name() + " invisible");
        if (onInvisible) onInvisible();
    }
};

TEST_F(RenderTest, VisibilityIsAnnouncedOncePerChange) {
    using Log = std::vector<std::string>;
    Log log;
    Camera* cam = MakeCamera({0, 0, -10}, true);
    SpriteRenderer* r = MakeSprite("s", kRed);
    r->gameObject().AddComponent<VisibilityLog>()->log = &log;
    auto frame = [] { World::Frame(1.0f / 60.0f); };

    frame();
    frame();
    EXPECT_EQ(log, (Log{"s visible"}));  // its first frame, and only once
    EXPECT_TRUE(r->isVisible());
    r->transform().SetPosition({20, 0, 0});  // the view is ±6.67 wide
    frame();
    frame();
    EXPECT_EQ(log, (Log{"s visible", "s invisible"}));
    // The sprite spans 6.5 to 7.5 and the view ends at 5 × 1024 / 768 = 6.67, so a strip of 0.17
    // units is enough to count as visible.
    r->transform().SetPosition({7, 0, 0});  // half of it pokes in
    frame();
    // Switching the renderer off is announced like leaving the view, and switching it on again
    // like entering it.
    r->SetEnabled(false);
    frame();
    r->SetEnabled(true);
    frame();
    cam->gameObject().SetActive(false);  // no camera, nothing seen
    frame();
    EXPECT_EQ(log, (Log{"s visible", "s invisible", "s visible", "s invisible", "s visible", "s invisible"}));
    EXPECT_FALSE(r->isVisible());

    // a layer the camera does not draw is never seen
    cam->gameObject().SetActive(true);
    r->gameObject().SetLayer(3);
    // The sprite still stands at the edge of the view and the camera is active again, so the mask
    // alone keeps it unseen and the log stays at six entries.
    cam->cullingMask = ~(1 << 3);
    frame();
    EXPECT_EQ(log.size(), 6u);
}

TEST_F(RenderTest, AHandlerMayDestroyAnotherRendererBeingAnnounced) {
    std::vector<std::string> log;
    Camera* cam = MakeCamera({0, 0, -10}, true);
    SpriteRenderer* first = MakeSprite("first", kRed);
    SpriteRenderer* second = MakeSprite("second", kGreen);
    auto* a = first->gameObject().AddComponent<VisibilityLog>();
    a->log = &log;
    second->gameObject().AddComponent<VisibilityLog>()->log = &log;
    GameObject* victim = &second->gameObject();
    // Both sprites lose the camera in the same frame. The first one's handler destroys the second
    // before its turn, so the pass must cope with a renderer vanishing, and "second invisible" is
    // never written.
    a->onInvisible = [victim] { DestroyImmediate(victim); };
    World::Frame(1.0f / 60.0f);
    cam->SetEnabled(false);
    World::Frame(1.0f / 60.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"first visible", "second visible", "first invisible"}));
}

TEST_F(RenderTest, PicturesDecodeOrAreRefusedWithAReason) {
    std::string why;
    auto svg = Texture::Decode(ReadFile(kFixtures / "quadrants.svg"), why);
    ASSERT_TRUE(svg) << why;
    EXPECT_EQ(svg->width(), 80);  // rasterised at twice its 40 × 30
    EXPECT_EQ(svg->height(), 60);
    auto sprite = Sprite::Whole(svg);
    // At 100 pixels a unit the art's 40 × 30 make 0.4 × 0.3 units; the doubled raster adds detail,
    // not size.
    EXPECT_FLOAT_EQ(sprite->size().x, 0.4f);  // but as big in the world as the art says
    EXPECT_FLOAT_EQ(sprite->size().y, 0.3f);
    const auto* px = static_cast<const Uint8*>(svg->surface()->pixels);
    EXPECT_EQ((std::vector<int>{px[0], px[1], px[2], px[3]}), (std::vector<int>{255, 0, 0, 255}));  // top left red

    // The lengths are given because these strings contain zero bytes, at which a plain C string
    // would end.
    std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) + std::string("\x00\x01\x86\xa0\x00\x01\x86\xa0", 8) +
                      std::string(40, '\0');
    struct Bad {
        const char* name;
        std::string bytes;
    };
    const Bad bad[] = {
        {"empty", ""},
        {"not a picture", "hello, world"},
        {"a PNG claiming 100000 × 100000 pixels", png},
        {"an SVG with no size", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"5\" height=\"5\"/></svg>"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        // A fresh string for each case, so a reason left by an earlier one cannot pass for this
        // one's.
        std::string error;
        EXPECT_EQ(Texture::Decode(b.bytes, error), nullptr);
        EXPECT_FALSE(error.empty());
    }
    // an SVG that claims to be enormous is drawn at the largest size allowed, not allocated as asked
    std::string error;
    auto huge = Texture::Decode(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100000\" height=\"10\"><rect width=\"100000\" "
        "height=\"10\"/></svg>",
        error);
    ASSERT_TRUE(huge) << error;
    EXPECT_LE(huge->width(), Texture::kMaxSide);
    // The height is a ten-thousandth of the width, so shrinking both in proportion leaves at most
    // one pixel row.
    EXPECT_LE(huge->height(), 1);
}

TEST_F(RenderTest, TheResourceCacheMakesTexturesAndSpritesFromArtFiles) {
    // the cache names files without their extension: the loader tells SVG from PNG by their bytes
    auto dir = std::filesystem::temp_directory_path() / "tinkertow-render-test" / "data";
    std::filesystem::create_directories(dir / "resources" / "Textures");
    // The folder stays between runs, so the copy must be allowed to replace an earlier one.
    std::filesystem::copy_file(kFixtures / "quadrants.svg", dir / "resources" / "Textures" / "q.svg",
                               std::filesystem::copy_options::overwrite_existing);
    std::string dataDir = Resources::DataDir(), cookedDir = Resources::CookedDir();
    Resources::SetDataDirs(dir.string(), dir.string());
    Texture::RegisterLoaders();
    auto sprite = Resources::Load<Sprite>("Textures/q");
    auto texture = Resources::Load<Texture>("Textures/q");
    // Put back before the checks, since a failed ASSERT leaves the test at once and later tests
    // would look in the wrong folder.
    Resources::SetDataDirs(dataDir, cookedDir);
    ASSERT_TRUE(sprite && texture);
    EXPECT_EQ(texture->width(), 80);
    EXPECT_FLOAT_EQ(sprite->size().x, 0.4f);
}

// The colours of a PNG file's pixels at these points, x from the left, y from the top.
std::vector<Color> PixelsOf(const std::string& png, std::vector<std::pair<int, int>> points) {
    std::vector<Color> out;
    SDL_Surface* loaded = IMG_Load(png.c_str());
    // An unreadable file gives an empty list, so the caller's comparison fails instead of the test
    // crashing.
    if (!loaded) return out;
    // Converting first makes the four bytes of a pixel red, green, blue and alpha, whatever format
    // the file loaded in.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    for (auto [x, y] : points) {
        // Rows are pitch bytes apart, which may be more than width × 4. Points are not checked, so
        // callers must keep them inside the picture.
        const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
        out.push_back({p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f});
    }
    SDL_FreeSurface(s);
    return out;
}

class HostTest : public RenderTest {
 protected:
    void SetUp() override {
        RenderTest::SetUp();
        HostOptions o;
        o.headless = true;
        ASSERT_TRUE(Host::Init(o));
    }
    void TearDown() override {
        Host::Shutdown();
        RenderTest::TearDown();
    }
    std::string shot = (std::filesystem::temp_directory_path() / "tinkertow-render-test" / "shot.png").string();
};

TEST_F(HostTest, HeadlessScreenshotShowsTheSpriteWhereItIs) {
    Camera* cam = MakeCamera({0, 0, -10}, true);  // 76.8 pixels a unit on 1024 × 768
    cam->backgroundColor = kBlack;
    std::string error;
    auto sprite = Sprite::Whole(Texture::Decode(ReadFile(kFixtures / "quadrants.svg"), error));
    ASSERT_TRUE(sprite) << error;
    GameObject* o = GameObject::Create("quadrants");
    o->transform().SetLocalScale({10, 10, 1});  // 4 × 3 units: pixels 358..666 across, 269..499 down
    auto* r = o->AddComponent<SpriteRenderer>();
    r->sprite = sprite;

    struct Case {
        bool flipX, flipY;
        Color topLeft, bottomRight;
    };
    // The picture is red and green above, blue and yellow below. Mirroring across x brings green
    // to the top left and blue to the bottom right; both flips together swap red and yellow.
    const Case cases[] = {
        {false, false, kRed, kYellow},
        {true, false, kGreen, kBlue},
        {false, true, kBlue, kGreen},
        {true, true, kYellow, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("flipX ") + (c.flipX ? "on" : "off") + ", flipY " + (c.flipY ? "on" : "off"));
        r->flipX = c.flipX;
        r->flipY = c.flipY;
        ASSERT_TRUE(Host::Step());
        ASSERT_TRUE(Host::SaveScreenshot(shot));
        // the quarters' middles, a far corner and just left of the sprite
        EXPECT_EQ(PixelsOf(shot, {{435, 326}, {589, 442}, {100, 100}, {350, 384}}),
                  (std::vector<Color>{c.topLeft, c.bottomRight, kBlack, kBlack}));
    }
    // a big mirrored picture reaching past both edges of the screen (the software renderer crashed on
    // it): the part on screen shows the picture's left half, mirrored
    std::string big = ReadFile(kFixtures / "quadrants.svg");
    // The 22 characters are exactly the text searched for. If the fixture's size were written
    // differently, find would return npos and replace would throw.
    big.replace(big.find("width=\"40\" height=\"30\""), 22, "width=\"400\" height=\"300\"");
    r->sprite = Sprite::Whole(Texture::Decode(big, error));
    ASSERT_TRUE(r->sprite) << error;
    o->transform().SetLocalScale({10, 10, 1});  // 40 × 30 units
    // The picture now spans x from -28 to 12, past both edges of the ±6.67 view. Pixel column 600
    // is at x = 1.15, right of the centre at -8, where mirroring shows the left half: red above,
    // blue below.
    o->transform().SetPosition({-8, 0, 0});
    r->flipX = true;
    r->flipY = false;
    ASSERT_TRUE(Host::Step());
    ASSERT_TRUE(Host::SaveScreenshot(shot));
    EXPECT_EQ(PixelsOf(shot, {{600, 100}, {600, 700}}), (std::vector<Color>{kRed, kBlue}));
    EXPECT_FALSE(Host::SaveScreenshot("/proc/no/such/dir/shot.png"));  // a failure says so
}

TEST_F(HostTest, PausingKeepsTheGamesTimeScaleForTheResume) {
    Time::SetTimeScale(0.5f);
    Host::SetPaused(true);
    EXPECT_TRUE(Host::paused());
    EXPECT_EQ(Time::timeScale(), 0);
    // A scale set during a pause is remembered, not applied: it still reads 0 after a step, and
    // resuming gives 2 rather than the 0.5 from before the pause.
    Time::SetTimeScale(2);  // the game changed its mind while in the background
    Host::Step();
    EXPECT_EQ(Time::timeScale(), 0);
    Host::SetPaused(false);
    EXPECT_EQ(Time::timeScale(), 2);

    Host::RequestQuit();
    EXPECT_FALSE(Host::Step());
    EXPECT_TRUE(Host::quitRequested());
}

TEST(HostOptionsTest, ABadHeadlessSetUpIsRefused) {
    HostOptions o;
    o.headless = true;
    // A headless host with a frame length of zero must not start. The plain TEST is needed because
    // HostTest would already have started a host.
    o.frameSeconds = 0;
    EXPECT_FALSE(Host::Init(o));
    // Without a running host Step returns false, so a loop on its result ends at once, and
    // ScreenSize still answers with 1024 × 768.
    EXPECT_FALSE(Host::Step());
    EXPECT_EQ(Host::ScreenSize(), (Vec2{1024, 768}));
}

}  // namespace
}  // namespace tt
