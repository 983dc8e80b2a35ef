#pragma once
// Core::EffectLimiter: the effects' bus and a limiter at the end of the mix, so that however
// many effects start together the output never reaches full scale.
//
// The mixer adds each channel into the output with saturation, so a sum of loud effects is
// clipped before anything after the mix could see it. A routed channel therefore does not
// reach the output itself: its effect (registered on the channel) adds its samples, at the
// volume the mixer would have used, into a 32-bit bus and hands the mixer silence. After the
// mix, the output (music, voice and ambient channels) and the bus are summed at full
// precision and brought under the ceiling: a frame above it lowers the gain at once, and the
// gain comes back to one over a few tens of milliseconds. Below the ceiling the mix passes
// unchanged.
//
// Signed 16-bit output only; with another device format nothing is installed and the
// channels mix as the mixer does.

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace Core {

class EffectLimiter {
public:
    // The output's largest magnitude, below the 16-bit full scale.
    static constexpr int kCeiling = 32000;
    // How long the gain takes to come back (to 1/e of its reduction) after a peak.
    static constexpr float kReleaseSeconds = 0.05f;
    static constexpr int kChannels = 64;

    EffectLimiter() = default;
    EffectLimiter(const EffectLimiter&) = delete;
    EffectLimiter& operator=(const EffectLimiter&) = delete;

    // On the open mixer: takes the device's rate and layout and hooks the end of the mix.
    // False (and nothing hooked) when the device does not mix signed 16-bit samples in the
    // machine's order.
    bool Install();
    // Unhooks the end of the mix and every channel's routing; before the mixer closes.
    void Uninstall();
    bool IsInstalled() const { return m_Installed; }

    // Routes the next sound of mixer channel `channel` through the bus: call just before the
    // sound starts. A channel that still plays is halted first (starting a sound over it
    // would drop the routing with the old sound). False when the mixer refused the routing.
    bool Route(int channel);

    // The limiter alone, in place: `mix` holds whole frames of `channels` samples (the output
    // and the bus summed); each becomes a sample no larger than the ceiling. `gain` is carried
    // from one call to the next (1 at rest); `release` is the part of the remaining reduction
    // given back per frame.
    static void Limit(const std::int32_t* mix, std::int16_t* out, std::size_t samples, int channels, float& gain,
                      float release);

private:
    static void CaptureChannel(int channel, void* stream, int bytes, void* self);
    static void ChannelDone(int channel, void* self);
    static void MixEnded(void* self, std::uint8_t* stream, int bytes);

    int m_Channels = 2;
    float m_Release = 0.0f;
    bool m_Installed = false;
    // Audio thread only: the bus of this mix and how far each channel has filled it.
    std::vector<std::int32_t> m_Bus;
    std::array<std::size_t, kChannels> m_Filled{};
    float m_Gain = 1.0f;
    // Set when a routing is registered, cleared by the mixer when it drops it (the channel
    // finished or was halted).
    std::array<std::atomic<bool>, kChannels> m_Routed{};
};

}  // namespace Core
