/*
 * Drives what a villager does from one moment to the next: walking, sitting, lying, playing an
 * activity or waiting. Each Enter starts a walk or an animation, and Update watches for its end
 * and then hands the villager a new state. The normal round is wandering, arrival, an activity,
 * and wandering again; idling leads out of that round to the yard or the exit. After each SetState
 * the method returns false at once without touching its members, since another state has been put
 * in its place.
 */
#include "village/characters/PersStates.h"

#include <vector>

#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/ActionRandom.h"
#include "core/Random.h"
#include "core/StringUtils.h"
#include "ui/FramedAnim.h"
#include "village/characters/Grid.h"
#include "village/characters/Pers.h"

namespace {

constexpr int kRestMin = 10;
constexpr int kRestMax = 60;
constexpr int kIdleMin = 300;
constexpr int kIdleMax = 2000;
constexpr int kIdleRepeats = 3;

bool AnimationStopped(const CPers& pers) { return pers.GetAnimation()->IsStopped(); }

// Upgrade 2 (entry 2 of the profile's upgrade table) bought.
bool BenchUpgradeBought() {
    const auto& lists = g_Setting().User().Lists;
    const auto it = lists.find(IdList::Upgrades);
    // A profile without an upgrade list, or with fewer than three entries, counts as not bought.
    return it != lists.end() && it->second.size() > 2 && it->second[2] == 1;
}

}  // namespace

// ---------------------------------------------------------------- idling

bool CPersIdleState::Enter(CPers* owner) {
    CPersState::Enter(owner);
    // The bound is included, so 0 to 3 looks follow the first one started below. With a value of 1
    // the villager looks, waits, looks, waits and then moves on.
    repeats_ = RandomIndex(kIdleRepeats);
    timer_ = static_cast<float>(RandomRange(kIdleMin, kIdleMax));
    owner_->PlayIdle(1);
    return true;
}

bool CPersIdleState::Update(float dt) {
    if (timer_ > 0.0f) {
        timer_ -= dt;
        if (timer_ > 0.0f) return true;
        if (repeats_ < 1) {
            CPers* owner = owner_;
            if (owner->IsLeaving())
                owner->SetState(new CPersExitState());
            else
                owner->SetState(new CPersYardState());
            return false;
        }
        --repeats_;
        owner_->PlayIdle(1);
        return true;
    }
    // The timer has run out here and a repeated look is playing; the next wait begins only when
    // that animation has stopped.
    if (AnimationStopped(*owner_)) timer_ = static_cast<float>(RandomRange(kIdleMin, kIdleMax));
    return true;
}

// ---------------------------------------------------------------- yard

bool CPersYardState::Enter(CPers* owner) {
    CPersState::Enter(owner);
    owner_->WalkToValue(kGridBenchSpot, 0);
    return true;
}

bool CPersYardState::Update(float dt) {
    if (owner_->UpdateWalk(dt)) return true;
    // The same call serves for the next spot and for a search that failed: whenever no walk is
    // under way, a new one is asked for on the next update.
    owner_->WalkToValue(kGridBenchSpot, 0);
    return true;
}

// ---------------------------------------------------------------- exit

bool CPersExitState::Enter(CPers* owner) {
    CPersState::Enter(owner);
    owner_->WalkToValue(kGridExit, 0);
    owner_->SetSpeedFactor(kSpeedFactor);
    return true;
}

bool CPersExitState::Update(float dt) {
    if (owner_->UpdateWalk(dt)) return true;
    // At the exit no further state is set, so the villager stays in this one. A walk that ended
    // elsewhere is asked for again.
    if (owner_->GetGrid()->GetValue(owner_->GetCell()) == kGridExit) return false;
    if (!owner_->WalkToValue(kGridExit, 0)) {
        // With no way to an exit the villager idles; while it is still marked as leaving, idling
        // ends in this state again, which gives a later retry.
        owner_->SetState(new CPersIdleState());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- wandering

bool CPersBroneMoveState::Enter(CPers* owner) {
    CPersState::Enter(owner);
    owner_->WalkToValue(kGridWanderSpot, 0);
    return true;
}

bool CPersBroneMoveState::Update(float dt) {
    if (owner_->UpdateWalk(dt)) return true;
    // This follows however the walk ended; arrival goes by the cell actually reached, not by the
    // spot aimed at.
    owner_->SetState(new CPersRandomState());
    return false;
}

// ---------------------------------------------------------------- bench

bool CPersBenchState::Enter(CPers* owner) {
    CPersState::Enter(owner);
    const std::shared_ptr<CGrid>& grid = owner_->GetGrid();
    const std::vector<glm::ivec2> spots = grid->CellsWithValue(kGridBenchSpot);
    if (spots.empty()) {
        // A grid without benches: wander instead.
        owner_->SetState(new CPersBroneMoveState());
        // False tells the SetState that is entering the bench state not to keep it, because the
        // call above has already chosen another.
        return false;
    }
    const int index = RandomIndex(static_cast<int>(spots.size()) - 1);
    std::vector<glm::ivec2> seats = grid->FindFreeCellsAround(spots[static_cast<size_t>(index)], 0, kGridBlocked, 1, 1);
    // The first seat with a route wins, so the shuffle is what varies the seat taken at a bench.
    RandomShuffle(seats);
    for (const glm::ivec2& seat : seats) {
        if (!owner_->WalkTo(seat, 0)) continue;
        seat_ = seat;
        letter_ = "e";
        mirror_ = 1;
        phase_ = 0;
        // The pose depends on the spot's place in the list from CellsWithValue, so a change of
        // that order changes the poses. Index 3 gives "e" mirrored, index 4 gives "d" unmirrored,
        // index 1 gives "e" unmirrored.
        if (index == 0 || index == 3) mirror_ = -1;
        if (index == 4 || index == 5) letter_ = "d";
        return true;
    }
    // No seat within reach. From a seat cell (attribute 7) the arrival state would choose this
    // bench again at once, for ever: that villager wanders instead.
    CPers* pers = owner_;
    if (pers->GetAttr() == 7)
        pers->SetState(new CPersBroneMoveState());
    else
        pers->SetState(new CPersRandomState());
    return false;
}

bool CPersBenchState::Update(float dt) {
    const bool walking = owner_->UpdateWalk(dt);
    if (walking || phase_ != 0) {
        // Once seated, the timer is 0 while "_start" plays; when that stops it takes 10 to 60 s,
        // and when it runs out "_end" plays in phase 2. The timer is then at or below 0 again, so
        // the stop of "_end" lands in the phase 2 test and ends the state.
        if (timer_ <= 0.0f) {
            if (!AnimationStopped(*owner_)) return true;
            if (phase_ == 2) {
                owner_->SetState(new CPersBroneMoveState());
                return false;
            }
            timer_ = static_cast<float>(RandomRange(kRestMin, kRestMax));
            return true;
        }
        timer_ -= dt;
        if (timer_ > 0.0f) return true;
        owner_->PlayAnimation("7_", 1, letter_ + "_end");
        phase_ = 2;
        return true;
    }
    if (owner_->GetCell() != seat_) {
        // A route ends within half the footprint of its target: the seat is walked onto
        // straight from there, once. A walk that ended anywhere else gives the bench up.
        if (!approached_ && owner_->StepOnto(seat_, 0)) {
            // Without this flag a short walk that misses the seat would be started over and over.
            approached_ = true;
            return true;
        }
        owner_->SetState(new CPersRandomState());
        return false;
    }
    owner_->GetAnimation()->SetScale({static_cast<float>(mirror_), 1.0f});
    owner_->PlayAnimation("7_", 1, letter_ + "_start");
    phase_ = 1;
    return true;
}

// ---------------------------------------------------------------- ground

bool CPersGroundState::Enter(CPers* owner) {
    CPersState::Enter(owner);
    owner_->PlayAnimation("5_", 1, "e_start");
    finished_ = false;
    return true;
}

bool CPersGroundState::Update(float dt) {
    if (timer_ > 0.0f) {
        timer_ -= dt;
        if (timer_ > 0.0f) return true;
        owner_->PlayAnimation("5_", 1, "e_end");
        finished_ = true;
        return true;
    }
    if (!AnimationStopped(*owner_)) return true;
    // The timer is spent both before and after the rest, so this flag tells the end of "e_start"
    // from the end of "e_end".
    if (finished_) {
        owner_->SetState(new CPersBroneMoveState());
        return false;
    }
    timer_ = static_cast<float>(RandomRange(kRestMin, kRestMax));
    return true;
}

// ---------------------------------------------------------------- arrival

bool CPersRandomState::Enter(CPers* owner) {
    CPersState::Enter(owner);
    const int a = owner_->GetAttr();
    int choice = 0;
    // Attribute 3 plays "3_" and 7 leads to the bench. Zero, a negative value, or 5 for "w" falls
    // through to the random choice.
    if (a > 0 && a != 5) {
        choice = a;
    } else if (a == 5 && owner_->GetName() != "w") {
        owner_->SetState(new CPersGroundState());
        return false;
    } else {
        std::vector<int> candidates = {2, 3, 4};
        if (BenchUpgradeBought()) candidates.push_back(7);
        // A random value of 10 gives 10 % 3 = 1, activity 3; with the bench among the candidates
        // it gives 10 % 4 = 2, activity 4.
        choice = candidates[static_cast<size_t>(Core::Rand()) % candidates.size()];
    }
    if (choice == 7) {
        owner_->SetState(new CPersBenchState());
        return false;
    }
    owner_->PlayAnimation(FormatString("{0}_", choice), 1, "");
    return true;
}

bool CPersRandomState::Update(float) {
    if (!AnimationStopped(*owner_)) return true;
    owner_->SetState(new CPersBroneMoveState());
    return false;
}
