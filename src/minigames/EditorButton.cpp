/*
 * Builds the editors' buttons and keeps the outcome of a save on the save button itself, in its
 * picture and a child note, with no separate flag. KeepsRefusedLevelFile is meant for the opening
 * of an editor; the reason it returns has to be held and passed to each SaveEditorLevel, where it
 * stops the write. Both report through ShowSaveResult, and SaveNoteText reads the outcome back
 * from the note.
 */
#include "minigames/EditorButton.h"

#include "app/Globals.h"
#include "core/FontList.h"
#include "core/Geometry.h"
#include "core/Log.h"
#include "core/Node.h"
#include "core/StringUtils.h"
#include "core/TextureRegistry.h"
#include "platform/os/Path.h"
#include "ui/Text.h"

namespace {

constexpr const char* kSaveImage = Parts::EditorButtons::kSave;
constexpr const char* kSaveNoteName = "m_SaveNote";
constexpr const char* kSaveNoteLabelName = "label";
constexpr const char* kSaveNoteFont = "sans_20";
// The note starts right of the button's picture (100 units wide): a dark plate, the reason
// in red on it, wrapped in its box.
constexpr glm::ivec2 kSaveNoteOffset = {112, -8};
constexpr glm::vec2 kSaveNoteSize = {560.0f, 64.0f};
constexpr glm::ivec2 kSaveNoteMargin = {8, 4};
constexpr const char* kSaveNotePlate = "art/ui/white_hole.png";
// Put in front of the reason by ShowSaveResult and taken off again by SaveNoteText.
constexpr const wchar_t* kSaveNoteColour = L"^^FF6050";

// The label of the note beside the button; null when none was made.
std::shared_ptr<Core::CText> SaveNoteLabel(const std::shared_ptr<Core::CNode>& button) {
    const std::shared_ptr<Core::CNode> note = button ? button->GetChild(kSaveNoteName) : nullptr;
    return note ? std::dynamic_pointer_cast<Core::CText>(note->GetChild(kSaveNoteLabelName)) : nullptr;
}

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
    // The cast cuts towards zero, so a coordinate of -0.5 is tested as 0.
    return button && button->HitTest(int(point.x), int(point.y));
}

void ShowSaveResult(const std::shared_ptr<Core::CNode>& button, bool ok, const std::string& why) {
    if (!button || !button->GetGeometry()) return;
    // Rebuilt on each call, so a good save also brings the normal picture back after a red one.
    Core::BuildQuadFromTexture(
        button->GetGeometry(),
        Core::GetTextureByPath(std::string(kEditorArtFolder) + (ok ? kSaveImage : kRefusedSaveImage), true));
    std::shared_ptr<Core::CText> label = SaveNoteLabel(button);
    if (!label) {
        // Without a note there is nothing to hide; the note is first made when a save fails.
        if (ok) return;
        auto note = Core::CreateNode();
        note->SetName(kSaveNoteName);
        note->SetPosition(glm::vec2(kSaveNoteOffset));
        auto plate = Core::CreateNode();
        Core::BuildQuadFromTexture(plate->GetGeometry(), Core::GetTextureByPath(kSaveNotePlate, true));
        plate->GetGeometry()->SetColor(Core::MakeColor(24, 12, 10));
        plate->SetOpacity(0.8f);
        // A plate picture 64 units square is stretched to the note's box: 560 / 64 = 8.75 across,
        // 64 / 64 = 1 down.
        plate->SetScale(kSaveNoteSize / 64.0f);
        note->attach_node(plate);
        label = std::make_shared<Core::CText>();
        label->SetName(kSaveNoteLabelName);
        label->SetFont(get_font(kSaveNoteFont));
        label->SetAlign(Core::AlignLeft, Core::AlignTop);
        // The margin counts on both sides, which leaves 560 - 16 = 544 by 64 - 8 = 56 for the
        // text.
        label->SetWidth(int(kSaveNoteSize.x) - 2 * kSaveNoteMargin.x);
        label->SetHeight(int(kSaveNoteSize.y) - 2 * kSaveNoteMargin.y);
        label->SetPosition(glm::vec2(kSaveNoteMargin));
        note->attach_node(label);
        button->attach_node(note);
    }
    // The note is hidden rather than removed, and the next failure reuses it. The child exists
    // here: the label was either found through it or has just been attached with it.
    button->GetChild(kSaveNoteName)->SetVisible(!ok);
    const std::string text = "Not saved: " + (why.empty() ? std::string("the file could not be written") : why);
    label->SetText(ok ? L"" : kSaveNoteColour + std::wstring(text.begin(), text.end()));
}

// A failure always writes at least "Not saved: ", so text that is not empty is enough to tell.
bool ShowsSaveFailure(const std::shared_ptr<Core::CNode>& button) { return !SaveNoteText(button).empty(); }

std::wstring SaveNoteText(const std::shared_ptr<Core::CNode>& button) {
    const std::shared_ptr<Core::CText> label = SaveNoteLabel(button);
    // A hidden note counts as no note.
    if (!label || !button->GetChild(kSaveNoteName)->IsVisible()) return {};
    const std::wstring& text = label->GetText();
    const std::wstring colour = kSaveNoteColour;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    return text.rfind(colour, 0) == 0 ? text.substr(colour.size()) : text;
}

std::string KeepsRefusedLevelFile(const std::shared_ptr<Core::CNode>& button, const char* editor,
                                  const std::string& path, bool fellBack, const std::string& partly) {
    std::string kept;
    // When the reader fell back and no file exists, both branches are passed over, even if
    // `partly` is set, and the first save may create the file.
    if (fellBack && Os::PathExists(path)) {
        Core::LogPrint("%s: %s could not be read; the editor shows the built-in level and keeps the file as it is\n",
                       editor, path.c_str());
        kept = "the file could not be read when the editor opened, and is kept";
    } else if (!fellBack && !partly.empty()) {
        Core::LogPrint("%s: %s was read only in part (%s); the editor keeps the file as it is\n", editor, path.c_str(),
                       partly.c_str());
        kept = "the file was read only in part when the editor opened (" + partly + "), and is kept";
    }
    // With a null button nothing is drawn, but the reason is still returned and still blocks
    // saving.
    if (!kept.empty()) ShowSaveResult(button, false, kept);
    return kept;
}

bool SaveEditorLevel(const std::shared_ptr<Core::CNode>& button, const char* editor, const std::string& path,
                     const std::string& kept, const std::string& fault, const std::function<bool()>& write) {
    // The kept file outranks a fault, since correcting the level would not make that file
    // writable.
    const std::string why = !kept.empty() ? kept : fault;
    if (!why.empty()) {
        Core::LogPrint("%s: %s is not saved: %s\n", editor, path.c_str(), why.c_str());
        ShowSaveResult(button, false, why);
        return false;
    }
    // Reached only with both reasons empty. A failed write changes the button alone, so the next
    // save tries again.
    const bool ok = write();
    ShowSaveResult(button, ok, ok ? std::string() : "the file could not be written (" + path + ")");
    return ok;
}
