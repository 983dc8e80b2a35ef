#pragma once
// CExecuteAction2: an action that calls a function with two stored values once, at its first
// update, and finishes there; the two-argument sibling of CExecuteAction. Chained behind a
// wait (MakeWaitAction(s)->AddNext(MakeExecuteAction2(...))) it runs a step later with the
// values it was given when the chain was built.

#include <functional>
#include <memory>
#include <utility>

#include "core/Action.h"

template <typename A, typename B>
class CExecuteAction2 : public CActionBase {
public:
    CExecuteAction2(std::function<void(A, B)> callable, A first, B second)
        : m_callable(std::move(callable)), m_first(std::move(first)), m_second(std::move(second)) {}

    // The first update calls the function (when there is one) and finishes; an action that
    // is already finished calls nothing.
    void Update(const float&) override {
        if (m_finished) return;
        SetFinished();
        if (m_callable) m_callable(m_first, m_second);
    }

private:
    std::function<void(A, B)> m_callable;
    A m_first;
    B m_second;
};

template <typename A, typename B>
ActionPtr MakeExecuteAction2(std::function<void(A, B)> callable, A first, B second) {
    return std::make_shared<CExecuteAction2<A, B>>(std::move(callable), std::move(first), std::move(second));
}
