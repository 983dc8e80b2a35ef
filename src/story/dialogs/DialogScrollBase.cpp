/*
 * Creates the scroll's two child nodes in Build and hands them out through the content getters,
 * which return null until then.
 */
#include "story/dialogs/DialogScrollBase.h"

#include "app/Constants.h"
#include "app/Globals.h"
#include "core/FontList.h"
#include "ui/Text.h"

CDialogScrollBase::CDialogScrollBase() = default;

CDialogScrollBase::~CDialogScrollBase() = default;

// Call it once: a second call attaches a new pair without detaching the first.
void CDialogScrollBase::Build() {
    dots_ = std::make_shared<CMinigameComponent>();
    dots_->SetSurface("DLG_tripleDots", ScalePointI(66, 13));
    dots_->SetOpacity(0.0f);
    dots_->SetName("m_tripleDots");
    attach_node(dots_);
    dots_->SetPosition(ScalePointI(550, 40));

    label_ = std::make_shared<Core::CText>();
    label_->SetText(L"!!!");
    label_->SetFont(get_font(kRomanFont40));
    label_->SetPosition(ScalePointI(530, 0));
    label_->SetWidth(1300);
    label_->SetHeight(200);
    label_->SetAlign(Core::AlignCenter, Core::AlignTop);
    label_->SetName("scroll_text");
    attach_node(label_);
}

void CDialogScrollBase::Update(float dt) {
    // The constructor makes no label, so an update that comes before Build must find nothing to do
    // here.
    if (label_) label_->Update(dt);
}

std::shared_ptr<Core::CNode> CDialogScrollBase::GetComponentContent() const { return dots_; }
std::shared_ptr<Core::CNode> CDialogScrollBase::GetComponentSecondContent() const { return label_; }
