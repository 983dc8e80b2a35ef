/*
 * Keeps a slot's content node and its state number together: SetContent swaps both and
 * ClearContent drops both. The state is whatever the caller passes; it is not checked against the
 * content, so a null content can carry any state.
 */
#include "minigames/glyphs/GlyphsSlot.h"
#include "app/AtlasParts.h"

void CGlyphsSlot::Setup(const glm::vec2& position, float column, float row, bool withBox) {
    m_column = column;
    m_row = row;
    m_state = 0;
    if (withBox) {
        m_box = std::make_shared<CMinigameComponent>();
        m_box->SetMinigameAtlasImageWithPivot(Parts::Minigames::kTempBox, glm::vec2(32.0f, 32.0f),
                                              Core::HTT::GeometryMask);
        m_box->SetScale(glm::vec2(0.65f, 0.65f));
        m_box->SetOpacity(0.0f);
        attach_node(m_box);
    }
    SetPosition(position);
}

void CGlyphsSlot::SetContent(const std::shared_ptr<CMinigameComponent>& content, int state) {
    m_state = state;
    // The old node must be detached before m_content is overwritten, as this pointer is what
    // identifies the child to remove.
    if (m_content) RemoveChild(m_content);
    m_content = content;
    if (m_content) attach_node(m_content);
}

void CGlyphsSlot::ClearContent() {
    if (m_content) RemoveChild(m_content);
    m_content.reset();
    m_state = 0;
}
