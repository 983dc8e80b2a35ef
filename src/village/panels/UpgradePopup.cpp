/*
 * Fills and places the tooltip that shows an upgrade's price, bonus and description, and supplies
 * the icon helpers shared with the strip and its buttons. SetUpgrade does the one-time filling
 * from the database record. Each SetToolTipPos then recolours the costs against the current
 * profile and moves the tooltip clear of the upgrade's place. SetPurchased ends that cycle by
 * removing the costs and setting the flag that stops further recolouring.
 */
#include "village/panels/UpgradePopup.h"

#include "app/AtlasParts.h"
#include "app/GameDatabase.h"
#include "app/Globals.h"
#include "app/Setting.h"
#include "core/Node.h"
#include "core/ObjectTemplates.h"
#include "core/StringUtils.h"
#include "match3/panels/PanelArt.h"
#include "media/TextDatabase.h"
#include "ui/Text.h"
#include "village/scene/UpgradesBoard.h"

namespace {

// CUpgradeButton checks and takes payment with its own literal 3, so the two numbers must change
// together.
constexpr size_t kUpgradePopupKinds = 3;

// The name of resource kind i in database order; empty when the database has fewer.
std::string KindName(size_t i) {
    const auto& kinds = g_GameDatabase().ResourceInfos;
    return i < kinds.size() ? kinds[i].Name : std::string();
}

// A kind the profile has no entry for counts as 0, as in CUpgradeButton::CanAfford.
int Holding(size_t i) {
    const auto& held = g_Setting().User().Resources;
    return i < held.size() ? held[i] : 0;
}

}  // namespace

std::shared_ptr<Core::CNode> MakeAtlasIcon(const std::string& part, float maxWidth, float maxHeight,
                                           const std::string& atlasPath) {
    std::shared_ptr<Core::CNode> icon = Core::CreateNode();
    icon->SetName(part);
    // The pivot moves to the corner only when a picture was set; callers rely on it when they
    // subtract the icon's size to position it.
    if (SetAtlasFrame(*icon, atlasPath, Parts::Named(part))) icon->SetPivot({0.0f, 0.0f});
    float scale = 1.0f;
    if (maxHeight > 1.0f) {
        const glm::vec2 size = AtlasFrameSize(atlasPath, Parts::Named(part));
        // The longer side decides, and a square part goes by the height. A 200 x 100 part in a box
        // of 107 x 107 gets 107 * 0.9 / 200 = 0.4815 and is shown 96.3 wide. The size test avoids
        // dividing by zero.
        if (size.x > 0.0f && size.y > 0.0f)
            scale = size.x > size.y ? maxWidth * 0.9f / size.x : maxHeight * 0.9f / size.y;
    }
    icon->SetScale({scale, scale});
    return icon;
}

glm::vec2 AtlasIconSize(Core::CNode& icon) {
    const Core::BoundsRect r = icon.GetBounds();
    // Inverted bounds mean there is no picture; without this test the size would come out
    // negative.
    if (r.maxX < r.minX || r.maxY < r.minY) return {0.0f, 0.0f};
    return {r.Width(), r.Height()};
}

// The short key serves both the bonus text ids and the icon names, so the two sets of data must
// use the same spelling.
std::wstring BonusKey(const std::string& bonusId) {
    return Core::WStringStripPrefix(Core::Utf8ToWide(bonusId), L"BonusUpgrade");
}

// "BonusUpgradeJump" at level 2 gives "Jump-2", and at level 0 just "Jump".
std::string BonusIconName(const std::string& bonusId, int bonusLevel) {
    const std::string key = Core::WideToUtf8(BonusKey(bonusId));
    return bonusLevel > 0 ? FormatString("{0}-{1}", key, bonusLevel) : key;
}

CUpgradePopup::CUpgradePopup(const std::string& name, Core::XmlNode* xml) : Core::CToolTip(name, xml) {}

CUpgradePopup::~CUpgradePopup() = default;

void CUpgradePopup::Update(float dt) { Core::CToolTip::Update(dt); }

// The name is stored before the panel is checked, because PlacedX and UpdateCostLabels look the
// record up by it later. Call it once per tooltip: both icons are attached anew each time.
void CUpgradePopup::SetUpgrade(const std::string& name) {
    upgradeName_ = name;
    const std::shared_ptr<Core::CControl>& content = GetPanel();
    if (!content) return;
    std::shared_ptr<Core::CNode> icon = MakeAtlasIcon(name, 0.0f, 0.0f, kUpgradeIconsAtlas);
    const glm::vec2 size = AtlasIconSize(*icon);
    const float right = size.x < 130.0f ? -100.0f : -56.0f;
    // The position is the icon's corner, so its size is subtracted to fix the right and bottom
    // edges. An icon of 120 x 80 goes to (-220, -378); one 130 wide uses -56 and starts at x =
    // -186.
    icon->SetPosition({right - size.x, -298.0f - size.y});
    content->attach_node(icon);

    const UpgradeRecord* record = FindUpgradeRecord(name);
    if (record == nullptr) return;
    for (size_t i = 0; i < kUpgradePopupKinds && i < record->Costs.size(); ++i) {
        const std::string kind = KindName(i);
        if (kind.empty()) continue;
        auto label = content->GetChildAs<Core::CText>(kind + "Label");
        if (record->Costs[i] > 0) {
            // Written without a colour here; the first placement adds it through UpdateCostLabels.
            if (label) label->SetText(FormatWString(L"{0}", record->Costs[i]));
        } else {
            if (label) label->SetVisible(false);
            if (auto kindIcon = content->GetChild(kind + "Icon")) kindIcon->SetVisible(false);
        }
    }
    const std::wstring key = BonusKey(record->BonusId);
    if (auto text = content->GetChildAs<Core::CText>("BonusName"))
        text->SetText(Core::GetTextById(L"UpgradesBonuses." + key));
    if (auto text = content->GetChildAs<Core::CText>("BonusDesc"))
        text->SetText(FormatWString(Core::GetTextById(L"UpgradeBonusDescr." + key), record->BonusLevel));
    const std::wstring wideName = Core::Utf8ToWide(name);
    if (auto text = content->GetChildAs<Core::CText>("LabelName"))
        text->SetText(Core::GetTextById(L"UpgradeNames." + wideName));
    if (auto text = content->GetChildAs<Core::CText>("LabelDescription"))
        text->SetText(Core::GetTextById(L"UpgradesDescription." + wideName));

    std::shared_ptr<Core::CNode> bonus =
        MakeAtlasIcon(BonusIconName(record->BonusId, record->BonusLevel), 0.0f, 0.0f, kBonusIconsAtlas);
    // The scale has to be set before measuring, so that the offset fits the size shown. An 80 x 80
    // picture shows as 40 x 40, half is 20, and its corner goes to (19, -222).
    bonus->SetScale({0.5f, 0.5f});
    const glm::vec2 half = AtlasIconSize(*bonus) * 0.5f;
    bonus->SetPosition({39.0f - half.x, -202.0f - half.y});
    content->attach_node(bonus);
}

void CUpgradePopup::UpdateCostLabels() {
    // The cost labels have been removed by then, so there is nothing left to colour.
    if (purchased_) return;
    const UpgradeRecord* record = FindUpgradeRecord(upgradeName_);
    const std::shared_ptr<Core::CControl>& content = GetPanel();
    if (record == nullptr || !content) return;
    for (size_t i = 0; i < kUpgradePopupKinds && i < record->Costs.size(); ++i) {
        const std::string kind = KindName(i);
        auto label = kind.empty() ? nullptr : content->GetChildAs<Core::CText>(kind + "Label");
        if (!label) continue;
        // The colour is a prefix inside the text itself. A cost equal to the holding is
        // affordable: 50 against 50 is white, 51 against 50 is red.
        const wchar_t* colour = record->Costs[i] > Holding(i) ? L"^^eF0000" : L"^^FFFFFF";
        label->SetText(FormatWString(std::wstring(colour) + L"{0}", record->Costs[i]));
    }
}

float CUpgradePopup::PlacedX(float x) const {
    const UpgradeRecord* record = FindUpgradeRecord(upgradeName_);
    // A zero in either value means the record gives no place to avoid, so x stays as it is.
    if (record == nullptr || record->PlaceExtent.Value1 == 0 || record->PlaceExtent.Value2 == 0) return x;
    const glm::vec2 extent = ScalePointI(record->PlaceExtent.Value1, record->PlaceExtent.Value2);
    // The pair holds two x coordinates, the left and right edges, although it is scaled like a
    // point.
    const float left = extent.x, right = extent.y;
    const float mid = left + (right - left) * 0.5f;
    // With edges 600 and 1000 the middle is 800. A pointer at 700 moves to 350 and one at 900 to
    // 1250, while 300 and 1300 are clear already and stay. The casts drop fractions.
    if (x < mid) {
        if (x > left - kPlaceClearance) x = static_cast<float>(static_cast<int>(left - kPlaceClearance));
    } else if (x < right + kPlaceClearance && right < kRightLimit) {
        x = static_cast<float>(static_cast<int>(right + kPlaceClearance));
    }
    return x;
}

// The caller's y is ignored. Costs are recoloured on each placement because the holdings may have
// changed since the last one.
void CUpgradePopup::SetToolTipPos(const glm::vec2& position, bool silent) {
    const glm::vec2 placed(PlacedX(position.x), kTipY);
    UpdateCostLabels();
    Core::CToolTip::SetToolTipPos(placed, silent);
}

void CUpgradePopup::SetPurchased() {
    // Undoes the disabling done when the purchase began. The flag is set before the panel check,
    // so it holds even without a panel.
    SetEnable(true);
    purchased_ = true;
    const std::shared_ptr<Core::CControl>& content = GetPanel();
    if (!content) return;
    for (size_t i = 0; i < kUpgradePopupKinds; ++i) {
        const std::string kind = KindName(i);
        if (kind.empty()) continue;
        // The nodes are removed, not hidden, and a kind without one of them is skipped.
        for (const std::string& child : {kind + "Label", kind + "Icon"})
            if (auto node = content->GetChild(child)) content->RemoveChild(node);
    }
    if (auto purchased = CreateXmlAnim("UpgradePurchased")) content->attach_node(purchased);
}
