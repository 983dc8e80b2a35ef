#pragma once
// The buttons of the in-game level editors: plain nodes with the quad of a whole picture
// (the pictures lie in "art/minigames/MinigameTemp/"), hit-tested by their geometry. They
// are not attached to the editor: their positions are layout positions, and the editor draws
// and tests them itself. A save button shows the outcome of the last save: after a failed or
// refused save it is drawn as a red plate with the reason in red beside it ("Not saved:
// ..."); after a good one it is as it was.
//
// Every editor saves through SaveEditorLevel. An editor never writes over a file it did not
// read whole: when its reader refused the level's file and the editor shows the built-in
// level in its place, or read the file only in part (an element left out), the save button
// is red from the start with the reason beside it and no save of that opening writes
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

// The save button's picture after a failed or refused save: a red plate.
inline constexpr const char* kRefusedSaveImage = Parts::EditorButtons::kSaveRefused;

// After a failed save (`ok` false) draws the save button as the red plate with "Not saved:
// <why>" in red on a dark plate to its right (a child of the button, named "m_SaveNote");
// after a good one, its own picture and no note.
void ShowSaveResult(const std::shared_ptr<Core::CNode>& button, bool ok, const std::string& why = {});

// Whether the button shows a failed save.
bool ShowsSaveFailure(const std::shared_ptr<Core::CNode>& button);
// The reason shown beside the button (empty when none is shown).
std::wstring SaveNoteText(const std::shared_ptr<Core::CNode>& button);

// Why the editor keeps the level's file as it is; empty when it may write it. Kept are a file
// its reader refused, the reader falling back to its built-in level (`fellBack`) although a
// file stands at `path` (a level without a file is new, and its first save makes the file),
// and a file read only in part (`partly` says what was left out). A kept file is reported
// ("<editor>: <path> could not be read; the editor shows the built-in level and keeps the
// file as it is", or "<editor>: <path> was read only in part (<partly>); the editor keeps the
// file as it is") and the save button shows the refusal at once.
std::string KeepsRefusedLevelFile(const std::shared_ptr<Core::CNode>& button, const char* editor,
                                  const std::string& path, bool fellBack, const std::string& partly = {});

// An editor's save. Writes nothing when the file is kept (`kept`, from KeepsRefusedLevelFile)
// or `fault` names what the reader would refuse in the level as it stands: prints "<editor>:
// <path> is not saved: <why>", shows the refusal on the button and returns false. Otherwise
// `write` writes the level; its outcome is shown on the button and returned.
bool SaveEditorLevel(const std::shared_ptr<Core::CNode>& button, const char* editor, const std::string& path,
                     const std::string& kept, const std::string& fault, const std::function<bool()>& write);
