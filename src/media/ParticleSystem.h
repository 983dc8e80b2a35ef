#pragma once
// The game's side of the particle engine (platform/particles): start-up fills the manager's
// hooks so that particle types get their pictures from the particle atlas
// "art/effects/particles_atlas.xml" (or an image file of their own), changed images become
// textures, and random copies are seeded from the game's rand(); the frame advances the
// manager; shutdown destroys it last. CParticleDrawer is the drawing adapter that puts one
// quad per particle into the render device.

#include <cstdint>

#include "core/RenderDevice.h"
#include "platform/particles/ParticleEmitter.h"

struct Texture;

namespace Core {

inline constexpr const char* kParticleAtlasPath = "art/effects/particles_atlas.xml";

// Creates the manager and fills its hooks; emitters loaded from now on play once unless their
// owner says otherwise, and keep their file's position mode. Every copy is stopped.
void InitParticleSystem();
// Advances every running copy (the frame calls it between the layers and the sound).
void UpdateParticleSystem(float milliseconds);
// Destroys the manager with every emitter and copy. Runs after the render device is gone:
// nothing here draws or releases textures (the device has released them all).
void ShutdownParticleSystem();

// Draws a particle of the particle atlas, coloured and half transparent and opaque white, in
// each of the particles' blend modes at the open target's corner: for drawing states made ahead
// (MakeDrawingStatesAhead), so that the first effect of a screen finds the driver's code for
// its particles made. Loads the atlas when it is not.
void DrawParticleStatesAhead();

// Hands particles to the render device: one indexed quad per particle, with the texture of
// the particle type's picture and blend 3 (additive) or 1 (alpha). Consecutive particles
// that share texture and blend land in the same batch. A picture without a texture draws
// nothing.
class CParticleDrawer : public Particles::IParticleSink {
public:
    // The blend mode for a type's intensity: 3 when additive, 1 otherwise.
    static int Intensity(bool additive) { return additive ? BlendAdd : BlendAlpha; }

    void BeginType(const Particles::ParticleImage& image, bool additive) override;
    // Each corner goes through the matrix (x' = m00 x + m10 y + m30, y' = m01 x + m11 y + m31);
    // every vertex takes the particle's colour with its alpha scaled by the factor.
    void DrawParticle(const Particles::ParticleQuad& quad, const glm::mat4& matrix, float alphaFactor) override;

private:
    Texture* texture_ = nullptr;
    int blend_ = BlendAlpha;
};

}  // namespace Core
