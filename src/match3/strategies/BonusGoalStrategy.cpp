/*
 * Turns the map's goal text into a goal number and a target, then counts board values against
 * them. Init has to run first, because it fills the target and the tile counts that OnBoardValue
 * compares with. A met goal goes through ScheduleCompletion, which sets the reached flag and waits
 * on the strategy's own worker, to CompleteGoal; the resource goal calls CompleteGoal directly.
 * The flag closes the first switch of OnBoardValue, while the second keeps running for the hidden
 * area, which is announced whatever the goal. Delays and banners advance only while Update feeds
 * the worker.
 */
#include "match3/strategies/BonusGoalStrategy.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <utility>

#include "app/AtlasParts.h"
#include "app/Constants.h"
#include "core/Interpolation.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/Node.h"
#include "core/ObjectTemplates.h"
#include "core/StringUtils.h"
#include "core/Tween.h"
#include "core/WideString.h"
#include "match3/board/BoardValueType.h"
#include "match3/board/Cell.h"
#include "match3/board/GameField.h"
#include "match3/board/Match3Lookups.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/ObstacleUnlockingData.h"
#include "match3/panels/MatchPanels.h"
#include "media/GameSound.h"
#include "media/SoundNames.h"
#include "media/TextDatabase.h"
#include "media/TiledMap.h"
#include "ui/Text.h"
#include "ui/ToolTip.h"

namespace Match {
namespace {

// Parse tries these as prefixes in this order. No name here begins another, so at most one can
// match; a new name that extends an older one would have to stand before it.
const std::pair<const char*, int> kGoalNames[] = {{"ClearSand", BG_ClearSand},
                                                  {"ClearGrass", BG_ClearGrass},
                                                  {"ClearDirt", BG_ClearDirt},
                                                  {"ExploreMap", BG_ExploreMap},
                                                  {"Jump", BG_Jump},
                                                  {"Sequences", BG_Sequences},
                                                  {"Resources", BG_Resources},
                                                  {"FindHiddenArea", BG_FindHiddenArea},
                                                  {"UseEveryPowerup", BG_UseEveryPowerup},
                                                  {"Cascade5", BG_Cascade5},
                                                  {"3SequencesInRow", BG_3SequencesInRow},
                                                  {"FindAllHiddenItems", BG_FindAllHiddenItems}};

// These goals compare a count with m_Target, so they are refused without a number; OnBoardValue
// does not read the target for the others.
bool NeedsTarget(int goal) { return goal == BG_Jump || goal == BG_Sequences || goal == BG_Resources; }

// Digits alone pass: "30" is a number, an empty text or "-3" is not. The cast is needed because
// std::isdigit is undefined for negative char values.
bool IsNumber(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// A banner over the board: fades in while it drops 400 pixels into place, stays, fades out
// and is removed.
void ShowBanner(CActionWorker& worker, const std::shared_ptr<Core::CNode>& parent, const char* name) {
    auto banner = CreateXmlAnim(name);
    if (!banner || !parent) return;
    banner->SetOpacity(0.0f);
    parent->attach_node(banner);
    // Fade, drop and wait start together, so the banner is fully in place at 0.5 s, starts to fade
    // at 1.5 s and is removed at 1.9 s.
    worker.AddParallelAction(DoOpacity(banner, 0.5f, DoLine(0.0f, 1.0f), false));
    worker.AddParallelAction(DoMove(banner, 0.5f, DoLineVec({0.0f, -400.0f}, {0.0f, 0.0f}), true));
    std::weak_ptr<Core::CNode> weakParent = parent;
    worker.AddParallelAction(DoWait(1.5f))
        ->AddNext(DoOpacity(banner, 0.4f, DoLine(1.0f, 0.0f), false))
        ->AddNext(DoExecute([weakParent, banner] {
            if (auto owner = weakParent.lock()) owner->RemoveChild(banner);
        }));
}

}  // namespace

// "Resources_30" gives goal 7, target 30 and base name "Resources". "Jump" alone gives goal 0, and
// "Jump_0" gives goal 0 with outOfRange set.
ParsedBonusGoal CBonusGoalStrategy::Parse(const std::string& value) {
    ParsedBonusGoal parsed;
    parsed.baseName = value;
    for (const auto& [name, number] : kGoalNames) {
        const std::string prefix = name;
        if (value.compare(0, prefix.size(), prefix) != 0) continue;
        if (value == prefix) {
            if (!NeedsTarget(number)) parsed.goal = number;
            return parsed;
        }
        // Text after the name is "_" and the target; without a "_" it names no goal.
        const std::vector<std::string> pieces = Core::SplitString(value, "_", -1);
        if (pieces.size() < 2 || (NeedsTarget(number) && !IsNumber(pieces[1]))) return parsed;
        int target = 0;
        if (!pieces[1].empty()) {
            const char* first = pieces[1].data();
            const char* last = first + pieces[1].size();
            const auto [end, error] = std::from_chars(first, last, target);
            // Digits too large for an int, as in "Jump_2147483648", end here with an error and are
            // kept apart from text that is no number, so that SetGoal can report the range.
            if (NeedsTarget(number) && (error != std::errc() || end != last || target < 1)) {
                parsed.outOfRange = true;
                return parsed;
            }
            if (error != std::errc()) target = 0;
        }
        parsed.goal = number;
        parsed.target = target;
        parsed.baseName = pieces[0];
        return parsed;
    }
    return parsed;
}

void CBonusGoalStrategy::SetGoal(CMatchBoard& board, const std::string& property) {
    GameField& field = GetGameField();
    std::string value = property;
    // Swapped before Parse, so that the goal number and the description both become those of the
    // exploration goal.
    if (value == "UseEveryPowerup" && !AreAllPowerUpsUnlocked()) value = "ExploreMap";
    const ParsedBonusGoal parsed = Parse(value);
    // A refused value leaves m_Goal untouched, which is BG_None on a new strategy, and Init then
    // skips the tile count.
    if (parsed.goal == BG_None) {
        board.levelDesignErrorText +=
            Core::Utf8ToWide(std::string(parsed.outOfRange ? kOutOfRange : kNotRecognized) + value + "\n");
        return;
    }
    m_Goal = parsed.goal;
    m_Target = parsed.target;
    if (value.compare(0, 5, "Clear") == 0) {
        // "ClearSand" loses its first five characters, so the inner text comes from
        // "BonusGoal.Sand".
        const std::wstring inner = Core::GetTextById(L"BonusGoal." + Core::Utf8ToWide(value.substr(5)));
        field.bonusGoalText = FormatWString(Core::GetTextById(L"BonusGoal.Clear"), inner);
    } else {
        field.bonusGoalText = Core::GetTextById(L"BonusGoal." + Core::Utf8ToWide(parsed.baseName));
        if (NeedsTarget(m_Goal)) field.bonusGoalText = FormatWString(field.bonusGoalText, m_Target);
    }
}

// Counts the tile types 2 to 9 over the whole map. It adds to the counts already held, so a second
// call would double them.
void CBonusGoalStrategy::CountTiles(CMatchBoard& board) {
    const glm::ivec2 size = board.GetMapSize();
    for (int x = 0; x < size.x; ++x)
        for (int y = 0; y < size.y; ++y)
            if (const Cell* cell = board.GetCell(x, y); cell && cell->tileType > 1 && cell->tileType < 10)
                ++m_TilesLeft[cell->tileType];
}

int CBonusGoalStrategy::GetTilesLeft(int tileType) const {
    auto it = m_TilesLeft.find(tileType);
    return it == m_TilesLeft.end() ? 0 : it->second;
}

void CBonusGoalStrategy::Init(CMatchBoard& board, const std::shared_ptr<TiledMap>& map) {
    // Cleared before any return, so a level without a valid goal keeps an empty description.
    GetGameField().bonusGoalText.clear();
    auto loader = map ? map->GetLoader() : nullptr;
    const std::string* value = loader ? loader->GetProperties().Find("BonusGoal") : nullptr;
    if (!value) return;
    SetGoal(board, *value);
    if (m_Goal != BG_None) CountTiles(board);
}

void CBonusGoalStrategy::ScheduleCompletion(float delay) {
    if (m_Reached) return;
    // Set when the delay starts, not when it ends; otherwise values arriving during the wait could
    // schedule a second completion.
    m_Reached = true;
    AddParallelAction(DoWait(delay))->AddNext(DoExecute([this] { CompleteGoal(); }));
}

void CBonusGoalStrategy::CompleteGoal() {
    g_GameSound().PlaySound(Sounds::kBonusGoalComplete, false);
    m_Reached = true;
    if (auto board = GetMatchBoard()) ShowBanner(*this, board->GetEffectsNode(), "BonusGoalComplete");
    // Any link down to the tooltip's panel may be null; then only the tick is left out, and
    // bonusGoalCompleted is still set below.
    if (auto miniMap = std::dynamic_pointer_cast<Core::CNode>(GetMiniMap()))
        if (auto tip = std::dynamic_pointer_cast<Core::CToolTip>(miniMap->GetChild("MinimapTip")))
            if (const auto& panel = tip->GetPanel()) {
                auto check = std::make_shared<Core::CNode>();
                check->SetName("CheckMark");
                SetAtlasFrame(kMatch3UiAtlasPath, Parts::Match3Ui::kCheckMark, *check);
                check->SetPosition({250.0f, -50.0f});
                if (auto goal = panel->GetChild("BonusGoal")) goal->SetOpacity(0.5f);
                panel->attach_node(check);
            }
    GetGameField().bonusGoalCompleted = true;
}

void CBonusGoalStrategy::AnnounceHiddenArea(CMatchBoard& board, bool queuedSound) {
    m_HiddenAreaAnnounced = true;
    if (queuedSound)
        Core::QueuePlaySound(Sounds::kHiddenAreaFound, false, 0.0f);
    else
        g_GameSound().PlaySound(Sounds::kHiddenAreaFound, false);
    ShowBanner(*this, board.GetEffectsNode(), "HiddenAreaFound");
    if (m_Goal == BG_FindHiddenArea && !m_Reached) ScheduleCompletion(3.0f);
}

void CBonusGoalStrategy::OnBoardValue(CMatchBoard& board, int type, int id, float value, const glm::ivec2& pos) {
    if (!m_Reached) {
        switch (type) {
            case BVT_FlyStart:
                // The goal is tested first, so flights count only for the jump goal. With target 2
                // the second flight schedules the completion.
                if (m_Goal == BG_Jump && ++m_Jumps == m_Target) ScheduleCompletion(2.0f);
                break;
            case BVT_TileGet: {
                static const std::pair<int, int> kPairs[] = {
                    {BG_ClearDirt, TT_Ground}, {BG_ClearGrass, TT_Grass}, {BG_ClearSand, TT_Sand}};
                // The value carries the tile type. A count drops only when both tile and goal
                // match, and the tile that takes it from 1 to 0 schedules the completion.
                for (const auto& [goal, tile] : kPairs)
                    if (static_cast<int>(value) == tile && m_Goal == goal && --m_TilesLeft[tile] == 0)
                        ScheduleCompletion(1.0f);
                break;
            }
            case BVT_WholeMapSeen:
                if (m_Goal == BG_ExploreMap) ScheduleCompletion(0.5f);
                break;
            case BVT_AllItemsFound:
                if (m_Goal == BG_FindAllHiddenItems) ScheduleCompletion(5.0f);
                break;
            case BVT_SequenceComplete:
                // Both counters run whatever the goal. A broken sequence clears only the one in a
                // row, so the total survives it.
                ++m_Sequences;
                ++m_SequencesInRow;
                if (m_Goal == BG_Sequences && m_Sequences == m_Target) ScheduleCompletion(3.0f);
                if (m_Goal == BG_3SequencesInRow && m_SequencesInRow == 3) ScheduleCompletion(3.0f);
                break;
            case BVT_SequenceBroken:
                m_SequencesInRow = 0;
                break;
            case BVT_ResourcesChanged: {
                if (m_Goal != BG_Resources) break;
                // The id is the resource kind and the value its change. Kinds 0, 1 and 2 start in
                // the map at zero, so each has to reach the target: with 30, gains of 30, 40 and
                // 29 are not enough.
                m_ResourcesGained[id] += static_cast<int>(value);
                bool all = true;
                for (const auto& [kind, gained] : m_ResourcesGained)
                    if (gained < m_Target) all = false;
                if (all) {
                    m_Reached = true;
                    CompleteGoal();
                }
                break;
            }
            case BVT_PowerUpUsed:
                if (m_Goal != BG_UseEveryPowerup) break;
                // A set, so using one type twice counts once; seven different ids are needed.
                m_PowerUpsUsed.insert(id);
                if (static_cast<int>(m_PowerUpsUsed.size()) == kPowerUpTypes) ScheduleCompletion(2.0f);
                break;
            case BVT_BigCascade:
                if (m_Goal == BG_Cascade5) ScheduleCompletion(0.2f);
                break;
            default:
                break;
        }
    }
    // Runs after the goal is reached too; the test in ScheduleCompletion keeps the goal cases
    // below from completing it again.
    switch (type) {
        case BVT_CameraStopped: {
            if (m_HiddenAreaAnnounced) break;
            const CellWindow& w = board.GetViewWindow();
            // The window's bounds are inclusive. A hidden patch of 12 by 9 cells counts 108 and is
            // announced; 11 by 9 counts 99 and is not.
            int hidden = 0;
            for (int x = w.x0; x <= w.x1; ++x)
                for (int y = w.y0; y <= w.y1; ++y)
                    if (const Cell* cell = board.GetCell(x, y); cell && cell->areaIndex == -2) ++hidden;
            if (hidden >= kHiddenAreaCells) AnnounceHiddenArea(board, true);
            break;
        }
        case BVT_HiddenAreaReached:
            if (!m_HiddenAreaAnnounced) AnnounceHiddenArea(board, false);
            break;
        case BVT_ItemFound: {
            const Cell* cell = board.GetCell(pos.x, pos.y);
            if (!cell || cell->hiddenItem != kMapItem || m_Goal != BG_ExploreMap) break;
            // The map item and the last obstacle may come in either order: each case sets its own
            // flag and tests the other's, so the later one schedules the completion.
            m_MapItemFound = true;
            if (m_AllObstaclesOpen) ScheduleCompletion(1.0f);
            break;
        }
        case BVT_AreaOpened: {
            // A null record counts as still closed, and an empty obstacle list as all open.
            bool all = true;
            for (const auto& [obstacleId, record] : GetGameField().obstacles)
                if (!record || !record->opened) all = false;
            if (!all) break;
            m_AllObstaclesOpen = true;
            if (m_MapItemFound && m_Goal == BG_ExploreMap) ScheduleCompletion(1.0f);
            break;
        }
        default:
            break;
    }
}

std::shared_ptr<CBonusGoalStrategy> MakeBonusGoalStrategy() { return std::make_shared<CBonusGoalStrategy>(); }

}  // namespace Match
