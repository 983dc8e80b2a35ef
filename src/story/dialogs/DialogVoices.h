#pragma once
// The voice-overs a dialog speaks when it plays through without skipping, named as the dialog
// viewer names them (it counts every phrase it shows: text-less phrases, phrases cut short by
// "delay", every page and the phrases of an inserted dialog each take a number). The voice
// builder renders one stand-in per name from this list.

#include <string>
#include <vector>

struct DialogVoiceLine {
    std::wstring name;     // after "VO/DIALOGS.": "IntroDialogue", "IntroDialogue_3", "Woof"
    std::wstring speaker;  // speaker key
    std::wstring text;     // the page spoken
};

// In the order they are spoken; empty for an id that is not in the dialog table. Wordless
// phrases ("...") speak nothing.
std::vector<DialogVoiceLine> ListDialogVoices(const std::wstring& id);

// A voice name that can be a file name: letters, digits, "_", "-" and "." only (not
// starting with "."), at most 120 characters.
bool IsSafeVoiceName(const std::wstring& name);
