// Art at the display's scale: the same picture rasterised or cooked at different scales keeps its
// world size, the sprite sidecar sets pivot and density, and a folder of sprites reads in name order.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/data/resources.h"
#include "platform/render/texture.h"

namespace tt {
namespace {

namespace fs = std::filesystem;
const fs::path kFixtures = fs::path(__FILE__).parent_path() / "fixtures";

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
void WriteText(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}
// A PNG of one colour, w × h.
void WritePng(const fs::path& p, int w, int h) {
    fs::create_directories(p.parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 128, 255, 255));
    IMG_SavePNG(s, p.string().c_str());
    SDL_FreeSurface(s);
}

// Points the resource folders at a scratch data folder for one test.
class ArtTest : public ::testing::Test {
 protected:
    void SetUp() override {
        m_data = Resources::DataDir();
        m_cooked = Resources::CookedDir();
        // a folder of its own: test programs may run side by side
        root = fs::temp_directory_path() / ("tinkertow-art-test-" + std::to_string(SDL_GetPerformanceCounter()));
        fs::remove_all(root);
        Resources::SetDataDirs((root / "data").string(), (root / "cooked").string());
        Texture::RegisterLoaders();
    }
    void TearDown() override {
        Texture::SetDisplayScale(0);
        Resources::SetDataDirs(m_data, m_cooked);
        fs::remove_all(root);
    }
    fs::path root;

 private:
    std::string m_data, m_cooked;
};

TEST_F(ArtTest, AnSvgKeepsItsWorldSizeAtEveryRasterScale) {
    const std::string svg = ReadText(kFixtures / "quadrants.svg");  // 40 × 30 source pixels
    for (float scale : {1.0f, 1.5f, 3.0f}) {
        SCOPED_TRACE(scale);
        std::string error;
        auto texture = Texture::Decode(svg, error, scale);
        ASSERT_TRUE(texture) << error;
        EXPECT_EQ(texture->width(), static_cast<int>(40 * scale));
        auto sprite = Sprite::Whole(texture);
        EXPECT_FLOAT_EQ(sprite->size().x, 0.4f);
        EXPECT_FLOAT_EQ(sprite->size().y, 0.3f);
    }
    // through the loader: the display's scale raises the raster size, never the world size
    WriteText(root / "data/resources/Textures/q.svg", svg);
    std::vector<int> widths;
    for (float display : {1.0f, 2.0f}) {
        Texture::SetDisplayScale(display);
        Resources::Clear();
        auto sprite = Resources::Load<Sprite>("Textures/q");
        ASSERT_TRUE(sprite);
        widths.push_back(sprite->texture()->width());
        EXPECT_FLOAT_EQ(sprite->size().x, 0.4f);
    }
    EXPECT_EQ(widths, (std::vector<int>{80, 160}));
}

TEST_F(ArtTest, CookedArtIsPickedForTheDisplayAndTheSidecarSetsPivotAndDensity) {
    // the build's two cookings of data/art/Textures/car.svg (50 × 20 source pixels)
    WritePng(root / "cooked/resources/Textures/car.png", 50, 20);
    WritePng(root / "cooked/art@2x/Textures/car.png", 100, 40);
    WriteText(root / "data/art/Textures/car.sprite.json", R"({"pivot": [0.5, 0], "pixelsPerUnit": 50})");
    struct Case {
        float display;
        int pixelsWide;
    };
    for (Case c : {Case{1, 50}, Case{0.5f, 50}, Case{1.3f, 100}, Case{2, 100}, Case{4, 100}}) {
        SCOPED_TRACE(c.display);
        Texture::SetDisplayScale(c.display);
        Resources::Clear();
        auto sprite = Resources::Load<Sprite>("Textures/car");
        ASSERT_TRUE(sprite);
        EXPECT_EQ(sprite->texture()->width(), c.pixelsWide);
        EXPECT_FLOAT_EQ(sprite->size().x, 1);  // 50 source pixels at 50 a unit
        EXPECT_FLOAT_EQ(sprite->size().y, 0.4f);
        EXPECT_EQ(sprite->pivot(), (Vec2{0.5f, 0}));
    }
    // a hand-made picture has no bigger cooking and is used as it is
    WritePng(root / "data/resources/Textures/plain.png", 30, 30);
    Texture::SetDisplayScale(2);
    auto plain = Resources::Load<Sprite>("Textures/plain");
    ASSERT_TRUE(plain);
    EXPECT_FLOAT_EQ(plain->size().x, 0.3f);
}

TEST_F(ArtTest, BadSidecarsAreNamedAndTheDefaultsKept) {
    struct Case {
        const char* json;
        bool ok;
        const char* field;
    };
    const Case cases[] = {
        {R"({"pivot": [0, 1]})", true, ""},
        {R"({})", true, ""},
        {R"([1, 2])", false, ""},
        {R"({"pivot": [0]})", false, "pivot"},
        {R"({"pivot": "middle"})", false, "pivot"},
        {R"({"pixelsPerUnit": 0})", false, "pixelsPerUnit"},
        {R"({"pixelsPerUnit": -5})", false, "pixelsPerUnit"},
        {"{broken", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Vec2 pivot{0.5f, 0.5f};
        float ppu = 100;
        std::string error;
        EXPECT_EQ(ParseSpriteSidecar(c.json, pivot, ppu, error), c.ok);
        EXPECT_NE(error.find(c.field), std::string::npos);
        if (!c.ok) {
            EXPECT_EQ(pivot, (Vec2{0.5f, 0.5f}));
            EXPECT_EQ(ppu, 100);
        }
    }
    // a broken sidecar still loads the picture, with the defaults
    WritePng(root / "cooked/resources/Textures/odd.png", 20, 20);
    WriteText(root / "data/art/Textures/odd.sprite.json", R"({"pixelsPerUnit": "lots"})");
    auto sprite = Resources::Load<Sprite>("Textures/odd");
    ASSERT_TRUE(sprite);
    EXPECT_FLOAT_EQ(sprite->size().x, 0.2f);
}

TEST_F(ArtTest, AnAtlasIsItsFoldersSpritesInNameOrder) {
    for (const char* name : {"wheel_10", "wheel_02", "Wheel_03", "wheel_01"})
        WritePng(root / "cooked/resources/Textures/Wheels" / (std::string(name) + ".png"), 4, 4);
    WritePng(root / "cooked/resources/Textures/Wheels/Old/wheel_00.png", 4, 4);  // a subfolder is not included
    WritePng(root / "cooked/resources/Textures/WheelsExtra.png", 4, 4);         // nor a neighbour's name
    SpriteAtlas atlas = SpriteAtlas::Load("Textures/Wheels");
    EXPECT_EQ(atlas.names(), (std::vector<std::string>{"Wheel_03", "wheel_01", "wheel_02", "wheel_10"}));
    EXPECT_TRUE(atlas.Find("wheel_02"));
    EXPECT_FALSE(atlas.Find("wheel_00"));
    EXPECT_TRUE(SpriteAtlas::Load("Textures/NoSuchFolder").sprites().empty());
}

}  // namespace
}  // namespace tt
