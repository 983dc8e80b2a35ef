/*
 * Shows the tribute now due, sends it, and on a later message unlocks the upgrades that sent
 * tributes have earned. The profile's TributesCount ties these together: it is the index of the
 * tribute due, and the indices below it are those already sent. SetTribute only displays,
 * SendTribute changes the profile and saves it, and CheckNewUpgrade compares the current level
 * with the one noted at sending. The celebration then runs as a timed chain on the village worker,
 * which locks the upgrades panel at its start and must unlock it at its end.
 */
#include "village/panels/TributePopup.h"

#include <algorithm>

#include "app/Constants.h"
#include "app/GameDatabase.h"
#include "app/Globals.h"
#include "app/Items.h"
#include "app/Setting.h"
#include "core/Action.h"
#include "core/Interpolation.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/Log.h"
#include "core/ObjectTemplates.h"
#include "core/StringUtils.h"
#include "core/Tween.h"
#include "media/GameSound.h"
#include "media/TextDatabase.h"
#include "ui/Layout1D.h"
#include "ui/Text.h"
#include "village/panels/UpgradesPanel.h"
#include "village/scene/VillageScene.h"

namespace {

// A message for a layer that is not loaded is dropped silently.
void TributePopupPostToLayer(const char* layer, const Message& message) {
    if (std::shared_ptr<Core::CLayer> l = Core::GetLayer(layer)) l->PostMessage(message);
}

// Looked up again by each step of the celebration, because the steps run seconds apart and the
// layer may be gone in between.
std::shared_ptr<Core::CControl> UpgradesPanelControl() {
    std::shared_ptr<Core::CLayer> ui = Core::GetLayer(kVillageUiLayerName);
    return ui ? ui->GetControl("upgradesPanel") : nullptr;
}

}  // namespace

CTributePopup::CTributePopup(const std::string& name, Core::XmlNode* xml) : Core::CControl(name, xml) {}

CTributePopup::~CTributePopup() = default;

// Kept apart from the constructor because LoadObjects takes the shared pointer that owns the
// popup, and that does not exist until construction has ended.
void CTributePopup::InitFromXml(const std::shared_ptr<CTributePopup>& self, Core::XmlNode* xml) {
    Core::LoadObjects(self, xml);
}

// The base class sees the press first and its result is dropped; only a hit on one of the two
// named children makes this return true.
bool CTributePopup::MouseDown(const glm::ivec2& position, int button) {
    Core::CControl::MouseDown(position, button);
    for (const char* name : {"tributeBack", "SendBtn"}) {
        auto child = GetChild(name);
        if (child && child->HitTest(position.x, position.y)) return true;
    }
    Close();
    return false;
}

void CTributePopup::ReceiveMessage(const Message& message) {
    Core::CControl::ReceiveMessage(message);
    const std::string& c = message.command;
    if (c == "SendBtn") {
        SendTribute();
    } else if (c == "SetTribute") {
        // The index comes from the profile and not from the message, so the popup cannot be asked
        // to show another tribute this way.
        SetTribute(g_Setting().User().TributesCount);
    } else if (c == "CheckNewUpgrade") {
        CheckNewUpgrade();
    }
}

void CTributePopup::SetTribute(int index) {
    TributePopupPostToLayer(kTutorialsLayerName, Message(kHideTutorialMsg, "Tutorial_29"));
    // An index without a record gives an empty list, so the old rows go and no new ones are made.
    const TributeRecord* tribute = g_GameDatabase().FindTribute(index);
    const std::vector<TributeRequiredItem> required =
        tribute ? tribute->RequiredItems : std::vector<TributeRequiredItem>{};
    // shownIndex_ starts at -1, so the first call for index 0 or above builds the rows. Later
    // calls with the same index keep them and only refresh their contents below.
    if (index != shownIndex_) {
        for (const auto& row : rows_) RemoveChild(row);
        rows_.clear();
        auto caption = GetChild("LabelRequiredCaption");
        glm::vec2 p = (caption ? caption->GetPosition() : glm::vec2(0.0f)) + ScalePointI(8, 0);
        for (size_t k = 0; k < required.size(); ++k) {
            // The step comes before the placing: the first row stands 27 units under the caption,
            // the third 81.
            p.y += static_cast<float>(static_cast<int>(kRowStep * 1.0f));
            auto row = CreateXmlAnim("TributeRequiredItem");
            if (!row) continue;
            row->SetPosition(p);
            attach_node(row);
            rows_.push_back(row);
        }
    }
    for (size_t k = 0; k < rows_.size() && k < required.size(); ++k) {
        const TributeRequiredItem& r = required[k];
        const int held = GetPlayerItemCount(r.ItemId);
        auto label = rows_[k]->GetChildAs<Core::CText>("Label");
        if (!label) continue;
        const std::wstring name = Core::GetTextById(L"Items." + Core::Utf8ToWide(r.ItemId));
        // The held count is capped at the need, so 12 held of 10 reads (10/10); an item needed
        // once shows its name alone.
        label->SetText(r.Count > 1 ? FormatWString(L"{0} ({1}/{2})", name, std::min(held, r.Count), r.Count) : name);
        if (auto tick = rows_[k]->GetChild("CheckMark")) {
            tick->SetOpacity(held >= r.Count ? 1.0f : 0.0f);
            // The label is measured after its new text is set, and inverted bounds count as empty.
            // A label 80 wide and 20 high puts the tick at (85, -13).
            const Core::BoundsRect b = label->GetBounds();
            const float w = b.maxX >= b.minX ? b.Width() : 0.0f, h = b.maxY >= b.minY ? b.Height() : 0.0f;
            tick->SetPosition({w + 5.0f, -h / 2.0f - 3.0f});
        }
    }
    UpdateSendButton();
    ShowLastTribute(index);
    // The reward parts are hidden and nothing here shows them again, which holds because
    // AdvanceTribute only ever raises the count.
    if (g_Setting().User().TributesCount == FinalTribute())
        for (const char* name : {"LabelRewardValue", "LabelReward", "rewardIcon"})
            if (auto child = GetChild(name)) child->SetVisible(false);
    // Stored last, since the comparison above needs the index of the previous call.
    shownIndex_ = index;
}

void CTributePopup::ShowLastTribute(int index) {
    auto label = GetChildAs<Core::CText>("LabelLastTribute");
    if (!label) return;
    const TributeRecord* last = g_GameDatabase().FindTribute(FinalTribute());
    // The null test is part of the flag, so the early return below also protects the loop that
    // reads the record.
    const bool shown = last != nullptr && index != FinalTribute() && !g_Setting().User().GameComplete;
    label->SetVisible(shown);
    if (!shown) return;
    // Amounts are summed by kind, so two gold entries of 100 and 50 give 150. Items of other kinds
    // are left out, and a kind not asked for is passed to the text as 0.
    int gold = 0, wood = 0, rock = 0;
    for (const TributeRequiredItem& r : last->RequiredItems) {
        int* count = r.ItemId.find("RP_gold") != std::string::npos    ? &gold
                     : r.ItemId.find("RP_wood") != std::string::npos  ? &wood
                     : r.ItemId.find("RP_stone") != std::string::npos ? &rock
                                                                      : nullptr;
        if (count) *count += r.Count;
    }
    label->SetText(FormatWString(Core::GetTextById(L"UI.TributeLast"), gold, wood, rock));
}

void CTributePopup::UpdateSendButton() {
    auto send = GetControl("SendBtn");
    if (!send) return;
    // GameComplete has to be tested too: the count stays on the last tribute after it is sent, so
    // its items could be gathered again and the button would return.
    const bool ready = !g_Setting().User().GameComplete && IsAllTributesCollected();
    send->SetOpacity(ready ? 1.0f : 0.0f);
    send->SetEnable(ready);
}

void CTributePopup::SendTribute() {
    UserSetting& user = g_Setting().User();
    // The button is the first guard; the message itself is checked again, so a stray or repeated
    // "SendBtn" never takes items for a tribute that is not ready or ends the game twice.
    if (user.GameComplete || !IsAllTributesCollected()) return;
    user.Tutorial29Counter = -1;
    user.Tutorial29LastCheckedLevel = user.CurrentLevel;
    // The items are taken while the count still names the tribute being sent; advancing first
    // would charge for the next one. Saving after both keeps a profile from being stored with the
    // items gone and the tribute still due.
    TakeTributeItems();
    AdvanceTribute();
    g_Setting().Save();  // sent for good, even if the game dies in the village
    Close();
}

void CTributePopup::TakeTributeItems() {
    if (const TributeRecord* tribute = g_GameDatabase().FindTribute(g_Setting().User().TributesCount)) {
        // Works on a copy of the list, so the loop does not depend on the record while the profile
        // changes. The message goes out after the loop, when all the items are gone.
        const std::vector<TributeRequiredItem> required = tribute->RequiredItems;
        for (const TributeRequiredItem& r : required) TakePlayerItems(r.ItemId, r.Count);
    }
    TributePopupPostToLayer(kVillageUiLayerName, Message("ResourcesUpdated", "Tribute"));
}

void CTributePopup::AdvanceTribute() {
    UserSetting& user = g_Setting().User();
    const int count = static_cast<int>(g_GameDatabase().Tributes.size());
    // With 10 tributes the indices run from 0 to 9: sending number 8 moves the count to 9, the
    // final one, and sending number 9 takes the other branch.
    if (user.TributesCount < count - 1) {
        ++user.TributesCount;
        if (user.TributesCount == FinalTribute())
            TributePopupPostToLayer(kVillageUiLayerName, Message("ShowFinalUpgradeMsg", ""));
        // CheckNewUpgrade measures from this level, so sending another tribute starts the wait for
        // a played level again.
        user.TributeAchivedlevel = user.CurrentLevel;
    } else {
        // The count is not raised past the last index, so from here on only GameComplete tells
        // that this tribute was sent.
        TributePopupPostToLayer(kVillageLayerName, Message("ShowOutro", ""));
        user.GameComplete = true;
    }
}

// The size is made signed before 1 is subtracted, so an empty list gives -1 and not a huge
// unsigned number.
int CTributePopup::FinalTribute() { return static_cast<int>(g_GameDatabase().Tributes.size()) - 1; }

void CTributePopup::Close() { make_transition("village_dialogs_tribute", "village", true); }

void CTributePopup::CheckNewUpgrade() {
    UserSetting& user = g_Setting().User();
    // Tributes 0 to 3 unlock nothing here: the count must be at least 5, which means number 4 was
    // sent. With the last sending at level 11, level 11 still returns and level 12 goes on.
    if (user.TributesCount - 1 <= 3 || user.CurrentLevel - user.TributeAchivedlevel < 1) return;
    // Every tribute sent pays with its upgrade: those sent together in one visit (all of them
    // before the level just won) are unlocked together, with one celebration that points at the
    // last of them.
    int celebrated = -1;
    for (int i = 4; i < user.TributesCount; ++i) {
        const TributeRecord* tribute = g_GameDatabase().FindTribute(i);
        if (tribute == nullptr) continue;
        const int n = tribute->Number;
        // Fetched again on each pass, because UnlockUpgrade may have changed the list. The range
        // test comes before the index is used, and an entry of 0 or more counts as already
        // unlocked, which keeps it from being celebrated again.
        const auto& table = user.Lists[IdList::Upgrades];
        if (n < 0 || n >= static_cast<int>(table.size()) || table[static_cast<size_t>(n)] >= 0) continue;
        Core::LogSdl("Unlock tribute: index = %d", i);
        UnlockUpgrade(n);
        celebrated = i;
    }
    if (celebrated < 0) return;
    // The upgrades are already unlocked at this point, so without a worker only the celebration is
    // lost.
    if (std::shared_ptr<CActionWorker> worker = getVillageWorker()) {
        auto wait = MakeWaitAction(0.5f);
        wait->AddNext(MakeExecuteAction([celebrated] { ShowUpgradeUnlocked(celebrated); }));
        worker->AddParallelAction(wait);
    }
}

void CTributePopup::ShowUpgradeUnlocked(int tribute) {
    g_GameSound().PlaySound("hidden_area_found", false);
    std::shared_ptr<Core::CLayer> ui = Core::GetLayer(kVillageUiLayerName);
    std::shared_ptr<Core::CNode> effects = ui ? ui->GetChild("TopEffectsNode") : nullptr;
    std::shared_ptr<Core::CControl> o = CreateXmlAnim("NewUpgradeAchived");
    std::shared_ptr<CActionWorker> worker = getVillageWorker();
    if (!worker) return;
    if (o && effects) {
        // Made transparent before it is attached, so it does not flash at full strength before the
        // fade begins. The fade and the drop from 400 units above then run together for half a
        // second.
        o->SetOpacity(0.0f);
        effects->attach_node(o);
        worker->AddParallelAction(DoOpacity(o, 0.5f, DoLine(0.0f, 1.0f), false));
        worker->AddParallelAction(DoMove(o, 0.5f, DoLineVec(ScalePointF(0.0f, -400.0f), {0.0f, 0.0f}), true));
    }
    // chain stays the head that the worker receives, while last follows the tail as steps are
    // added. The panel is locked at the start and unlocked after 1.5 + 0.4 + 1.5 = 3.4 s, or after
    // 3 s when there is no label to fade; the unlocking step is added in both cases.
    ActionPtr chain = MakeExecuteAction([tribute] { PointToNewUpgrade(tribute); });
    ActionPtr last = chain->AddNext(MakeWaitAction(1.5f));
    if (o && effects) last = last->AddNext(DoOpacity(o, 0.4f, DoLine(1.0f, 0.0f), false));
    last->AddNext(MakeWaitAction(1.5f))->AddNext(MakeExecuteAction([] { UnlockPanel(); }));
    worker->AddParallelAction(chain);
}

void CTributePopup::PointToNewUpgrade(int tribute) {
    std::shared_ptr<Core::CControl> panel = UpgradesPanelControl();
    if (!panel) return;
    if (auto list = panel->GetChildAs<Core::CLayout1D>("upgradesPanelList")) {
        list->ReceiveMessage(Message("PointToNewUpgrade", FormatString("{0}", tribute)));
        // Runs the list's frame step at once with no time passed, before the panel is locked and
        // the move buttons are told to update.
        list->Update(0.0f);
    }
    panel->ReceiveMessage(Message("LockPanel", ""));
    TributePopupPostToLayer(kVillageUiLayerName, Message("UpdateMoveButtons", ""));
}

// Ends the lock set by PointToNewUpgrade. If the panel is gone by then, there is nothing left to
// unlock.
void CTributePopup::UnlockPanel() {
    if (std::shared_ptr<Core::CControl> panel = UpgradesPanelControl())
        panel->ReceiveMessage(Message("UnlockPanel", ""));
}
