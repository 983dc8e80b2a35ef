#include "minigames/EditorButton.h"

#include "app/Globals.h"
#include "core/Geometry.h"
#include "core/Log.h"
#include "core/Node.h"
#include "core/TextureRegistry.h"
#include "platform/os/Path.h"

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

bool KeepsRefusedLevelFile(const std::shared_ptr<Core::CNode>& button, const char* editor, const std::string& path,
                           bool fellBack) {
    if (!fellBack || !Os::PathExists(path)) return false;
    Core::LogPrint("%s: %s could not be read; the editor shows the built-in level and keeps the file as it is\n",
                   editor, path.c_str());
    ShowSaveResult(button, false);
    return true;
}

bool SaveEditorLevel(const std::shared_ptr<Core::CNode>& button, const char* editor, const std::string& path,
                     bool keepFile, const std::string& fault, const std::function<bool()>& write) {
    const std::string why = keepFile ? "the file could not be read when the editor opened, and is kept" : fault;
    if (!why.empty()) {
        Core::LogPrint("%s: %s is not saved: %s\n", editor, path.c_str(), why.c_str());
        ShowSaveResult(button, false);
        return false;
    }
    const bool ok = write();
    ShowSaveResult(button, ok);
    return ok;
}
