/*
 * Gathers the figures of a running level and plays them back as an animated summary when all runes
 * are collected. Init records the starting number of ground tiles, and OnBoardValue adds up chests
 * and resource gains until ShowSummary puts the labels at zero and queues the counting actions.
 * Next to each queued count it stores the finished text, so that Skip can drop the queue and write
 * the end state directly. Both routes meet in ShowBonusResult when the level has a bonus goal.
 * Update drives two action workers, the queue and a separate one for the sliding items panel.
 */
#include "match3/strategies/BoardStatisticStrategy.h"

#include <algorithm>

#include "app/AtlasParts.h"
#include "app/Constants.h"
#include "app/Setting.h"
#include "core/Interpolation.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/Message.h"
#include "core/Node.h"
#include "core/ObjectTemplates.h"
#include "core/Random.h"
#include "core/StringUtils.h"
#include "core/Tween.h"
#include "match3/board/BoardValueType.h"
#include "match3/board/Cell.h"
#include "match3/board/GameField.h"
#include "match3/board/Match3Lookups.h"
#include "match3/board/MatchBoard.h"
#include "match3/panels/MatchPanels.h"
#include "match3/strategies/SetNumberAction.h"
#include "media/TextDatabase.h"
#include "ui/Control.h"
#include "ui/Text.h"
#include "ui/ToolTip.h"

namespace Match {
namespace {

constexpr int kItemRows = 4;
constexpr int kItemColumns = 3;
// Twelve places in the panel; further items still count in the total but get no icon.
constexpr int kShownItems = kItemRows * kItemColumns;

std::shared_ptr<Core::CLayer> Popup() { return Core::GetLayer(kLevelStatisticLayerName); }

// A named node anywhere below the popup layer (its controls sit in panels of their own).
std::shared_ptr<Core::CNode> FindNode(const std::shared_ptr<Core::CNode>& root, const std::string& name) {
    if (!root) return nullptr;
    for (const auto& child : root->GetChildren()) {
        if (child->GetName() == name) return child;
        if (auto found = FindNode(child, name)) return found;
    }
    return nullptr;
}

std::shared_ptr<Core::CNode> PopupNode(const std::string& name) { return FindNode(Popup(), name); }
std::shared_ptr<Core::CText> PopupText(const std::string& name) {
    // Null when the node is absent or is not a text; SetText accepts that, so a layout may leave a
    // label out.
    return std::dynamic_pointer_cast<Core::CText>(PopupNode(name));
}

void SetShown(const std::shared_ptr<Core::CNode>& node, bool shown) {
    if (node) node->SetVisible(shown);
}

void EnableOk(bool enabled) {
    if (auto ok = std::dynamic_pointer_cast<Core::CControl>(PopupNode("LevelStatisticOkBtn"))) ok->SetEnable(enabled);
}

std::wstring Text(const char* id) { return Core::GetTextById(Core::Utf8ToWide(id)); }

// The text with "{1}" filled and "{0}" left for the count.
std::wstring CountFormat(const std::wstring& text, int total) {
    std::wstring format = text;
    ReplacePlaceholderW(1, format, total);
    return format;
}

void SetText(const std::shared_ptr<Core::CText>& label, const std::wstring& text) {
    if (label) label->SetText(text);
}

// The summary's gain labels are named after the resources, so this result doubles as the name of
// the node to look up.
std::string ResourceName(int type) {
    const ResourceInfo* info = FindResourceInfo(type);
    return info ? info->Name : std::string();
}

std::shared_ptr<Core::CNode> ItemHolder(const std::shared_ptr<Core::CNode>& panel, const char* kind, int a, int b) {
    // Kind "ItemIcon_" with row 1 and column 2 gives "ItemIcon_1_2".
    return panel ? panel->GetChild(FormatString("{0}{1}_{2}", kind, a, b)) : nullptr;
}

}  // namespace

// Used twice: Init stores the result as the baseline, and ShowSummary subtracts a fresh count from
// it. The rule for what counts as ground must therefore be the same at both moments.
int CBoardStatisticStrategy::CountGroundTiles(CMatchBoard& board) {
    int count = 0;
    const glm::ivec2 size = board.GetMapSize();
    for (int x = 0; x < size.x; ++x)
        for (int y = 0; y < size.y; ++y)
            if (const Cell* cell = board.GetCell(x, y);
                cell && cell->tileType > TT_Normal_2 && cell->cellType != CT_Crate)
                ++count;
    return count;
}

int CBoardStatisticStrategy::GetExploredPercent(CMatchBoard& board) {
    int total = 0, seen = 0;
    const glm::ivec2 size = board.GetMapSize();
    for (int x = 0; x < size.x; ++x)
        for (int y = 0; y < size.y; ++y) {
            const Cell* cell = board.GetCell(x, y);
            // Cells without a chip type above zero enter neither number, so they cannot hold the
            // percentage down.
            if (!cell || cell->chipType <= 0) continue;
            ++total;
            if (cell->explored) ++seen;
        }
    if (total == 0) return 0;
    // The fraction is cut off, not rounded: 199 of 200 cells is 99.5 and shows 99, so 100 appears
    // only when every counted cell has been explored.
    return static_cast<int>(static_cast<float>(seen) / static_cast<float>(total) * 100.0f);
}

std::vector<int> CBoardStatisticStrategy::CountedItems() {
    std::vector<int> items;
    // Keeps item numbers 10 to 66 except 64. The summary's total and the items panel both read
    // this list, so a change here alters the two together.
    for (int16_t n : g_Setting().User().Lists[IdList::LevelItems])
        if (n >= 10 && n <= 66 && n != 64) items.push_back(n);
    return items;
}

void CBoardStatisticStrategy::Init(CMatchBoard& board, const std::shared_ptr<TiledMap>&) {
    GetGameField().groundTilesInLevel = CountGroundTiles(board);
    // One slot for each of the resource types 0 to 2; OnBoardValue checks ids against this size
    // and ignores others.
    m_Gathered.assign(3, 0);
}

void CBoardStatisticStrategy::Update(CMatchBoard&, const float& dt) {
    UpdateActions(dt);
    // The panel has its own worker, so the ClearActions in Skip does not stop a slide that has
    // begun.
    m_PanelWorker.UpdateActions(dt);
}

void CBoardStatisticStrategy::OnBoardValue(CMatchBoard& board, int type, int id, float value, const glm::ivec2&) {
    switch (type) {
        case BVT_TreasureChestOpened:
            ++GetGameField().treasureChestsOpened;
            break;
        case BVT_ResourcesChanged:
            // Payments (obstacles, a continue) spend from the profile, not from the gathering.
            if (id >= 0 && id < static_cast<int>(m_Gathered.size()) && value > 0.0f)
                m_Gathered[static_cast<std::size_t>(id)] += static_cast<int>(value);
            break;
        case BVT_AllRunesCollected:
            ShowSummary(board);
            break;
        case BVT_TimerRunOut:
            if (auto layer = Core::GetLayer(kMatch3LayerName))
                if (auto object = layer->GetControl(kMatch3ObjectName))
                    object->ReceiveMessage(Message("lock_all_before_statistic", ""));
            board.SetState(GBS_Failed);
            break;
        case BVT_BoardMouseDown:
            // A click on the board during the counting jumps to the final figures.
            if (m_Counting) Skip();
            break;
        default:
            break;
    }
}

void CBoardStatisticStrategy::QueueCount(const std::shared_ptr<Core::CText>& label, int end,
                                         const std::wstring& format) {
    AddAction(MakeSetNumberAction(label, 0, end, kCountTime, format));
}

void CBoardStatisticStrategy::ShowSummary(CMatchBoard& board) {
    GameField& field = GetGameField();
    m_Gains.clear();
    // Leftovers of an earlier summary would otherwise write into the labels that are reset below.
    ClearActions();
    m_Counting = true;
    m_BonusShown = false;

    EnableOk(false);
    auto panel = PopupNode("extraPanel");
    SetShown(panel, false);
    for (int a = 0; a < kItemRows; ++a)
        for (int b = 0; b < kItemColumns; ++b) {
            // The popup keeps its holders between summaries and FillItemsPanel attaches new icons,
            // so the old ones have to be removed first.
            if (auto holder = ItemHolder(panel, "ItemIcon_", a, b))
                if (auto icon = holder->GetChild("icon")) holder->RemoveChild(icon);
            SetShown(ItemHolder(panel, "ItemText_", a, b), false);
        }
    AddAction(DoWait(0.3f));

    for (int type = 0; type < 3; ++type) {
        const int gain = type < static_cast<int>(m_Gathered.size()) ? m_Gathered[static_cast<std::size_t>(type)] : 0;
        // Zero gains are stored too, because Skip uses the position in this vector as the resource
        // type.
        m_Gains.push_back(gain);
        auto label = PopupText(ResourceName(type));
        SetText(label, L"0");
        if (gain > 0) QueueCount(label, gain, L"{0}");
    }

    const std::wstring treasure = Text("UI.LevelSummaryTreasure");
    // The finished text is kept for Skip while the label itself starts from zero. Tiles, items and
    // map follow the same pattern.
    m_TreasureText = FormatWString(treasure, field.treasureChestsOpened, field.treasureChestsInLevel);
    SetText(PopupText("statTreasure"), FormatWString(treasure, 0, field.treasureChestsInLevel));
    if (field.treasureChestsOpened > 0)
        QueueCount(PopupText("statTreasure"), field.treasureChestsOpened,
                   CountFormat(treasure, field.treasureChestsInLevel));

    const std::wstring tiles = Text("UI.LevelSummaryTiles");
    // With 40 tiles at the start and 12 left, 28 are cleared; the lower bound keeps the figure at
    // zero if the new count exceeds the baseline.
    const int cleared = std::max(0, field.groundTilesInLevel - CountGroundTiles(board));
    m_TilesText = FormatWString(tiles, cleared, field.groundTilesInLevel);
    SetText(PopupText("statTiles"), FormatWString(tiles, 0, field.groundTilesInLevel));
    if (cleared > 0) QueueCount(PopupText("statTiles"), cleared, CountFormat(tiles, field.groundTilesInLevel));

    const int collected = static_cast<int>(CountedItems().size());
    const std::wstring items = Text("UI.LevelSummaryItems");
    m_ItemsText = FormatWString(items, collected, field.hiddenItemsInLevel);
    SetText(PopupText("statItems"), FormatWString(items, 0, field.hiddenItemsInLevel));
    // Filling the panel is one step of the queue. If Skip clears the queue before that step runs,
    // this flag tells it to fill the panel itself.
    m_ItemsPending = true;
    AddAction(DoExecute([this] { FillItemsPanel(); }));
    if (collected > 0) QueueCount(PopupText("statItems"), collected, CountFormat(items, field.hiddenItemsInLevel));

    const int explored = GetExploredPercent(board);
    const std::wstring map = Text("UI.LevelSummaryMap");
    m_MapText = FormatWString(map, explored);
    SetText(PopupText("statMap"), FormatWString(map, 0));
    QueueCount(PopupText("statMap"), explored, map);

    auto bonus = PopupNode("statBonus");
    // The reward popup of an earlier summary stays attached after fading out, so it is removed
    // here by the name ShowBonusResult gave it.
    if (bonus)
        if (auto old = bonus->GetChild("popup")) bonus->RemoveChild(old);
    auto layer = Popup();
    if (layer)
        if (auto old = layer->GetChild("bonusTextPopUp")) layer->RemoveChild(old);
    if (!field.bonusGoalText.empty()) {
        SetShown(bonus, true);
        if (bonus) {
            SetShown(bonus->GetChild("iconOk"), false);
            SetShown(bonus->GetChild("iconFail"), false);
        }
        if (auto tip = std::dynamic_pointer_cast<Core::CToolTip>(CreateXmlAnim("LevelStatisticTip"))) {
            tip->SetName("bonusTextPopUp");
            if (const auto& tipPanel = tip->GetPanel())
                if (auto label = tipPanel->GetChildAs<Core::CText>("Label"))
                    label->SetText(FormatWString(Text("UI.BonusGoalDescription"), field.bonusGoalText));
            if (layer) layer->attach_node(tip);
        }
        // Queued after all the counts, so the verdict and the OK button come at the end unless the
        // player skips.
        AddAction(DoExecute([this] { ShowBonusResult(); }));
    } else {
        SetShown(bonus, false);
        // No closing step is queued for a level without a bonus goal, so the button has to be
        // enabled here, while the figures are still counting.
        EnableOk(true);
    }

    // Gives a tip number from 1 to kTipCount.
    const int tip = Core::Rand() % kTipCount + 1;
    SetText(PopupText("statTip"),
            Text("TIPS.Tip") + L" " + Core::GetTextById(FormatWString(L"TIPS.StatsTip_{0}", tip)));
    board.SetState(GBS_Win);
}

void CBoardStatisticStrategy::FillItemsPanel() {
    // Cleared before the early return, so an empty list also counts as handled and Skip does not
    // come back for it.
    m_ItemsPending = false;
    const std::vector<int> items = CountedItems();
    auto panel = PopupNode("extraPanel");
    if (items.empty() || !panel) return;
    panel->SetVisible(true);
    // From x 30 at the layout's height (below the "Menu" button), it slides right.
    panel->SetPosition({30.0f, panel->GetPosition().y});
    // Rounds up to full rows of three: 3 items give 1.9 and one row, 4 give 2.23 and two, 13 give
    // 5.23, which is limited to four.
    const int lines = std::min(kItemRows, static_cast<int>(static_cast<float>(items.size()) / 3.0f + 0.9f));
    // Starts low enough for the last row to be the bottom one: two rows occupy rows 2 and 3.
    int a = kItemRows - lines, b = 0;
    for (std::size_t i = 0; i < items.size() && i < static_cast<std::size_t>(kShownItems); ++i) {
        const std::string name = GetItemName(items[i]);
        if (auto holder = ItemHolder(panel, "ItemIcon_", a, b)) {
            auto icon = std::make_shared<Core::CNode>();
            // ShowSummary finds and removes the icon by this name.
            icon->SetName("icon");
            SetAtlasFrame(kItemsAtlasPath, Parts::Named(name), *icon);
            icon->SetScale({0.65f, 0.65f});
            icon->SetVisible(true);
            holder->attach_node(icon);
        }
        if (auto text = std::dynamic_pointer_cast<Core::CText>(ItemHolder(panel, "ItemText_", a, b))) {
            text->SetTextById("Items." + name);
            text->SetVisible(true);
            text->Update(0.001f);
        }
        if (++b == kItemColumns) {
            b = 0;
            ++a;
        }
    }
    const glm::vec2 at = panel->GetPosition();
    // The distance grows with the rows in use: two rows move the panel by 280, from x 30 to x 310.
    m_PanelWorker.AddAction(
        DoMove(panel, 1.0f, DoLineVec(at, at + glm::vec2(120.0f * static_cast<float>(lines) + 40.0f, 0.0f)), true));
}

void CBoardStatisticStrategy::Skip() {
    // Must come first, or a count still in the queue would overwrite the final texts written
    // below.
    ClearActions();
    for (std::size_t type = 0; type < m_Gains.size(); ++type)
        SetText(PopupText(ResourceName(static_cast<int>(type))), std::to_wstring(m_Gains[type]));
    SetText(PopupText("statTreasure"), m_TreasureText);
    SetText(PopupText("statTiles"), m_TilesText);
    SetText(PopupText("statItems"), m_ItemsText);
    SetText(PopupText("statMap"), m_MapText);
    if (m_ItemsPending) FillItemsPanel();
    // A level without a bonus goal has no bonus line to settle (and pays nothing).
    if (GetGameField().bonusGoalText.empty())
        EnableOk(true);
    else
        ShowBonusResult();
    m_Counting = false;
}

void CBoardStatisticStrategy::ShowBonusResult() {
    // With the flag down, later clicks no longer reach Skip, whose ClearActions could cut into the
    // popup animation started below.
    m_Counting = false;
    EnableOk(true);
    // Both the queued step and Skip can lead here; this guard lets the reward be rolled and paid
    // once per summary.
    if (m_BonusShown) return;
    m_BonusShown = true;
    auto bonus = PopupNode("statBonus");
    if (!GetGameField().bonusGoalCompleted) {
        if (bonus) SetShown(bonus->GetChild("iconFail"), true);
        return;
    }
    if (bonus) SetShown(bonus->GetChild("iconOk"), true);
    const int type = Core::Rand() % 3;
    const int amount = RollResourceReward();
    // Paid before the popup is built, so a missing template or bonus line costs the player the
    // animation but not the resource.
    if (auto panel = GetResourcesPanel(kMatch3UiLayerName))
        panel->AddResource(static_cast<KX::ResourceType>(type), amount);
    auto popup = CreateXmlAnim("ResourceVeinPopup");
    if (!popup || !bonus) return;
    popup->SetName("popup");
    popup->SetPosition({90.0f, -20.0f});
    popup->SetOpacity(0.0f);
    if (auto icon = popup->GetChild("icon"))
        SetAtlasFrame(kGameResourcesAtlasPath, Parts::GameResources::kResourceIcons[static_cast<size_t>(type)], *icon);
    bonus->attach_node(popup);
    if (auto count = popup->GetChildAs<Core::CText>("count")) count->SetText(FormatWString(L"+{0}", amount));
    const glm::vec2 at = popup->GetPosition();
    // Three parallel animations: the popup fades in over 0.2 seconds, rises 100 pixels within 1.2,
    // and after a wait of 2.5 seconds fades out again.
    AddParallelAction(DoOpacity(popup, 0.2f, DoLine(popup->GetOpacity(), 1.0f), false));
    AddParallelAction(DoMove(popup, 1.2f, DoLineVec(at, at + glm::vec2(0.0f, -100.0f)), true));
    AddParallelAction(DoWait(2.5f))->AddNext(DoOpacity(popup, 0.2f, DoLine(1.0f, 0.0f), false));
}

std::shared_ptr<CBoardStatisticStrategy> MakeBoardStatisticStrategy() {
    return std::make_shared<CBoardStatisticStrategy>();
}

}  // namespace Match
