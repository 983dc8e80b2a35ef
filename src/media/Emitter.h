#pragma once
// CEmitter: a control that shows one particle effect at its place in the scene tree. Code
// makes it with CEmitter::Create (effect name); layer files with the type "Emitter":
//
//   <Emitter name="sparkle" emitterid="ButtonSparkle" looped="true" paused="false" random="true">
//     <position x="100" y="40"/>
//   </Emitter>
//
// "looped", "random" and "paused" count as true only when exactly "true"; absent, "looped"
// and "random" are true and "paused" false. Without "emitterid", or when no effect file
// knows the name, the node has no emitter: it draws nothing, ignores "pause" and the setters,
// and reports finished.
//
// The node owns a running copy of the effect's emitter; the particle manager advances it
// every frame, so Update does nothing here (and children of an emitter are not updated).
// Before each draw the emitter is placed at the node: its position is the world translation
// divided by the world scale plus the effect's origin, and the particles are drawn with the
// world matrix less its translation, at the node's own opacity.
//
// Messages: the control base's four, then "pause" with "true" (freeze, still drawn) or
// "false" (run); any other argument changes nothing.

#include <memory>
#include <string>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "platform/particles/ParticleManager.h"
#include "ui/Control.h"

namespace Core {
struct TextureSlot;
}

class CEmitter : public Core::CControl {
public:
    // A node for the effect of that name, never null: position mode off (the emitter carries
    // its particles), looped, running, random mode off, scale (1, 1); the first placement
    // moves the emitter without dragging a trail from where the effect began.
    static std::shared_ptr<CEmitter> Create(const std::string& effectName);

    // As Create, for code that holds the node itself.
    explicit CEmitter(const std::string& effectName);
    // From a layer file's element (the factory's constructor step).
    CEmitter(const std::string& name, Core::XmlNode* xml);
    ~CEmitter() override;

    void Render() override;
    void Update(float dt) override {}
    void ReceiveMessage(const Message& message) override;

    // True for a trail: the engine's position mode becomes the negation (off: particles stay
    // where they were born).
    void SetPositionMode(bool trail);
    void SetLooped(bool looped);
    // True freezes the effect where it stands (still drawn), false runs it.
    void SetPaused(bool paused);
    void SetRandomMode(bool random);
    // True stops the effect (nothing drawn; it starts from its beginning when run again),
    // false runs it. No flag of the node changes.
    void SetStopped(bool stopped);

    // Set by each render: a non-looping effect that drew nothing (or a node without emitter).
    bool IsFinished() const { return m_Finished != 0; }

    // Replaces the image of every particle type by the texture's pixels, walking the
    // texture's size: bytes per pixel 1 gives white with the pixel's alpha, 3 the pixel's
    // colour; a pixel whose alpha is below the threshold becomes 0, and threshold 0 makes
    // every pixel a flat 64. False, with nothing changed, without emitter, for a texture
    // without pixels (or whose stored image is smaller than its size) and for other byte
    // counts.
    bool ChangeImageFromTexture(Core::TextureSlot* slot, int bytesPerPixel, int threshold);

    // ---- inspection ----
    Particles::Emitter* GetEmitter() const { return m_Emitter.get(); }
    bool GetPositionMode() const { return m_PositionMode; }
    bool IsLooped() const { return m_Looped; }
    bool IsPaused() const { return m_Paused; }
    bool IsRandom() const { return m_Random; }
    const glm::vec2& GetEffectOrigin() const { return m_Origin; }

private:
    // Finds the effect (loading its file when needed) and takes a copy; false when unknown.
    bool TakeCopy(const std::string& effectName);
    // Places the emitter at the node and gives the matrix to draw with. False (nothing
    // placed) when the world scale is 0 on an axis.
    bool Place(glm::mat4& drawMatrix);

    bool m_FirstPlacement = false;
    glm::vec2 m_Origin{0.0f, 0.0f};
    Particles::Manager::Handle m_Handle = 0;
    std::shared_ptr<Particles::Emitter> m_Emitter;
    bool m_PositionMode = false;
    bool m_Looped = true;
    bool m_Paused = false;
    bool m_Random = false;
    int m_Finished = 0;
};
