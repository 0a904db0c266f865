#pragma once
// Pictures: a Texture holds the pixels of one image, a Sprite is the part of a texture that a renderer
// draws (the whole image or a frame of a sheet), with its pivot and how many pixels make a world unit.
// Both are assets: the resource cache makes them from ".png" and ".svg" files (RegisterLoaders).
//
// Art at display scale: the build cooks every SVG under data/art/ twice, at its own size (the resource,
// data/art/Textures/x.svg → "Textures/x") and at twice that size (the cooked folder art@2x/). A load
// takes the smallest cooking that is at least the display's scale (window pixels per UI unit; 1 for
// the 1024 × 768 reference view and headless), so art is crisp on a big screen and cheap on a small
// one. An SVG read at run time is rasterised at kSvgRasterScale × the display's scale, so it stays
// crisp when the camera zooms in. Either way the sprite counts that many more pixels per unit, so its
// world size never depends on the scale it was rasterised at.
//
// A sprite's pivot and pixels per unit come from an optional sidecar beside the art source,
// data/art/Textures/x.sprite.json: {"pivot": [0.5, 0], "pixelsPerUnit": 100} (either may be left out;
// a pivot is in fractions of the picture from its bottom-left corner; pixels per unit count source
// pixels).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/data/resources.h"

struct SDL_Surface;
struct SDL_Renderer;
struct SDL_Texture;

namespace tt {

// A rectangle; in a texture its origin is the image's top-left pixel and y runs down.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const Rect&) const = default;
};

class Texture : public Asset {
 public:
    static constexpr float kSvgRasterScale = 2.0f;
    static constexpr int kMaxSide = 8192;  // bigger pictures are refused: nothing in the game needs them

    // Takes ownership of `surface` (any format; kept as RGBA, 8 bits a channel). Null for a null surface.
    static std::shared_ptr<Texture> FromSurface(SDL_Surface* surface, float rasterScale = 1);
    // A picture of one colour (the fade's white texel, test art).
    static std::shared_ptr<Texture> Solid(int width, int height, Color color);
    // Decodes PNG (or another format SDL_image reads) or SVG bytes; null with `error` filled when the
    // bytes are not a picture or it is too big. `svgScale` ≤ 0 means kSvgRasterScale; `pictureScale` is
    // the raster scale of other pictures (2 for art cooked at twice its size).
    static std::shared_ptr<Texture> Decode(const std::string& bytes, std::string& error, float svgScale = 0,
                                           float pictureScale = 1);
    ~Texture() override;

    int width() const { return m_width; }
    int height() const { return m_height; }
    // Pixels of the picture per pixel of its source art (2 for an SVG at the default scale).
    float rasterScale() const { return m_rasterScale; }
    SDL_Surface* surface() const { return m_surface; }
    // The texture for `renderer`, made on first use; null (logged once) when the renderer refuses it.
    SDL_Texture* ForRenderer(SDL_Renderer* renderer);

    // The display's scale: the game view's pixels per UI unit (its height over 768), unless set.
    static float DisplayScale();
    static void SetDisplayScale(float scale);  // 0 or less: follow the view again
    // The scales the build cooks art at, smallest first.
    static const std::vector<float>& CookedScales();

    // Drops every texture made for `renderer`: call before destroying the renderer.
    static void ForgetRenderer(SDL_Renderer* renderer);
    // Registers the ".png"/".svg" loaders for Texture and Sprite with the resource cache (idempotent).
    static void RegisterLoaders();

 private:
    Texture(SDL_Surface* surface, float rasterScale);
    SDL_Surface* m_surface = nullptr;
    int m_width = 0, m_height = 0;
    float m_rasterScale = 1;
    std::map<SDL_Renderer*, SDL_Texture*> m_made;
    bool m_refused = false;
};

class Sprite : public Asset {
 public:
    static constexpr float kPixelsPerUnit = 100;

    // `rect` in texture pixels (clamped to the texture); `pivot` in fractions of the rect from its
    // bottom-left corner. Null without a texture or for an empty rect.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = kPixelsPerUnit);
    // The whole texture, centred, at the default density scaled by the texture's raster scale.
    static std::shared_ptr<Sprite> Whole(std::shared_ptr<Texture> texture);
    // The whole texture with a pivot and the pixels per unit of its source art (scaled by the texture's
    // raster scale).
    static std::shared_ptr<Sprite> Whole(std::shared_ptr<Texture> texture, Vec2 pivot, float sourcePixelsPerUnit);

    const std::shared_ptr<Texture>& texture() const { return m_texture; }
    Rect rect() const { return m_rect; }
    Vec2 pivot() const { return m_pivot; }
    float pixelsPerUnit() const { return m_pixelsPerUnit; }
    // Size in world units at scale 1.
    Vec2 size() const { return {m_rect.width / m_pixelsPerUnit, m_rect.height / m_pixelsPerUnit}; }

 private:
    std::shared_ptr<Texture> m_texture;
    Rect m_rect;
    Vec2 m_pivot{0.5f, 0.5f};
    float m_pixelsPerUnit = kPixelsPerUnit;
};

// The sprites of one resource folder ("Textures/Wheels"), sorted by name (plain text order), as the
// frames of an animation or the pictures of a sheet. Subfolders are not included.
class SpriteAtlas {
 public:
    static SpriteAtlas Load(const std::string& folder);
    const std::vector<std::shared_ptr<Sprite>>& sprites() const { return m_sprites; }
    // The names in order ("wheel_01" ...), and a sprite by name (null if the folder has none such).
    std::vector<std::string> names() const;
    std::shared_ptr<Sprite> Find(const std::string& name) const;

 private:
    std::vector<std::shared_ptr<Sprite>> m_sprites;
};

// Pivot and pixels per unit from a sprite sidecar's text; false with `error` (naming the field) when
// the text is not such a document. Fields left out keep the values passed in.
bool ParseSpriteSidecar(const std::string& json, Vec2& pivot, float& pixelsPerUnit, std::string& error);

// The nominal size of an SVG document in CSS pixels, from its width/height (or viewBox); false when it
// has none. Exposed for the loader's tests.
bool SvgNominalSize(const std::string& svg, float& width, float& height);

}  // namespace tt
