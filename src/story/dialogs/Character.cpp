/*
 * Builds a speaker's portrait from child pictures: Init names the node, AddPose derives each
 * surface from that name, and the lookups scan the poses in the order they were added.
 */
#include "story/dialogs/Character.h"

#include "app/Globals.h"
#include "core/WideString.h"

CCharacter::CCharacter() = default;

CCharacter::~CCharacter() { poses_.clear(); }

void CCharacter::Init(const std::string& speakerKey) {
    // The name must be set first, because AddPose reads it: the key "Guide" gives
    // "DLG_Guide_Main".
    SetName(speakerKey);
    AddPose("Main");
    poses_.front()->SetOpacity(1.0f);
}

void CCharacter::AddPose(const std::string& pose) {
    auto picture = std::make_shared<CMinigameComponent>();
    picture->SetSurface("DLG_" + GetName() + "_" + pose, ScalePointI(kPortraitPivotX, kPortraitPivotY));
    picture->SetName(pose);
    picture->SetOpacity(0.0f);
    poses_.push_back(picture);
    attach_node(picture);
}

std::shared_ptr<CMinigameComponent> CCharacter::FindPose(const std::string& pose) const {
    for (const auto& p : poses_)
        if (p->GetName() == pose) return p;
    return {};
}

std::shared_ptr<CMinigameComponent> CCharacter::FindPose(const std::wstring& pose) const {
    return FindPose(Core::WideToUtf8(pose));
}

// While two poses are both partly visible, the one added earlier is returned, whatever their
// opacities.
std::shared_ptr<CMinigameComponent> CCharacter::GetVisiblePose() const {
    for (const auto& p : poses_)
        if (p->GetOpacity() > 0.0f) return p;
    return poses_.empty() ? nullptr : poses_.front();
}

// Covers the poses present now; one added later keeps its own scale.
void CCharacter::Mirror() {
    for (const auto& p : poses_) {
        const glm::vec2 scale = p->GetScale();
        p->SetScale({-scale.x, scale.y});
    }
}
