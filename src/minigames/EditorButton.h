#pragma once
// The buttons of the in-game level editors: plain nodes with the quad of a whole picture
// (the pictures lie in "art/minigames/MinigameTemp/"), hit-tested by their geometry. They
// are not attached to the editor: their positions are layout positions, and the editor draws
// and tests them itself. A save button shows the outcome of the last save: tinted red after
// a failed or refused save, as it was after a good one.
//
// Every editor saves through SaveEditorLevel. An editor never writes over a file it could
// not read: when its reader refused the level's file and the editor shows the built-in level
// in its place, the save button is red from the start and no save of that opening writes
// anything; the designer mends or removes the file and opens the editor again.

#include <functional>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "app/AtlasParts.h"

namespace Core {
class CNode;
}

// The folder of the editors' button pictures.
inline constexpr const char* kEditorArtFolder = Parts::EditorButtons::kFolder;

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

// Whether the editor opened over a file its reader refused: the reader fell back to its
// built-in level (`fellBack`) although a file stands at `path` (a level without a file is
// new, and its first save makes the file). Then the line "<editor>: <path> could not be read;
// the editor shows the built-in level and keeps the file as it is" is printed and the save
// button tinted red.
bool KeepsRefusedLevelFile(const std::shared_ptr<Core::CNode>& button, const char* editor, const std::string& path,
                           bool fellBack);

// An editor's save. Writes nothing when the file was refused at opening (`keepFile`) or
// `fault` names what the reader would refuse in the level as it stands: prints "<editor>:
// <path> is not saved: <why>", tints the button red and returns false. Otherwise `write`
// writes the level; its outcome is shown on the button and returned.
bool SaveEditorLevel(const std::shared_ptr<Core::CNode>& button, const char* editor, const std::string& path,
                     bool keepFile, const std::string& fault, const std::function<bool()>& write);
