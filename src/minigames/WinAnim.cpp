#include "minigames/WinAnim.h"

#include "core/Font.h"
#include "core/FontList.h"
#include "core/Geometry.h"
#include "core/RenderDevice.h"
#include "core/Texture.h"
#include "core/TextureRegistry.h"
#include "core/Tween.h"
#include "media/GameSound.h"
#include "media/SoundNames.h"
#include "media/TextDatabase.h"
#include "ui/Text.h"

namespace {

constexpr const char* kCaptionFont = "BmLinuxBiolinumG";

}  // namespace

CWinAnim::CWinAnim() = default;

CWinAnim::~CWinAnim() {
    // Running tweens hold the caption; they go before the pieces.
    ClearActions();
}

void CWinAnim::Build() {
    m_caption = std::make_shared<CMinigameComponent>();
    attach_node(m_caption);
    m_label = std::make_shared<Core::CText>();
    m_label->SetText(Core::GetTextById(L"UI.WinMinigame"));
    const std::shared_ptr<Core::Font> font = get_font(kCaptionFont);
    m_label->SetFont(font);
    if (Core::Geometry* g = m_label->GetGeometry()) g->set_htt(Core::HTT::None);
    m_caption->attach_node(m_label);
    m_caption->SetOpacity(0.0f);
}

void CWinAnim::MakePageAhead() {
    // The caption first shows when a puzzle ends, and its font's page is a large picture: it is
    // made on workers while the puzzle is played, so that the frame of the win neither decodes
    // nor stores it (200 to 400 ms to decode it there in the measured runs); not before a
    // puzzle opens (its pixels would be held through the title), and given back when the
    // puzzle's screen goes.
    const std::shared_ptr<Core::Font> font = m_label ? m_label->GetFont() : nullptr;
    Texture* page = font && font->GetTexture() ? font->GetTexture()->texture : nullptr;
    if (!page) return;
    Core::MakeTextureAhead(page);
    m_layoutAhead = true;
}

void CWinAnim::ReleasePage() {
    m_layoutAhead = false;
    const std::shared_ptr<Core::Font> font = m_label ? m_label->GetFont() : nullptr;
    // Not while the caption shows it.
    if (!font || !m_caption || m_caption->GetOpacity() > 0.0f) return;
    Core::UnmakeTexture(font->GetTexture());
}

void CWinAnim::PlayEffect(const std::string& name) { g_GameSound().PlaySound(name, false); }

void CWinAnim::ShowWin() {
    PlayEffect(Sounds::kPuzzleCompleted);
    if (m_label) m_label->SetText(Core::GetTextById(L"UI.WinMinigame"));
    Play();
}

void CWinAnim::ShowLose() {
    if (m_label) m_label->SetText(Core::GetTextById(L"UI.LooseMinigame"));
    Play();
}

void CWinAnim::Play() {
    ClearActions();
    if (!m_caption) return;
    m_caption->SetOpacity(1.0f);
    m_caption->SetScale(glm::vec2(0.0f, 0.0f));
    AddParallelAction(MakeScaleAction(m_caption, 0.5f, glm::vec2(0.0f, 0.0f), glm::vec2(0.8f, 0.8f)));
    ActionPtr wait = MakeWaitAction(0.5f);
    wait->AddNext(MakeScaleAction(m_caption, 3.0f, glm::vec2(0.8f, 0.8f), glm::vec2(1.0f, 1.0f)));
    AddParallelAction(wait);
}

void CWinAnim::Update(float dt) {
    if (m_layoutAhead && m_label) {
        const std::shared_ptr<Core::Font> font = m_label->GetFont();
        if (!font || !font->GetTexture() || Core::IsTextureMade(font->GetTexture()->texture)) {
            m_layoutAhead = false;
            // Hidden, the label would lay out at its first reader, the win's frame: now instead.
            m_label->LayOutNow();
            // And the driver's code for drawing it, as the win shows it.
            if (m_caption) {
                const float opacity = m_caption->GetOpacity();
                m_caption->SetOpacity(1.0f);
                Core::MakeWindowDrawingStatesAhead([this] { m_caption->DrawIfVisible(); }, false);
                m_caption->SetOpacity(opacity);
            }
        }
    }
    if (m_label) m_label->Update(dt);
    UpdateActions(dt);
}
