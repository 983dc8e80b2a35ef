/*
 * Builds the strip of upgrade buttons from the database and queues the messages that announce new
 * upgrades. FillUpgradeList creates a button for each record but lays out only those that are not
 * locked; UnlockUpgrade later finds a hidden button by its name and adds it to the layout.
 * Messages drive the rest: purchases put indices into queue_, and showing_ holds further ones back
 * until the current message is closed. Upgrade states live in the user profile, so the strip can
 * be rebuilt from it.
 */
#include "village/panels/UpgradesPanel.h"

#include <cstdlib>

#include "app/Constants.h"
#include "app/GameDatabase.h"
#include "app/Globals.h"
#include "app/Setting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/Log.h"
#include "core/ObjectTemplates.h"
#include "core/StringUtils.h"
#include "media/TextDatabase.h"
#include "ui/Layout1D.h"
#include "ui/Text.h"
#include "village/panels/UpgradeButton.h"
#include "village/panels/UpgradePopup.h"
#include "village/scene/UpgradesBoard.h"

CUpgradesPanel::CUpgradesPanel(const std::string& name, Core::XmlNode* xml) : Core::CShiftPanel(name, xml) {
    const glm::vec2 shift = ScalePointF(0.0f, kRise);
    SetShift(shift.x, shift.y);
}

CUpgradesPanel::~CUpgradesPanel() = default;

void CUpgradesPanel::InitFromXml(const std::shared_ptr<CUpgradesPanel>& self, Core::XmlNode* xml) {
    // The list is one of the loaded children, so it can be filled only after this call.
    Core::LoadObjects(self, xml);
    if (auto list = GetChildAs<Core::CLayout1D>("upgradesPanelList")) FillUpgradeList(list);
}

void CUpgradesPanel::FillUpgradeList(const std::shared_ptr<Core::CLayout1D>& list) {
    for (const UpgradeRecord& record : g_GameDatabase().Upgrades) {
        auto button = std::dynamic_pointer_cast<CUpgradeButton>(CreateXmlAnim("UpgradeButton"));
        if (!button) continue;
        // UnlockUpgrade looks the button up by this name, so both places must build it alike.
        button->SetName("UpgradeBtn_" + record.Name);
        // Gives the buy button and the tooltip the upgrade's name; for the buy button it becomes
        // the text of the click message, which CUpgradeButton compares with its own name.
        const Message custom("SetCustomMessage", record.Name);
        if (auto buy = button->GetControl("UpgradeBtn")) buy->ReceiveMessage(custom);
        if (auto tip = button->GetControl("ToolTipUpgrade")) tip->ReceiveMessage(custom);
        button->SetUpgrade(record.Name);
        // A locked button is attached below but is no layout element, so it takes no room in the
        // strip.
        if (UpgradeState(record) < 0) {
            button->SetVisible(false);
            button->SetEnable(false);
        } else {
            list->AddElement(button, false);
        }
        list->attach_node(button);
    }
    // The caption is a child but not an element, so the layout does not place it among the
    // buttons.
    if (auto caption = CreateXmlAnim("upgradesPanelCaption")) list->attach_node(caption);
}

bool CUpgradesPanel::MouseDown(const glm::ivec2& position, int button) {
    // Goes past the shift panel's own handler straight to CControl.
    return Core::CControl::MouseDown(position, button);
}

bool CUpgradesPanel::MouseMove(const glm::ivec2& position) {
    Core::CControl::MouseMove(position);
    ToggleByPoint(position);
    return false;
}

bool CUpgradesPanel::IsInside(const glm::ivec2& point) {
    if (auto back = GetChild("upgradesPanelBack"); back && back->HitTest(point.x, point.y)) return true;
    auto list = GetChild("upgradesPanelList");
    // The caption hangs on the list, not on the panel, hence the lookup in two steps.
    auto caption = list ? list->GetChild("upgradesPanelCaption") : nullptr;
    return caption && caption->HitTest(point.x, point.y);
}

void CUpgradesPanel::ReceiveMessage(const Message& message) {
    Core::CShiftPanel::ReceiveMessage(message);
    const std::string& c = message.command;
    if (c == "UnlockAllUpgrades") {
        const auto& upgrades = g_GameDatabase().Upgrades;
        // Passes the record's Index, which need not equal its position in the database. Each
        // unlocked button lands at the end of the layout, so the list is told to sort afterwards.
        for (size_t i = 4; i < upgrades.size(); ++i) UnlockUpgrade(upgrades[i].Index);
        if (auto list = GetChildAs<Core::CLayout1D>("upgradesPanelList")) list->ReceiveMessage(Message("sort", ""));
        if (auto ui = Core::GetLayer(kVillageUiLayerName)) ui->PostMessage(Message("UpdateMoveButtons", ""));
    } else if (c == "RecreateUpgradeButtons") {
        if (auto list = GetChildAs<Core::CLayout1D>("upgradesPanelList")) {
            while (list->GetElementCount() > 0) list->RemoveElement(list->GetElements().front().node, true);
            list->SetFirstElementId(0);
            while (!list->GetChildren().empty()) list->RemoveChild(list->GetChildren().back());
            FillUpgradeList(list);
        }
    } else if (c == "AddUpgradeMsg") {
        // New indices go in at the front and are shown from the back. If 3 and then 5 arrive while
        // a message is up, the queue is {5, 3} and closing the message shows 3.
        queue_.insert(queue_.begin(), std::atoi(message.message.c_str()));
        if (!showing_) ShowOldest();
    } else if (c == "UpgradeMessageClosed") {
        // The flag must be cleared first, since the next message sets it again.
        showing_ = false;
        if (!queue_.empty()) ShowOldest();
    } else if (c == "ClearMsgQueue") {
        queue_.clear();
    }
}

// The queue must not be empty, because back() on an empty vector is undefined. Both callers make
// sure of that. The index is taken off before the message is shown.
void CUpgradesPanel::ShowOldest() {
    const int index = queue_.back();
    queue_.pop_back();
    ShowNewUpgradeMessage(index);
}

void CUpgradesPanel::ShowNewUpgradeMessage(int index) {
    std::shared_ptr<Core::CLayer> layer = Core::GetLayer(kVillageNewUpgradeLayerName);
    const UpgradeRecord* record = nullptr;
    for (const UpgradeRecord& r : g_GameDatabase().Upgrades)
        if (r.Index == index) {
            record = &r;
            break;
        }
    // An index without a record leaves showing_ alone and starts no transition, so no closing
    // message is waited for.
    if (record == nullptr) return;
    showing_ = true;
    const std::wstring key = BonusKey(record->BonusId);
    if (layer) {
        if (auto text = layer->GetChildAs<Core::CText>("BonusName"))
            text->SetText(Core::GetTextById(L"UpgradesBonuses." + key));
        if (auto text = layer->GetChildAs<Core::CText>("BonusDescription"))
            text->SetText(FormatWString(Core::GetTextById(L"UpgradeBonusDescr." + key), record->BonusLevel));
        if (auto place = layer->GetChild("iconPlace")) {
            while (!place->GetChildren().empty()) place->RemoveChild(place->GetChildren().back());
            std::shared_ptr<Core::CNode> icon =
                MakeAtlasIcon(BonusIconName(record->BonusId, record->BonusLevel), 0.0f, 0.0f, kBonusIconsAtlas);
            const float w = AtlasIconSize(*icon).x;
            // Centres the icon on x = 102 with its corner at y = 140: one 80 wide goes to x = 62.
            icon->SetPosition({102.0f - w / 2.0f, 140.0f});
            place->attach_node(icon);
        }
    }
    make_transition_rubber("village", "village_new_upgrade_msg", false, 0.3f, false);
}

void UnlockUpgrade(int index) {
    UserSetting& user = g_Setting().User();
    auto& table = user.Lists[IdList::Upgrades];
    // The table is indexed by the record's Index, and a negative entry means locked. Returning on
    // 0 or more keeps a bought upgrade from dropping back to available.
    if (index < 0 || index >= static_cast<int>(table.size()) || table[static_cast<size_t>(index)] >= 0) return;
    // The profile changes even when the strip is not loaded; FillUpgradeList then lays the button
    // out when it is built.
    table[static_cast<size_t>(index)] = 0;
    std::shared_ptr<Core::CLayer> ui = Core::GetLayer(kVillageUiLayerName);
    auto panel = ui ? ui->GetChildAs<CUpgradesPanel>("upgradesPanel") : nullptr;
    for (const UpgradeRecord& record : g_GameDatabase().Upgrades) {
        if (record.Index != index) continue;
        Core::LogSdl("Unlock upgrade %s", record.Name.c_str());
        auto list = panel ? panel->GetChildAs<Core::CLayout1D>("upgradesPanelList") : nullptr;
        auto button = list ? list->GetChildAs<CUpgradeButton>("UpgradeBtn_" + record.Name) : nullptr;
        if (button) {
            button->SetVisible(true);
            button->SetOpacity(1.0f);
            button->SetEnable(true);
            // Button and list are each stepped once by hand here, so they take up the change
            // without waiting for their next regular update. The button needs no attaching, as it
            // has been a child since FillUpgradeList.
            button->Update(0.1f);
            list->AddElement(button, false);
            list->Update(0.2f);
        }
        break;
    }
}
