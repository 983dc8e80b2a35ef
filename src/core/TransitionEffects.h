#pragma once
// The visual side of a group transition. The effect is told about every leaving layer when the
// transition is made (OnLeave), about every entering layer right after it is pushed at the
// half-way point (OnEnter), is advanced every frame while its transition is the first pending
// one (Update) and draws over all layers (Render). Its animations run on its own action
// worker; a transition ends only when its time is up and the worker is idle.

#include <memory>

#include "core/Action.h"
#include "core/Node.h"
#include "core/Texture.h"

class CTransitionEffect : public CActionWorker {
public:
    explicit CTransitionEffect(float duration) : m_Duration(duration) {}
    virtual ~CTransitionEffect() = default;

    // Runs the effect's actions for dt.
    virtual void Update(float dt);
    // Draws over the layers; nothing in the base.
    virtual void Render() {}
    // Opacity 1 and scale (1, 1).
    virtual void OnEnter(const std::shared_ptr<Core::CNode>& node);
    virtual void OnLeave(const std::shared_ptr<Core::CNode>& node) = 0;
    // The effect has finished with an entering / leaving layer.
    virtual void OnEnterDone() {}
    virtual void OnLeaveDone() {}

    float GetDuration() const { return m_Duration; }

protected:
    float m_Duration;
};

// Nothing drawn, nothing animated; entering layers come back at full opacity and scale.
class CNothingEffect : public CTransitionEffect {
public:
    explicit CNothingEffect(float duration) : CTransitionEffect(0.0f) { (void)duration; }
    void OnLeave(const std::shared_ptr<Core::CNode>& node) override;
};

// popFrom: the leaving layers fade out. Otherwise the entering layers fade in.
class CAlphaEffect : public CTransitionEffect {
public:
    CAlphaEffect(float duration, bool popFrom);
    void OnEnter(const std::shared_ptr<Core::CNode>& node) override;
    void OnLeave(const std::shared_ptr<Core::CNode>& node) override;

private:
    bool m_PopFrom;
    bool m_AnimateEnter;
};

// A full-screen black quad whose alpha is sin(pi * elapsed / duration) * 255.
class CFadeEffect : public CTransitionEffect {
public:
    explicit CFadeEffect(float duration);
    ~CFadeEffect() override;
    void Update(float dt) override;
    void Render() override;
    void OnEnter(const std::shared_ptr<Core::CNode>& node) override;
    void OnLeave(const std::shared_ptr<Core::CNode>& node) override;

    float GetElapsed() const { return m_Elapsed; }
    // The alpha the quad is drawn with now (0..255).
    int GetAlpha() const;

private:
    Texture* m_BlackTexture = nullptr;
    float m_Elapsed = 0.0f;
};

// popFrom: leaving layers swell slightly, shrink to half size and fade out. Otherwise entering
// layers grow from half size past their size, settle and fade in. Works on half the given time.
class CRubberEffect : public CTransitionEffect {
public:
    CRubberEffect(float duration, bool popFrom);
    void OnEnter(const std::shared_ptr<Core::CNode>& node) override;
    void OnLeave(const std::shared_ptr<Core::CNode>& node) override;

private:
    bool m_PopFrom;
    bool m_AnimateEnter;
};

std::shared_ptr<CTransitionEffect> CreateNothingEffect(float duration);
std::shared_ptr<CTransitionEffect> CreateAlphaEffect(float duration, bool popFrom);
std::shared_ptr<CTransitionEffect> CreateFadeEffect(float duration);
std::shared_ptr<CTransitionEffect> CreateRubberEffect(float duration, bool popFrom);
