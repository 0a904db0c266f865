// Text in the UI: colour tags, the CJK fallback face, labels that follow their text, and a headless
// screenshot of a small UI scene (English and Japanese labels, a sliced button, a clipping panel).
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/render/camera.h"
#include "platform/host/host.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_widgets.h"
#include "platform/core/world.h"

namespace tt {
namespace {

// Checks text from the inside out: parsed colour runs first, then rendered pictures, then a label
// component, and last a full frame saved to disk and read back. The colour constants serve as
// expected values for the tag parser, and InkIn turns a rendered picture into one colour that can
// be compared. The label and screenshot tests use the global World, so both reset it before
// building objects and again at the end. The screenshot test also needs Host::Init before its
// scene and Host::Step before the picture is taken.
const Color kWhite{1, 1, 1, 1};
const Color kRed{1, 0, 0, 1};
const Color kGreen{0, 1, 0, 1};

// The colour of the most opaque pixels in a column range of a picture (straight alpha), or none.
std::optional<Color> InkIn(SDL_Surface* s, int x0, int x1) {
    // The copy has a fixed byte order of R, G, B, A, so the indexing below works whatever format
    // the caller's surface has. It is freed before returning, while the caller's surface is left
    // alone.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    std::optional<Color> best;
    int bestA = 0;
    for (int y = 0; y < rgba->h; ++y)
        for (int x = std::max(0, x0); x < std::min(rgba->w, x1); ++x) {
            // Rows are stepped by pitch, not by width * 4, because a surface may pad its rows.
            const Uint8* p = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
            // The strict comparison from 0 means fully transparent pixels don't count, so an empty
            // or blank range returns no value. Among equally opaque pixels the first in row order
            // wins.
            if (p[3] > bestA) {
                bestA = p[3];
                best = Color{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
            }
        }
    SDL_FreeSurface(rgba);
    return best;
}

TEST(ColorTags, RunsOfOneColour) {
    const Color half{1, 0, 0, 128 / 255.0f};
    const Color console{0xA9 / 255.0f, 0x04 / 255.0f, 0x04 / 255.0f, 1};
    struct Case {
        const char* text;
        std::vector<TextRun> runs;
    };
    // Tags nest like a stack. In the third case [-] after "b" goes back to red and the next [-] to
    // the white base. A close with nothing open is dropped and the text around it joins up, as
    // does text whose tag repeats the current colour. Tags around no text give no run at all. In
    // the last case <color=red> stays as text, yet its </color> is still dropped.
    const Case cases[] = {
        {"plain", {{"plain", kWhite}}},
        {"[ff0000]red[-] plain", {{"red", kRed}, {" plain", kWhite}}},
        {"[ff0000]a[00ff00]b[-]c[-]d", {{"a", kRed}, {"b", kGreen}, {"c", kRed}, {"d", kWhite}}},
        {"[FF000080]faint", {{"faint", half}}},
        {"<color=#A90404FF>error</color> ok", {{"error", console}, {" ok", kWhite}}},
        {"<color=#A90404>a<color=#FF000080>b</color>c</color>", {{"a", console}, {"b", half}, {"c", console}}},
        {"a</color>b", {{"ab", kWhite}}},
        {"[ff0000]left open", {{"left open", kRed}}},
        {"[-]extra close", {{"extra close", kWhite}}},
        {"[ff0000][-]", {}},
        {"same [ffffff]colour[-] merges", {{"same colour merges", kWhite}}},
        // not tags: shown as written
        {"[ff00]short [zzzzzz] [b]bold[/b] <color=red>x</color>", {{"[ff00]short [zzzzzz] [b]bold[/b] <color=red>x", kWhite}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // White is passed as the base colour, the one that text outside every tag gets.
        EXPECT_EQ(ParseColorTags(c.text, kWhite), c.runs);
    }
    EXPECT_EQ(StripColorTags("[ff0000]Tow[-] truck"), "Tow truck");
}

TEST(TextRendering, CJKUsesItsOwnFaceAndTagsColourTheGlyphs) {
    // Without the fonts the later checks would fail for reasons unrelated to the code, so the test
    // stops here with the package to install.
    ASSERT_FALSE(Fonts::FindFile(Fonts::kLatin).empty()) << "install fonts-quicksand (scripts/setup)";
    ASSERT_FALSE(Fonts::FindFile(Fonts::kCJK).empty()) << "install fonts-wqy-microhei (scripts/setup)";
    EXPECT_EQ(Fonts::FaceFor("", U'A'), Fonts::kLatin);
    for (char32_t c : {U'日', U'車', U'한', U'こ', U'汽'}) EXPECT_EQ(Fonts::FaceFor("", c), Fonts::kCJK);

    TextStyle style;
    style.fontSize = 32;
    // The last string mixes Latin and CJK, so a single picture needs both faces.
    for (const char* text : {"日本語のテキスト", "中文", "한국어", "Tow 車 truck"}) {
        SCOPED_TRACE(text);
        auto t = RenderText(text, style);
        ASSERT_TRUE(t);
        EXPECT_GT(t->width(), 32);
        EXPECT_TRUE(InkIn(t->surface(), 0, t->width()));  // something was drawn
    }

    // "[ff0000]" red on the left half, green on the right
    auto t = RenderText("[ff0000]MMMM[-][00ff00]MMMM[-]", style);
    ASSERT_TRUE(t);
    // Both halves hold the same four letters, so the colours meet at the middle. Leaving out 4
    // pixels on each side keeps the blended edge of a neighbouring glyph from being measured.
    auto left = InkIn(t->surface(), 0, t->width() / 2 - 4), right = InkIn(t->surface(), t->width() / 2 + 4, t->width());
    ASSERT_TRUE(left && right);
    EXPECT_GT(left->r, 0.9f);
    EXPECT_LT(left->g, 0.1f);
    EXPECT_GT(right->g, 0.9f);
    EXPECT_LT(right->r, 0.1f);

    EXPECT_FALSE(RenderText("", style));
}

TEST(TextRendering, LabelFollowsItsTextAndWraps) {
    World::Reset();
    auto* label = GameObject::Create("Label")->AddComponent<UILabel>();
    label->text = "Tow truck";
    label->ProcessText();
    // Kept so that later calls can be compared with this very texture, not just with one that
    // looks the same.
    auto first = label->texture();
    ASSERT_TRUE(first);
    // The overflow mode is left at its default here, in which the label takes its size from the
    // picture.
    EXPECT_EQ(label->width, first->width());
    EXPECT_EQ(label->height, first->height());
    label->ProcessText();
    EXPECT_EQ(label->texture(), first);  // unchanged text is not drawn again
    label->text = "Tow truck, tow truck";
    label->ProcessText();
    EXPECT_NE(label->texture(), first);
    EXPECT_GT(label->width, first->width());
    float oneLine = label->height;

    // From here the width is an input that must stay at 120, and only the height may follow the
    // text.
    label->overflowMethod = UILabel::Overflow::ResizeHeight;
    label->width = 120;
    // The Japanese sentence has no spaces, so wrapping can't depend on word breaks.
    for (const char* text : {"Tow truck, tow truck, tow truck", "レッカー車がきました、レッカー車がきました"}) {
        SCOPED_TRACE(text);
        label->text = text;
        label->ProcessText();
        EXPECT_EQ(label->width, 120);
        // Two lines should be about twice as high; 1.8 leaves room for line spacing that isn't
        // exactly proportional.
        EXPECT_GT(label->height, oneLine * 1.8f);  // wrapped onto more lines
        EXPECT_LE(label->texture()->width(), 120);
    }
    World::Reset();
}

TEST(UIScreenshot, EnglishAndJapaneseLabelsAButtonAndAPanel) {
    World::Reset();
    HostOptions o;
    o.headless = true;
    ASSERT_TRUE(Host::Init(o));
    UIRoot* root = UIRoot::Get();
    // The blue channel tells background from card at the end: 0.95 here against the card's 0.85.
    root->camera()->backgroundColor = {0.55f, 0.80f, 0.95f, 1};
    auto under = [&](GameObject* parent, const char* name, Vec2 at) {
        GameObject* g = GameObject::Create(name);
        g->SetParent(parent, false);
        g->transform().SetLocalPosition({at.x, at.y, 0});
        return g;
    };
    // a panel that clips its card at its bottom edge
    GameObject* panel = under(&root->gameObject(), "Panel", {0, 60});
    auto* p = panel->AddComponent<UIPanel>();
    p->clipping = true;
    // Centred on the panel at y = 60, the clip area runs from 270 down to -150. The card's centre
    // is at 60 - 40 = 20, so it would reach down to -190 and loses its lowest 40 units.
    p->clipSize = {700, 420};
    auto* card = under(panel, "Card", {0, -40})->AddComponent<UITexture>();
    card->mainTexture = Texture::Solid(4, 4, {1, 1, 1, 1});
    card->width = 640;
    card->height = 420;
    card->color = {1, 0.97f, 0.85f, 1};
    auto label = [&](const char* name, const char* text, Vec2 at, int size, Color c) {
        auto* l = under(panel, name, at)->AddComponent<UILabel>();
        l->text = text;
        l->fontSize = size;
        l->color = c;
        // Depth orders the overlaps: the button picture has 1, these labels 2 and the button's own
        // text 3.
        l->depth = 2;
        return l;
    };
    label("English", "Hello, tow truck!", {0, 120}, 44, {0.2f, 0.2f, 0.3f, 1});
    label("Japanese", "こんにちは、レッカー車！", {0, 50}, 40, {0.2f, 0.2f, 0.3f, 1});
    // The tags override the label's black, which remains for the untagged words.
    auto* tagged = label("Tagged", "[d03030]red[-], [2060d0]blue[-] and 中文 한국어", {0, -20}, 30, {0, 0, 0, 1});
    tagged->effect = TextEffect::Outline;
    tagged->effectColor = {1, 1, 1, 1};

    std::string error;
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='60' height='60'>"
        "<rect x='2' y='2' width='56' height='56' rx='18' fill='#f08a24' stroke='#9a4a08' stroke-width='4'/></svg>";
    auto tex = Texture::Decode(svg, error);
    ASSERT_TRUE(tex) << error;
    GameObject* button = under(panel, "Button", {0, -130});
    auto* sprite = button->AddComponent<UISprite>();
    sprite->sprite = Sprite::Whole(tex);
    sprite->spriteType = UISprite::Type::Sliced;
    // The rounded corner with its stroke takes up 20 of the picture's 60 pixels, so a border of 22
    // keeps it out of the stretched part. The middle 16 pixels stretch to 260 - 44 = 216 across
    // and 90 - 44 = 46 down.
    sprite->borderLeft = sprite->borderRight = sprite->borderTop = sprite->borderBottom = 22;
    sprite->width = 260;
    sprite->height = 90;
    sprite->depth = 1;
    button->AddComponent<UIHitBox>();
    auto* text = under(button, "Text", {0, 0})->AddComponent<UILabel>();
    text->text = "Go!";
    text->fontSize = 40;
    text->depth = 3;
    text->pivot = UIPivot::Center;
    text->alignment = TextAlignment::Center;

    // The frame has to be drawn before there is anything to save.
    ASSERT_TRUE(Host::Step());
    auto dir = std::filesystem::temp_directory_path() / "tinkertow-ui-test";
    std::filesystem::create_directories(dir);
    std::string shot = (dir / "ui.png").string();
    ASSERT_TRUE(Host::SaveScreenshot(shot));

    SDL_Surface* loaded = IMG_Load(shot.c_str());
    ASSERT_TRUE(loaded);
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    auto at = [&](Vec2 ui) {  // UI point → pixel (y runs down in the picture)
        int x = static_cast<int>(512 + ui.x), y = static_cast<int>(384 - ui.y);
        const Uint8* px = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
        return Color{px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f, 1};
    };
    // UI (-100, -70) is pixel (412, 454). The button spans x -130 to 130, so this point lies just
    // inside the 22-unit border, in the plain fill.
    Color middle = at({-100, -70});  // the button's orange middle, away from its text
    EXPECT_NEAR(middle.r, 0xf0 / 255.0f, 0.05f);
    EXPECT_NEAR(middle.g, 0x8a / 255.0f, 0.05f);
    // y = -155 is 5 units below the clip edge, where an unclipped card would still show.
    Color cut = at({0, 60 - 215});  // below the panel's clip edge: background, not card
    EXPECT_NEAR(cut.b, 0.95f, 0.05f);
    // y = -130 is 20 units above the edge, and x = -300 is inside the card's left side at -320 but
    // well clear of the button.
    Color cardColour = at({-300, 60 - 190});  // the card just above that edge
    EXPECT_NEAR(cardColour.b, 0.85f, 0.05f);
    SDL_FreeSurface(s);
    Host::Shutdown();
    World::Reset();
}

}  // namespace
}  // namespace tt
