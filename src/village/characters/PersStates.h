#pragma once
// The villagers' states. A villager (CPers) runs one at a time; each is created with new and
// handed to CPers::SetState, which keeps it only when its Enter answers true.
//
//   wandering (4)  walk to a free cell around a random wander spot, then arrival
//   arrival (8)    by the attribute byte of the cell reached: 5 lies down (not "w"), 7 sits
//                  on a bench, another positive value plays that activity once; else a
//                  random activity 2, 3 or 4, or the bench once upgrade 2 is bought
//   ground (7)     lie down, lie 10 to 60 s, get up, wander on
//   bench (5)      walk beside a random bench spot, sit 10 to 60 s, stand up, wander on
//   idling (1)     look around 1 to 4 times, each followed by 300 to 2000 s; then the exit
//                  state when the villager is leaving, else the yard state
//   yard (2)       walk from bench spot to bench spot for ever
//   exit (3)       walk to an exit at 1.4 times the speed and stay there
//
// Every timer counts down the seconds the villager's update receives; random values come
// from the game's generator (RandomRange, RandomIndex, Core::Rand).

#include <string>

#include <glm/vec2.hpp>

#include "village/characters/BaseState.h"

class CPers;

using CPersState = GF::CBaseState<CPers>;

class CPersIdleState : public CPersState {
public:
    static constexpr int kId = 1;
    CPersIdleState() : CPersState(kId) {}
    bool Enter(CPers* owner) override;
    bool Update(float dt) override;
    int GetRepeats() const { return repeats_; }
    float GetTimer() const { return timer_; }

private:
    int repeats_ = 0;
    float timer_ = 0.0f;
};

class CPersYardState : public CPersState {
public:
    static constexpr int kId = 2;
    CPersYardState() : CPersState(kId) {}
    bool Enter(CPers* owner) override;
    bool Update(float dt) override;
};

class CPersExitState : public CPersState {
public:
    static constexpr int kId = 3;
    static constexpr float kSpeedFactor = 1.4f;
    CPersExitState() : CPersState(kId) {}
    bool Enter(CPers* owner) override;
    bool Update(float dt) override;
};

class CPersBroneMoveState : public CPersState {
public:
    static constexpr int kId = 4;
    CPersBroneMoveState() : CPersState(kId) {}
    bool Enter(CPers* owner) override;
    bool Update(float dt) override;
};

class CPersBenchState : public CPersState {
public:
    static constexpr int kId = 5;
    CPersBenchState() : CPersState(kId) {}
    bool Enter(CPers* owner) override;
    bool Update(float dt) override;
    int GetPhase() const { return phase_; }  // 0 walking to the seat, 1 seated, 2 standing up
    float GetTimer() const { return timer_; }
    const std::string& GetLetter() const { return letter_; }
    int GetMirror() const { return mirror_; }
    const glm::ivec2& GetSeat() const { return seat_; }

private:
    int phase_ = 0;
    float timer_ = 0.0f;
    std::string letter_;
    int mirror_ = 1;
    glm::ivec2 seat_{0, 0};
    bool approached_ = false;  // the last cells to the seat have been walked straight
};

class CPersGroundState : public CPersState {
public:
    static constexpr int kId = 7;
    CPersGroundState() : CPersState(kId) {}
    bool Enter(CPers* owner) override;
    bool Update(float dt) override;
    float GetTimer() const { return timer_; }
    bool IsFinished() const { return finished_; }

private:
    float timer_ = 0.0f;
    bool finished_ = false;
};

class CPersRandomState : public CPersState {
public:
    static constexpr int kId = 8;
    CPersRandomState() : CPersState(kId) {}
    bool Enter(CPers* owner) override;
    bool Update(float dt) override;
};
