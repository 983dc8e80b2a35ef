#pragma once
// CSequencesPanel: the side task of the match screen (control "Sequences" inside
// "Resources" of "match3_ui", layer type "Sequences"): a row of five gem pictures to match in
// order from the left. A player match of the next gem lights its slot; any other match after
// a first step breaks the run (BVT_SequenceBroken) and the row starts again from its first
// slot, its gems kept. The fifth step completes it (BVT_SequenceComplete): the slots slide out,
// 0.8 s later a resource pack pops up with a "+N" label and pays through the resources panel,
// and 2.9 s after the completion a new row slides in, until the level's five rows (six with
// village upgrade 6) are used up; one LED per row shows the completed ones.
//
// The level start calls CreateSequences(true); the level flow reports every player match
// through OnChipsMatched. Its XML provides "Slots" and "Leds"; the five slots (template
// "SequenceSlot" with "Icon", "Back", "BackGlow") are made at set-up, the LEDs (template
// "SequenceSlotLed" with "On") for each new row.

#include <memory>
#include <string>
#include <vector>

#include "core/Action.h"
#include "match3/panels/MatchPanels.h"
#include "ui/Control.h"

class CSequencesPanel : public Core::CControl, public CActionWorker, public ISequencesPanel {
public:
    static constexpr int kSlotCount = 5;
    static constexpr int kUpgradeExtraRow = 6;  // the village upgrade that adds a sixth row

    CSequencesPanel(const std::string& name, Core::XmlNode* xml);
    ~CSequencesPanel() override;

    // The "Objects" children, then five slots in "Slots" 0.95 of a slot's width apart, each
    // 100 above its resting place.
    void InitFromXml(const std::shared_ptr<CSequencesPanel>& self, Core::XmlNode* xml);

    // The LEDs anew (5 spaced 1.27 of their width, or 6 spaced their width with upgrade 6), a
    // new random row of gems, the slots sliding in 0.1 s apart; progress back to 0 and, with
    // resetCompleted, the completed count too.
    void CreateSequences(bool resetCompleted) override;
    // A step when the next gem is either type (-1 never is), else a break; nothing once the
    // level's rows are used up or while a completed row waits for its successor.
    void OnChipsMatched(Match::CMatchBoard& board, int firstType, int secondType) override;

    void Update(float dt) override;

    // Rows a level offers: 5, or 6 with upgrade 6.
    static int RowsPerLevel();
    const std::vector<int>& GetSequence() const { return m_Sequence; }
    int GetProgress() const { return m_Progress; }
    int GetCompletedCount() const { return m_CompletedCount; }
    // The slots this panel made (whatever else "Slots" holds).
    const std::vector<std::shared_ptr<Core::CControl>>& GetSlots() const { return m_Slots; }

private:
    void PlayStep(int slot);
    void Complete(Match::CMatchBoard& board);
    void GiveReward();
    void ResetProgress();
    void UpdateLeds();

    std::vector<std::shared_ptr<Core::CControl>> m_Slots;
    std::vector<int> m_Sequence;
    int m_CompletedCount = 0;
    int m_Progress = 0;
};
