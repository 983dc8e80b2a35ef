/*
 * Gives a villager its drawing, grid occupancy, walking and state switching. Update advances the
 * animation and runs the current state; a walk is started by WalkTo, WalkToValue or StepOnto,
 * which fill route_ and set stepIndex_ to -1, and is then driven by repeated UpdateWalk calls. On
 * arrival NextStep takes the reached cell over and claims the next one, while MoveTowardStep moves
 * the position between the two. cell_ and stepTarget_ are both kept occupied, so each change of
 * either has to go through MoveOccupancy before the member is overwritten.
 */
#include "village/characters/Pers.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "app/GameDatabase.h"
#include "core/Geometry.h"
#include "core/Node.h"
#include "core/Random.h"
#include "core/TextureRegistry.h"
#include "ui/FramedAnim.h"
#include "village/characters/Grid.h"
#include "village/characters/PersStates.h"

CPers::CPers(const std::string& name, int number, const std::shared_ptr<CGrid>& grid)
    : CSellStuff(name, number), grid_(grid) {
    SelectRecord("_1");
    PlayPartEndless("1_a");
    shadow_ = Core::CreateNode();
    Core::BuildQuadFromTexture(shadow_->GetGeometry(), Core::GetSurface("persShadow").texture);
    // Without a record the speed stays 0 and the footprint 1 by 1.
    if (record_) {
        speed_ = record_->Speed * kSpeedScale;
        w_ = record_->FootprintWidth;
        h_ = record_->FootprintHeight;
    }
}

CPers::~CPers() {
    // The state goes first: nothing it does may run against a half-destroyed villager.
    state_.reset();
    if (shadow_) {
        if (auto parent = shadow_->GetParent()) parent->RemoveChild(shadow_);
        shadow_.reset();
    }
    if (auto parent = animation_->GetParent()) parent->RemoveChild(animation_);
    // The grid is shared and outlives this villager for its other holders, so cells left at 3
    // would go on blocking them.
    if (grid_) {
        Release(cell_);
        Release(stepTarget_);
    }
}

// ---------------------------------------------------------------- drawing

void CPers::Render() {
    if (shadow_) shadow_->Render();
    animation_->Render();
}

void CPers::SetPosition(const glm::vec2& point) {
    if (shadow_) shadow_->SetPosition(point + kShadowOffset);
    animation_->SetPosition(point + kAnimationOffset);
}

void CPers::AttachTo(const std::shared_ptr<Core::CNode>& holder) {
    // The cast gives both list entries the same pointer type. Each node leaves its old parent
    // before it joins the new one.
    for (const std::shared_ptr<Core::CNode>& node : {shadow_, std::static_pointer_cast<Core::CNode>(animation_)}) {
        if (!node) continue;
        if (auto parent = node->GetParent()) parent->RemoveChild(node);
        if (holder) holder->attach_node(node);
    }
}

// ---------------------------------------------------------------- animation

void CPers::PlayAnimation(const std::string& prefix, int loops, const std::string& suffixIn) {
    std::string suffix = suffixIn;
    // Only an empty suffix sets the mirror; with an explicit one the scale of the previous
    // animation stays.
    if (suffix.empty()) {
        const int code = StepInRoute() ? route_[static_cast<size_t>(stepIndex_)] : lastStep_;
        suffix = DirectionLetter(code);
        SetMirror(code);
    }
    const ClickRecord* record = FindRecord(prefix);
    if (!record) {
        // Nothing to play for this prefix: the running part goes on, and a single play that was
        // asked for ends with its cycle, so a state waiting for it still moves on.
        if (loops > 0) animation_->StopAtLoopEnd();
        return;
    }
    // Only the piece before "_" is looked up, so "a_2" is searched as "a"; a suffix without "_" is
    // used whole.
    const std::string first = suffix.substr(0, suffix.find('_'));
    if (record->Names.find(first) == std::string::npos) {
        std::vector<std::string> names;
        std::stringstream list(record->Names);
        std::string piece;
        while (std::getline(list, piece, ';')) names.push_back(piece);
        if (!names.empty()) suffix = names[static_cast<size_t>(Core::Rand()) % names.size()];
    }
    const std::string part = prefix + suffix;
    PlayPartEndless(part);
    animation_->SetReverse(record->Reverse);
    animation_->SetSpeed(speedFactor_);
    animation_->PlayPart(part, loops, 0);
}

void CPers::SetMirror(int code) {
    // Codes 1 and 3 share the letter "a", 5 and 7 share "b", 2 and 4 share "e"; the mirror is what
    // tells the two directions of a pair apart.
    const bool mirrored = code == 1 || code == 4 || code == 7;
    animation_->SetScale({mirrored ? -1.0f : 1.0f, 1.0f});
}

std::string CPers::DirectionLetter(int code) {
    switch (code) {
        case 1:
        case 3:
            return "a";
        case 5:
        case 7:
            return "b";
        case 6:
            return "d";
        case 8:
            return "c";
        default:
            return "e";
    }
}

// ---------------------------------------------------------------- cells

void CPers::Occupy(const glm::ivec2& cell) {
    // The footprint is centred by integer halves: 3 by 3 on (10, 10) covers 9 to 11 on both axes,
    // while a width of 2 covers 9 and 10.
    const glm::ivec2 tl = TopLeft(cell);
    if (CGrid::IsRectInside(tl, w_, h_)) grid_->OccupyRect(tl, w_, h_, kGridOccupied);
}

void CPers::Release(const glm::ivec2& cell) {
    // Uses the same bounds test as Occupy, so a footprint that was never written is not restored
    // either.
    const glm::ivec2 tl = TopLeft(cell);
    if (CGrid::IsRectInside(tl, w_, h_)) grid_->RestoreRect(tl, w_, h_);
}

void CPers::EnterCell(const glm::ivec2& cell) {
    CBaseClickObject::SetVisible(true);
    // Has to run before SetCell, while cell_ still names the cell being left.
    MoveOccupancy(cell_, cell, stepTarget_, stepTarget_);
    SetCell(glm::vec2(cell));
    layer_ = grid_->GetLayer(cell);
    attribute_ = grid_->GetAttr(cell);
}

void CPers::MoveOccupancy(const glm::ivec2& a, const glm::ivec2& b, const glm::ivec2& c, const glm::ivec2& d) {
    // Both releases come before both occupations because neighbouring footprints overlap:
    // releasing last would put map ids back into cells that are still held.
    if (a != b) Release(a);
    if (c != d) Release(c);
    Occupy(b);
    Occupy(d);
}

void CPers::PlaceAt(const glm::ivec2& cell) {
    // Swaps the step target's footprint first and keeps the old cell; EnterCell then releases the
    // old cell, when it differs, and reads the layer and attribute of the new one.
    MoveOccupancy(cell_, cell_, stepTarget_, cell);
    stepTarget_ = cell;
    EnterCell(cell);
    const glm::vec2 p = grid_->CellToScene(cell);
    StorePosition(p);
    stepTargetPosition_ = p;
}

bool CPers::PlaceAtFirstFree(std::vector<glm::ivec2> cells) {
    if (cells.empty()) return false;
    RandomShuffle(cells);
    for (const glm::ivec2& cell : cells) {
        if (grid_->IsFree(TopLeft(cell), w_, h_, 0, kGridOccupied)) {
            PlaceAt(cell);
            return true;
        }
    }
    return false;
}

bool CPers::PlaceOnValue(int32_t value) { return PlaceAtFirstFree(grid_->CellsWithValue(value)); }

// ---------------------------------------------------------------- walking

bool CPers::WalkTo(const glm::ivec2& cell, int mode) {
    stepIndex_ = -1;
    // cell_ changes only on arrival, so a villager interrupted in mid-step jumps back to the cell
    // it was leaving. On failure route_ may still hold a partial route, so the result must be
    // checked before walking on.
    MoveOccupancy(cell_, cell_, stepTarget_, cell_);
    stepTarget_ = cell_;
    stepTargetPosition_ = grid_->CellToScene(cell_);
    StorePosition(stepTargetPosition_);
    return grid_->FindRoute(cell_, cell, mode, w_, h_, route_);
}

bool CPers::WalkToValue(int32_t value, int mode) {
    glm::ivec2 target;
    if (!grid_->RandomCellWithValue(value, target)) return false;
    // The chosen cell may itself be impassable: a bench spot (6) does not pass mode 0, so the
    // search moves out to the nearest ring with free cells.
    std::vector<glm::ivec2> candidates = grid_->FindFreeCellsAround(target, mode, kGridBlocked, w_, h_);
    RandomShuffle(candidates);
    for (const glm::ivec2& candidate : candidates)
        if (WalkTo(candidate, mode)) return true;
    return false;
}

bool CPers::UpdateWalk(float dt) {
    // The call that finishes the route still returns true; false comes with the following call.
    // After planning, the position equals the step target, so the first call goes straight to
    // NextStep.
    if (stepIndex_ >= static_cast<int>(route_.size())) return false;
    if (std::fabs(position_.x - stepTargetPosition_.x) <= kArrivedDistance &&
        std::fabs(position_.y - stepTargetPosition_.y) <= kArrivedDistance)
        NextStep(dt);
    MoveTowardStep(dt);
    return true;
}

void CPers::NextStep(float dt) {
    const int size = static_cast<int>(route_.size());
    if (stepIndex_ >= size) return;
    if (stepIndex_ >= 0) lastStep_ = route_[static_cast<size_t>(stepIndex_)];
    EnterCell(stepTarget_);
    const int next = stepIndex_ + 1;
    if (next >= size) {
        // The route is done; the walk keeps playing until a state plays something else.
        stepIndex_ = next;
        return;
    }
    const int code = route_[static_cast<size_t>(next)];
    glm::ivec2 n = stepTarget_;
    CGrid::StepCell(code, n);
    // The footprint at stepTarget_ is exempt because this villager holds it with the same value 3.
    // When blocked, stepIndex_ stays put, so the next UpdateWalk tries the same step again.
    if (grid_->IsBlockedByOther(n, stepTarget_, w_, h_, kGridOccupied)) {
        WaitOrDodge(dt);
        return;
    }
    stepIndex_ = next;
    MoveOccupancy(cell_, cell_, stepTarget_, n);
    stepTarget_ = n;
    stepTargetPosition_ = grid_->CellToScene(n);
    // The walk restarts on a new route, on a turn, or after a wait, which had asked the animation
    // to stop; otherwise the running cycle continues unbroken.
    if (stepIndex_ == 0 || code != lastStep_ || wait_ > 0.0f) PlayWalk();
    wait_ = 0.0f;
}

void CPers::MoveTowardStep(float dt) {
    if (!StepInRoute()) return;
    const int code = route_[static_cast<size_t>(stepIndex_)];
    const glm::vec2 v = grid_->StepVelocity(code);
    // With speed_ 50, factor 1 and dt 100, a straight step scales its direction by 5 and a
    // diagonal one by 7.
    const float base = (code >= 5 && code <= 8) ? speed_ * kDiagonalFactor : speed_;
    const float distance = speedFactor_ * base * dt / 1000.0f;
    const glm::vec2 candidate = position_ + v * distance;
    glm::vec2 result = position_;
    bool closer = false;
    if (std::fabs(candidate.x - stepTargetPosition_.x) < std::fabs(position_.x - stepTargetPosition_.x)) {
        result.x = candidate.x;
        closer = true;
    }
    if (std::fabs(candidate.y - stepTargetPosition_.y) < std::fabs(position_.y - stepTargetPosition_.y)) {
        result.y = candidate.y;
        closer = true;
    }
    // When neither axis gets nearer, the step is complete or would overshoot, so the position
    // snaps exactly onto the target.
    if (!closer) result = stepTargetPosition_;
    StorePosition(result);
}

void CPers::WaitOrDodge(float dt) {
    if (wait_ > 0.0f) {
        wait_ -= dt;
        if (wait_ > 0.0f) return;
        // The blocked step was not made current, so this is the step last completed; the dodge
        // looks to the opposite side and refuses to start in that direction again.
        const int code = StepInRoute() ? route_[static_cast<size_t>(stepIndex_)] : lastStep_;
        Dodge(CGrid::Opposite(code), code, 0);
        return;
    }
    wait_ = static_cast<float>(RandomRange(1, 2));
    animation_->StopAtLoopEnd();
}

bool CPers::Dodge(int side, int forbidden, int mode) {
    if (grid_->CountFreeNeighbours(cell_, mode, w_, h_) == 0) return false;
    // Occupancy is ignored here, so a chosen cell may be taken; NextStep still checks each step
    // before claiming it.
    std::vector<glm::ivec2> cells = grid_->PassableCellsInBox(CGrid::SideBox(cell_, side), mode);
    RandomShuffle(cells);
    std::vector<int> tmp;
    for (const glm::ivec2& cell : cells) {
        if (cell == cell_) continue;
        if (grid_->FindRoute(cell_, cell, mode, w_, h_, tmp) && !tmp.empty() && tmp.front() != forbidden) {
            // The former route is dropped, so the walk now ends at the dodge cell.
            route_ = tmp;
            stepIndex_ = -1;
            return true;
        }
    }
    return false;
}

bool CPers::StepOnto(const glm::ivec2& cell, int mode) {
    // Halves are integers: a 3 by 3 footprint reaches one cell each way, a 1 by 1 footprint none.
    if (std::abs(cell.x - cell_.x) > w_ / 2 || std::abs(cell.y - cell_.y) > h_ / 2 || cell == cell_) return false;
    // x first, else y first: the first order whose footprints on the way are all free.
    for (const bool xFirst : {true, false}) {
        std::vector<int> steps;
        glm::ivec2 at = cell_;
        bool free = true;
        while (free && at != cell) {
            const int codeX = at.x < cell.x ? 2 : 1, codeY = at.y < cell.y ? 4 : 3;
            // From (10, 10) to (11, 11), x first gives {2, 4} and y first {4, 2}; both merge into
            // 6 but test a different cell on the way.
            const int code = (xFirst ? at.x != cell.x : at.y == cell.y) ? codeX : codeY;
            CGrid::StepCell(code, at);
            // The key is 1, not 3: IsFree does not exempt the villager's own occupied cells, which
            // a key of 3 would reject.
            free = grid_->IsFree(TopLeft(at), w_, h_, mode, kGridBlocked);
            steps.push_back(code);
        }
        if (!free) continue;
        CGrid::MergeDiagonals(steps);
        WalkTo(cell_, mode);  // snaps to the own cell and releases the old step target
        // Must follow WalkTo, which writes its own result into route_.
        route_ = steps;
        stepIndex_ = -1;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- states

void CPers::SetState(State* raw) {
    // Takes ownership of a non-null state: one whose Enter answers false is destroyed here, and
    // the previous state stays.
    std::shared_ptr<State> state(raw);
    if (state->Enter(this)) state_ = std::move(state);
}

void CPers::Update(float dt) {
    UpdateAnimation(dt);
    // The idle state is only entered in this frame; its first Update comes with the next one.
    if (!state_) {
        SetState(new CPersIdleState());
        return;
    }
    // Held here: an Update that hands over replaces state_ while it runs.
    const std::shared_ptr<State> current = state_;
    current->Update(dt);
}
