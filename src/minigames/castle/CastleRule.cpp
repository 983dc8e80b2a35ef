/*
 * Judges clues by cell arithmetic and builds the cards that show them. Init stores the clue, makes
 * the pieces, lets SetSatisfied set their looks and then measures the finished card to fit the hit
 * box and tick. A card never evaluates its own clue: the result of CastleClueHolds has to be
 * passed in through Init or SetSatisfied, and while it is true SetHovered does nothing.
 */
#include "minigames/castle/CastleRule.h"

#include <cmath>
#include <cstdlib>

#include "app/AtlasParts.h"
#include "app/Globals.h"
#include "core/StringUtils.h"

namespace {

// The hit box frame is 64 x 64 with its pivot at the centre.
constexpr float kHitBoxSize = 64.0f;
constexpr float kSatisfiedOpacity = 0.5f;
constexpr float kHoveredOpacity = 0.5f;

// Init must come before the flag is hidden, since Init creates the flag and HideItemFlag passes
// over an item without one.
CastleItemPtr MakeCardItem(int number, glm::vec2 position) {
    auto item = std::make_shared<CCastleItem>();
    item->Init(number);
    CCastleRule::HideItemFlag(*item);
    // The node's own scale: the whole item, flag and all, at half size.
    item->Core::CNode::SetScale(glm::vec2(0.5f, 0.5f));
    item->SetPosition(position);
    return item;
}

std::shared_ptr<CMinigameComponent> MakeIcon(int relation) {
    auto icon = std::make_shared<CMinigameComponent>();
    // A relation without an icon leaves the node without a picture.
    icon->SetAtlasImage(kCastleAtlasPath, Parts::kCastleRule(relation), Core::HTT::None);
    return icon;
}

}  // namespace

// With relation 0 then 4, cells (0, 1), (1, 1) and (1, 2) hold: B is one column right of A, and C
// one row below B. An unknown second relation leaves the result of the first standing.
bool CastleClueHolds(int relationAB, int relationBC, glm::ivec2 a, glm::ivec2 b, bool hasC, glm::ivec2 c) {
    bool holds = CastleRelationHolds(relationAB, a, b);
    if (hasC && holds && relationBC >= 0 && relationBC < kCastleRelationCount)
        holds = CastleRelationHolds(relationBC, b, c);
    return holds;
}

// The order of p and q matters except for 3, 7 and 8. Relation 1 holds from (0, 2) to (2, 2), as 2
// == 0 + 2, but not the other way round.
bool CastleRelationHolds(int relation, glm::ivec2 p, glm::ivec2 q) {
    switch (relation) {
        case 0:
            return p.y == q.y && q.x == p.x + 1;
        case 1:
            return p.y == q.y && q.x == p.x + 2;
        case 2:
            return p.y == q.y && p.x < q.x;
        case 3:
            return p.y != q.y;
        case 4:
            return p.x == q.x && q.y == p.y + 1;
        case 5:
            return p.x == q.x && q.y == p.y + 2;
        case 6:
            return p.x == q.x && p.y < q.y;
        case 7:
            return p.x != q.x;
        case 8:
            return std::abs(p.x - q.x) + std::abs(p.y - q.y) == 1;
        default:
            return false;
    }
}

std::wstring CastleRelationKey(int relation) {
    static const wchar_t* const kKeys[kCastleRelationCount] = {L"CA_left1",      L"CA_left2",         L"CA_lefthz",
                                                               L"CA_notsamerow", L"CA_above1",        L"CA_above2",
                                                               L"CA_abovehz",    L"CA_notsamecolumn", L"CA_adjacent"};
    return relation >= 0 && relation < kCastleRelationCount ? kKeys[relation] : L"";
}

// Relation 8 is tested first because it would also pass the test for above 3.
glm::vec2 CastleRelationOffset(int relation) {
    if (relation == 8) return ScalePointI(80, 60);
    if (relation > 3) return ScalePointI(0, 90);
    return ScalePointI(90, 0);
}

// Releases in reverse order of declaration, the order the members would go in anyway: items first,
// icons last.
CCastleRule::~CCastleRule() {
    m_itemC.reset();
    m_itemB.reset();
    m_itemA.reset();
    m_tick.reset();
    m_hitBox.reset();
    m_iconBC.reset();
    m_iconAB.reset();
}

// The fields are set first because HasC, asked further down, reads m_c.
void CCastleRule::Init(int relationAB, int relationBC, int a, int b, int c, bool satisfied) {
    m_relationAB = relationAB;
    m_relationBC = relationBC;
    m_a = a;
    m_b = b;
    m_c = c;
    m_satisfied = satisfied;
    m_hovered = false;

    m_hitBox = std::make_shared<CMinigameComponent>();
    m_hitBox->SetMinigameAtlasImageWithPivot(Parts::Minigames::kTempBox, ScalePointI(32, 32), Core::HTT::GeometryMask);
    attach_node(m_hitBox);

    m_tick = std::make_shared<CMinigameComponent>();
    m_tick->SetAtlasImage(kCastleAtlasPath, Parts::Castle::kOk, Core::HTT::None);
    attach_node(m_tick);

    // Offsets add up from item A at the origin. For relations 0 and 0, before ScalePointI's
    // scaling, B stands at x 90 and C at 180, with the icons at 45 and 135.
    const glm::vec2 d1 = CastleRelationOffset(relationAB);
    m_iconAB = MakeIcon(relationAB);
    m_itemA = MakeCardItem(a, glm::vec2(0.0f, 0.0f));
    m_itemB = MakeCardItem(b, d1);
    attach_node(m_iconAB);
    attach_node(m_itemA);
    attach_node(m_itemB);
    m_iconAB->SetPosition(d1 * 0.5f);
    m_hitBox->SetPosition(m_iconAB->GetPosition());

    if (HasC()) {
        const glm::vec2 d2 = d1 + CastleRelationOffset(relationBC);
        m_iconBC = MakeIcon(relationBC);
        m_itemC = MakeCardItem(c, d2);
        attach_node(m_itemC);
        m_iconBC->SetPosition((d1 + d2) * 0.5f);
        attach_node(m_iconBC);
        // With a third item the card extends past the first pair, so the hit box moves from icon
        // AB to item B, the middle of a straight card.
        m_hitBox->SetPosition(m_itemB->GetPosition());
    }

    // Runs only once the pieces exist, because SetSatisfied skips the missing ones.
    SetSatisfied(satisfied);

    // Measured while the card stands at the origin (before its owner places it).
    const Core::BoundsRect bounds = GetBounds();
    if (bounds.maxX < bounds.minX || bounds.maxY < bounds.minY) return;  // no picture at all
    const float w = std::fabs(bounds.maxX - bounds.minX);
    const float h = std::fabs(bounds.maxY - bounds.minY);
    // A card 192 units wide gives 192 / 64, a horizontal scale of 3.
    m_hitBox->SetScale(glm::vec2(w / kHitBoxSize, h / kHitBoxSize));
    // Half the width from the hit box's centre puts the tick at its right edge: centre 45 and
    // width 150 give x 120.
    m_tick->SetPosition(glm::vec2(m_hitBox->GetPosition().x + w / 2.0f, 0.0f));
}

void CCastleRule::SetSatisfied(bool satisfied) {
    const float opacity = satisfied ? kSatisfiedOpacity : 1.0f;
    for (const auto& piece : {m_iconAB, m_iconBC, m_hitBox})
        if (piece) piece->SetOpacity(opacity);
    // Dims the picture and flag inside each item, whereas SetHovered dims the item node itself;
    // the frames are left alone here.
    for (const auto& item : {m_itemA, m_itemB, m_itemC}) {
        if (!item) continue;
        if (item->GetPicture()) item->GetPicture()->SetOpacity(opacity);
        if (item->GetFlag()) item->GetFlag()->SetOpacity(opacity);
    }
    if (m_tick) {
        m_tick->SetOpacity(satisfied ? 1.0f : 0.0f);
        m_tick->SetVisible(satisfied);
    }
    m_satisfied = satisfied;
}

// The early return also leaves m_hovered as it was. On an unsatisfied card the tick gets an
// opacity too, but its visible flag keeps it hidden.
void CCastleRule::SetHovered(bool hovered) {
    if (m_satisfied) return;
    const float opacity = hovered ? kHoveredOpacity : 1.0f;
    for (const auto& piece : {m_iconAB, m_iconBC, m_hitBox, m_tick})
        if (piece) piece->SetOpacity(opacity);
    for (const auto& item : {m_itemA, m_itemB, m_itemC})
        if (item) item->SetOpacity(opacity);
    m_hovered = hovered;
}

void CCastleRule::HideItemFlag(const CCastleItem& item) {
    if (item.GetFlag()) item.GetFlag()->SetVisible(false);
}

// Icons come after the items, so they lie on top where the two overlap.
void CCastleRule::DrawIfVisible() {
    for (const auto& item : {m_itemA, m_itemB, m_itemC})
        if (item) item->DrawIfVisible();
    for (const auto& piece : {m_iconAB, m_iconBC, m_tick})
        if (piece) piece->DrawIfVisible();
}
