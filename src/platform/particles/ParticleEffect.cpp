/*
 * Turns effect XML into emitter descriptions and samples the key lists they hold. ReadEffects
 * checks the nesting, parses the text in place, then builds each emitter with ReadArea and
 * ReadType, which fetch numbers through helpers that clamp them and supply defaults. Finished
 * emitters are gathered locally and appended to the caller's list at the end. The At methods rely
 * on the ascending times that ReadKeys keeps.
 */
#include "platform/particles/ParticleEffect.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include <rapidxml.hpp>

#include "platform/os/Path.h"
#include "platform/os/XmlDepth.h"

namespace Particles {

namespace {

using Node = rapidxml::xml_node<char>;

// Index of the last key at or before t (keys ascending), -1 before the first.
template <class Keys>
int ParticleEffectKeyBefore(const Keys& keys, float t) {
    // With times 0, 0.5 and 1, t = 0.7 gives index 1. Among equal times the last one is chosen.
    int i = -1;
    while (i + 1 < keys.count && keys.time[size_t(i + 1)] <= t) ++i;
    return i;
}

// The result points into the parsed text, so callers copy whatever they keep.
const char* Attr(const Node* node, const char* name) {
    const auto* a = node->first_attribute(name);
    return a ? a->value() : nullptr;
}

// The number at the start of the text; `fallback` when there is none or it is not finite.
float ToFloat(const char* text, float fallback) {
    if (!text) return fallback;
    char* end = nullptr;
    const float v = std::strtof(text, &end);
    // strtof accepts "inf" and "nan", hence the finite check. Trailing text is ignored: "12abc"
    // reads as 12.
    if (end == text || !std::isfinite(v)) return fallback;
    return v;
}

float ParticleEffectReadFloat(const Node* node, const char* name, float fallback, float lo, float hi) {
    return std::clamp(ToFloat(Attr(node, name), fallback), lo, hi);
}

int ParticleEffectReadInt(const Node* node, const char* name, int fallback, int lo, int hi) {
    // The clamp happens while the value is still a float, so a huge number cannot overflow the
    // int. Halves round away from zero: "2.5" becomes 3.
    return int(std::lround(ParticleEffectReadFloat(node, name, float(fallback), float(lo), float(hi))));
}

bool ParticleEffectReadBool(const Node* node, const char* name, bool fallback) {
    const char* v = Attr(node, name);
    if (!v) return fallback;
    // Only the exact text "true" counts; "1" or "True" gives false even when the fallback is true.
    return std::strcmp(v, "true") == 0;
}

// "x y" pairs such as gravity="0 300".
void ReadPair(const Node* node, const char* name, float& x, float& y) {
    const char* v = Attr(node, name);
    if (!v) return;
    char* end = nullptr;
    const float a = std::strtof(v, &end);
    // An unreadable first number leaves both outputs as they were.
    if (end == v || !std::isfinite(a)) return;
    const char* rest = end;
    const float b = std::strtof(rest, &end);
    x = std::clamp(a, -kMaxMagnitude, kMaxMagnitude);
    // A missing or unreadable second number gives 0, not the previous value: "5" sets x to 5 and y
    // to 0.
    y = (end == rest || !std::isfinite(b)) ? 0.0f : std::clamp(b, -kMaxMagnitude, kMaxMagnitude);
}

// Reads two hex digits and moves p past them: "cc" is 12 * 16 + 12 = 204, which gives 0.8. The
// terminating zero is no digit, so short text fails here instead of being read past its end.
float HexColour(const char*& p, bool& ok) {
    int v = 0;
    for (int i = 0; i < 2; ++i, ++p) {
        const int c = std::tolower(static_cast<unsigned char>(*p));
        if (c >= '0' && c <= '9')
            v = v * 16 + (c - '0');
        else if (c >= 'a' && c <= 'f')
            v = v * 16 + (c - 'a' + 10);
        else {
            ok = false;
            return 0;
        }
    }
    return float(v) / 255.0f;
}

// Key texts: "time:value" pairs separated by blanks ("0:16 0.5:32 1:8"; colours "0:#ffcc66").
// Times are clamped to 0..1; keys are kept in ascending time; a malformed pair ends the list.
template <class Keys, class ReadValue>
void ReadKeys(const Node* node, const char* name, Keys& keys, ReadValue readValue) {
    const Node* child = node->first_node(name);
    if (!child) return;
    const char* p = child->value();
    while (*p && keys.count < kMaxKeys) {
        while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
        if (!*p) break;
        char* end = nullptr;
        const float t = std::strtof(p, &end);
        if (end == p || *end != ':' || !std::isfinite(t)) break;
        p = end + 1;
        // The key is written into the first free slot but counted only after its value has been
        // read, so a refused pair leaves the list as it was.
        const int slot = keys.count;
        keys.time[size_t(slot)] = std::clamp(t, 0.0f, 1.0f);
        if (!readValue(p, slot)) break;
        // Insertion into place keeps the times ascending.
        for (int i = slot; i > 0 && keys.time[size_t(i - 1)] > keys.time[size_t(i)]; --i) {
            std::swap(keys.time[size_t(i - 1)], keys.time[size_t(i)]);
            if constexpr (std::is_same_v<Keys, KeyList>)
                std::swap(keys.value[size_t(i - 1)], keys.value[size_t(i)]);
            else
                std::swap(keys.rgb[size_t(i - 1)], keys.rgb[size_t(i)]);
        }
        ++keys.count;
    }
}

void ReadValueKeys(const Node* node, const char* name, KeyList& keys, float lo, float hi) {
    ReadKeys(node, name, keys, [&](const char*& p, int slot) {
        char* end = nullptr;
        const float v = std::strtof(p, &end);
        if (end == p || !std::isfinite(v)) return false;
        keys.value[size_t(slot)] = std::clamp(v, lo, hi);
        p = end;
        return true;
    });
}

void ReadColourKeys(const Node* node, ColorKeyList& keys) {
    ReadKeys(node, "color", keys, [&](const char*& p, int slot) {
        if (*p == '#') ++p;
        bool ok = true;
        for (int c = 0; c < 3 && ok; ++c) keys.rgb[size_t(slot)][size_t(c)] = HexColour(p, ok);
        return ok;
    });
}

// A path written in a content file stays inside the game's folder: relative, no ".." above it.
bool InsideGameFolder(const std::string& path) { return !path.empty() && Os::StaysInsideFolder(path); }

ParticleTypeDesc ReadType(const Node* node, std::string& message) {
    ParticleTypeDesc t;
    if (const char* v = Attr(node, "image")) t.image = v;
    if (const char* v = Attr(node, "file")) {
        // A refused path leaves the file name empty, but the particle type itself is still read
        // and kept.
        if (InsideGameFolder(v))
            t.file = v;
        else
            message += std::string("image file refused, it leaves the game folder: ") + v + "\n";
    }
    const char* blend = Attr(node, "blend");
    t.additive = blend && std::strcmp(blend, "add") == 0;
    t.maxAlive = ParticleEffectReadInt(node, "max", t.maxAlive, 0, kMaxAlivePerType);
    t.rate = ParticleEffectReadFloat(node, "rate", 0, 0, kMaxRate);
    // Capped by the max read just above, so that line must come first: max="10" with burst="50"
    // gives a burst of 10.
    t.burst = ParticleEffectReadInt(node, "burst", 0, 0, t.maxAlive);
    t.life = ParticleEffectReadFloat(node, "life", 1, kMinLife, kMaxLife);
    // Depends on life being read already. A life of 2 allows a variation of up to 1.99, so the
    // shortest life is still kMinLife.
    t.lifeVar = ParticleEffectReadFloat(node, "lifevar", 0, 0, t.life - kMinLife);
    t.speed = ParticleEffectReadFloat(node, "speed", 0, -kMaxMagnitude, kMaxMagnitude);
    t.speedVar = ParticleEffectReadFloat(node, "speedvar", 0, 0, kMaxMagnitude);
    t.direction = ParticleEffectReadFloat(node, "direction", 0, -kMaxMagnitude, kMaxMagnitude);
    t.spread = ParticleEffectReadFloat(node, "spread", 0, 0, 360);
    ReadPair(node, "gravity", t.gravityX, t.gravityY);
    t.angle = ParticleEffectReadFloat(node, "angle", 0, -kMaxMagnitude, kMaxMagnitude);
    t.angleVar = ParticleEffectReadFloat(node, "anglevar", 0, 0, 360);
    t.spin = ParticleEffectReadFloat(node, "spin", 0, -kMaxMagnitude, kMaxMagnitude);
    t.spinVar = ParticleEffectReadFloat(node, "spinvar", 0, 0, kMaxMagnitude);
    const char* align = Attr(node, "align");
    t.alignToMotion = align && std::strcmp(align, "motion") == 0;
    ReadValueKeys(node, "size", t.size, 0, kMaxMagnitude);
    ReadValueKeys(node, "alpha", t.alpha, 0, 1);
    ReadColourKeys(node, t.color);
    return t;
}

// Without an area element, or with a missing or unknown shape, the result stays a Point and
// particles start at the emitter's position.
EmissionArea ReadArea(const Node* emitter) {
    EmissionArea a;
    const Node* node = emitter->first_node("area");
    if (!node) return a;
    const char* shape = Attr(node, "shape");
    auto f = [&](const char* name) { return ParticleEffectReadFloat(node, name, 0, -kMaxMagnitude, kMaxMagnitude); };
    if (!shape) return a;
    if (std::strcmp(shape, "line") == 0) {
        a.shape = AreaShape::Line;
        a.x1 = f("x1"), a.y1 = f("y1"), a.x2 = f("x2"), a.y2 = f("y2");
    } else if (std::strcmp(shape, "rect") == 0) {
        a.shape = AreaShape::Rect;
        // Negative sizes are taken by their absolute value.
        a.width = std::fabs(f("width")), a.height = std::fabs(f("height"));
    } else if (std::strcmp(shape, "circle") == 0) {
        a.shape = AreaShape::Circle;
        a.radius = std::fabs(f("radius"));
    }
    return a;
}

}  // namespace

// Finds the keys on either side of t and blends them. With "0:16 0.5:32", t = 0.25 lies halfway
// between the keys and gives 24; past 0.5 the value stays 32. The fallback is used only for an
// empty list.
float KeyList::At(float t, float fallback) const {
    if (count == 0) return fallback;
    const int i = ParticleEffectKeyBefore(*this, t);
    if (i < 0) return value[0];
    if (i + 1 >= count) return value[size_t(count - 1)];
    const float t0 = time[size_t(i)], t1 = time[size_t(i + 1)];
    const float f = t1 > t0 ? (t - t0) / (t1 - t0) : 1.0f;
    return value[size_t(i)] + (value[size_t(i + 1)] - value[size_t(i)]) * f;
}

void ColorKeyList::At(float t, float out[3]) const {
    if (count == 0) {
        out[0] = out[1] = out[2] = 1.0f;
        return;
    }
    const int i = ParticleEffectKeyBefore(*this, t);
    // Before the first key or from the last one on there is no pair to blend, so the nearest key's
    // colour is returned.
    if (i < 0 || i + 1 >= count) {
        const auto& k = rgb[size_t(i < 0 ? 0 : count - 1)];
        out[0] = k[0], out[1] = k[1], out[2] = k[2];
        return;
    }
    const float t0 = time[size_t(i)], t1 = time[size_t(i + 1)];
    const float f = t1 > t0 ? (t - t0) / (t1 - t0) : 1.0f;
    for (size_t c = 0; c < 3; ++c) out[c] = rgb[size_t(i)][c] + (rgb[size_t(i + 1)][c] - rgb[size_t(i)][c]) * f;
}

bool ReadEffects(char* text, std::vector<EmitterDesc>& out, std::string& message) {
    message.clear();
    // Has to run before the parser, whose recursion it bounds and which rewrites the text.
    if (!Os::XmlDepthWithinLimit(text)) {
        message = "elements nested too deeply";
        return false;
    }
    rapidxml::xml_document<char> doc;
    try {
        // The nodes refer to the caller's buffer, so it must stay alive while they are read; the
        // strings in the descriptions are copies.
        doc.parse<0>(text);
    } catch (const rapidxml::parse_error& e) {
        message = e.what();
        return false;
    }
    const Node* root = doc.first_node("Effects");
    if (!root) {
        message = "no \"Effects\" element";
        return false;
    }
    std::vector<EmitterDesc> read;
    // The cap counts emitters that were kept, so skipped ones do not use it up.
    for (const Node* e = root->first_node("Emitter"); e && int(read.size()) < kMaxEmittersPerFile;
         e = e->next_sibling("Emitter")) {
        EmitterDesc d;
        if (const char* name = Attr(e, "name")) d.name = name;
        if (d.name.empty()) continue;
        d.duration = ParticleEffectReadFloat(e, "duration", 1, kMinDuration, kMaxDuration);
        d.looped = ParticleEffectReadBool(e, "looped", false);
        // The attribute has the opposite sense: trail="true" leaves live particles behind when the
        // emitter moves.
        d.attached = !ParticleEffectReadBool(e, "trail", false);
        d.originX = ParticleEffectReadFloat(e, "x", 0, -kMaxMagnitude, kMaxMagnitude);
        d.originY = ParticleEffectReadFloat(e, "y", 0, -kMaxMagnitude, kMaxMagnitude);
        d.area = ReadArea(e);
        for (const Node* p = e->first_node("Particles"); p && int(d.types.size()) < kMaxTypesPerEmitter;
             p = p->next_sibling("Particles"))
            d.types.push_back(ReadType(p, message));
        if (d.types.empty()) continue;
        read.push_back(std::move(d));
    }
    // The caller's list is first touched here, after the last failure return, and what it already
    // held stays in front.
    for (auto& d : read) out.push_back(std::move(d));
    return true;
}

}  // namespace Particles
