/*
 * Diverts effect channels into a 32-bit bus and limits the sum of bus and output once per mix.
 * Install prepares the state and hooks the mixer, and Route then has to be called for each sound
 * that is to pass through the bus. During a mix CaptureChannel runs for every piece of a routed
 * channel, and MixEnded afterwards adds the output, calls Limit and empties the bus for the next
 * mix. The atomic m_Routed flags link Route with the mixer's ChannelDone callback.
 */
#include "media/EffectLimiter.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/Log.h"
#include "media/MixerLibrary.h"

namespace Core {

bool EffectLimiter::Install() {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (m_Installed || Mixer().QuerySpec(&frequency, &format, &channels) == 0) return false;
    if (format != AUDIO_S16SYS) {
        LogPrint("SOUND: the device mixes format 0x%x, not signed 16-bit: effects are mixed without the limiter\n",
                 static_cast<unsigned>(format));
        return false;
    }
    m_Channels = std::max(channels, 1);
    // At 44100 Hz this is 1 - exp(-1 / 2205), about 0.00045 of the remaining reduction per frame.
    m_Release = 1.0f - std::exp(-1.0f / (kReleaseSeconds * static_cast<float>(std::max(frequency, 1))));
    m_Gain = 1.0f;
    // One mix of 4096-frame chunks; a longer mix grows it on the audio thread.
    m_Bus.assign(static_cast<std::size_t>(4096 * m_Channels), 0);
    m_Filled.fill(0);
    // From here on the audio thread may call MixEnded, so the bus, gain and release must be ready
    // by now.
    Mixer().SetPostMix(&EffectLimiter::MixEnded, this);
    m_Installed = true;
    return true;
}

void EffectLimiter::Uninstall() {
    if (!m_Installed) return;
    Mixer().SetPostMix(nullptr, nullptr);
    for (int channel = 0; channel < kChannels; ++channel)
        if (m_Routed[static_cast<std::size_t>(channel)].load())
            Mixer().UnregisterEffect(channel, &EffectLimiter::CaptureChannel);
    // The m_Routed flags need no reset here: on unregistering, the mixer calls ChannelDone, which
    // clears them.
    m_Installed = false;
}

bool EffectLimiter::Route(int channel) {
    if (!m_Installed || channel < 0 || channel >= kChannels) return false;
    // A halt drops the channel's routing with its sound (ChannelDone clears the flag).
    if (Mixer().Playing(channel)) Mixer().HaltChannel(channel);
    std::atomic<bool>& routed = m_Routed[static_cast<std::size_t>(channel)];
    // A second registration would run CaptureChannel twice per piece: the second pass would add
    // only zeros but advance m_Filled again, shifting the pieces that follow.
    if (routed.load()) return true;  // registered for a sound that never started
    if (Mixer().RegisterEffect(channel, &EffectLimiter::CaptureChannel, &EffectLimiter::ChannelDone, this) == 0) {
        LogPrint("SOUND: channel %d cannot be routed to the limiter: %s\n", channel, Mix_GetError());
        return false;
    }
    routed.store(true);
    return true;
}

void EffectLimiter::ChannelDone(int channel, void* self) {
    if (channel < 0 || channel >= kChannels) return;
    static_cast<EffectLimiter*>(self)->m_Routed[static_cast<std::size_t>(channel)].store(false);
}

void EffectLimiter::CaptureChannel(int channel, void* stream, int bytes, void* self) {
    auto& limiter = *static_cast<EffectLimiter*>(self);
    if (channel < 0 || channel >= kChannels || bytes <= 0) return;
    auto* samples = static_cast<std::int16_t*>(stream);
    const std::size_t count = static_cast<std::size_t>(bytes) / sizeof(std::int16_t);
    // A channel's pieces of one mix lie one after another from the mix's start (a looping
    // sound comes in several pieces).
    std::size_t& filled = limiter.m_Filled[static_cast<std::size_t>(channel)];
    // Growing keeps what other channels have already added; the bus pointer is taken only
    // afterwards because a resize can move the data.
    if (limiter.m_Bus.size() < filled + count) limiter.m_Bus.resize(filled + count, 0);
    // The volume the mixer applies to this piece: channel (fades included), chunk and master.
    const Mix_Chunk* chunk = Mixer().GetChunk(channel);
    const int chunkVolume = chunk ? chunk->volume : MIX_MAX_VOLUME;
    // An argument of -1 reads a volume without changing it. Master 128, channel 64 and chunk 96
    // give 128 * 64 * 96 / 16384 = 48, and a sample of 20000 then enters the bus as 7500.
    const int volume =
        Mixer().MasterVolume(-1) * Mixer().Volume(channel, -1) * chunkVolume / (MIX_MAX_VOLUME * MIX_MAX_VOLUME);
    std::int32_t* bus = limiter.m_Bus.data() + filled;
    for (std::size_t i = 0; i < count; ++i) {
        bus[i] += static_cast<std::int32_t>(samples[i]) * volume / MIX_MAX_VOLUME;
        samples[i] = 0;
    }
    filled += count;
}

void EffectLimiter::MixEnded(void* self, std::uint8_t* stream, int bytes) {
    auto& limiter = *static_cast<EffectLimiter*>(self);
    if (bytes <= 0) return;
    auto* out = reinterpret_cast<std::int16_t*>(stream);
    const std::size_t count = static_cast<std::size_t>(bytes) / sizeof(std::int16_t);
    if (limiter.m_Bus.size() < count) limiter.m_Bus.resize(count, 0);
    std::int32_t* bus = limiter.m_Bus.data();
    for (std::size_t i = 0; i < count; ++i) bus[i] += out[i];
    Limit(bus, out, count, limiter.m_Channels, limiter.m_Gain, limiter.m_Release);
    // The whole bus is cleared, not just this mix's samples, since it may be longer than the mix;
    // leftovers would sound in the next one.
    std::fill(limiter.m_Bus.begin(), limiter.m_Bus.end(), 0);
    limiter.m_Filled.fill(0);
}

void EffectLimiter::Limit(const std::int32_t* mix, std::int16_t* out, std::size_t samples, int channels, float& gain,
                          float release) {
    const std::size_t width = static_cast<std::size_t>(std::max(channels, 1));
    for (std::size_t frame = 0; frame + width <= samples; frame += width) {
        std::int32_t peak = 0;
        // One peak for the whole frame gives its channels the same gain, which keeps the balance
        // between left and right.
        for (std::size_t c = 0; c < width; ++c) peak = std::max(peak, std::abs(mix[frame + c]));
        // A frame over the ceiling sets the gain at once; after it the gain recovers smoothly.
        const float needed = peak > kCeiling ? static_cast<float>(kCeiling) / static_cast<float>(peak) : 1.0f;
        // A peak of 64000 needs 0.5, so the gain drops to 0.5 within that frame; the next quiet
        // frame raises it by 0.5 * release.
        gain = std::min(needed, gain + (1.0f - gain) * release);
        // The recovery only approaches 1, so it is snapped there to let samples pass unscaled
        // again.
        if (gain > 0.9999f) gain = 1.0f;
        for (std::size_t c = 0; c < width; ++c) {
            const float scaled =
                gain >= 1.0f ? static_cast<float>(mix[frame + c]) : static_cast<float>(mix[frame + c]) * gain;
            const long rounded = std::lrint(scaled);
            // The clamp still matters after scaling: a peak of 32001 needs a gain of about
            // 0.99997, which the snap above turns into 1, and only the clamp brings it to 32000.
            out[frame + c] = static_cast<std::int16_t>(std::clamp<long>(rounded, -kCeiling, kCeiling));
        }
    }
}

}  // namespace Core
