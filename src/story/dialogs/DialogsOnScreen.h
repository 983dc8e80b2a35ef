#pragma once
// CDialogsOnScreen ("DialogsOnScreen" in layer files): a debug stage that plays the dialog
// table through a phrase cursor with portraits and the speech scroll, until the dialog viewer
// takes over that work. "ToggleDialogs" shows and hides it ("HideDialogs" hides it); shown,
// every click advances one page (jumps into inserted dialogs included), and a finished
// dialog is followed by the next one of the table (in id order, "IntroDialogue" first).
// The header reads "Dialogs on screen: <id>" with the phrase, page and tags.
//
// Staging: the speaker's portrait stands in the slot its "show" tag names (left ones
// mirrored), "switch" shows another pose, "hide" removes the portrait; "..." shows the dots.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "story/dialogs/PhraseCursor.h"
#include "ui/Control.h"

class CCharacter;
class CDialogScrollBase;
namespace Core {
class CText;
}

class CDialogsOnScreen : public Core::CControl {
 public:
  CDialogsOnScreen(const std::string& name, Core::XmlNode* xml);
  ~CDialogsOnScreen() override;

  void ReceiveMessage(const Message& message) override;
  bool MouseDown(const glm::ivec2& position, int button) override;

  void Show();
  void Hide();
  // The next page, phrase or dialog.
  void Next();

  const std::wstring& GetHeader() const { return header_; }
  const std::vector<std::wstring>& GetDialogIds() const { return ids_; }
  std::shared_ptr<CCharacter> GetPortrait(bool right) const { return right ? right_ : left_; }
  const std::shared_ptr<CDialogScrollBase>& GetScroll() const { return scroll_; }
  PhraseCursor& GetCursor() { return *cursor_; }

 private:
  void Build();
  void OpenDialog(size_t index);
  void Stage();

  std::vector<std::wstring> ids_;
  size_t current_ = 0;
  std::unique_ptr<PhraseCursor> cursor_;
  std::shared_ptr<Core::CNode> portraits_;
  std::shared_ptr<CCharacter> left_;
  std::shared_ptr<CCharacter> right_;
  std::shared_ptr<CDialogScrollBase> scroll_;
  std::shared_ptr<Core::CText> speakerLabel_;
  std::shared_ptr<Core::CText> headerLabel_;
  std::wstring header_;
};
