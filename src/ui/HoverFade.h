#pragma once

#include <optional>

namespace Core {

// Timing of a panel shown while the pointer hovers something: entering waits a short delay
// and then fades in; leaving fades out from wherever the fade-in had got to, so a panel left
// before it was fully shown never flashes.
struct CHoverFade {
    explicit CHoverFade(float fadeTime) : fadeTime(fadeTime) {}

    void Enter(float delay) {
        showDelay = delay;
        fade = -1.0f;
    }
    void Leave(float currentOpacity) {
        showDelay = -1.0f;
        fade = 0.0f;
        fadeOutFrom = currentOpacity;
    }

    // Advances the timers. Returns the opacity to show while a fade runs, nothing otherwise;
    // `delayEnded` is set on the step at which the delay runs out (the fade starts next step).
    std::optional<float> Advance(float dt, bool hovered, bool& delayEnded) {
        delayEnded = false;
        if (showDelay > 0.0f) {
            showDelay -= dt;
            if (showDelay <= 0.0f) {
                showDelay = -1.0f;
                fade = 0.0f;
                delayEnded = true;
            }
            return std::nullopt;
        }
        if (fade < 0.0f) return std::nullopt;
        fade += dt;
        float t = fade / fadeTime;
        if (fade >= fadeTime) {
            t = 1.0f;
            fade = -1.0f;
        }
        return hovered ? t : fadeOutFrom * (1.0f - t);
    }

    float showDelay = -1.0f;  // above 0 while waiting to show
    float fade = -1.0f;       // 0 or more while a fade runs
    float fadeTime;
    float fadeOutFrom = 1.0f;
};

}  // namespace Core
