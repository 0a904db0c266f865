#pragma once
// Pictures: a Texture holds the pixels of one image, a Sprite is the part of a texture that a renderer
// draws (the whole image or a frame of a sheet), with its pivot and how many pixels make a world unit.
// Both are assets: the resource cache makes them from ".png" and ".svg" files (RegisterLoaders).
// An SVG is rasterised at kSvgRasterScale × its own size so it stays crisp when the camera zooms in; the
// sprite made from it counts that many more pixels per unit, so its world size does not change.
#include <map>
#include <memory>
#include <string>

#include "platform/math.h"
#include "platform/resources.h"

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
    // bytes are not a picture or it is too big. `svgScale` ≤ 0 means kSvgRasterScale.
    static std::shared_ptr<Texture> Decode(const std::string& bytes, std::string& error, float svgScale = 0);
    ~Texture() override;

    int width() const { return m_width; }
    int height() const { return m_height; }
    // Pixels of the picture per pixel of its source art (2 for an SVG at the default scale).
    float rasterScale() const { return m_rasterScale; }
    SDL_Surface* surface() const { return m_surface; }
    // The texture for `renderer`, made on first use; null (logged once) when the renderer refuses it.
    SDL_Texture* ForRenderer(SDL_Renderer* renderer);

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

// The nominal size of an SVG document in CSS pixels, from its width/height (or viewBox); false when it
// has none. Exposed for the loader's tests.
bool SvgNominalSize(const std::string& svg, float& width, float& height);

}  // namespace tt
