#pragma once
// The action engine: every timed behaviour of the game (tweens, delays, fades, chains of
// steps) is an action run by an action worker once per frame.
//
// An action is started once, receives the elapsed time each frame and sets its own finished
// flag when it is done; it may carry follow-up actions that start the moment it leaves its
// worker. Actions are always created into a shared pointer of their concrete type by a
// builder (MakeWaitAction, DoExecute, DoFly, ...) and handled afterwards as
// std::shared_ptr<CActionBase>.

#include <cstdint>
#include <functional>
#include <list>
#include <memory>

class CActionBase {
public:
    CActionBase() = default;
    virtual ~CActionBase() = default;
    CActionBase(const CActionBase&) = delete;
    CActionBase& operator=(const CActionBase&) = delete;

    // Called once when the action begins to run.
    virtual void Start() {}
    // Called once when the action leaves a worker, finished or cleared. Actions holding a
    // target release it here.
    virtual void Finish() {}
    // A request from outside to end early; the worker never calls it.
    virtual void Stop() {}
    // One frame step with the elapsed time in seconds.
    virtual void Update(const float& dt) {}

    // Appends an action to the follow-ups and returns that action, so that
    // a->AddNext(b)->AddNext(c) runs a, then b, then c.
    std::shared_ptr<CActionBase> AddNext(const std::shared_ptr<CActionBase>& next);

    bool IsFinished() const { return m_finished; }
    // Ends the action: its worker finishes it at its next pass. Actions call it themselves;
    // an owner calls it to cut one short.
    void SetFinished() { m_finished = true; }

    const std::list<std::shared_ptr<CActionBase>>& GetNextActions() const { return m_next; }

protected:
    bool m_finished = false;

private:
    std::list<std::shared_ptr<CActionBase>> m_next;
};

using ActionPtr = std::shared_ptr<CActionBase>;

// Runs the actions of one owner. It has no clock: the owner calls UpdateActions each frame.
class CActionWorker {
public:
    CActionWorker() = default;
    // Finishes every running action.
    ~CActionWorker();
    CActionWorker(const CActionWorker&) = delete;
    CActionWorker& operator=(const CActionWorker&) = delete;

    // Queues the action behind the last queued one (as its follow-up); on an idle chain
    // (no last queued action, or it has finished) starts it at once. Returns the action.
    ActionPtr AddAction(const ActionPtr& action);
    // Starts the action at once beside the running ones. Returns the action.
    ActionPtr AddParallelAction(const ActionPtr& action);
    // Finishes every running action (in list order) and drops them with their waiting
    // follow-ups, which are neither started nor finished; forgets the last queued action.
    void ClearActions();
    // One frame step: finished actions leave (their follow-ups start and are stepped in
    // this same pass), the others get Update(dt), in running-list order.
    void UpdateActions(const float& dt);

    bool HasActions() const { return !m_running.empty(); }
    size_t GetActionCount() const { return m_running.size(); }
    const std::list<ActionPtr>& GetRunningActions() const { return m_running; }

private:
    ActionPtr m_lastQueued;
    std::list<ActionPtr> m_running;
    // Raised by every ClearActions, so a pass notices that its list was cleared under it.
    uint64_t m_clearCount = 0;
    // Set while a pass runs; the destructor raises it so the pass stops touching the worker.
    bool* m_destroyedFlag = nullptr;
};

// Waits the given number of seconds (0 or less: finishes at its first update).
class CWaitAction : public CActionBase {
public:
    explicit CWaitAction(float seconds) : m_remaining(seconds) {}
    void Update(const float& dt) override;

private:
    float m_remaining;
};

// Calls a function once, at its first update, then finishes.
class CExecuteAction : public CActionBase {
public:
    explicit CExecuteAction(std::function<void()> callable) : m_callable(std::move(callable)) {}
    void Update(const float& dt) override;

private:
    std::function<void()> m_callable;
};

// Writes elapsed / duration into *target each step: runs 0 to 1 whatever the target held.
class CFadeInValueAction : public CActionBase {
public:
    CFadeInValueAction(float* target, float duration) : m_target(target), m_duration(duration) {}
    void Update(const float& dt) override;

private:
    float* m_target;
    float m_duration;
    float m_elapsed = 0.0f;
};

// Multiplies *target by (1 - elapsed / duration) each step: falls faster than linearly and
// reaches exactly 0 on the last step.
class CFadeOutValueAction : public CActionBase {
public:
    CFadeOutValueAction(float* target, float duration) : m_target(target), m_duration(duration) {}
    void Update(const float& dt) override;

private:
    float* m_target;
    float m_duration;
    float m_elapsed = 0.0f;
};

// Writes a value through a pointer when it starts and finishes at once.
template <typename T>
class CSetValueAction : public CActionBase {
public:
    CSetValueAction(T* target, T value) : m_target(target), m_value(value) {}
    void Start() override {
        *m_target = m_value;
        SetFinished();
    }

private:
    T* m_target;
    T m_value;
};

ActionPtr MakeWaitAction(float seconds);
ActionPtr DoWait(float seconds);
ActionPtr MakeExecuteAction(const std::function<void()>& callable);
ActionPtr DoExecute(const std::function<void()>& callable);
ActionPtr MakeSetValueAction(bool* target, bool value);
