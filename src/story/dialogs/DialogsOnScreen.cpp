/*
 * Steps through the dialogs of the database one at a time and shows a header line about the dialog
 * that is running. NextDialog makes the id list and the label on first use, posts the next id to
 * the dialogs layer and makes the control visible. While it is visible, Update looks up the
 * layer's dialog object each frame and composes the text from its current id, its viewer's cursor
 * and its queue.
 */
#include "story/dialogs/DialogsOnScreen.h"

#include <algorithm>

#include "app/Constants.h"
#include "app/GameDatabase.h"
#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/FontList.h"
#include "core/Geometry.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/WideString.h"
#include "story/dialogs/DialogsLayerObject.h"
#include "story/dialogs/DialogsViewer.h"
#include "ui/Text.h"

CDialogsOnScreen::CDialogsOnScreen(const std::string& name, Core::XmlNode* xml) : Core::CControl(name, xml) {
    SetVisible(false);
}

CDialogsOnScreen::~CDialogsOnScreen() = default;

void CDialogsOnScreen::ReceiveMessage(const Message& message) {
    if (message.command == "NextDialog")
        NextDialog();
    else if (message.command == "HideDialogs")
        Hide();
    else
        Core::CControl::ReceiveMessage(message);
}

void CDialogsOnScreen::Build() {
    built_ = true;
    for (const auto& [id, entry] : g_GameDatabase().Dialogs) ids_.push_back(id);
    // Puts "IntroDialogue" before the other ids and sorts the rest by plain string comparison.
    // Compared with itself it falls through to a < b, which is false, as std::sort requires.
    std::sort(ids_.begin(), ids_.end(), [](const std::wstring& a, const std::wstring& b) {
        const bool introA = a == L"IntroDialogue", introB = b == L"IntroDialogue";
        return introA != introB ? introA : a < b;
    });
    headerLabel_ = std::make_shared<Core::CText>();
    headerLabel_->SetFont(get_font("sans_20"));
    headerLabel_->SetAlign(Core::AlignLeft, Core::AlignCenter);
    headerLabel_->SetPosition({40.0f, 40.0f});
    attach_node(headerLabel_);
}

std::wstring CDialogsOnScreen::NextDialog() {
    if (!built_) Build();
    // Without dialogs the visibility is left as it is, and the modulo below would divide by zero.
    if (ids_.empty()) return {};
    const std::wstring id = ids_[next_ % ids_.size()];
    // Wraps round: with three ids the index runs 0, 1, 2, 0.
    next_ = (next_ + 1) % ids_.size();
    // A seen dialog never shows again; the debug aid plays it once more.
    g_Setting().User().ShownIds.erase(Core::WideToUtf8(id));
    if (auto layer = Core::GetLayer(kDialogsLayerName))
        layer->PostMessage(Message("QueueDialog", Core::WideToUtf8(id)));
    SetVisible(true);
    return id;
}

void CDialogsOnScreen::Hide() { SetVisible(false); }

std::shared_ptr<DialogsLayerObject> CDialogsOnScreen::FindDialogsObject() const {
    auto layer = Core::GetLayer(kDialogsLayerName);
    return layer ? layer->GetChildAs<DialogsLayerObject>("dialogs_object") : nullptr;
}

void CDialogsOnScreen::Update(float dt) {
    // The label does not exist until the first NextDialog has run Build.
    if (!IsVisible() || !headerLabel_) return;
    auto object = FindDialogsObject();
    const bool shown = LayersController::HasLayer(kDialogsLayerName);
    std::wstring header = L"Dialogs on screen: ";
    // A dialog can be current while its layer is not on screen, and it is still reported; with the
    // layer on screen the queue is listed even when no dialog is current.
    if (!object || (!shown && object->GetCurrentDialog().empty())) {
        header += L"none   (F10: next dialog)";
    } else {
        header += object->GetCurrentDialog().empty() ? std::wstring(L"none") : object->GetCurrentDialog();
        if (const auto& viewer = object->GetViewer()) {
            PhraseCursor& cursor = viewer->GetCursor();
            PhrasePosition& p = cursor.Active();
            if (cursor.IsInsertedActive()) header += L" > " + p.GetDialogId();
            // A finished cursor has no phrase left to number or to list tags for.
            if (!p.IsFinished()) {
                const size_t phrases = p.GetDialog() ? p.GetDialog()->Lines.size() : 0;
                // Indexes count from 0 but are shown from 1: index 0 in a dialog of 12 lines reads
                // "phrase 1 of 12".
                header += L", phrase " + std::to_wstring(p.GetPhraseIndex() + 1) + L" of " + std::to_wstring(phrases);
                if (p.GetPageCount() > 1)
                    header += L", page " + std::to_wstring(p.GetPageIndex() + 1) + L" of " +
                              std::to_wstring(p.GetPageCount());
                std::wstring tags;
                for (const std::wstring& tag : p.GetTags()) tags += (tags.empty() ? L"" : L"; ") + tag;
                header += L"   tags: " + (tags.empty() ? std::wstring(L"none") : tags);
            }
        }
        if (!object->GetQueue().empty()) {
            header += L"   queued:";
            // The next dialog is the last entry.
            for (auto it = object->GetQueue().rbegin(); it != object->GetQueue().rend(); ++it)
                header += L" " + Core::Utf8ToWide(it->id);
        }
        header += L"   (click: next, F10: queue the next dialog)";
    }
    // The text is composed every visible frame but handed to the label only when it differs from
    // the last one.
    if (header != header_) {
        header_ = header;
        headerLabel_->SetText(header_);
    }
    headerLabel_->Update(dt);
}
