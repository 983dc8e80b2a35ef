#pragma once
// CBridgeBuilderSlot: one of the bridge builder's 17 x 5 plank places. It has no picture of
// its own; it holds the plank and its glowing twin (the highlighted look) as children and
// draws only those. A hidden glow marks a plank that an accepted rectangle consumed: it is
// not highlighted until SetPlankType gives the slot a new one, but its type still counts.

#include <memory>

#include "app/AtlasParts.h"
#include "core/MinigameComponent.h"

class CBridgeBuilderSlot : public CMinigameComponent {
public:
    static constexpr int kTypeCount = 3;

    CBridgeBuilderSlot(int column, int row);
    ~CBridgeBuilderSlot() override;

    // A new plank "BB_Slot_<type>.png" and glow "BB_SlotGlow_<type>.png" (pivot (50, 50),
    // hit-tested by their triangles whatever their opacity) replace the current ones; the
    // glow starts at opacity 0.
    void SetPlankType(int type);
    // The plank, then the glow.
    void DrawIfVisible() override;

    std::shared_ptr<Core::CNode> GetComponentContent() const override { return m_plank; }
    std::shared_ptr<Core::CNode> GetComponentSecondContent() const override { return m_glow; }
    const std::shared_ptr<CMinigameComponent>& GetPlank() const { return m_plank; }
    const std::shared_ptr<CMinigameComponent>& GetGlow() const { return m_glow; }
    int GetColumn() const { return int(m_column); }
    int GetRow() const { return int(m_row); }
    int GetPlankType() const { return m_plankType; }

private:
    std::shared_ptr<CMinigameComponent> m_plank;
    std::shared_ptr<CMinigameComponent> m_glow;
    float m_column;
    float m_row;
    int m_plankType = 0;
};

using BridgeBuilderSlotPtr = std::shared_ptr<CBridgeBuilderSlot>;

inline constexpr const char* kBridgeAtlasPath = Parts::Bridge::kAtlas;
inline constexpr const char* kBridgeBuilderAtlasPath = Parts::BridgeBuilder::kAtlas;
