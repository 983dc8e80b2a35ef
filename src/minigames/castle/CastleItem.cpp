/*
 * Builds one castle item from stacked pieces and animates them: a base frame, a highlight frame
 * and a picture, plus a flag with a name for characters. Init makes the pieces from the item's
 * number and must come first. The animated changes just queue actions, which move on when Update
 * runs them, while SetScale, SetPieceScale and SetAlpha take effect at once.
 */
#include "minigames/castle/CastleItem.h"

#include <string>

#include "app/AtlasParts.h"
#include "app/Globals.h"
#include "core/FontList.h"
#include "core/StringUtils.h"
#include "core/Tween.h"
#include "media/TextDatabase.h"
#include "ui/Text.h"

namespace {

constexpr float kScaleSeconds = 0.2f;
constexpr float kCastleItemFadeSeconds = 0.2f;
constexpr float kHighlightSeconds = 0.25f;
constexpr const char* kNameFont = "TempuSans25_Bold";

std::shared_ptr<CMinigameComponent> MakePiece(const std::string& frame, glm::vec2 pivot, Core::HTT hitTest) {
    auto piece = std::make_shared<CMinigameComponent>();
    piece->SetAtlasImageWithPivot(kCastleAtlasPath, frame, pivot, hitTest);
    return piece;
}

}  // namespace

CCastleItem::CCastleItem() : CMinigameComponent(), CActionWorker() {}

CCastleItem::~CCastleItem() {
    m_nameLabel.reset();
    m_flag.reset();
    m_picture.reset();
    m_highlightFrame.reset();
    m_baseFrame.reset();
}

void CCastleItem::Init(int n) {
    number = n;
    const bool character = n < kCastleFirstObject;

    // Glow frames count from 1, so character 0 uses glow 1. Variant 2 is the resting look and
    // variant 1 the highlight, which starts invisible.
    m_baseFrame = character ? MakePiece(Parts::kCastleCharacterGlow(n + 1, 2), ScalePointI(63, 65), Core::HTT::None)
                            : MakePiece(Parts::Castle::kBlack, ScalePointI(74, 60), Core::HTT::None);
    attach_node(m_baseFrame);

    m_highlightFrame = character
                           ? MakePiece(Parts::kCastleCharacterGlow(n + 1, 1), ScalePointI(63, 65), Core::HTT::None)
                           : MakePiece(Parts::Castle::kGold, ScalePointI(62, 51), Core::HTT::None);
    m_highlightFrame->SetOpacity(0.0f);
    attach_node(m_highlightFrame);

    m_picture =
        MakePiece(Parts::kCastleItem(n), character ? ScalePointI(50, 50) : ScalePointI(61, 47), Core::HTT::Texture);
    attach_node(m_picture);

    // Objects end here without flag or name, so m_flag and m_nameLabel stay empty and the methods
    // below test for that.
    if (!character) {
        type = 0;
        return;
    }
    m_flag = MakePiece(Parts::Castle::kFlag, ScalePointI(87, 13), Core::HTT::Texture);
    attach_node(m_flag);
    m_flag->SetPosition(ScalePointI(0, 50));

    m_nameLabel = std::make_shared<Core::CText>();
    m_nameLabel->SetScale(glm::vec2(0.8f, 0.8f));
    m_nameLabel->SetFont(get_font(kNameFont));
    // The text database ignores the case of the group.
    m_nameLabel->SetText(Core::GetTextById(L"Minigames.CA_item_" + ToWString<int>(n, -1)));
    m_flag->attach_node(m_nameLabel);
    m_nameLabel->SetPosition(ScalePointI(80, 10));
    type = 1;
}

// Leaves the flag at its size; SetPieceScale is the one that includes it.
void CCastleItem::SetScale(const glm::vec2& scale) {
    for (const auto& piece : {m_baseFrame, m_highlightFrame, m_picture})
        if (piece) piece->SetScale(scale);
}

void CCastleItem::Update(float dt) {
    UpdateActions(dt);
    if (m_nameLabel) m_nameLabel->Update(dt);
}

void CCastleItem::SetPieceScale(const glm::vec2& scale) {
    for (const auto& piece : {m_picture, m_highlightFrame, m_baseFrame, m_flag})
        if (piece) piece->SetScale(scale);
}

void CCastleItem::ScaleTo(float s) {
    // Starts from the piece's present scale, so a change of direction at 0.95 continues from 0.95
    // without a jump.
    for (const auto& piece : {m_picture, m_highlightFrame, m_baseFrame, m_flag})
        if (piece) AddParallelAction(MakeScaleAction(piece, kScaleSeconds, piece->GetScale(), glm::vec2(s, s)));
}

// The two frames are left out because SetHighlight governs their opacity; an alpha of 1 here would
// otherwise show both at once.
void CCastleItem::SetAlpha(float alpha) {
    for (const auto& piece : {m_picture, m_flag})
        if (piece) piece->SetOpacity(alpha);
}

void CCastleItem::FadeTo(float alpha) {
    for (const auto& piece : {m_picture, m_flag})
        if (piece) AddParallelAction(MakeOpacityAction(piece, kCastleItemFadeSeconds, piece->GetOpacity(), alpha));
}

void CCastleItem::SetHighlight(bool on) {
    // The frames cross-fade, one falling to 0 as the other rises to 1, each from its present
    // opacity.
    if (m_baseFrame)
        AddParallelAction(
            MakeOpacityAction(m_baseFrame, kHighlightSeconds, m_baseFrame->GetOpacity(), on ? 0.0f : 1.0f));
    if (m_highlightFrame)
        AddParallelAction(
            MakeOpacityAction(m_highlightFrame, kHighlightSeconds, m_highlightFrame->GetOpacity(), on ? 1.0f : 0.0f));
}
