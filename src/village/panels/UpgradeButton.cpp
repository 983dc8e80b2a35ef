/*
 * Runs one entry of the upgrades strip: it shows the upgrade, keeps its buy button in step with
 * the recorded state, and carries out the purchase. The strip calls SetUpgrade after loading; from
 * then on the button is driven by messages. An accepted "UpgradeBuy" goes through Purchase, which
 * tells the village scene first, then lets PlayPurchase take the payment and start the effects,
 * and then saves. Costs come from the database record and balances from the user profile, which is
 * shared with the tooltip and the resources panel.
 */
#include "village/panels/UpgradeButton.h"

#include "app/Constants.h"
#include "app/GameDatabase.h"
#include "app/Globals.h"
#include "app/Setting.h"
#include "core/Action.h"
#include "core/Interpolation.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/Spline.h"
#include "core/StringUtils.h"
#include "core/Tween.h"
#include "match3/panels/ResourcesPanel.h"
#include "media/Emitter.h"
#include "media/GameSound.h"
#include "media/SoundNames.h"
#include "ui/Button.h"
#include "village/panels/UpgradePopup.h"
#include "village/scene/UpgradesBoard.h"
#include "village/scene/VillageScene.h"

namespace {

glm::vec2 UpgradeButtonCentre(const Core::BoundsRect& r) {
    return {r.minX + (r.maxX - r.minX) * 0.5f, r.minY + (r.maxY - r.minY) * 0.5f};
}

// The centre of a node's world bounds; its world position when it shows nothing.
glm::vec2 CentreOf(Core::CNode& node) {
    const Core::BoundsRect r = node.GetBounds();
    // Inverted bounds mean that nothing is shown. Column 3 of the world matrix is its translation,
    // so the node's own position stands in for a centre.
    if (r.maxX < r.minX || r.maxY < r.minY) return glm::vec2(node.GetWorldMatrix()[3]);
    return UpgradeButtonCentre(r);
}

// Gives null both for a missing layer and for a missing control, so callers need one test only.
std::shared_ptr<Core::CControl> UpgradeButtonUiChild(const std::string& name) {
    std::shared_ptr<Core::CLayer> ui = Core::GetLayer(kVillageUiLayerName);
    return ui ? ui->GetControl(name) : nullptr;
}

}  // namespace

CUpgradeButton::CUpgradeButton(const std::string& name, Core::XmlNode* xml) : Core::CControl(name, xml) {}

CUpgradeButton::~CUpgradeButton() = default;

void CUpgradeButton::InitFromXml(const std::shared_ptr<CUpgradeButton>& self, Core::XmlNode* xml) {
    // The children must be loaded before the lookups below can find them. Either pointer may stay
    // null, and the other methods check for that.
    Core::LoadObjects(self, xml);
    tooltip_ = GetChildAs<CUpgradePopup>("ToolTipUpgrade");
    buyButton_ = GetChildAs<Core::CButton>("UpgradeBtn");
}

// Meant to run once per button, because each call attaches another icon. An upgrade without a
// record gets its icon but no buy state.
void CUpgradeButton::SetUpgrade(const std::string& name) {
    upgradeName_ = name;
    if (tooltip_) tooltip_->SetUpgrade(name);
    const glm::vec2 box = ScalePointI(107, 107);
    std::shared_ptr<Core::CNode> icon = MakeAtlasIcon(name, box.x, box.y, kUpgradeIconsAtlas);
    const glm::vec2 size = AtlasIconSize(*icon);
    // The icon's pivot is its corner, so half the width is taken off to centre it on x = 65: an
    // icon 90 wide goes to x = 20. The size is measured before attaching, while no parent
    // transform is part of it.
    icon->SetPosition({65.0f - size.x / 2.0f, 65.0f});
    attach_node(icon);
    const UpgradeRecord* record = FindUpgradeRecord(name);
    if (record == nullptr) return;
    const int state = UpgradeState(*record);
    SetBuyState(state);
    // An upgrade bought earlier gets its purchased tooltip at once, after the tooltip's own
    // SetUpgrade has filled in the texts.
    if (state == 1 && tooltip_) tooltip_->SetPurchased();
}

void CUpgradeButton::SetBuyState(int state) {
    if (state < -1 || state > 1) return;
    // The label is a child of the buy button, so without the button there is no label either.
    std::shared_ptr<Core::CNode> label = buyButton_ ? buyButton_->GetChild("btnBuyLabel") : nullptr;
    if (state == 1) {
        if (buyButton_) {
            buyButton_->SetEnable(false);
            buyButton_->ReceiveMessage(Message("Disable", ""));
        }
        if (label) label->SetVisible(false);
    } else if (state == 0) {
        if (buyButton_) buyButton_->SetEnable(true);
        if (label) label->SetOpacity(1.0f);
    } else {
        if (buyButton_) buyButton_->SetEnable(false);
        if (label) label->SetOpacity(0.4f);
    }
}

// Compares the first three costs one by one, and a kind absent from the profile counts as 0. Costs
// {100, 0, 50} against holdings {120} fail at the third kind, since 0 < 50.
bool CUpgradeButton::CanAfford() const {
    const UpgradeRecord* record = FindUpgradeRecord(upgradeName_);
    if (record == nullptr) return true;
    const std::vector<int32_t>& held = g_Setting().User().Resources;
    for (size_t i = 0; i < 3 && i < record->Costs.size(); ++i) {
        const int32_t have = i < held.size() ? held[i] : 0;
        if (have < record->Costs[i]) return false;
    }
    return true;
}

// Calls the handler directly instead of posting, so the strip queues the message before this
// returns. The index travels as text and the strip turns it back into a number.
void CUpgradeButton::SendAddUpgradeMsg(int index) {
    if (auto panel = UpgradeButtonUiChild("upgradesPanel"))
        panel->ReceiveMessage(Message("AddUpgradeMsg", FormatString("{0}", index)));
}

std::vector<glm::vec2> CUpgradeButton::GetUpgradeObjectCentres() const {
    std::vector<glm::vec2> centres;
    std::shared_ptr<Core::CNode> scene = get_scene();
    if (!scene) return centres;
    const std::string prefix = "Upgrade_" + upgradeName_;
    // Matching by prefix lets one upgrade own several nodes: "Bridge" finds both "Upgrade_Bridge"
    // and "Upgrade_Bridge_left", and each gets its own trail. Only direct children of the scene
    // are looked at.
    for (const auto& child : scene->GetChildren())
        if (child->GetName().starts_with(prefix)) centres.push_back(CentreOf(*child));
    return centres;
}

// The name in "UpgradeBuy" is compared with this button's own, so the message can reach every
// button and only one reacts. "Refresh" reads the state from the record again.
void CUpgradeButton::ReceiveMessage(const Message& message) {
    Core::CControl::ReceiveMessage(message);
    if (message.command == "UpgradeBuy") {
        const UpgradeRecord* record = FindUpgradeRecord(upgradeName_);
        // A bought upgrade is never paid for again, whoever repeats the request.
        if (message.message == upgradeName_ && !(record && UpgradeState(*record) == 1) && CanAfford()) Purchase();
    } else if (message.command == "Refresh") {
        if (const UpgradeRecord* record = FindUpgradeRecord(upgradeName_)) SetBuyState(UpgradeState(*record));
    }
}

// The order matters: the scene records the purchase, PlayPurchase takes the cost, and only then is
// the profile saved, so the save holds both changes. "ResourcesUpdated" also has to follow the
// payment.
void CUpgradeButton::Purchase() {
    if (std::shared_ptr<Core::CLayer> village = Core::GetLayer(kVillageLayerName))
        if (auto scene = village->GetControl("village")) scene->ReceiveMessage(Message("UpgradeBuy", upgradeName_));
    PlayPurchase();
    // Paid and built: saved now, so a crash in the village never takes the purchase back.
    g_Setting().Save();
    if (std::shared_ptr<Core::CLayer> ui = Core::GetLayer(kVillageUiLayerName))
        ui->PostMessage(Message("ResourcesUpdated", "Upgrade"));
    g_GameSound().PlaySound(Sounds::kPurchaseUpgrade, false);
    const UpgradeRecord* record = FindUpgradeRecord(upgradeName_);
    // The scene records the purchase, not this button, so the state is read back here.
    if (record && UpgradeState(*record) == 1) SetBuyState(1);
}

void CUpgradeButton::PlayPurchase() {
    // Keeps the tooltip out of use while it fades; SetPurchased enables it again.
    if (tooltip_) tooltip_->SetEnable(false);
    const UpgradeRecord* record = FindUpgradeRecord(upgradeName_);
    std::vector<int32_t>& held = g_Setting().User().Resources;
    if (record) {
        // Each kind is taken only if it fits, so no balance drops below zero. Costs {100, 50, 0}
        // turn holdings {120, 50, 7} into {20, 0, 7}. ReceiveMessage has already checked with
        // CanAfford that all kinds fit.
        for (size_t i = 0; i < 3 && i < record->Costs.size() && i < held.size(); ++i)
            if (record->Costs[i] <= held[i]) held[i] -= record->Costs[i];
    }
    std::shared_ptr<CActionWorker> worker = getVillageWorker();
    std::shared_ptr<Core::CNode> effects = UpgradeButtonUiChild("TopEffectsNode");
    const glm::vec2 start = CentreOf(buyButton_ ? static_cast<Core::CNode&>(*buyButton_) : *this);
    const std::vector<glm::vec2> path = GetFlyPathPoints("ItemCollect");
    if (worker && effects) {
        for (const glm::vec2& target : GetUpgradeObjectCentres()) {
            std::shared_ptr<CEmitter> trail = CEmitter::Create("ResourceFlyTrail");
            if (!trail) continue;
            trail->SetPosition(start);
            trail->SetLooped(false);
            trail->SetPositionMode(true);
            effects->attach_node(trail);
            worker->AddParallelAction(
                DoMove(trail, kTrailTime, MakeFlyPathStrategy(trail->GetPosition(), target, path), true));
            // The weak pointer keeps the pending removal from holding the effects node alive,
            // while the strong one keeps the trail until it is removed. Wait and flight start
            // together, so the trail stays 1.3 s after it lands.
            std::weak_ptr<Core::CNode> weakEffects = effects;
            auto wait = MakeWaitAction(kTrailLife);
            wait->AddNext(MakeExecuteAction([weakEffects, trail] {
                if (auto parent = weakEffects.lock()) parent->RemoveChild(trail);
            }));
            worker->AddParallelAction(wait);
        }
    }
    // With -1 the announcement below sends nothing.
    const int index = record ? record->Index : -1;
    std::shared_ptr<CUpgradePopup> tip = tooltip_;
    // The chain holds the tooltip, not the button: it may outlive the strip.
    auto finish = [tip] {
        if (tip) tip->SetPurchased();
    };
    auto announce = [index] {
        if (index >= 0) SendAddUpgradeMsg(index);
    };
    if (worker) {
        // Without a tooltip panel a plain wait of the same length replaces the fade, so the later
        // steps keep their timing: SetPurchased at 0.325 s and the message at 0.325 + 0.91 = 1.235
        // s, just before the trails land at 1.3 s.
        ActionPtr chain = tip && tip->GetPanel()
                              ? DoOpacity(tip->GetPanel(), kTipFade, DoLine(tip->GetOpacity(), 0.0f), false)
                              : MakeWaitAction(kTipFade);
        chain->AddNext(MakeExecuteAction(finish))
            ->AddNext(MakeWaitAction(kMessageDelay))
            ->AddNext(MakeExecuteAction(announce));
        worker->AddParallelAction(chain);
    } else {
        // With no runner the same two steps happen at once, in the same order, so the final state
        // does not depend on the animation.
        finish();
        announce();
    }
    if (auto resources = std::dynamic_pointer_cast<CResourcesPanel>(UpgradeButtonUiChild("Resources")))
        resources->UpdateCounters();
}
