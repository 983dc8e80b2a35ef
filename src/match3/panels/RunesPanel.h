#pragma once
// CRunesPanel: the row of five rune slots on the match screen (control "Runes" of
// "match3_ui", layer type "RunesPanel"). Each collected chronicle rune flies from the board
// into the next slot along "RuneCollect", shrinks to 70 % of the slot and settles with a
// one-shot "bonuspanelsplash"; "tutorials_layer" (when present) then hears
// "CollectChronicalRune". Slots beyond the level's rune stones (GameField runeStonesInLevel)
// carry a "Blocker" picture. The level start calls ClearRunes after storing that count.
//
// Its XML provides "SlotsNode"; the slots "Slot_0".."Slot_4" are built in it 100 units apart.
// A press on a slot is taken even while the panel is disabled; hovering a slot only counts
// while it is enabled.

#include <list>
#include <memory>
#include <vector>

#include "core/Action.h"
#include "match3/panels/MatchPanels.h"
#include "ui/Control.h"

class CRunesPanel : public Core::CControl, public CActionWorker, public IRunesPanel {
public:
    static constexpr int kSlotCount = 5;

    CRunesPanel(const std::string& name, Core::XmlNode* xml);
    ~CRunesPanel() override;

    // The "Objects" children, the five slots in "SlotsNode", then ClearRunes.
    void InitFromXml(const std::shared_ptr<CRunesPanel>& self, Core::XmlNode* xml);

    // Counts the rune at once (quick runes go to consecutive slots) and starts its 1.4 s
    // flight: pop to scale 1 in 0.2 s, fly 1 s to the panel's position plus the slot's,
    // shrink to the fit in 0.2 s, then OnRuneArrived. With no slot left the rune is taken
    // out of "TopEffectsNode" and goes nowhere.
    void CollectRune(const std::shared_ptr<Core::CNode>& rune) override;
    // Stops every flight (they never arrive), takes the flying runes out of "TopEffectsNode",
    // empties the slots and blocks 5 - runeStonesInLevel of them; the count restarts at 0.
    void ClearRunes() override;

    void Update(float dt) override;
    bool MouseDown(const glm::ivec2& position, int button) override;
    bool MouseMove(const glm::ivec2& position) override;
    void MouseWheel(float dx, float dy) override {}

    // The slot the next rune goes to; empty from the sixth rune on.
    std::shared_ptr<Core::CNode> GetNextSlot() const;
    // Blocks the last n slots (n clamped to 0..5).
    void SetBlockers(int count);

    const std::vector<std::shared_ptr<Core::CNode>>& GetSlots() const { return m_Slots; }
    const std::list<std::shared_ptr<Core::CNode>>& GetFlyingRunes() const { return m_FlyingRunes; }
    int GetCollectedCount() const { return m_CollectedCount; }

private:
    void OnRuneArrived(const std::shared_ptr<Core::CNode>& rune, const std::shared_ptr<Core::CNode>& slot);
    bool HitsSlot(const glm::ivec2& position) const;

    std::list<std::shared_ptr<Core::CNode>> m_FlyingRunes;
    std::vector<std::shared_ptr<Core::CNode>> m_Slots;
    int m_CollectedCount = 0;
};
