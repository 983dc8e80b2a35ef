#pragma once
// CDialogsOnScreen ("DialogsOnScreen" in layer files): a debug aid that plays the dialog
// table through the real dialogs layer. "NextDialog" takes the next dialog of the table (in
// id order, "IntroDialogue" first), forgets that the profile has seen it and sends
// "QueueDialog" with it to the layer "dialogs_layer": with nothing on screen it starts at
// once, while a dialog plays it waits in the queue. While the dialogs layer is shown, a
// header at the top reads "Dialogs on screen: <id>" with the phrase, page and tags and the
// queued ids. "HideDialogs" hides the header. It takes no presses: clicks reach the dialogs.

#include <memory>
#include <string>
#include <vector>

#include "ui/Control.h"

class DialogsLayerObject;
namespace Core {
class CText;
}

class CDialogsOnScreen : public Core::CControl {
public:
    CDialogsOnScreen(const std::string& name, Core::XmlNode* xml);
    ~CDialogsOnScreen() override;

    void ReceiveMessage(const Message& message) override;
    bool MouseDown(const glm::ivec2& position, int button) override { return false; }
    void Update(float dt) override;

    // Queues the next dialog of the table; returns its id (empty when the table is empty).
    std::wstring NextDialog();
    void Hide();

    const std::wstring& GetHeader() const { return header_; }
    const std::vector<std::wstring>& GetDialogIds() const { return ids_; }

private:
    void Build();
    std::shared_ptr<DialogsLayerObject> FindDialogsObject() const;

    std::vector<std::wstring> ids_;
    size_t next_ = 0;
    bool built_ = false;
    std::shared_ptr<Core::CText> headerLabel_;
    std::wstring header_;
};
