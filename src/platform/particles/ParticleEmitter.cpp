/*
 * Simulates one emitter and passes its live particles to a sink as quads. Update ages and moves
 * the particles, then Emit adds new ones through Spawn; Draw only reads the result. The types run
 * parallel to those of the description, so one index serves both. The position at the last update
 * is kept beside the current one, which lets emission spread along the path moved. An image made
 * by ChangeImage is shared by all types and handed back through the hooks.
 */
#include "platform/particles/ParticleEmitter.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/particles/ParticleManager.h"

namespace Particles {

namespace {

constexpr std::uint32_t kFixedSeed = 0x2545F491u;
constexpr float kParticleEmitterDegrees = 3.14159265358979f / 180.0f;
// A looped run shorter than a frame wraps several times per update; past this many wraps the
// rest of the update's time is dropped, so a huge step stays cheap.
constexpr int kMaxWrapsPerUpdate = 64;
constexpr int kMaxImageSide = 4096;

// Adding 0.5 rounds to the nearest byte: 0.5 becomes 128.
std::uint8_t ToByte(float v) { return std::uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

}  // namespace

Emitter::Emitter(std::shared_ptr<const EmitterDesc> desc, std::vector<ParticleImage> images,
                 std::shared_ptr<ManagerHooks> hooks)
    : desc_(std::move(desc)), hooks_(std::move(hooks)) {
    types_.resize(desc_->types.size());
    for (size_t i = 0; i < types_.size(); ++i) {
        types_[i].particles.reserve(size_t(desc_->types[i].maxAlive));
        if (i < images.size()) types_[i].image = images[i];
    }
    looped_ = desc_->looped;
    attached_ = desc_->attached;
    x_ = desc_->originX;
    y_ = desc_->originY;
    // Comes last because it copies the position and needs the types to be set up.
    Rewind();
}

Emitter::~Emitter() { ReleaseOwnedImages(); }

void Emitter::Seed() {
    // Outside random mode the fixed seed makes each run repeat the same sequence after a rewind.
    rng_ = (random_ && hooks_ && hooks_->seed) ? hooks_->seed() : kFixedSeed;
    // A xorshift state of zero would stay zero for good.
    if (rng_ == 0) rng_ = kFixedSeed;
}

float Emitter::Random01() {
    // xorshift32
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The upper 24 bits fit a float exactly, so the result reaches 0 but stays below 1.
    return float(rng_ >> 8) * (1.0f / 16777216.0f);
}

float Emitter::RandomSigned() { return Random01() * 2.0f - 1.0f; }

void Emitter::Rewind() {
    for (size_t i = 0; i < types_.size(); ++i) {
        types_[i].particles.clear();
        types_[i].pending = desc_->types[i].rate > 0 ? 1.0f : 0.0f;  // the first one comes at once
        types_[i].burstDone = false;
    }
    time_ = 0;
    emitting_ = true;
    emitFromX_ = x_;
    emitFromY_ = y_;
    Seed();
}

void Emitter::SetState(int state) {
    if (state != 0 && state != 1 && state != 3) return;
    // State 0 clears the particles and starts the run over. States 1 and 3 keep them, so going
    // from 1 to 3 and back continues where it stopped.
    if (state == 0) Rewind();
    state_ = state;
}

void Emitter::SetRandomMode(bool random) {
    random_ = random;
    Seed();
}

void Emitter::SetPosition(float x, float y) {
    // An attached emitter shifts its particles and the last emission point together, so the move
    // leaves no trail. Otherwise that point stays behind, and the next Emit spreads new particles
    // between the old place and the new one.
    if (attached_) {
        const float dx = x - x_, dy = y - y_;
        for (auto& t : types_)
            for (auto& p : t.particles) p.x += dx, p.y += dy;
        emitFromX_ += dx;
        emitFromY_ += dy;
    }
    x_ = x;
    y_ = y;
}

void Emitter::Spawn(const ParticleTypeDesc& d, TypeState& t, float px, float py) {
    if (int(t.particles.size()) >= d.maxAlive) return;
    const EmissionArea& area = desc_->area;
    switch (area.shape) {
        case AreaShape::Point:
            break;
        case AreaShape::Line: {
            const float f = Random01();
            px += (area.x1 + (area.x2 - area.x1) * f) * scale_;
            py += (area.y1 + (area.y2 - area.y1) * f) * scale_;
            break;
        }
        case AreaShape::Rect:
            px += RandomSigned() * 0.5f * area.width * scale_;
            py += RandomSigned() * 0.5f * area.height * scale_;
            break;
        case AreaShape::Circle: {
            // The square root spreads particles evenly over the disc. Without it half of them
            // would fall within half the radius, which is only a quarter of the area.
            const float r = area.radius * std::sqrt(Random01()) * scale_;
            const float a = Random01() * 360.0f * kParticleEmitterDegrees;
            px += r * std::cos(a);
            py += r * std::sin(a);
            break;
        }
    }
    // The spread is the full angle: direction 90 with spread 40 gives 70 to 110 degrees.
    const float direction = (d.direction + RandomSigned() * 0.5f * d.spread) * kParticleEmitterDegrees;
    const float speed = (d.speed + RandomSigned() * d.speedVar) * scale_;
    Particle p;
    p.x = px;
    p.y = py;
    p.vx = speed * std::cos(direction);
    p.vy = speed * std::sin(direction);
    p.age = 0;
    // The lower bound keeps the life above zero, since Draw divides by it.
    p.life = std::max(kMinLife, d.life + RandomSigned() * d.lifeVar);
    p.angle = d.angle + RandomSigned() * d.angleVar;
    p.spin = d.spin + RandomSigned() * d.spinVar;
    t.particles.push_back(p);  // within the capacity reserved at construction
}

// Needs dt above zero, which Update ensures, because positions are found by dividing by it.
void Emitter::Emit(float dt) {
    if (!emitting_) {
        if (!looped_) return;
        // Made looping after its run had ended: it runs again.
        emitting_ = true;
        time_ = 0;
        for (auto& t : types_) t.burstDone = false;
    }
    const float duration = desc_->duration;
    float consumed = 0;
    for (int wraps = 0; wraps <= kMaxWrapsPerUpdate; ++wraps) {
        // Where the emitter was at a moment of this update: trails spread along the way.
        auto at = [&](float f) {
            return std::pair<float, float>{emitFromX_ + (x_ - emitFromX_) * f, emitFromY_ + (y_ - emitFromY_) * f};
        };
        for (size_t i = 0; i < types_.size(); ++i) {
            TypeState& t = types_[i];
            if (t.burstDone) continue;
            t.burstDone = true;
            const auto [px, py] = at(consumed / dt);
            for (int k = 0; k < desc_->types[i].burst; ++k) Spawn(desc_->types[i], t, px, py);
        }
        // Advances to the end of the run or of the update, whichever comes first. With a duration
        // of 1, time_ at 0.9 and dt of 0.25, the first step is 0.1 and a looped emitter spends
        // 0.15 in its next run.
        const float step = std::min(dt - consumed, std::max(0.0f, duration - time_));
        for (size_t i = 0; i < types_.size(); ++i) {
            const ParticleTypeDesc& d = desc_->types[i];
            TypeState& t = types_[i];
            t.pending += d.rate * step;
            // Whole particles are emitted now and the fraction carries over: a rate of 30 over
            // 0.05 seconds adds 1.5, so from an empty balance one appears and 0.5 remains.
            const int n = int(t.pending);
            if (n <= 0) continue;
            t.pending -= float(n);  // particles owed while the type is full are dropped
            for (int k = 0; k < n; ++k) {
                // Spaces the particles evenly over the step, the last one at its end.
                const auto [px, py] = at((consumed + step * float(k + 1) / float(n)) / dt);
                Spawn(d, t, px, py);
            }
        }
        consumed += step;
        time_ += step;
        if (time_ < duration) break;
        if (!looped_) {
            // Live particles go on moving after this; HasEnded waits until they are gone too.
            emitting_ = false;
            break;
        }
        time_ = 0;
        for (auto& t : types_) t.burstDone = false;
        // When a run ends exactly with the update, the rearmed burst waits for the next update.
        if (consumed >= dt) break;
    }
}

void Emitter::Update(float milliseconds) {
    if (state_ != 1) return;
    const float dt = milliseconds / 1000.0f;
    // Written as a negation so that NaN is refused as well.
    if (!(dt > 0)) return;
    for (size_t i = 0; i < types_.size(); ++i) {
        const ParticleTypeDesc& d = desc_->types[i];
        const float gx = d.gravityX * scale_ * dt, gy = d.gravityY * scale_ * dt;
        auto& ps = types_[i].particles;
        for (size_t k = 0; k < ps.size();) {
            Particle& p = ps[k];
            p.age += dt;
            if (p.age >= p.life) {
                // The last particle fills the gap and the index stays put, so the moved one is
                // handled next. This avoids shifting the list but does not keep its order.
                p = ps.back();
                ps.pop_back();
                continue;
            }
            p.vx += gx;
            p.vy += gy;
            p.x += p.vx * dt;
            p.y += p.vy * dt;
            p.angle += p.spin * dt;
            ++k;
        }
    }
    // Runs after the movement, so new particles start at age 0 and are first moved by the next
    // update. The last position may be overwritten only once Emit has used it.
    Emit(dt);
    emitFromX_ = x_;
    emitFromY_ = y_;
}

int Emitter::Draw(const glm::mat4& matrix, float alphaFactor, IParticleSink& sink) const {
    // State 3 still draws: its particles stand still but remain visible.
    if (state_ == 0) return 0;
    int drawn = 0;
    ParticleQuad q;
    for (size_t i = 0; i < types_.size(); ++i) {
        const TypeState& t = types_[i];
        if (t.particles.empty()) continue;
        const ParticleTypeDesc& d = desc_->types[i];
        const ParticleImage& img = t.image;
        sink.BeginType(img, d.additive);
        q.u[0] = img.u0, q.v[0] = img.v0;
        q.u[1] = img.u1, q.v[1] = img.v0;
        q.u[2] = img.u1, q.v[2] = img.v1;
        q.u[3] = img.u0, q.v[3] = img.v1;
        for (const Particle& p : t.particles) {
            const float life = p.age / p.life;
            const float hw = d.size.At(life, 16.0f) * scale_ * 0.5f;
            const float hh = hw * img.aspect;
            float rgb[3];
            d.color.At(life, rgb);
            const float a = d.alpha.At(life, 1.0f);
            // Packed with alpha in the top byte, then red, green and blue: opaque red is
            // 0xFFFF0000.
            q.color = std::uint32_t(ToByte(a)) << 24 | std::uint32_t(ToByte(rgb[0])) << 16 |
                      std::uint32_t(ToByte(rgb[1])) << 8 | ToByte(rgb[2]);
            float c = 1, s = 0;
            if (d.alignToMotion) {
                const float len = std::sqrt(p.vx * p.vx + p.vy * p.vy);
                // The unit velocity serves directly as cosine and sine. A particle at rest has no
                // direction and is drawn unturned.
                if (len > 0) c = p.vx / len, s = p.vy / len;
            } else if (p.angle != 0) {
                c = std::cos(p.angle * kParticleEmitterDegrees);
                s = std::sin(p.angle * kParticleEmitterDegrees);
            }
            // Corners (-hw, -hh), (hw, -hh), (hw, hh), (-hw, hh), turned by the angle.
            const float ax = hw * c, ay = hw * s, bx = -hh * s, by = hh * c;
            // (ax, ay) is the turned half width and (bx, by) the turned half height. At 90 degrees
            // they are (0, hw) and (-hh, 0), so the first corner lands at (x + hh, y - hw).
            q.x[0] = p.x - ax - bx, q.y[0] = p.y - ay - by;
            q.x[1] = p.x + ax - bx, q.y[1] = p.y + ay - by;
            q.x[2] = p.x + ax + bx, q.y[2] = p.y + ay + by;
            q.x[3] = p.x - ax + bx, q.y[3] = p.y - ay + by;
            sink.DrawParticle(q, matrix, alphaFactor);
            ++drawn;
        }
    }
    return drawn;
}

bool Emitter::HasEnded() const { return !looped_ && !emitting_ && ParticleCount() == 0; }

int Emitter::ParticleCount() const {
    int n = 0;
    for (const auto& t : types_) n += int(t.particles.size());
    return n;
}

int Emitter::ParticleCount(int type) const {
    if (type < 0 || size_t(type) >= types_.size()) return 0;
    return int(types_[size_t(type)].particles.size());
}

void Emitter::ReleaseOwnedImages() {
    // Every type shows the same changed image; it is handed back once.
    for (auto& t : types_) {
        if (!t.image.owned) continue;
        if (hooks_ && hooks_->releaseImage) hooks_->releaseImage(t.image);
        break;
    }
    // Clearing the flags keeps a later call, such as the destructor's, from handing the same image
    // back twice.
    for (auto& t : types_) t.image.owned = false;
}

bool Emitter::ChangeImage(int width, int height, const std::uint8_t* pixels, int bytesPerPixel) {
    if (!hooks_ || !hooks_->makeImage || !pixels) return false;
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) return false;
    if (bytesPerPixel != 1 && bytesPerPixel != 3) return false;
    std::vector<std::uint8_t> rgba(size_t(width) * size_t(height) * 4);
    for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i) {
        std::uint8_t* out = &rgba[i * 4];
        if (bytesPerPixel == 1) {
            // A single byte per pixel is taken as alpha over white.
            out[0] = out[1] = out[2] = 255;
            out[3] = pixels[i];
        } else {
            const std::uint8_t* in = pixels + i * 3;  // B, G, R
            out[0] = in[2], out[1] = in[1], out[2] = in[0], out[3] = 255;
        }
    }
    std::optional<ParticleImage> image = hooks_->makeImage(width, height, rgba.data());
    if (!image) return false;
    // The old image goes only after the new one exists, so a failed change leaves the emitter as
    // it was.
    ReleaseOwnedImages();
    image->owned = true;
    for (auto& t : types_) t.image = *image;
    return true;
}

}  // namespace Particles
