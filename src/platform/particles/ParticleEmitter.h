#pragma once
// Particles::Emitter: one running copy of an effect's emitter. It emits, ages and moves its
// particles when the manager advances it, and hands each live particle as a quad (corners,
// texture coordinates, colour) to a drawing sink. Particles live in flat arrays sized once,
// when the copy is made, to each type's limit: emitting never allocates.
//
// States: 0 stopped (nothing emits or is drawn; running again starts from the beginning),
// 1 running, 3 frozen (nothing emits or ages, but it is still drawn).

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/particles/ParticleEffect.h"

namespace Particles {

// The picture of a particle type: an opaque texture handle for the drawing side, the part of
// that texture to show (texture coordinates) and the picture's height over its width.
struct ParticleImage {
    void* texture = nullptr;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    float aspect = 1;
    bool owned = false;  // made by ChangeImage: handed back to the manager's release hook
};

// One particle ready to draw: corners in the emitter's space (top-left, top-right,
// bottom-right, bottom-left), their texture coordinates and the colour as ARGB.
struct ParticleQuad {
    float x[4], y[4];
    float u[4], v[4];
    std::uint32_t color;
};

// Receives the particles of a draw: for every particle type that has any, its picture and
// blend first, then each particle with the matrix and alpha factor of the draw.
class IParticleSink {
public:
    virtual ~IParticleSink() = default;
    virtual void BeginType(const ParticleImage& image, bool additive) = 0;
    virtual void DrawParticle(const ParticleQuad& quad, const glm::mat4& matrix, float alphaFactor) = 0;
};

struct ManagerHooks;

class Emitter {
public:
    // A copy of an effect's emitter, empty, stopped at its beginning, at the effect's origin.
    Emitter(std::shared_ptr<const EmitterDesc> desc, std::vector<ParticleImage> images,
            std::shared_ptr<ManagerHooks> hooks);
    ~Emitter();
    Emitter(const Emitter&) = delete;
    Emitter& operator=(const Emitter&) = delete;

    const EmitterDesc& Desc() const { return *desc_; }

    // Advances by milliseconds: emits, ages, moves and retires particles (state 1 only).
    void Update(float milliseconds);

    // Hands every live particle to the sink; returns how many were drawn (0 when stopped).
    int Draw(const glm::mat4& matrix, float alphaFactor, IParticleSink& sink) const;

    // 0 stopped, 1 running, 3 frozen; other values are ignored. Stopping clears the particles
    // and rewinds the emitter, so the next run starts from its beginning.
    void SetState(int state);
    int GetState() const { return state_; }

    // Position mode on: moving the emitter carries its live particles with it. Off: they stay
    // where they were born, and particles emitted while it moves are spread along the way
    // it went (trails).
    void SetPositionMode(bool attached) { attached_ = attached; }
    bool GetPositionMode() const { return attached_; }
    void SetPosition(float x, float y);
    float GetX() const { return x_; }
    float GetY() const { return y_; }

    void SetLooped(bool looped) { looped_ = looped; }
    bool IsLooped() const { return looped_; }
    // On: the copy is seeded from the manager's seed source; off: a fixed seed, so every run
    // looks the same. Either way the generator is seeded again now.
    void SetRandomMode(bool random);
    bool IsRandom() const { return random_; }
    // Multiplies sizes, speeds, gravity and the emission area.
    void SetScale(float scale) { scale_ = scale; }
    float GetScale() const { return scale_; }

    // True when a run that does not loop is over and no particle is left.
    bool HasEnded() const;
    int ParticleCount() const;
    int ParticleCount(int type) const;
    // Seconds into the current run.
    float Time() const { return time_; }

    // Replaces the image of every particle type by pixels: 1 byte per pixel makes white with
    // that alpha, 3 bytes an opaque colour from bytes in B, G, R order. The manager's image
    // maker turns the pixels into a texture; false (nothing changed) without one, when it
    // fails, or for a size or byte count it does not take.
    bool ChangeImage(int width, int height, const std::uint8_t* pixels, int bytesPerPixel);
    const ParticleImage& Image(int type) const { return types_[size_t(type)].image; }

private:
    struct Particle {
        float x, y, vx, vy;
        float age, life;
        float angle, spin;  // degrees, degrees per second
    };
    struct TypeState {
        ParticleImage image;
        std::vector<Particle> particles;  // capacity = the type's limit, never grown
        float pending = 0;                // particles owed by the rate
        bool burstDone = false;
    };

    void Rewind();
    void Seed();
    float Random01();      // [0, 1)
    float RandomSigned();  // [-1, 1)
    void Spawn(const ParticleTypeDesc& d, TypeState& t, float px, float py);
    void Emit(float dt);
    void ReleaseOwnedImages();

    std::shared_ptr<const EmitterDesc> desc_;
    std::shared_ptr<ManagerHooks> hooks_;
    std::vector<TypeState> types_;
    float x_ = 0, y_ = 0;
    float emitFromX_ = 0, emitFromY_ = 0;  // where the emitter was at the last update
    float time_ = 0;
    float scale_ = 1;
    int state_ = 0;
    bool attached_ = true;
    bool looped_ = false;
    bool random_ = false;
    bool emitting_ = true;  // false once a run that does not loop is past its duration
    std::uint32_t rng_ = 1;
};

}  // namespace Particles
