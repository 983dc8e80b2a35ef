/*
 * Keeps the resource counters in step with the profile and flies coloured ribbons to a counter, a
 * power-up button or the jump meter. AddResource changes the profile and then one counter, while
 * UpdateCounters rewrites them all. A ribbon is only a picture and changes no amount:
 * FlyChipToCounter adds it, Update advances it and drops it when finished, and Render draws it
 * over the children. Presses on the "Back" child are passed on to the match object.
 */
#include "match3/panels/ResourcesPanel.h"

#include <vector>

#include "app/Constants.h"
#include "app/GameDatabase.h"
#include "app/Setting.h"
#include "core/Interpolation.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/Random.h"
#include "core/Spline.h"
#include "core/StringUtils.h"
#include "core/Tween.h"
#include "match3/board/BoardValueType.h"
#include "match3/board/Match3Lookups.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/MatchLayerObject.h"
#include "match3/strategies/RibbonMesh.h"
#include "ui/Text.h"

namespace {

constexpr float kPackWait = 1.3f;
constexpr float kPackShrink = 0.2f;
constexpr int kFlyPathCount = 4;

struct RibbonKind {
    glm::vec2 target;
    std::uint8_t red, green, blue;
};

// Kinds 1 to 5: gold, wood and rock counters, a power-up button (target chosen per ribbon),
// the jump meter.
constexpr RibbonKind kRibbonKinds[5] = {
    {{1130.0f, 30.0f}, 255, 216, 58}, {{1330.0f, 30.0f}, 146, 53, 2},    {{1530.0f, 30.0f}, 145, 145, 145},
    {{0.0f, 0.0f}, 48, 228, 249},     {{330.0f, 1080.0f}, 128, 48, 249},
};

// A power-up button that can take charge, drawn with equal chance among them; false when
// there is none (or no power-up panel).
bool PickChargeableButton(glm::vec2& target) {
    auto panel = GetPowerUpPanel();
    if (!panel) return false;
    std::vector<glm::vec2> places;
    // The panel interface is not used for positions, so the node behind it is reached by a cast;
    // if there is none, its offset counts as zero. The buttons below are treated the same way.
    const auto* panelNode = dynamic_cast<Core::CNode*>(panel.get());
    const glm::vec2 panelAt = panelNode ? panelNode->GetPosition() : glm::vec2(0.0f);
    for (const PowerUpInfo& info : g_GameDatabase().PowerUps) {
        if (info.Type == 0) continue;
        auto button = panel->GetButton(info.Type);
        if (!button || !button->CanCharge()) continue;
        const auto* buttonNode = dynamic_cast<Core::CNode*>(button.get());
        places.push_back(panelAt + (buttonNode ? buttonNode->GetPosition() : glm::vec2(0.0f)));
    }
    // Must come before the draw, since a remainder by a size of 0 is undefined.
    if (places.empty()) return false;
    target = places[static_cast<std::size_t>(Core::Rand()) % places.size()];
    return true;
}

}  // namespace

CResourcesPanel::CResourcesPanel(const std::string& name, Core::XmlNode* xml) : Core::CControl(name, xml) {}

CResourcesPanel::~CResourcesPanel() = default;

void CResourcesPanel::AddResource(KX::ResourceType type, int amount) {
    // A refused change leaves the counter as it is. Otherwise the text is read back from the
    // profile, not worked out from the amount.
    if (!g_Setting().User().AddToResource(type, amount)) return;
    const ResourceInfo* info = FindResourceInfo(type);
    if (!info) return;
    if (auto text = GetChildAs<Core::CText>(info->Name))
        text->SetText(ToWString(g_Setting().User().Resource(type), -1));
}

void CResourcesPanel::UpdateCounters() {
    const UserSetting& user = g_Setting().User();
    for (const ResourceInfo& info : g_GameDatabase().ResourceInfos)
        if (auto text = GetChildAs<Core::CText>(info.Name)) text->SetText(ToWString(user.Resource(info.Type), -1));
}

void CResourcesPanel::ReportResourceGain(int resourceType, int amount) {
    // The gain goes to the board as a value; the profile and the counters are not touched here,
    // and without a board nothing is reported.
    if (auto board = GetMatchBoard())
        board->SetBoardValue(Match::BVT_AddResource, resourceType, static_cast<float>(amount), glm::ivec2(0));
}

void CResourcesPanel::VanishPackPicture(const std::shared_ptr<Core::CNode>& node) {
    // Only a node named after a known resource pack is handled. It stands for 1.3 s, shrinks for
    // 0.2 s and is removed after 1.5 s; the copy of the pointer in the last step keeps it alive
    // until then.
    if (!node || !FindResourceInfoByPack(node->GetName())) return;
    AddAction(DoWait(kPackWait))
        ->AddNext(DoScale(node, kPackShrink, DoLineVec(glm::vec2(1.0f), glm::vec2(0.0f)), true))
        ->AddNext(DoExecute([this, node] { RemoveEffectNode(node); }));
}

// Nothing flies here: the item shrinks where it is, and the second argument is ignored.
void CResourcesPanel::FlyResourceToCounter(const std::shared_ptr<Core::CNode>& item, int) { VanishPackPicture(item); }

void CResourcesPanel::FlyChipToCounter(const glm::vec2& start, int chipKind) {
    // Kinds count from 1 and the table from 0, so kind 5 reads entry 4; other numbers make no
    // ribbon.
    if (chipKind < 1 || chipKind > 5) return;
    const RibbonKind& kind = kRibbonKinds[chipKind - 1];
    glm::vec2 target = kind.target;
    // Kind 4 has only a placeholder target in the table, so with no button able to take charge the
    // ribbon is left out.
    if (chipKind == 4 && !PickChargeableButton(target)) return;
    auto ribbon = std::make_unique<CDeformLoft>();
    ribbon->color[0] = kind.red;
    ribbon->color[1] = kind.green;
    ribbon->color[2] = kind.blue;
    ribbon->Init(kRibbonSegments, kRibbonDuration, kRibbonTexture, glm::vec2(0.0f), glm::vec2(1.0f));
    // Gives 1 to 4, the numbers in the path names: a draw of 7 leaves 3 and picks "chip_get_4".
    const int path = Core::Rand() % kFlyPathCount + 1;
    ribbon->SetPathStrategy(MakeFlyPathStrategy(start, target, FormatString<int>("chip_get_{0}", path)));
    ribbon->tail = kRibbonTail;
    ribbon->width = kRibbonWidth;
    m_Ribbons.push_back(std::move(ribbon));
}

// Draws one throwaway ribbon with the segments, texture, tail and width of the real ones, so that
// what its drawing needs is set up before the first real flight. It is a local object and never
// joins m_Ribbons.
void CResourcesPanel::DrawRibbonStatesAhead() {
    const RibbonKind& kind = kRibbonKinds[0];
    CDeformLoft ribbon;
    ribbon.color[0] = kind.red;
    ribbon.color[1] = kind.green;
    ribbon.color[2] = kind.blue;
    ribbon.Init(kRibbonSegments, kRibbonDuration, kRibbonTexture, glm::vec2(0.0f), glm::vec2(1.0f));
    // From the middle of the screen: a draw wholly outside the window is left out.
    ribbon.SetPathStrategy(MakeFlyPathStrategy(glm::vec2(960.0f, 540.0f), kind.target, "chip_get_1"));
    ribbon.tail = kRibbonTail;
    ribbon.width = kRibbonWidth;
    // Half the duration puts the ribbon midway along its path, where there is a stretch to draw.
    ribbon.Update(kRibbonDuration * 0.5f);
    ribbon.SetOpacity(1.0f);
    ribbon.Render();
}

void CResourcesPanel::RemoveEffectNode(const std::shared_ptr<Core::CNode>& node) {
    // The pictures hang under the shared effects node, not under this panel; if that node is gone,
    // there is nothing to do.
    if (auto top = GetTopEffectsNode()) top->RemoveChildIfPresent(node);
}

void CResourcesPanel::ClearRibbons() { m_Ribbons.clear(); }

void CResourcesPanel::Update(float dt) {
    Core::CControl::Update(dt);
    UpdateActions(dt);
    for (auto it = m_Ribbons.begin(); it != m_Ribbons.end();) {
        (*it)->Update(dt);
        // Tested right after the update, so a finished ribbon is not drawn again; erase hands back
        // the next valid iterator.
        if ((*it)->IsFinished())
            it = m_Ribbons.erase(it);
        else
            ++it;
    }
}

void CResourcesPanel::Render() {
    Core::CControl::Render();
    // Over the children, with the panel's own opacity, even while the panel is hidden.
    const float opacity = GetOpacity();
    for (const auto& ribbon : m_Ribbons) {
        ribbon->SetOpacity(opacity);
        ribbon->Render();
    }
}

bool CResourcesPanel::HitsBack(const glm::ivec2& position) {
    auto back = GetChild("Back");
    // Without a "Back" child the panel takes no presses and no hovering.
    return back && back->HitTest(position.x, position.y);
}

bool CResourcesPanel::MouseDown(const glm::ivec2& position, int button) {
    // The children get the press first, but their answer is not used: only "Back" decides whether
    // it is taken.
    Core::CControl::MouseDown(position, button);
    if (!HitsBack(position)) return false;
    // Taken even while the panel is disabled: a press on the bar cancels an armed power-up.
    if (auto layer = Core::GetLayer(kMatch3LayerName))
        if (auto object = layer->GetChildAs<Match::MatchLayerObject>(kMatch3ObjectName))
            object->ReceiveMessage(Message("ui_clicked", ""));
    return true;
}

bool CResourcesPanel::MouseMove(const glm::ivec2& position) {
    Core::CControl::MouseMove(position);
    // Unlike a press, hovering is not taken while the panel is disabled, though the base handling
    // has already run.
    if (!GetEnable()) return false;
    return HitsBack(position);
}

void CResourcesPanel::ReceiveMessage(const Message& message) {
    Core::CControl::ReceiveMessage(message);
    if (message.command == "UpdateCounters") UpdateCounters();
}
