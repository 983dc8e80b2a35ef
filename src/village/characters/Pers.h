#pragma once
// CPers: a villager walking on the village walk grid (CGrid). It plans routes as step codes,
// walks them cell by cell at its record's speed, keeps the cells under its footprint (and
// under the cell it is stepping into) occupied with the value 3, waits and steps aside when
// another villager's footprint is in the way, and runs one state of its state machine
// (PersStates.h) at a time. CPersGridField owns the villagers and updates them every frame.
//
// Scene positions: a villager on cell c stands at CGrid::CellToScene(c); its shadow is drawn
// at that point + (-11, -12) and its animation at + (16, 30).

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "village/characters/BaseState.h"
#include "village/characters/SellStuff.h"

class CGrid;
namespace Core {
class CNode;
}

class CPers : public CSellStuff {
public:
    using State = GF::CBaseState<CPers>;

    CPers(const std::string& name, int number, const std::shared_ptr<CGrid>& grid);
    // Drops the shadow and releases the footprints of the own cell and the step target.
    ~CPers() override;

    // ---- drawing ----
    // The shadow node, then the animation control.
    void Render() override;
    void SetPosition(const glm::vec2& point) override;
    // Hangs the shadow and the animation under `holder` so they take its transform; the
    // holder is kept hidden by its owner, so only Render draws them. Null detaches them.
    void AttachTo(const std::shared_ptr<Core::CNode>& holder);

    // ---- animation ----
    // Plays prefix + suffix. An empty suffix faces the step being walked (or the last one):
    // its direction letter, mirrored for codes 1, 4 and 7. A suffix whose first piece (before
    // "_") the prefix's record does not list becomes one of the listed variants at random.
    // Without a record for the prefix the part that plays is kept (one asked play then ends
    // at the end of its cycle).
    void PlayAnimation(const std::string& prefix, int loops, const std::string& suffix);
    void PlayIdle(int loops) { PlayAnimation("0_", loops, ""); }
    void PlayWalk() { PlayAnimation("1_", -1, ""); }
    // Scale (-1, 1) for codes 1, 4 and 7, else (1, 1).
    void SetMirror(int code);
    // 1 and 3 "a"; 5 and 7 "b"; 6 "d"; 8 "c"; every other code "e".
    static std::string DirectionLetter(int code);

    // ---- cells ----
    virtual void EnterCell(const glm::ivec2& cell);
    // Releases the footprint at a when a differs from b and at c when c differs from d, then
    // occupies b and d: a footprint both released and kept stays occupied.
    void MoveOccupancy(const glm::ivec2& a, const glm::ivec2& b, const glm::ivec2& c, const glm::ivec2& d);
    void PlaceAt(const glm::ivec2& cell);
    // Shuffles the cells and places the villager on the first whose footprint is free of
    // other villagers (key 3); false when none is.
    bool PlaceAtFirstFree(std::vector<glm::ivec2> cells);
    bool PlaceOnValue(int32_t value);

    // ---- walking ----
    // Snaps to the own cell, releases the old step target and plans a route to the cell.
    bool WalkTo(const glm::ivec2& cell, int mode);
    // Plans to a free cell around a random cell of that value (candidates shuffled).
    bool WalkToValue(int32_t value, int mode);
    // True while a route is being walked.
    bool UpdateWalk(float dt);
    void NextStep(float dt);
    void MoveTowardStep(float dt);
    void WaitOrDodge(float dt);
    // A route toward a passable cell of the side box that does not start with `forbidden`.
    bool Dodge(int side, int forbidden, int mode);
    // A planned route stops as soon as the villager is within half its footprint of the
    // target, so it ends a cell short of a cell it must stand on exactly (a seat). This walks
    // the last cells straight: x first then y, or else y first then x, merged into diagonals.
    // False (nothing changes) when the cell lies farther than half the footprint or neither
    // order finds every footprint on the way free.
    bool StepOnto(const glm::ivec2& cell, int mode);

    // ---- states ----
    // Calls the state's Enter; keeps it only when Enter answers true.
    void SetState(State* state);
    void Update(float dt);

    // ---- inspection and the few setters states and debug tools use ----
    int GetAttr() const { return attribute_; }
    int GetLayer() const { return layer_; }
    const std::shared_ptr<CGrid>& GetGrid() const { return grid_; }
    State* GetState() const { return state_.get(); }
    int GetStateId() const { return state_ ? state_->GetId() : 0; }
    const std::vector<int>& GetRoute() const { return route_; }
    int GetStepIndex() const { return stepIndex_; }
    const glm::ivec2& GetStepTarget() const { return stepTarget_; }
    const glm::vec2& GetStepTargetPosition() const { return stepTargetPosition_; }
    int GetLastStep() const { return lastStep_; }
    float GetWait() const { return wait_; }
    float GetSpeed() const { return speed_; }
    float GetSpeedFactor() const { return speedFactor_; }
    void SetSpeedFactor(float factor) { speedFactor_ = factor; }
    bool IsLeaving() const { return leaving_; }
    void SetLeaving(bool leaving) { leaving_ = leaving; }
    int GetFootprintWidth() const { return w_; }
    int GetFootprintHeight() const { return h_; }
    const std::shared_ptr<Core::CNode>& GetShadow() const { return shadow_; }

    static constexpr float kSpeedScale = 370.0f;
    static constexpr float kDiagonalFactor = 1.4f;
    static constexpr float kArrivedDistance = 0.005f;
    static inline const glm::vec2 kShadowOffset{-11.0f, -12.0f};
    static inline const glm::vec2 kAnimationOffset{16.0f, 30.0f};

private:
    glm::ivec2 TopLeft(const glm::ivec2& cell) const { return cell - glm::ivec2(w_ / 2, h_ / 2); }
    void Occupy(const glm::ivec2& cell);
    void Release(const glm::ivec2& cell);
    bool StepInRoute() const { return stepIndex_ >= 0 && stepIndex_ < static_cast<int>(route_.size()); }

    float speed_ = 0.0f;
    std::vector<int> route_;
    int stepIndex_ = -1;
    glm::vec2 stepTargetPosition_{0.0f, 0.0f};
    glm::ivec2 stepTarget_{0, 0};
    std::shared_ptr<State> state_;
    std::shared_ptr<CGrid> grid_;
    bool leaving_ = false;
    int lastStep_ = 0;
    std::shared_ptr<Core::CNode> shadow_;
    float wait_ = 0.0f;
    float speedFactor_ = 1.0f;
    int layer_ = -1;
    int attribute_ = 0;
    int w_ = 1;  // footprint, from the record "{name}_1"
    int h_ = 1;
};
