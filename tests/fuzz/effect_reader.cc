// Effect files: the input is read as an effect file; the first emitters it defines then run
// a few steps (stopped, running, frozen, moved as a trail) and draw into a sink that checks
// every corner is a finite number.

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/particles/ParticleEmitter.h"

namespace {

struct CheckingSink : Particles::IParticleSink {
    void BeginType(const Particles::ParticleImage&, bool) override {}
    void DrawParticle(const Particles::ParticleQuad& q, const glm::mat4&, float) override {
        for (int i = 0; i < 4; ++i)
            if (!std::isfinite(q.x[i]) || !std::isfinite(q.y[i])) std::abort();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text.push_back('\0');
    std::vector<Particles::EmitterDesc> emitters;
    std::string message;
    if (!Particles::ReadEffects(text.data(), emitters, message)) return 0;
    CheckingSink sink;
    const size_t run = emitters.size() < 3 ? emitters.size() : 3;
    for (size_t i = 0; i < run; ++i) {
        auto desc = std::make_shared<const Particles::EmitterDesc>(emitters[i]);
        Particles::Emitter e(desc, {}, nullptr);
        e.SetState(1);
        e.Update(16);
        e.SetPositionMode(false);
        e.SetPosition(100, 50);
        e.Update(250);
        e.SetState(3);
        e.Update(100);
        e.Draw(glm::mat4(1.0f), 1.0f, sink);
        e.SetState(0);
        e.SetLooped(true);
        e.SetState(1);
        e.Update(1000);
        e.Draw(glm::mat4(1.0f), 0.5f, sink);
    }
    return 0;
}
