/*
 * Turns picture files into pixels in memory, uploads them to renderers on demand and cuts sprites
 * out of them. A load runs from the functions set up in RegisterLoaders through LoadPicture, which
 * picks the file and scale, to Texture::Decode and Texture::FromSurface; sprite loads then read a
 * sidecar and end in Sprite::Create. A texture remembers how many of its pixels stand for one
 * source pixel, and Sprite::Whole uses that to keep world sizes the same at any resolution. The
 * set of live textures lets ForgetRenderer reach their uploads, and it has to run before a
 * renderer is destroyed.
 */
#include "platform/render/texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/host/host.h"
#include "platform/core/log.h"
#include "platform/render/render.h"

namespace tt {
namespace {

// Every texture alive, so a renderer that goes away can take its textures with it. Never freed:
// textures held by objects that die at exit still take themselves out.
std::set<Texture*>& LiveTextures() {
    static auto* live = new std::set<Texture*>;
    return *live;
}

// The content decides, not the file name, so a PNG stored under another extension still takes the
// PNG path.
bool LooksLikePng(const std::string& b) {
    return b.size() >= 8 && std::memcmp(b.data(), "\x89PNG\r\n\x1a\n", 8) == 0;
}

// A PNG names its size in the first chunk: refuse a huge one before the decoder allocates it.
bool PngSize(const std::string& b, long& w, long& h) {
    // After the 8 signature bytes come a 4-byte chunk length, the chunk type at 12, the width at
    // 16 and the height at 20, hence at least 24 bytes.
    if (b.size() < 24 || std::memcmp(b.data() + 12, "IHDR", 4) != 0) return false;
    // Big-endian: bytes 00 00 04 00 read as 1024. Going through unsigned char keeps bytes of 0x80
    // and above from being sign-extended over the others.
    auto be32 = [&](size_t at) {
        return (static_cast<long>(static_cast<unsigned char>(b[at])) << 24) |
               (static_cast<long>(static_cast<unsigned char>(b[at + 1])) << 16) |
               (static_cast<long>(static_cast<unsigned char>(b[at + 2])) << 8) |
               static_cast<long>(static_cast<unsigned char>(b[at + 3]));
    };
    w = be32(16);
    h = be32(20);
    return true;
}

// Skips a UTF-8 byte order mark and white space, then wants a tag at once. The svg element itself
// may start up to 4096 bytes later, which leaves room for an XML declaration, a doctype or
// comments.
bool LooksLikeSvg(const std::string& b) {
    size_t i = 0;
    if (b.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;
    while (i < b.size() && std::isspace(static_cast<unsigned char>(b[i]))) ++i;
    if (i >= b.size() || b[i] != '<') return false;
    return b.find("<svg", i) != std::string::npos && b.find("<svg", i) < i + 4096;
}

// A CSS length in pixels (96 per inch); false for percentages, em and the like.
bool ParseLength(const std::string& text, float& out) {
    const char* s = text.c_str();
    char* end = nullptr;
    float v = std::strtof(s, &end);
    if (end == s || !std::isfinite(v)) return false;
    std::string unit(end);
    while (!unit.empty() && std::isspace(static_cast<unsigned char>(unit.back()))) unit.pop_back();
    float k = 0;
    if (unit.empty() || unit == "px") k = 1;
    else if (unit == "pt") k = 96.0f / 72.0f;
    else if (unit == "pc") k = 16;
    else if (unit == "mm") k = 96.0f / 25.4f;
    else if (unit == "cm") k = 96.0f / 2.54f;
    else if (unit == "in") k = 96;
    else return false;
    out = v * k;
    return out > 0;
}

// A small scanner for the first svg tag, not an XML parser: entities stay as written and a
// repeated attribute keeps its last value. On malformed text it stops and returns what it has
// gathered so far.
std::map<std::string, std::string> SvgRootAttributes(const std::string& svg) {
    std::map<std::string, std::string> attrs;
    size_t at = svg.find("<svg");
    if (at == std::string::npos) return attrs;
    size_t i = at + 4;
    auto ws = [&] { while (i < svg.size() && std::isspace(static_cast<unsigned char>(svg[i]))) ++i; };
    while (i < svg.size()) {
        ws();
        if (i >= svg.size() || svg[i] == '>' || svg[i] == '/') break;
        size_t n = i;
        while (i < svg.size() && !std::isspace(static_cast<unsigned char>(svg[i])) && svg[i] != '=' && svg[i] != '>')
            ++i;
        std::string name = svg.substr(n, i - n);
        ws();
        // A name without a value is skipped, and scanning goes on with the next one.
        if (i >= svg.size() || svg[i] != '=') continue;
        ++i;
        ws();
        if (i >= svg.size() || (svg[i] != '"' && svg[i] != '\'')) break;
        char quote = svg[i++];
        // Searching for the same quote character lets a value contain the other kind, and also
        // '>', without ending the tag early.
        size_t close = svg.find(quote, i);
        if (close == std::string::npos) break;
        attrs[name] = svg.substr(i, close - i);
        i = close + 1;
    }
    return attrs;
}

// Zero means no scale has been set, and DisplayScale then works it out from the screen height.
float g_displayScale = 0;

// The sidecar of resource `path` (pivot, pixels per unit), defaults when there is none.
void ReadSidecar(const std::string& path, Vec2& pivot, float& ppu) {
    std::string file = Resources::DataDir() + "/art/" + path + ".sprite.json";
    std::error_code ec;
    // A missing sidecar is normal and stays silent; only one that exists but cannot be read or
    // parsed is logged.
    if (!std::filesystem::is_regular_file(file, ec)) return;
    std::string text, error;
    if (!Resources::ReadFile(file, text, error) || !ParseSpriteSidecar(text, pivot, ppu, error))
        LogWarning("sprite sidecar " + file + ": " + error + "; using the defaults");
}

// The picture for resource `path` whose file read as `bytes`: the cooked art at the best scale for the
// display when the build made one, else the file itself.
std::shared_ptr<Texture> LoadPicture(const std::string& path, const std::string& bytes, std::string& error) {
    float want = Texture::DisplayScale();
    if (LooksLikePng(bytes)) {
        // the smallest cooking at least the display's scale, or the biggest there is
        const auto& scales = Texture::CookedScales();
        // Relies on the list being non-empty and ascending. With scales 1 and 2, a display scale
        // of 1.41 picks 2, and one of 3 also ends at 2 because nothing bigger exists.
        float pick = scales.back();
        for (float scale : scales)
            if (scale >= want - 0.01f) {
                pick = scale;
                break;
            }
        // Scale 1 is the file already read, so there is nothing else to open.
        if (pick > 1) {
            char folder[32];
            // A scale of 2 gives "/art@2x/"; %g leaves out trailing zeros.
            std::snprintf(folder, sizeof folder, "/art@%gx/", static_cast<double>(pick));
            std::string file = Resources::CookedDir() + folder + path + ".png";
            std::error_code ec;
            std::string big;
            // a hand-made picture has no bigger cooking: it is used as it is
            if (std::filesystem::is_regular_file(file, ec) && Resources::ReadFile(file, big, error))
                return Texture::Decode(big, error, 0, pick);
        }
    }
    // Drawings are rasterised for the display but never below the basic scale, so small screens
    // shrink the picture instead of getting a coarser one.
    return Texture::Decode(bytes, error, Texture::kSvgRasterScale * std::max(1.0f, want));
}

}  // namespace

// Fields that are absent keep the caller's values. Results go into copies first, so an error in
// the second field leaves both outputs untouched, which ReadSidecar needs for its fallback to the
// defaults.
bool ParseSpriteSidecar(const std::string& text, Vec2& pivot, float& ppu, std::string& error) {
    // With exceptions switched off, bad JSON comes back as a discarded value.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "not a JSON object";
        return false;
    }
    Vec2 p = pivot;
    float u = ppu;
    if (j.contains("pivot")) {
        const auto& v = j["pivot"];
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
            error = "field 'pivot' must be [x, y]";
            return false;
        }
        p = {v[0].get<float>(), v[1].get<float>()};
        // A JSON number may be too big for a float: 1e300 turns infinite on conversion and is
        // refused here.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            error = "field 'pivot' must be finite";
            return false;
        }
    }
    if (j.contains("pixelsPerUnit")) {
        const auto& v = j["pixelsPerUnit"];
        // Written as not greater than zero, so that NaN fails as well.
        if (!v.is_number() || !(v.get<float>() > 0) || !std::isfinite(v.get<float>())) {
            error = "field 'pixelsPerUnit' must be a positive number";
            return false;
        }
        u = v.get<float>();
    }
    pivot = p;
    ppu = u;
    return true;
}

// Width and height win when both are usable; one alone is completed from the viewBox proportions,
// and with neither the viewBox size itself counts. A width of 200 with viewBox "0 0 100 50" gives
// a height of 200 * 50 / 100 = 100. The outputs are written only on success.
bool SvgNominalSize(const std::string& svg, float& width, float& height) {
    auto attrs = SvgRootAttributes(svg);
    float w = 0, h = 0;
    bool hasW = attrs.count("width") && ParseLength(attrs["width"], w);
    bool hasH = attrs.count("height") && ParseLength(attrs["height"], h);
    float vb[4] = {0, 0, 0, 0};
    bool hasBox = false;
    if (attrs.count("viewBox")) {
        std::string box = attrs["viewBox"];
        // The four numbers may be separated by commas or spaces; strtof skips spaces only.
        std::replace(box.begin(), box.end(), ',', ' ');
        const char* s = box.c_str();
        int n = 0;
        for (; n < 4; ++n) {
            char* end = nullptr;
            vb[n] = std::strtof(s, &end);
            if (end == s) break;
            s = end;
        }
        hasBox = n == 4 && vb[2] > 0 && vb[3] > 0 && std::isfinite(vb[2]) && std::isfinite(vb[3]);
    }
    if (!(hasW && hasH)) {
        if (!hasBox) return false;
        if (hasW) h = w * vb[3] / vb[2];
        else if (hasH) w = h * vb[2] / vb[3];
        else { w = vb[2]; h = vb[3]; }
    }
    // The derived side can still overflow or vanish for extreme proportions, so the result is
    // checked again.
    if (!(w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h))) return false;
    width = w;
    height = h;
    return true;
}

// ------------------------------------------------------------------------------------------ Texture

Texture::Texture(SDL_Surface* surface, float rasterScale)
    : m_surface(surface), m_width(surface->w), m_height(surface->h), m_rasterScale(rasterScale) {
    // The constructor has already read the surface, so it must not be null; FromSurface sees to
    // that.
    LiveTextures().insert(this);
}

// Destroys the uploads still listed, which is valid only while their renderers exist;
// ForgetRenderer removes the entries of one that is about to go.
Texture::~Texture() {
    LiveTextures().erase(this);
    for (auto& [renderer, texture] : m_made) SDL_DestroyTexture(texture);
    SDL_FreeSurface(m_surface);
}

// Takes over the surface whether it succeeds or returns null: it is freed when refused or
// converted, and otherwise belongs to the texture. Callers must not touch it afterwards.
std::shared_ptr<Texture> Texture::FromSurface(SDL_Surface* surface, float rasterScale) {
    if (!surface) return nullptr;
    if (surface->w <= 0 || surface->h <= 0 || surface->w > kMaxSide || surface->h > kMaxSide) {
        LogWarning("texture of " + std::to_string(surface->w) + "x" + std::to_string(surface->h) +
                   " pixels refused");
        SDL_FreeSurface(surface);
        return nullptr;
    }
    SDL_Surface* rgba = surface;
    // RGBA32 names the byte order R, G, B, A in memory on any machine, so later code can count on
    // one layout.
    if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(surface);
        if (!rgba) {
            LogWarning(std::string("texture: cannot convert pixels: ") + SDL_GetError());
            return nullptr;
        }
    }
    if (!(rasterScale > 0) || !std::isfinite(rasterScale)) rasterScale = 1;
    return std::shared_ptr<Texture>(new Texture(rgba, rasterScale));
}

// Sizes below 1 become 1. Colour parts are clamped and rounded, so 0.5 becomes 128.
std::shared_ptr<Texture> Texture::Solid(int width, int height, Color c) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32,
                                                    SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    auto byte = [](float v) { return static_cast<Uint8>(std::lround(Clamp(v, 0, 1) * 255)); };
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, byte(c.r), byte(c.g), byte(c.b), byte(c.a)));
    return FromSurface(s);
}

// The content chooses the way: SVG is rasterised at svgScale, while a PNG has its size checked and
// is then decoded by SDL_image like any other format, with pictureScale recorded as given. On
// failure the result is null and error says why.
std::shared_ptr<Texture> Texture::Decode(const std::string& bytes, std::string& error, float svgScale,
                                         float pictureScale) {
    if (bytes.empty()) {
        error = "empty picture file";
        return nullptr;
    }
    if (LooksLikeSvg(bytes)) {
        float nw = 0, nh = 0;
        if (!SvgNominalSize(bytes, nw, nh)) {
            error = "SVG without a usable width/height or viewBox";
            return nullptr;
        }
        float scale = svgScale > 0 && std::isfinite(svgScale) ? svgScale : kSvgRasterScale;
        float longest = std::max(nw, nh) * scale;
        if (longest > kMaxSide) {
            // a drawing that claims to be huge is rasterised at the largest size we allow
            scale *= kMaxSide / longest;
            LogWarning("SVG of " + std::to_string(nw) + "x" + std::to_string(nh) + " rasterised smaller");
        }
        // A very thin drawing could round to zero pixels, and a shrunken one could round past the
        // limit, so both ends are clamped.
        int w = std::max(1, static_cast<int>(std::lround(nw * scale)));
        int h = std::max(1, static_cast<int>(std::lround(nh * scale)));
        w = std::min(w, kMaxSide);
        h = std::min(h, kMaxSide);
        // SDL reads straight from this memory without copying it, so the bytes have to stay alive
        // until the stream is closed.
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
        // The sized SVG loader leaves the stream open, unlike IMG_Load_RW below, which is told to
        // close it.
        if (rw) SDL_RWclose(rw);
        if (!s) {
            error = std::string("cannot rasterise SVG: ") + IMG_GetError();
            return nullptr;
        }
        // Taken from the pixels really produced, since rounding changes the scale: 33.3 units
        // drawn 33 pixels wide give 0.99. It has to be read before FromSurface, which may free the
        // surface.
        float actual = static_cast<float>(s->w) / nw;
        auto t = FromSurface(s, actual);
        if (!t) error = "SVG picture refused";
        return t;
    }
    if (LooksLikePng(bytes)) {
        long w = 0, h = 0;
        if (!PngSize(bytes, w, h)) {
            error = "broken PNG header";
            return nullptr;
        }
        if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
            error = "PNG of " + std::to_string(w) + "x" + std::to_string(h) + " pixels is too big";
            return nullptr;
        }
    }
    // The stream's length is an int, so a longer string could not be described to SDL.
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
        error = "picture file too big";
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* s = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!s) {
        error = std::string("not a picture: ") + IMG_GetError();
        return nullptr;
    }
    auto t = FromSurface(s, pictureScale);
    if (!t) error = "picture refused";
    return t;
}

// Uploads once per renderer and returns the same texture from then on. The Texture keeps
// ownership, so callers must not destroy the result. A failed upload is not remembered and is
// tried again on the next call.
SDL_Texture* Texture::ForRenderer(SDL_Renderer* renderer) {
    if (!renderer) return nullptr;
    auto it = m_made.find(renderer);
    if (it != m_made.end()) return it->second;
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, m_surface);
    if (!t) {
        if (!m_refused) LogWarning(std::string("renderer refused a texture: ") + SDL_GetError());
        // Without this flag a texture that keeps failing would write a warning for every attempt.
        m_refused = true;
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    m_made[renderer] = t;
    return t;
}

// Call it before SDL_DestroyRenderer, which frees the renderer's textures itself and would leave
// dangling pointers in m_made; a new renderer at the same address would even find them. The pixels
// in memory stay, so another renderer can upload them again.
void Texture::ForgetRenderer(SDL_Renderer* renderer) {
    for (Texture* t : LiveTextures()) {
        auto it = t->m_made.find(renderer);
        if (it == t->m_made.end()) continue;
        SDL_DestroyTexture(it->second);
        t->m_made.erase(it);
    }
}

// A scale that was set wins. Otherwise a screen 1536 pixels high gives 2 and one of 1080 gives
// about 1.41; an unusable height counts as 1.
float Texture::DisplayScale() {
    if (g_displayScale > 0) return g_displayScale;
    float h = Host::ScreenSize().y;
    return h > 0 && std::isfinite(h) ? h / 768.0f : 1.0f;
}

void Texture::SetDisplayScale(float scale) { g_displayScale = scale > 0 && std::isfinite(scale) ? scale : 0; }

// Keep this ascending and never empty: LoadPicture takes the first scale that is big enough and
// falls back to the last.
const std::vector<float>& Texture::CookedScales() {
    static const std::vector<float> scales{1, 2};
    return scales;
}

void Texture::RegisterLoaders() {
    static bool done = false;
    if (done) return;
    // Set before the work, so a call that comes back here from within it returns at once.
    done = true;
    // scene data names sprite renderers and cameras: this brings their registrations (render.cpp)
    // into every program that reads data, the bundle packer included
    Render::Install();
    const std::vector<std::string> extensions{".png", ".svg"};
    Resources::RegisterLoader(typeid(Texture), extensions,
                              [](const std::string& path, const std::string& bytes, std::string& error) {
                                  return std::static_pointer_cast<Asset>(LoadPicture(path, bytes, error));
                              });
    // The same files can be asked for as either type. This loader decodes the picture itself and
    // wraps it in a sprite; on failure it returns null with the error LoadPicture gave.
    Resources::RegisterLoader(typeid(Sprite), extensions,
                              [](const std::string& path, const std::string& bytes, std::string& error) {
                                  auto texture = LoadPicture(path, bytes, error);
                                  if (!texture) return std::shared_ptr<Asset>();
                                  Vec2 pivot{0.5f, 0.5f};
                                  // Both defaults must be set before the sidecar is read, because
                                  // it overwrites them only when it is valid.
                                  float ppu = Sprite::kPixelsPerUnit;
                                  ReadSidecar(path, pivot, ppu);
                                  return std::static_pointer_cast<Asset>(Sprite::Whole(texture, pivot, ppu));
                              });
}

// ------------------------------------------------------------------------------------------- Sprite

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot, float ppu) {
    // The rect is in texture pixels and is cut down to the part that exists: x = -8 with width 40
    // on a 64 pixel texture becomes x = 0, width 32. When nothing is left the result is null.
    if (!texture) return nullptr;
    float x0 = std::max(0.0f, rect.x), y0 = std::max(0.0f, rect.y);
    float x1 = std::min(static_cast<float>(texture->width()), rect.x + rect.width);
    float y1 = std::min(static_cast<float>(texture->height()), rect.y + rect.height);
    if (!(x1 > x0 && y1 > y0)) {
        LogWarning("sprite rect lies outside its texture");
        return nullptr;
    }
    Rect clamped{x0, y0, x1 - x0, y1 - y0};
    if (!(clamped == rect)) LogWarning("sprite rect clamped to its texture");
    if (!(ppu > 0) || !std::isfinite(ppu)) {
        LogWarning("sprite pixels per unit must be positive; using 100");
        ppu = kPixelsPerUnit;
    }
    // Only the finite test applies to the pivot; one outside the picture is kept.
    if (!std::isfinite(pivot.x) || !std::isfinite(pivot.y)) pivot = {0.5f, 0.5f};
    auto s = std::make_shared<Sprite>();
    s->m_texture = std::move(texture);
    s->m_rect = clamped;
    s->m_pivot = pivot;
    s->m_pixelsPerUnit = ppu;
    return s;
}

std::shared_ptr<Sprite> Sprite::Whole(std::shared_ptr<Texture> texture) {
    return Whole(std::move(texture), {0.5f, 0.5f}, kPixelsPerUnit);
}

std::shared_ptr<Sprite> Sprite::Whole(std::shared_ptr<Texture> texture, Vec2 pivot, float sourcePixelsPerUnit) {
    if (!texture) return nullptr;
    Rect all{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    if (!(sourcePixelsPerUnit > 0) || !std::isfinite(sourcePixelsPerUnit)) sourcePixelsPerUnit = kPixelsPerUnit;
    // The given density counts source pixels, so it grows with the raster scale: 200 pixels at 100
    // per unit and the same art as 400 pixels at scale 2, now 200 per unit, both span 2 units.
    // This must be read before the texture is moved away below.
    float ppu = sourcePixelsPerUnit * texture->rasterScale();
    return Create(std::move(texture), all, pivot, ppu);
}

// ------------------------------------------------------------------------------------- SpriteAtlas

SpriteAtlas SpriteAtlas::Load(const std::string& folder) {
    SpriteAtlas atlas;
    std::string prefix = folder;
    while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
    prefix += "/";
    std::vector<std::string> paths;
    for (const std::string& p : Resources::AllPaths())
        if (p.size() > prefix.size() && p.compare(0, prefix.size(), prefix) == 0 &&
            p.find('/', prefix.size()) == std::string::npos)
            paths.push_back(p);
    // The order is by plain characters after the folder, so "tank10" comes before "tank2";
    // numbered frames need leading zeros to stay in sequence.
    std::sort(paths.begin(), paths.end(), [&](const std::string& a, const std::string& b) {
        return a.compare(prefix.size(), std::string::npos, b, prefix.size(), std::string::npos) < 0;
    });
    for (const std::string& p : paths) {
        std::string error;
        auto sprite = std::dynamic_pointer_cast<Sprite>(Resources::TryLoad(p, typeid(Sprite), error));
        if (sprite) atlas.m_sprites.push_back(std::move(sprite));
        else if (!error.empty()) LogWarning("atlas '" + folder + "': '" + p + "': " + error);
    }
    return atlas;
}

// Same order as the sprites themselves, so positions in both lists match.
std::vector<std::string> SpriteAtlas::names() const {
    std::vector<std::string> out;
    for (const auto& s : m_sprites) out.push_back(s->name());
    return out;
}

// Searches from the front, so the first of several equal names is found; null when there is none.
std::shared_ptr<Sprite> SpriteAtlas::Find(const std::string& name) const {
    for (const auto& s : m_sprites)
        if (s->name() == name) return s;
    return nullptr;
}

}  // namespace tt
