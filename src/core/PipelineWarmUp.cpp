#include "core/PipelineWarmUp.h"

#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <vector>

#include <glm/vec2.hpp>

#include "core/RenderDevice.h"
#include "core/Texture.h"

namespace Core {
namespace warmup {
namespace {

constexpr std::uint8_t kPlain = 1, kTinted = 2;
constexpr std::uint32_t kTintColour = 0x80FFC080u;

constexpr std::uint16_t BlendSet(std::initializer_list<int> modes) {
    std::uint16_t mask = 0;
    for (const int mode : modes) mask = std::uint16_t(mask | 1u << mode);
    return mask;
}

// The pictures drawn: the device's samples (StatesAheadSampleTextures: white, grey and
// coloured, each 4 by 4 and 3 by 5), a coloured one of 3 by 4 and an opaque one (made for the
// warm-up), and none. The device stores a picture with the fewest channels that hold it (white:
// its alpha; grey: two; coloured: four); a side of a power of two or not is part of the
// sampler's state; an opaque picture under plain white is copied (a program of its own,
// blending off).
struct ExtraSample {
    int width, height;
    bool opaque;
};
constexpr ExtraSample kExtraSamples[] = {{3, 4, false}, {3, 5, true}};

// The states each picture is drawn in, in the order above.
struct SpriteStates {
    std::uint8_t tints;         // kPlain, kTinted: under plain white (the white program) or a tint
    std::uint16_t blends;       // the blend modes drawn off the pixel grid (scaled, moved, turned)
    std::uint16_t texelBlends;  // the blend modes drawn texel on pixel, on the window
};

// Only the kinds of picture the game's art has, in the states its sprites take. The layers'
// sprites blend or add (their data's "alpha" and "add", the particles' two modes); added
// colour is the blend of alpha to the driver (free once that is made). Premultiplied are
// only a window-sized picture put on the window (a layer picture, the level's picture), texel
// on pixel, from a render target of four channels. Every sprite can fade, so each is drawn
// plain and tinted. White pictures: the fonts' pages (sides not of powers of two) and the
// particles and white hole (of powers of two). Grey: pictures of both kinds (the shade of a
// menu: powers of two). Coloured: sides of no power of two (the atlases, the backgrounds),
// or a width of none and a height of a power of two (a goal line, a name's field, a layer
// picture at some window sizes); coloured pictures with sides of powers of two are the
// board's (its own warm-up) and a puzzle editor's.
constexpr std::uint16_t kSpriteBlends = BlendSet({BlendAlpha, BlendAddColor, BlendAdd});
constexpr std::uint16_t kTexelBlends = BlendSet({BlendAlpha, BlendAdd});
constexpr std::uint16_t kPictureBlends = BlendSet({BlendAlpha, BlendAdd, BlendPremultiplied});

constexpr SpriteStates kSprites[] = {
    {kPlain | kTinted, kSpriteBlends, kTexelBlends},           // white 4 x 4
    {kPlain | kTinted, kSpriteBlends, kTexelBlends},           // white 3 x 5
    {kPlain | kTinted, kSpriteBlends, kTexelBlends},           // grey 4 x 4
    {kPlain | kTinted, kSpriteBlends, kTexelBlends},           // grey 3 x 5
    {0, 0, 0},                                                 // coloured 4 x 4
    {kPlain | kTinted, kSpriteBlends, kPictureBlends},         // coloured 3 x 5
    {kPlain | kTinted, kSpriteBlends, kPictureBlends},         // coloured 3 x 4
    {kPlain, BlendSet({BlendAlpha}), BlendSet({BlendAlpha})},  // opaque 3 x 5: copied
    {kPlain | kTinted, kSpriteBlends, 0},                      // none (shades, boxes)
};

// The device's samples come first, the picture-less sprite last.
constexpr std::size_t kDeviceSamples = 6;
constexpr std::size_t kNoPicture = kDeviceSamples + std::size(kExtraSamples);
static_assert(std::size(kSprites) == kNoPicture + 1);

Texture* MakeExtra(const ExtraSample& extra) {
    std::vector<std::uint8_t> rgba(std::size_t(extra.width * extra.height) * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = 200, rgba[i + 1] = 120, rgba[i + 2] = 40;
        rgba[i + 3] = extra.opaque ? 255 : std::uint8_t(i * 13);
    }
    return CreateTexture(extra.width, extra.height, rgba.data());
}

// Each sprite's quads off the pixel grid, on the current target.
void DrawOffGrid(const std::vector<Texture*>& samples) {
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const SpriteStates& sprite = kSprites[i];
        if (!samples[i] && i != kNoPicture) continue;
        SetTexture(samples[i]);
        for (const std::uint8_t tint : {kPlain, kTinted}) {
            if (!(sprite.tints & tint)) continue;
            for (int blend = 0; blend < 16; ++blend) {
                if (!(sprite.blends & 1u << blend)) continue;
                SetBlendMode(blend);
                DrawStatesAheadQuad(tint == kPlain ? 0xFFFFFFFFu : kTintColour, 1.0f);
            }
        }
    }
}

// Each picture placed texel on pixel on the window: the quad's edges half a pixel out from
// the centres of the pixels it covers, in the layout's units.
void DrawTexelOnPixel(const std::vector<Texture*>& samples) {
    const WindowPixels pixels = GetWindowPixels();
    const auto unit = [&](float x, float y) { return (glm::vec2(x, y) - pixels.origin) / pixels.scale; };
    static constexpr std::uint16_t kQuad[6] = {0, 1, 2, 0, 2, 3};
    for (std::size_t i = 0; i < samples.size(); ++i) {
        Texture* texture = samples[i];
        if (!texture || !kSprites[i].texelBlends) continue;
        const glm::vec2 a = unit(9.5f, 9.5f);
        const glm::vec2 b = unit(9.5f + float(texture->width), 9.5f + float(texture->height));
        const BatchVertex v[4] = {{a.x, a.y, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
                                  {b.x, a.y, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
                                  {b.x, b.y, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
                                  {a.x, b.y, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f}};
        SetTexture(texture);
        for (int blend = 0; blend < 16; ++blend) {
            if (!(kSprites[i].texelBlends & 1u << blend)) continue;
            SetBlendMode(blend);
            DrawPrimitives(v, 4, kQuad, 6, PrimIndexedTriangleList);
        }
    }
}

}  // namespace
}  // namespace warmup

void WarmUpPipeline(Texture* target) {
    using namespace warmup;
    std::vector<Texture*> made;
    for (const ExtraSample& extra : kExtraSamples) made.push_back(MakeExtra(extra));
    std::vector<Texture*> samples = StatesAheadSampleTextures();
    samples.resize(kDeviceSamples, nullptr);
    samples.insert(samples.end(), made.begin(), made.end());
    samples.push_back(nullptr);
    Texture* own = target ? nullptr : CreateRenderTarget(8, 8);
    MakeDrawingStatesAhead(
        [&] {
            const glm::mat4 view = GetViewTransform();
            SetViewTransform(glm::mat4(1.0f));
            if (!target) {
                DrawOffGrid(samples);
                DrawTexelOnPixel(samples);
            }
            if (Texture* into = target ? target : own)
                RenderInto(into, [&] {
                    ClearRender(0, 0, 0, 0);
                    DrawOffGrid(samples);
                });
            SetBlendMode(BlendAlpha);
            SetTexture(nullptr);
            SetViewTransform(view);
        },
        false);
    if (own) DestroyRenderTarget(own);
    for (Texture* texture : made)
        if (texture) DestroyTexture(texture);
}

}  // namespace Core
