#pragma once
// The buttons of the in-game level editors: plain nodes with the quad of a whole picture
// (the pictures lie in "art/minigames/MinigameTemp/"), hit-tested by their geometry. They
// are not attached to the editor: their positions are layout positions, and the editor draws
// and tests them itself. A save button shows the outcome of the last save: tinted red after
// a failed write, as it was after a good one.

#include <memory>
#include <string>

#include <glm/vec2.hpp>

namespace Core {
class CNode;
}

// The folder of the editors' button pictures.
inline constexpr const char* kEditorArtFolder = "art/minigames/MinigameTemp/";

// A button of the picture `image` (a file name in kEditorArtFolder) named `name`, with the
// pivot and the position (passed through ScalePointI).
std::shared_ptr<Core::CNode> MakeEditorButton(const std::string& image, const std::string& name, glm::ivec2 pivot,
                                              glm::ivec2 position);

// Whether the button takes the point, truncated to integers; false for no button.
bool EditorButtonHit(const std::shared_ptr<Core::CNode>& button, const glm::vec2& point);

// Tints the save button red after a failed save and clears the tint after a good one.
void ShowSaveResult(const std::shared_ptr<Core::CNode>& button, bool ok);

// Whether the button shows a failed save.
bool ShowsSaveFailure(const std::shared_ptr<Core::CNode>& button);
