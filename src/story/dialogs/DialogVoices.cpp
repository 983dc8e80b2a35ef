/*
 * Walks a dialog with a phrase cursor, without a viewer, to derive the voice name of each phrase
 * that speaks, and checks whether a name fits the rules for a file name.
 */
#include "story/dialogs/DialogVoices.h"

#include "story/dialogs/PhraseCursor.h"

std::vector<DialogVoiceLine> ListDialogVoices(const std::wstring& id) {
    std::vector<DialogVoiceLine> lines;
    PhraseCursor cursor;
    if (!cursor.Main().OpenDialog(id)) return lines;
    int counter = 0;
    bool sideQuest = false;
    // The counter goes up before a phrase can be filtered out, so silent phrases leave gaps in the
    // numbering.
    for (PhrasePosition* p = &cursor.Advance(true); ++counter, !p->IsFinished(); p = &cursor.Advance(true)) {
        std::wstring voice;
        if (!p->FindTag(L"sound:").empty()) {
            std::wstring sound = p->GetTagValue(L"sound");
            sound = sound.substr(0, sound.find(L':'));
            if (sound == L"Woof" || sound == L"Woof2") voice = sound;
        }
        // Stays set for the rest of the dialog: from here on a phrase without text can be listed
        // too.
        if (p->HasFlag(L"scroll")) sideQuest = true;
        if (p->GetDelay() > 0.0f) continue;
        if (p->GetText().empty() && !sideQuest) continue;
        if (voice.empty()) {
            if (p->GetText() == L"...") continue;
            voice = p->GetDialogId();
            // The first phrase has the bare id, the second gets "_0", and the fifth, with counter
            // 5, gets "_3".
            if (counter != 1) voice += L"_" + std::to_wstring(counter - 2);
        }
        lines.push_back({voice, p->GetSpeaker(), p->GetCurrentPage()});
    }
    return lines;
}

bool IsSafeVoiceName(const std::wstring& name) {
    if (name.empty() || name.size() > 120 || name.front() == L'.') return false;
    for (const wchar_t c : name) {
        const bool ok = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_' ||
                        c == L'-' || c == L'.';
        if (!ok) return false;
    }
    return true;
}
