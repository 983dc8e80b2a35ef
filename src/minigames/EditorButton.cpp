#include "minigames/EditorButton.h"

#include "app/Globals.h"
#include "core/Geometry.h"
#include "core/Node.h"
#include "core/TextureRegistry.h"

namespace {

constexpr uint32_t kSaveFailedTint = Core::MakeColor(255, 110, 110);
constexpr uint32_t kSaveOkTint = Core::MakeColor(255, 255, 255);

}  // namespace

std::shared_ptr<Core::CNode> MakeEditorButton(const std::string& image, const std::string& name, glm::ivec2 pivot,
                                              glm::ivec2 position) {
    auto button = Core::CreateNode();
    button->SetName(name);
    Core::BuildQuadFromTexture(button->GetGeometry(), Core::GetTextureByPath(kEditorArtFolder + image, true));
    button->GetGeometry()->set_htt(Core::HTT::Geometry);
    button->SetPivot(glm::vec2(pivot));
    button->SetPosition(ScalePointI(position.x, position.y));
    return button;
}

bool EditorButtonHit(const std::shared_ptr<Core::CNode>& button, const glm::vec2& point) {
    return button && button->HitTest(int(point.x), int(point.y));
}

void ShowSaveResult(const std::shared_ptr<Core::CNode>& button, bool ok) {
    if (button && button->GetGeometry()) button->GetGeometry()->SetColor(ok ? kSaveOkTint : kSaveFailedTint);
}

bool ShowsSaveFailure(const std::shared_ptr<Core::CNode>& button) {
    return button && button->GetGeometry() && button->GetGeometry()->GetColor() == kSaveFailedTint;
}
