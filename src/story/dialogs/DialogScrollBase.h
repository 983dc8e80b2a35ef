#pragma once
// The speech scroll of the dialog viewer: the panel that carries a phrase's text label, the
// "..." picture shown for wordless phrases, and the display name of the speaker whose text
// it shows (the viewer compares it to see whether the speaker changed). The viewer sets
// text, colour and opacities; it reaches the dots through GetComponentContent and the label
// through GetComponentSecondContent.

#include <memory>
#include <string>

#include "core/MinigameComponent.h"

namespace Core {
class CText;
}

class CDialogScrollBase : public CMinigameComponent {
public:
    CDialogScrollBase();
    ~CDialogScrollBase() override;

    // Makes the dots (surface "DLG_tripleDots", transparent, at (550, 40)) and the label
    // (font "BmRoman40", at (530, 0), wrapped in a 1300 by 200 box, centred, top-aligned),
    // both attached as children.
    void Build();

    void SetSpeakerName(const std::wstring& name) { speakerName_ = name; }
    std::wstring GetSpeakerName() const { return speakerName_; }

    // Updates the label (not the component's own text).
    void Update(float dt) override;

    std::shared_ptr<Core::CNode> GetComponentContent() const override;
    std::shared_ptr<Core::CNode> GetComponentSecondContent() const override;

    const std::shared_ptr<CMinigameComponent>& GetDots() const { return dots_; }
    const std::shared_ptr<Core::CText>& GetLabel() const { return label_; }

private:
    std::shared_ptr<CMinigameComponent> dots_;
    std::shared_ptr<Core::CText> label_;
    std::wstring speakerName_;
};
