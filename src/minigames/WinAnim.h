#pragma once
// CWinAnim: the caption the minigame host shows over a won or lost puzzle ("UI.WinMinigame"
// with a fanfare, or "UI.LooseMinigame"). It grows from nothing to 0.8 of its size in half a
// second, then slowly to full size over three seconds, and stays until the host hides it.
// The host builds it once, updates it every frame and draws it after the frame picture.

#include <memory>

#include "core/Action.h"
#include "core/MinigameComponent.h"

namespace Core {
class CText;
}

class CWinAnim : public CMinigameComponent, public CActionWorker {
public:
    CWinAnim();
    ~CWinAnim() override;

    // The caption component (hidden: opacity 0) holding the centred label in
    // "BmLinuxBiolinumG" with the win text.
    void Build();
    // A puzzle opens, and its win will show the caption: the caption's font page is made ahead
    // (decoded on a worker, stored by the storing worker), and once it is, the caption's
    // layout (which reads the page's ink for the kerning) is made at the next Update, so that
    // the frame of the win only draws.
    void MakePageAhead();
    // The puzzle's screen goes: a page made ahead goes back to being unmade (it is made again
    // at the next opening).
    void ReleasePage();
    // The fanfare "puzzle_completed", the win text, then Play.
    void ShowWin();
    // The loss text (no sound), then Play.
    void ShowLose();
    // Restarts the growth: caption at full opacity and scale 0, 0.5 s to 0.8, beside it a
    // 0.5 s wait and then 3 s to full size.
    void Play();
    // The caption's layout once its page made ahead is there, the label's update, then the own
    // action runner.
    void Update(float dt) override;

    const std::shared_ptr<CMinigameComponent>& GetCaption() const { return m_caption; }
    const std::shared_ptr<Core::CText>& GetLabel() const { return m_label; }

protected:
    // Plays a sound once; tests listen here.
    virtual void PlayEffect(const std::string& name);

private:
    std::shared_ptr<Core::CText> m_label;
    std::shared_ptr<CMinigameComponent> m_caption;
    // The page is being made ahead and the caption's layout waits for it.
    bool m_layoutAhead = false;
};
