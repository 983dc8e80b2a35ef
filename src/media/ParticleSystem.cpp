/*
 * Connects the particle engine to the game's textures, random numbers, log and render device.
 * InitParticleSystem installs the hooks through which the manager obtains and releases pictures,
 * and UpdateParticleSystem advances it. Pictures carry a TextureSlot pointer, not a texture, so
 * CParticleDrawer looks the texture up in BeginType and then turns each particle into a batched
 * quad. Textures of changed images sit in cells kept here, which outlive the manager and are
 * recycled.
 */
#include "media/ParticleSystem.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <vector>

#include "core/Atlas.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/Texture.h"
#include "core/TextureRegistry.h"
#include "platform/particles/ParticleManager.h"

namespace Core {

namespace {

// Cells for the textures of changed images (a particle picture holds a cell, as geometries
// do); a released cell is used again.
struct ChangedImageCells {
    // Images keep raw pointers to these cells, and growing a deque at its end leaves existing
    // elements where they are; a vector would move them.
    std::deque<TextureSlot> cells;  // addresses stay put
    std::vector<TextureSlot*> free;
};

ChangedImageCells& Cells() {
    static ChangedImageCells cells;
    return cells;
}

Particles::ParticleImage WholeTexture(TextureSlot* slot) {
    Particles::ParticleImage image;
    image.texture = slot;
    const Texture* t = slot->texture;
    // The picture may fill only part of its texture level, so the far edge stops at the used
    // share: a 100x50 picture on a 128x64 level gives u1 = v1 = 0.78125 and aspect 0.5.
    if (t && t->levelWidth > 0 && t->levelHeight > 0) {
        image.u1 = float(t->width) / float(t->levelWidth);
        image.v1 = float(t->height) / float(t->levelHeight);
        image.aspect = t->width > 0 ? float(t->height) / float(t->width) : 1.0f;
    }
    return image;
}

// The picture of a particle type: a part of the particle atlas, or an image file.
Particles::ParticleImage BindImage(const Particles::ParticleTypeDesc& type) {
    // A file of its own wins over an atlas part name; a type with neither gets an empty image,
    // which draws nothing.
    if (!type.file.empty()) return WholeTexture(GetTextureByPath(type.file, true));
    if (type.image.empty()) return {};
    if (!IsAtlasLoaded(kParticleAtlasPath)) load_atlas(kParticleAtlasPath);
    Atlas* atlas = IsAtlasLoaded(kParticleAtlasPath) ? get_atlas(kParticleAtlasPath) : nullptr;
    if (!atlas) return {};
    if (!atlas->texture) atlas->load();
    const TexturePart* part = atlas->get_part(type.image);
    if (!part) {
        LogFault("Can't find particle image %s in %s\n", type.image.c_str(), kParticleAtlasPath);
        return {};
    }
    // Part coordinates are divided by the real texture level size when known, else by the size the
    // atlas states. On a 256-wide level, a part at x 64 with width 32 spans u 0.25 to 0.375.
    const Texture* t = atlas->texture ? atlas->texture->texture : nullptr;
    const float w = float(t && t->levelWidth > 0 ? t->levelWidth : atlas->width);
    const float h = float(t && t->levelHeight > 0 ? t->levelHeight : atlas->height);
    Particles::ParticleImage image;
    image.texture = atlas->texture;
    if (w > 0 && h > 0) {
        image.u0 = float(part->x) / w;
        image.v0 = float(part->y) / h;
        image.u1 = float(part->x + part->w) / w;
        image.v1 = float(part->y + part->h) / h;
    }
    image.aspect = part->w > 0 ? float(part->h) / float(part->w) : 1.0f;
    return image;
}

std::optional<Particles::ParticleImage> MakeImage(int width, int height, const std::uint8_t* rgba) {
    Texture* texture = CreateTexture(width, height);
    // Leaving before a cell is taken means a failed creation uses up no cell.
    if (!texture) return std::nullopt;
    UploadTexturePixels(texture, 0, 0, width, height, rgba);
    ChangedImageCells& cells = Cells();
    TextureSlot* slot = nullptr;
    if (!cells.free.empty()) {
        slot = cells.free.back();
        cells.free.pop_back();
    } else {
        slot = &cells.cells.emplace_back();
    }
    slot->texture = texture;
    return WholeTexture(slot);
}

// Only for images from MakeImage: it destroys the texture and offers the slot for reuse, which
// would break an atlas or file slot that others share.
void ReleaseImage(const Particles::ParticleImage& image) {
    auto* slot = static_cast<TextureSlot*>(image.texture);
    if (!slot) return;
    if (slot->texture) DestroyTexture(slot->texture);
    slot->texture = nullptr;
    Cells().free.push_back(slot);
}

// Two triangles sharing the diagonal 0-2, so the corners must run in order around the quad.
constexpr std::uint16_t kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

}  // namespace

void InitParticleSystem() {
    Particles::Manager& manager = Particles::Manager::Get();
    Particles::ManagerHooks& hooks = manager.Hooks();
    hooks.bindImage = &BindImage;
    hooks.makeImage = &MakeImage;
    hooks.releaseImage = &ReleaseImage;
    // Each seed takes two draws from the game's sequence, and the final | 1 keeps it from being
    // zero: draws 3 and 4 give 98304 ^ 4 = 98308, then 98309.
    hooks.seed = [] { return (std::uint32_t(Rand()) << 15 ^ std::uint32_t(Rand())) | 1u; };
    hooks.report = [](const std::string& line) { LogFault("%s\n", line.c_str()); };
    // Loaded emitters play once (their owners choose looping) and keep their file's
    // position mode.
    manager.SetLoadModes({0, 2});
    manager.StopAll();
}

void UpdateParticleSystem(float milliseconds) {
    if (Particles::Manager::Exists()) Particles::Manager::Get().Update(milliseconds);
}

void ShutdownParticleSystem() {
    // The device has released every texture: the changed-image cells only forget theirs.
    Particles::Manager::Destroy();
    ChangedImageCells& cells = Cells();
    // The list is rebuilt from nothing because cells released earlier are already on it; listed
    // twice, one cell would later serve two images.
    cells.free.clear();
    for (TextureSlot& slot : cells.cells) {
        slot.texture = nullptr;
        cells.free.push_back(&slot);
    }
}

void DrawParticleStatesAhead() {
    if (!IsAtlasLoaded(kParticleAtlasPath)) load_atlas(kParticleAtlasPath);
    Atlas* atlas = IsAtlasLoaded(kParticleAtlasPath) ? get_atlas(kParticleAtlasPath) : nullptr;
    if (!atlas) return;
    if (!atlas->texture) atlas->load();
    Texture* texture = atlas->texture ? atlas->texture->texture : nullptr;
    if (!texture) return;
    SetTexture(texture);
    // Scaled and off the pixel grid, as particles lie: filtered, coloured and half transparent,
    // or opaque white (other states of the driver's).
    for (const std::uint32_t color : {0x80FFC080u, 0xFFFFFFFFu}) {
        for (const bool additive : {false, true}) {
            Core::SetBlendMode(CParticleDrawer::Intensity(additive));
            DrawStatesAheadQuad(color, 0.5f);
        }
    }
    // Leaves alpha blending and no texture set, so the last additive state does not carry over to
    // later drawing.
    Core::SetBlendMode(BlendAlpha);
    SetTexture(nullptr);
}

void CParticleDrawer::BeginType(const Particles::ParticleImage& image, bool additive) {
    const auto* slot = static_cast<const TextureSlot*>(image.texture);
    texture_ = slot ? slot->texture : nullptr;
    blend_ = Intensity(additive);
}

void CParticleDrawer::DrawParticle(const Particles::ParticleQuad& quad, const glm::mat4& m, float alphaFactor) {
    if (!texture_) return;
    // Clamped before it is shifted into the top byte, so a factor above 1 cannot overflow it;
    // alpha 128 with factor 0.5 gives 64.
    const std::uint32_t alpha = std::uint32_t(std::clamp(float(quad.color >> 24) * alphaFactor, 0.0f, 255.0f));
    const std::uint32_t color = (quad.color & 0x00FFFFFFu) | alpha << 24;
    BatchVertex v[4];
    for (int i = 0; i < 4; ++i) {
        const float x = quad.x[i], y = quad.y[i];
        v[i] = {m[0][0] * x + m[1][0] * y + m[3][0],
                m[0][1] * x + m[1][1] * y + m[3][1],
                0.0f,
                color,
                quad.u[i],
                quad.v[i]};
    }
    SetTexture(texture_);
    SetBlendMode(blend_);
    DrawPrimitives(v, 4, kQuadIndices, 6, PrimIndexedTriangleList);
}

}  // namespace Core
