#pragma once
// The base of a state machine's states: the owner runs one state at a time, calls Enter when
// it is set (a state that answers false is dropped: such an Enter has already handed over to
// another state itself) and Update every frame while it is current.

namespace GF {

template <typename Owner>
class CBaseState {
public:
    explicit CBaseState(int id) : id_(id) {}
    virtual ~CBaseState() = default;
    CBaseState(const CBaseState&) = delete;
    CBaseState& operator=(const CBaseState&) = delete;

    // Stores the owner; true keeps the state.
    virtual bool Enter(Owner* owner) {
        owner_ = owner;
        return true;
    }
    // True while the state stays; false once it has handed over (or, for a state that ends
    // in place, when it has nothing more to do).
    virtual bool Update(float dt) = 0;

    int GetId() const { return id_; }

protected:
    int id_ = 0;
    Owner* owner_ = nullptr;  // the owner holds the state, so this link does not own
};

}  // namespace GF
