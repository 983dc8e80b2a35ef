#include "core/Action.h"

#include <iterator>

ActionPtr CActionBase::AddNext(const ActionPtr& next) {
    m_next.push_back(next);
    return next;
}

CActionWorker::~CActionWorker() {
    // A pass that is running further up the stack (an action destroyed its own worker)
    // must stop touching this object.
    if (m_destroyedFlag) *m_destroyedFlag = true;
    ClearActions();
}

ActionPtr CActionWorker::AddAction(const ActionPtr& action) {
    if (m_lastQueued && m_lastQueued->IsFinished()) m_lastQueued.reset();
    if (m_lastQueued) {
        m_lastQueued->AddNext(action);
    } else {
        AddParallelAction(action);
    }
    m_lastQueued = action;
    return action;
}

ActionPtr CActionWorker::AddParallelAction(const ActionPtr& action) {
    action->Start();
    m_running.push_back(action);
    return action;
}

void CActionWorker::ClearActions() {
    ++m_clearCount;
    // Take the list out first: a Finish that adds or clears actions must not disturb the walk.
    std::list<ActionPtr> cleared;
    cleared.swap(m_running);
    m_lastQueued.reset();
    for (const ActionPtr& action : cleared) action->Finish();
}

void CActionWorker::UpdateActions(const float& dt) {
    bool destroyed = false;
    bool* const outerFlag = m_destroyedFlag;
    m_destroyedFlag = &destroyed;
    const uint64_t clearCount = m_clearCount;

    // True when the worker was destroyed or cleared by the code just called; the pass then
    // ends at once and touches nothing of the old list.
    auto interrupted = [&]() { return destroyed || m_clearCount != clearCount; };

    // The walk ends at the end of the list as it stands at each step, so entries appended
    // during the pass (follow-ups, actions added by an Update) are visited in this pass.
    // `last` remembers the last entry before user code runs: when the step began at the end,
    // the entries after it are the ones just appended.
    auto entryAfter = [&](std::list<ActionPtr>::iterator last, bool hadLast) {
        return hadLast ? std::next(last) : m_running.begin();
    };

    auto it = m_running.begin();
    while (it != m_running.end()) {
        const ActionPtr action = *it;  // held for the whole turn
        if (action->IsFinished()) {
            // Leave the list before Finish, so a Finish that clears the worker cannot finish
            // this action a second time.
            auto next = m_running.erase(it);
            const bool atEnd = next == m_running.end();
            const bool hadLast = !m_running.empty();
            const auto last = hadLast ? std::prev(m_running.end()) : m_running.end();
            action->Finish();
            if (interrupted()) break;
            for (const ActionPtr& follower : action->GetNextActions()) {
                AddParallelAction(follower);
                if (interrupted()) break;
            }
            if (interrupted()) break;
            it = atEnd ? entryAfter(last, hadLast) : next;
        } else {
            auto next = std::next(it);
            const bool atEnd = next == m_running.end();
            const auto last = it;
            action->Update(dt);
            if (interrupted()) break;
            it = atEnd ? entryAfter(last, true) : next;
        }
    }

    if (!destroyed)
        m_destroyedFlag = outerFlag;
    else if (outerFlag)
        *outerFlag = true;
}

void CWaitAction::Update(const float& dt) {
    m_remaining -= dt;
    if (m_remaining <= 0.0f) SetFinished();
}

void CExecuteAction::Update(const float& dt) {
    if (!m_finished) m_callable();
    SetFinished();
}

void CFadeInValueAction::Update(const float& dt) {
    m_elapsed += dt;
    if (m_elapsed >= m_duration) {
        SetFinished();
        m_elapsed = m_duration;
    }
    // A duration of 0 or less ends at once at the end value instead of writing 0 / 0.
    *m_target = m_duration > 0.0f ? m_elapsed / m_duration : 1.0f;
}

void CFadeOutValueAction::Update(const float& dt) {
    m_elapsed += dt;
    if (m_elapsed >= m_duration) {
        SetFinished();
        m_elapsed = m_duration;
    }
    *m_target = m_duration > 0.0f ? *m_target * (1.0f - m_elapsed / m_duration) : 0.0f;
}

ActionPtr MakeWaitAction(float seconds) { return std::make_shared<CWaitAction>(seconds); }

ActionPtr DoWait(float seconds) { return MakeWaitAction(seconds); }

ActionPtr MakeExecuteAction(const std::function<void()>& callable) {
    return std::make_shared<CExecuteAction>(callable);
}

ActionPtr DoExecute(const std::function<void()>& callable) { return MakeExecuteAction(callable); }

ActionPtr MakeSetValueAction(bool* target, bool value) {
    return std::make_shared<CSetValueAction<bool>>(target, value);
}
