#pragma once
// Match::CBoardStatisticStrategy: the level's statistics and its end. Tenth in the strategy
// list (after the interface, before the runes), made anew with every level
// (Match::MakeBoardStatisticStrategy).
//
// Init counts the ground cells (tile type above 1, crates aside). BVT_ResourcesChanged adds
// every gain to the level's gathered resources (what is paid out is not taken off them), and
// BVT_TreasureChestOpened counts the opened chests.
// BVT_AllRunesCollected (33) fills the summary, the layer "LevelSatisticPopup", and sets
// GBS_Win (the match layer object then opens it): the popup is reset, then one chain on the
// counting worker counts, each step after the one before: a 0.3 s wait, the resources gained
// ("RT_Gold", "RT_Wood", "RT_Rock": what the level gathered), the chests opened ("statTreasure"), the ground cleared
// ("statTiles"), the items collected ("statItems", with the collected-items panel
// "extraPanel" sliding out), the share of the map seen ("statMap", counted even at 0) and the
// bonus goal's outcome ("statBonus": a tick and a random resource reward, or a cross). A line
// whose number is 0 shows its zero text and is not counted. A random tip fills "statTip".
// A click on the board (BVT_BoardMouseDown) while counting finishes the running count,
// drops the rest, shows every final text and the bonus outcome (the reward paid once).
// Without a bonus goal the "statBonus" line is hidden, "Continue" is enabled at once and the
// counting lasts until a click.
// BVT_TimerRunOut (34) locks the board and sets GBS_Failed ("OutOfTimePopup" follows).
// Every control of the popup is looked up by name and skipped when absent.

#include <memory>
#include <string>
#include <vector>

#include "core/Action.h"
#include "match3/board/BoardStrategy.h"

namespace Core {
class CControl;
class CText;
}  // namespace Core

namespace Match {

class CBoardStatisticStrategy : public IBoardStrategy, public CActionWorker {
public:
    static constexpr float kCountTime = 1.0f;
    static constexpr int kTipCount = 21;

    void Update(CMatchBoard& board, const float& dt) override;
    void Init(CMatchBoard& board, const std::shared_ptr<TiledMap>& map) override;
    void OnBoardValue(CMatchBoard& board, int type, int id, float value, const glm::ivec2& pos) override;

    // Cells of the map with a ground layer (tile type above 1) that are not crates.
    static int CountGroundTiles(CMatchBoard& board);
    // Seen chip cells in percent of all chip cells, truncated; 0 without chip cells.
    static int GetExploredPercent(CMatchBoard& board);
    // The item numbers of the profile's collected items that the summary counts (10..66, not
    // the chest key 64), in list order.
    static std::vector<int> CountedItems();

    void ShowSummary(CMatchBoard& board);
    void FillItemsPanel();
    void Skip();
    void ShowBonusResult();

    bool IsCounting() const { return m_Counting; }
    bool IsItemsPending() const { return m_ItemsPending; }
    const std::vector<int>& GetGains() const { return m_Gains; }
    CActionWorker& GetPanelWorker() { return m_PanelWorker; }

private:
    void QueueCount(const std::shared_ptr<Core::CText>& label, int end, const std::wstring& format);

    CActionWorker m_PanelWorker;
    std::vector<int> m_Gathered;  // gold, wood, rock gained in the level
    std::vector<int> m_Gains;
    bool m_ItemsPending = true;
    bool m_Counting = false;
    bool m_BonusShown = false;
    std::wstring m_TreasureText, m_TilesText, m_ItemsText, m_MapText;
};

std::shared_ptr<CBoardStatisticStrategy> MakeBoardStatisticStrategy();

}  // namespace Match
