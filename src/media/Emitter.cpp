/*
 * Shows one private copy of a particle effect as a control in the scene. Both constructors obtain
 * the copy through TakeCopy and then push the control's flags into it; if that fails, m_Emitter
 * stays empty, the setters do nothing and Render reports the control finished. On each visible
 * frame Render has Place carry the node's position over to the emitter, draws with the remaining
 * matrix and derives m_Finished from the number drawn.
 */
#include "media/Emitter.h"

#include <cstring>
#include <vector>

#include <glm/geometric.hpp>
#include <rapidxml.hpp>

#include "core/ResourceXml.h"
#include "core/Resources.h"
#include "core/Texture.h"
#include "media/ParticleSystem.h"

namespace {

// An attribute counts as true only when it is exactly "true"; absent, the default holds.
bool XmlFlag(Core::XmlNode* xml, const char* name, bool fallback) {
    if (!Core::XmlHasAttr(xml, name)) return fallback;
    return Core::XmlAttr(xml, name) == "true";
}

}  // namespace

std::shared_ptr<CEmitter> CEmitter::Create(const std::string& effectName) {
    return std::make_shared<CEmitter>(effectName);
}

CEmitter::CEmitter(const std::string& effectName) : CControl() {
    m_FirstPlacement = true;
    m_PositionMode = false;
    m_Looped = true;
    m_Paused = false;
    m_Random = false;
    if (!TakeCopy(effectName)) return;
    // The engine's flag is the inverse of m_PositionMode here, as it is in SetPositionMode and
    // Place.
    m_Emitter->SetPositionMode(!m_PositionMode);
    m_Emitter->SetLooped(m_Looped);
    m_Emitter->SetState(m_Paused ? 3 : 1);
    m_Emitter->SetRandomMode(m_Random);
    m_Origin = {m_Emitter->GetX(), m_Emitter->GetY()};
    SetScale({1.0f, 1.0f});
}

CEmitter::CEmitter(const std::string& name, Core::XmlNode* xml) : CControl(name, xml) {
    // With this flag false, Place leaves the position mode alone, so the one from the effect file
    // stays in force.
    m_FirstPlacement = false;
    m_PositionMode = true;
    m_Looped = XmlFlag(xml, "looped", true);
    m_Random = XmlFlag(xml, "random", true);
    m_Paused = XmlFlag(xml, "paused", false);
    if (!Core::XmlHasAttr(xml, "emitterid") || !TakeCopy(Core::XmlAttr(xml, "emitterid"))) return;
    // The flag records the engine's mode as the effect file set it.
    m_PositionMode = m_Emitter->GetPositionMode();
    m_Emitter->SetLooped(m_Looped);
    m_Emitter->SetState(m_Paused ? 3 : 1);
    m_Emitter->SetRandomMode(m_Random);
    // Must be read before Place moves the emitter, or the node's position would be counted twice
    // in later placements.
    m_Origin = {m_Emitter->GetX(), m_Emitter->GetY()};
    glm::mat4 unused;
    Place(unused);
    m_Emitter->SetScale(1.0f);
}

CEmitter::~CEmitter() {
    if (m_Emitter) Particles::Manager::DeleteCopyIfAlive(m_Handle);
}

bool CEmitter::TakeCopy(const std::string& effectName) {
    // The effect's file lies in the game's effects folder; a name that climbs out is refused.
    if (!Core::CheckContentPath("effects/", effectName + ".ptc", "emitter " + GetName())) return false;
    Particles::Manager& manager = Particles::Manager::Get();
    if (!manager.Load(effectName)) return false;
    Particles::Manager::Copy copy = manager.MakeCopy(effectName);
    m_Handle = copy.handle;
    m_Emitter = std::move(copy.emitter);
    // A copy without an emitter counts as a failure; the destructor tests m_Emitter, so the handle
    // is not used then.
    return m_Emitter != nullptr;
}

bool CEmitter::Place(glm::mat4& drawMatrix) {
    drawMatrix = GetWorldMatrix();
    // The lengths of the matrix's first two columns are the node's scale along its own axes,
    // whatever its rotation.
    const float sx = glm::length(glm::vec2(drawMatrix[0][0], drawMatrix[0][1]));
    const float sy = glm::length(glm::vec2(drawMatrix[1][0], drawMatrix[1][1]));
    // A node flattened to nothing has no place to divide back into.
    if (sx == 0.0f || sy == 0.0f) return false;
    // The first move must not drag the particles' way from where the effect began.
    if (m_FirstPlacement) m_Emitter->SetPositionMode(true);
    // The scale stays in the matrix, so the translation is divided by it first. For an unrotated
    // node at x = 200 with scale 2 and an origin of 10, the emitter goes to 110, which the matrix
    // takes to 220.
    m_Emitter->SetPosition(drawMatrix[3][0] / sx + m_Origin.x, drawMatrix[3][1] / sy + m_Origin.y);
    // The position now lives in the emitter; left in the matrix as well, it would be applied
    // twice.
    drawMatrix[3] = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    if (m_FirstPlacement) {
        // Puts back the mode that was overridden for the first move, including one chosen through
        // SetPositionMode before that.
        m_Emitter->SetPositionMode(!m_PositionMode);
        m_FirstPlacement = false;
    }
    return true;
}

void CEmitter::Render() {
    // A hidden emitter returns before m_Finished is touched and keeps its last value.
    if (!IsVisible()) return;
    if (!m_Emitter) {
        m_Finished = 1;
        return;
    }
    glm::mat4 matrix;
    if (!Place(matrix)) return;
    Core::CParticleDrawer drawer;
    const int drawn = m_Emitter->Draw(matrix, GetOpacity(), drawer);
    // A looped effect does not finish even when a frame draws nothing; one that is not looped
    // finishes on the first such frame.
    m_Finished = (drawn == 0 && !m_Looped) ? 1 : 0;
}

void CEmitter::ReceiveMessage(const Message& message) {
    CControl::ReceiveMessage(message);
    if (!m_Emitter || message.command != "pause") return;
    // Text other than "true" or "false" leaves the state as it was.
    if (message.message == "true") {
        m_Paused = true;
        m_Emitter->SetState(3);
    } else if (message.message == "false") {
        m_Paused = false;
        m_Emitter->SetState(1);
    }
}

void CEmitter::SetPositionMode(bool trail) {
    if (!m_Emitter) return;
    m_PositionMode = trail;
    m_Emitter->SetPositionMode(!trail);
}

void CEmitter::SetLooped(bool looped) {
    if (!m_Emitter) return;
    // Kept here as well because Render needs it to decide whether an empty frame means the end.
    m_Looped = looped;
    m_Emitter->SetLooped(looped);
}

void CEmitter::SetPaused(bool paused) {
    if (!m_Emitter) return;
    m_Paused = paused;
    m_Emitter->SetState(paused ? 3 : 1);
}

void CEmitter::SetRandomMode(bool random) {
    if (!m_Emitter) return;
    m_Random = random;
    m_Emitter->SetRandomMode(random);
}

void CEmitter::SetStopped(bool stopped) {
    if (!m_Emitter) return;
    m_Emitter->SetState(stopped ? 0 : 1);
}

bool CEmitter::ChangeImageFromTexture(Core::TextureSlot* slot, int bytesPerPixel, int threshold) {
    if (!m_Emitter || !slot || !slot->texture) return false;
    if (bytesPerPixel != 1 && bytesPerPixel != 3) return false;
    Texture* texture = slot->texture;
    const int width = texture->width, height = texture->height;
    if (width <= 0 || height <= 0 || texture->levelWidth < width || texture->levelHeight < height) return false;
    // A texture that is already locked is read through the existing lock and left locked; only a
    // lock taken here is released below.
    const bool lockedHere = texture->lockBits == nullptr;
    if (lockedHere) Core::LockTexture(texture, true);
    if (!texture->lockBits) return false;
    std::vector<std::uint8_t> buffer(size_t(width) * size_t(height) * size_t(bytesPerPixel));
    std::uint8_t* out = buffer.data();
    for (int y = 0; y < height; ++y) {
        // Rows are lockPitch bytes apart, which may be more than width * 4, while the output
        // buffer is packed without gaps.
        const std::uint8_t* row = texture->lockBits + size_t(y) * size_t(texture->lockPitch);
        for (int x = 0; x < width; ++x, out += bytesPerPixel) {
            const std::uint8_t* px = row + size_t(x) * 4;  // B, G, R, A
            if (px[3] < threshold) continue;               // stays 0
            if (bytesPerPixel == 3) {
                // With a threshold of 128, a pixel of alpha 100 stays 0, and one of alpha 200
                // copies its colour, or the 200 itself in the one-byte form. A threshold of 0
                // skips no pixel and writes 64 throughout, giving a uniform image.
                out[0] = threshold ? px[0] : 64;
                out[1] = threshold ? px[1] : 64;
                out[2] = threshold ? px[2] : 64;
            } else {
                out[0] = threshold ? px[3] : 64;
            }
        }
    }
    // The pixels are in the buffer by now, so the lock can go before ChangeImage runs.
    if (lockedHere) Core::UnlockTexture(texture);
    return m_Emitter->ChangeImage(width, height, buffer.data(), bytesPerPixel);
}
