/*
 * Keeps the plain and glowing picture of one plank place as a pair, replaced together whenever the
 * kind changes.
 */
#include "minigames/bridgebuilder/BridgeBuilderSlot.h"
#include "app/AtlasParts.h"

#include <string>

CBridgeBuilderSlot::CBridgeBuilderSlot(int column, int row) : m_column(float(column)), m_row(float(row)) {}

CBridgeBuilderSlot::~CBridgeBuilderSlot() {
    m_glow.reset();
    m_plank.reset();
}

// The new pair does not inherit position, turn or scale from the old one, so a caller that needs
// them must set them again.
void CBridgeBuilderSlot::SetPlankType(int type) {
    m_plankType = type;
    // Detached first, or the old pictures would remain children beside the new.
    if (m_plank) RemoveChild(m_plank);
    if (m_glow) RemoveChild(m_glow);
    m_plank = std::make_shared<CMinigameComponent>();
    m_plank->SetAtlasImageWithPivot(kBridgeAtlasPath, Parts::kBridgeSlot(type), {50.0f, 50.0f},
                                    Core::HTT::GeometryMask);
    attach_node(m_plank);
    m_glow = std::make_shared<CMinigameComponent>();
    m_glow->SetAtlasImageWithPivot(kBridgeAtlasPath, Parts::kBridgeSlotGlow(type), {50.0f, 50.0f},
                                   Core::HTT::GeometryMask);
    attach_node(m_glow);
    m_glow->SetOpacity(0.0f);
}

void CBridgeBuilderSlot::DrawIfVisible() {
    if (!IsVisible()) return;
    if (m_plank) m_plank->DrawIfVisible();
    if (m_glow) m_glow->DrawIfVisible();
}
