#pragma once
// Effect descriptions: what an effect file (".ptc", XML, see docs/effects.md) says about its
// named emitters and their particle types, and the reader that turns the file's text into
// them. Effect files are outside input: every count, rate and limit is capped here, so no
// file can make the engine allocate without bound, and a number that does not read (or is
// not finite) takes the attribute's default.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Particles {

// Caps on what one file may ask for.
inline constexpr int kMaxEmittersPerFile = 256;
inline constexpr int kMaxTypesPerEmitter = 8;
inline constexpr int kMaxAlivePerType = 4096;
inline constexpr float kMaxRate = 10000.0f;  // particles per second
inline constexpr float kMaxLife = 60.0f;     // seconds
inline constexpr float kMinLife = 0.01f;
inline constexpr float kMaxDuration = 3600.0f;  // seconds
inline constexpr float kMinDuration = 0.01f;
inline constexpr float kMaxMagnitude = 100000.0f;  // sizes, speeds, distances, angles
inline constexpr int kMaxKeys = 16;

// A value over a particle's life: keys at times 0..1 (ascending), linear in between; before
// the first key the first value holds, after the last the last. Empty: the default.
struct KeyList {
    std::array<float, kMaxKeys> time{};
    std::array<float, kMaxKeys> value{};
    int count = 0;

    float At(float t, float fallback) const;
};

// The same for colours (red, green, blue in 0..1).
struct ColorKeyList {
    std::array<float, kMaxKeys> time{};
    std::array<std::array<float, 3>, kMaxKeys> rgb{};
    int count = 0;

    void At(float t, float out[3]) const;  // white when empty
};

enum class AreaShape { Point, Line, Rect, Circle };

// Where new particles appear, around the emitter's position.
struct EmissionArea {
    AreaShape shape = AreaShape::Point;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // line: from (x1, y1) to (x2, y2)
    float width = 0, height = 0;           // rect: centred on the position
    float radius = 0;                      // circle: anywhere inside
};

struct ParticleTypeDesc {
    std::string image;                 // a part of the particle atlas ("star.png"), or
    std::string file;                  // an image file of its own (a path inside the game folder)
    bool additive = false;             // blend "add"; otherwise "alpha"
    float rate = 0;                    // particles per second while the emitter emits
    int burst = 0;                     // particles at the start of every run (and every loop)
    int maxAlive = 64;                 // live particles at most; emission waits while full
    float life = 1, lifeVar = 0;       // seconds, +- variation
    float speed = 0, speedVar = 0;     // units per second
    float direction = 0, spread = 0;   // degrees (0 = right, 90 = down), total spread
    float gravityX = 0, gravityY = 0;  // units per second squared
    float angle = 0, angleVar = 0;     // start rotation, degrees
    float spin = 0, spinVar = 0;       // degrees per second
    bool alignToMotion = false;        // the image turns along the velocity (sparks)
    KeyList size;                      // units (image width); default 16
    ColorKeyList color;                // default white
    KeyList alpha;                     // 0..1; default 1
};

struct EmitterDesc {
    std::string name;
    float duration = 1;              // seconds of emission per run
    bool looped = false;             // runs again when the duration is over
    bool attached = true;            // position mode: moving the emitter carries its live particles
    float originX = 0, originY = 0;  // the emitter's position in its effect
    EmissionArea area;
    std::vector<ParticleTypeDesc> types;  // at least one
};

// Reads an effect file's text (zero-terminated; parsed in place, so it is modified).
// Emitters without a name or without a particle type are skipped. False, with `message`
// saying why, when the text does not parse or is nested too deeply; `out` then holds nothing
// new. On success `message` lists what was refused (an image file outside the game folder),
// empty when nothing was.
bool ReadEffects(char* text, std::vector<EmitterDesc>& out, std::string& message);

}  // namespace Particles
