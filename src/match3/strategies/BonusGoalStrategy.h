#pragma once
// Match::CBonusGoalStrategy: the level's bonus goal, named by the map property "BonusGoal".
// Fifteenth in the strategy list (after the glow cursor, before the village upgrades), made
// anew with every level (Match::MakeBonusGoalStrategy).
//
// Init reads the goal: a value beginning with one of the twelve goal names picks that goal;
// "Name_N" gives the target N ("Jump_2", "Resources_30"). "UseEveryPowerup" becomes
// "ExploreMap" while a power-up is locked. A value that names no goal, one with text after the
// name but no "_", or a goal that needs a target ("Jump", "Sequences", "Resources") without
// one, is appended to the board's level-design text ("Bonus goal is not recognized:") and the
// level has no goal. GameField's bonusGoalText receives the description ("BonusGoal.<name>",
// "{0}" the target; a "Clear…" goal "BonusGoal.Clear" around "BonusGoal.<rest>").
//
// The goal's board values count until it is reached; reaching schedules the completion after
// the goal's delay ("Resources" completes at once) and marks it reached, so it completes once.
// The completion plays "bonus_goal_complete", drops the "BonusGoalComplete" banner over the
// board, ticks the goal in the mini-map's "MinimapTip" and sets bonusGoalCompleted, which the
// level summary pays out.
// Whatever the goal, the first hidden area (100 or more cells of area -2 in view when the
// camera stops, or a flight to one) is announced once a level: "hidden_area_found" (queued
// when the camera stopped, at once for a flight) and the "HiddenAreaFound" banner.

#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include "core/Action.h"
#include "match3/board/BoardStrategy.h"

namespace Match {

enum BonusGoal : int {
    BG_None = 0,
    BG_ClearSand = 1,
    BG_ClearGrass = 2,
    BG_ClearDirt = 3,
    BG_ExploreMap = 4,
    BG_Jump = 5,
    BG_Sequences = 6,
    BG_Resources = 7,
    BG_FindHiddenArea = 8,
    BG_UseEveryPowerup = 9,
    BG_Cascade5 = 10,
    BG_3SequencesInRow = 11,
    BG_FindAllHiddenItems = 12,
};

// What a "BonusGoal" value names; goal 0 when it names none (the level then has no goal).
struct ParsedBonusGoal {
    int goal = BG_None;
    int target = 0;
    std::string baseName;     // the name the description's text id ends in
    bool outOfRange = false;  // the target is 0 or does not fit an int: no goal
};

class CBonusGoalStrategy : public IBoardStrategy, public CActionWorker {
public:
    static constexpr int kHiddenAreaCells = 100;
    static constexpr int kMapItem = 84;
    static constexpr int kPowerUpTypes = 7;
    static constexpr const char* kNotRecognized = "Bonus goal is not recognized:\n";
    static constexpr const char* kOutOfRange = "Bonus goal number is out of range (1 to 2147483647):\n";

    void Update(CMatchBoard& board, const float& dt) override { UpdateActions(dt); }
    void Init(CMatchBoard& board, const std::shared_ptr<TiledMap>& map) override;
    void OnBoardValue(CMatchBoard& board, int type, int id, float value, const glm::ivec2& pos) override;

    static ParsedBonusGoal Parse(const std::string& value);
    // Reads the value (as the map property would give it), fills bonusGoalText or reports it.
    void SetGoal(CMatchBoard& board, const std::string& value);
    void CountTiles(CMatchBoard& board);

    void ScheduleCompletion(float delay);
    void CompleteGoal();
    void AnnounceHiddenArea(CMatchBoard& board, bool queuedSound);

    int GetGoal() const { return m_Goal; }
    int GetTarget() const { return m_Target; }
    bool IsReached() const { return m_Reached; }
    bool IsHiddenAreaAnnounced() const { return m_HiddenAreaAnnounced; }
    int GetTilesLeft(int tileType) const;

private:
    int m_Goal = BG_None;
    int m_Target = 0;
    std::unordered_map<int, int> m_TilesLeft;
    std::unordered_map<int, int> m_ResourcesGained{{0, 0}, {1, 0}, {2, 0}};
    std::set<int> m_PowerUpsUsed;
    int m_Jumps = 0;
    int m_Sequences = 0;
    int m_SequencesInRow = 0;
    bool m_Reached = false;
    bool m_HiddenAreaAnnounced = false;
    bool m_AllObstaclesOpen = false;
    bool m_MapItemFound = false;
};

std::shared_ptr<CBonusGoalStrategy> MakeBonusGoalStrategy();

}  // namespace Match
