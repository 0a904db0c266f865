// One frame's drawing: N sprites and a big mesh through the game's renderer (sort, cull, record,
// draw the frame list) against raw SDL drawing the same sprites and triangles, both into the same
// software canvas as headless screenshots use. Prints milliseconds a frame for each and the ratio.
//
//   bench_render_frame [sprites=500] [mesh cells per side=64] [frames=60]
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/render/render.h"
#include "platform/render/texture.h"
#include "platform/core/world.h"

using namespace tt;

namespace {

constexpr int kWidth = 1024, kHeight = 768;
// 76.8 pixels a unit. The raw side scales by this number while the game side goes through its
// camera, so the two pictures match only while the camera shows 10 units of height.
constexpr float kPixelsPerUnit = kHeight / 10.0f;  // orthographic, 5 units up and down

struct Placed {
    Vec2 at;
    float size;
};

// Builds a square centred on the origin with (cells + 1)² vertices and 2 * cells² triangles: 64
// cells give 4225 and 8192. cells must be at least 1, as it is a divisor.
Mesh Grid(int cells, float side) {
    Mesh m;
    for (int y = 0; y <= cells; ++y)
        for (int x = 0; x <= cells; ++x) {
            m.vertices.push_back({-side / 2 + side * x / cells, -side / 2 + side * y / cells, 0});
            m.uv.push_back({static_cast<float>(x) / cells, static_cast<float>(y) / cells});
        }
    for (int y = 0; y < cells; ++y)
        for (int x = 0; x < cells; ++x) {
            // a is the cell's lower left corner, and a row holds cells + 1 vertices. With cells =
            // 2, cell (1, 1) has a = 4 and yields triangles 4, 5, 8 and 4, 8, 7.
            int a = y * (cells + 1) + x;
            m.triangles.insert(m.triangles.end(), {a, a + 1, a + cells + 2, a, a + cells + 2, a + cells + 1});
        }
    return m;
}

// Averages wall time over the given number of calls; the extra first call is not counted.
template <class F>
double MsPerFrame(int frames, F&& frame) {
    frame();  // warm: textures made, caches filled
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) frame();
    std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    return took.count() / frames;
}

}  // namespace

int main(int argc, char** argv) {
    int sprites = argc > 1 ? std::atoi(argv[1]) : 500;
    int cells = argc > 2 ? std::atoi(argv[2]) : 64;
    int frames = argc > 3 ? std::atoi(argv[3]) : 60;
    // atoi turns text that is not a number into 0, which is refused for cells and frames but
    // accepted as zero sprites, leaving just the mesh.
    if (sprites < 0 || cells < 1 || frames < 1) {
        std::fprintf(stderr, "usage: %s [sprites] [mesh cells per side] [frames]\n", argv[0]);
        return 2;
    }
    SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = canvas ? SDL_CreateSoftwareRenderer(canvas) : nullptr;
    if (!sdl) {
        std::fprintf(stderr, "no software canvas: %s\n", SDL_GetError());
        return 1;
    }
    auto picture = Texture::Solid(64, 64, {0.9f, 0.5f, 0.2f, 1});
    auto sprite = Sprite::Whole(picture);  // 0.64 units square
    // A fixed seed repeats the same layout on every run. The ranges keep sprites whole on the
    // canvas: 4.5 plus half of 0.64 is 4.82, inside the 5 units.
    Random::Seed(1);
    std::vector<Placed> placed;
    for (int i = 0; i < sprites; ++i) placed.push_back({{Random::Range(-6.0f, 6.0f), Random::Range(-4.5f, 4.5f)}, 0.64f});
    const Mesh grid = Grid(cells, 8);

    // --- through the game's renderer
    World::Reset();
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({0, 0, -10});
    cam->AddComponent<Camera>()->orthographic = true;
    GameObject* ground = GameObject::Create("mesh");
    auto* meshRenderer = ground->AddComponent<MeshRenderer>();
    meshRenderer->mesh = grid;
    meshRenderer->texture = picture;
    // Puts the mesh beneath the sprites, as the raw pass does by drawing it first.
    meshRenderer->sortingOrder = -1;
    for (const Placed& p : placed) {
        GameObject* o = GameObject::Create("sprite");
        o->transform().SetPosition({p.at.x, p.at.y, 0});
        o->AddComponent<SpriteRenderer>()->sprite = sprite;
    }
    World::Frame(1.0f / 60);  // every object started
    // RenderPhase must come first, since Draw reads the list it records.
    double ours = MsPerFrame(frames, [&] {
        Render::RenderPhase();
        Render::Draw(sdl, Render::frame(), kWidth, kHeight);
    });
    size_t recorded = Render::frame().quads.size();

    // --- raw SDL: the same picture copied to the same rectangles, the same triangles
    SDL_Texture* raw = picture->ForRenderer(sdl);
    std::vector<SDL_Vertex> vertices;
    for (size_t i = 0; i < grid.vertices.size(); ++i) {
        Vec3 v = grid.vertices[i];
        // Screen y grows downward, so y and the texture's v are flipped. The grid corner (-4, -4)
        // lands at pixel (204.8, 691.2).
        vertices.push_back({{kWidth / 2 + v.x * kPixelsPerUnit, kHeight / 2 - v.y * kPixelsPerUnit},
                            {255, 255, 255, 255},
                            {grid.uv[i].x, 1 - grid.uv[i].y}});
    }
    double rawMs = MsPerFrame(frames, [&] {
        SDL_SetRenderDrawColor(sdl, 48, 77, 120, 255);
        SDL_RenderClear(sdl);
        SDL_RenderGeometry(sdl, raw, vertices.data(), static_cast<int>(vertices.size()), grid.triangles.data(),
                           static_cast<int>(grid.triangles.size()));
        for (const Placed& p : placed) {
            float side = p.size * kPixelsPerUnit;
            // SDL wants the top left corner, hence half a side is taken off the centre: a sprite
            // at the origin is 49.15 pixels wide and starts at about (487.4, 359.4).
            SDL_FRect r{kWidth / 2 + p.at.x * kPixelsPerUnit - side / 2, kHeight / 2 - p.at.y * kPixelsPerUnit - side / 2,
                        side, side};
            SDL_RenderCopyF(sdl, raw, nullptr, &r);
        }
        // SDL queues draw calls; flushing makes it carry them out inside the timed frame.
        SDL_RenderFlush(sdl);
    });

    std::printf("%d sprites + a mesh of %d triangles, %d frames, %dx%d software canvas\n", sprites,
                static_cast<int>(grid.triangles.size() / 3), frames, kWidth, kHeight);
    std::printf("  game renderer: %8.3f ms a frame (%zu quads recorded)\n", ours, recorded);
    std::printf("  raw SDL:       %8.3f ms a frame\n", rawMs);
    std::printf("  ratio:         %8.2f\n", rawMs > 0 ? ours / rawMs : 0.0);
    World::Reset();
    // The texture cache lets go of the renderer while it still exists, and the canvas goes last
    // because the software renderer draws into it.
    Texture::ForgetRenderer(sdl);
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(canvas);
    return 0;
}
