#pragma once
// The debug mode: on from the start of the program, switched off and on by typing its
// five-letter code. While it is on, the keypad keys change the time scale and the debug
// overlay ("debug_layer") counts frames and textures. The event pump hands it every key.

#include <cstddef>
#include <string>

class DebugMode {
public:
    static constexpr const wchar_t* kAccessCode = L"QOREN";

    // Takes one key press (an SDL keycode). Letters count without regard to case. A key that
    // does not continue the code resets the count and is not taken as a first letter, so
    // "QQOREN" does not switch. The whole code flips the mode; switching it on shows
    // "debug_layer" (switching it off hides nothing: the overlay stops updating).
    void OnKey(int key);

    bool IsEnabled() const { return m_Enabled; }
    // Code characters matched so far.
    std::size_t GetMatchedCount() const { return m_Matched; }

private:
    std::wstring m_Code = kAccessCode;
    bool m_Enabled = true;
    std::size_t m_Matched = 0;
};

// The program's debug mode (created on first use).
DebugMode& GetDebugMode();
// Script function "bool is_cheat_enabled()": the debug mode is on.
bool is_cheat_enabled();
