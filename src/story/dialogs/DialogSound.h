#pragma once
// The sound services the dialogs use: effect sounds of tags and stagings, voice-over, their
// preloading and unloading, and the music ducking while a dialog is on screen. The game's
// sound manager answers them; tests install a double that records the calls.

#include <string>

class IDialogSound {
public:
    virtual ~IDialogSound() = default;
    // An effect sound played once; the channel or -1.
    virtual int PlaySound(const std::string& name) = 0;
    // A voice-over on the voice channels; the channel or -1 (not loaded, no device).
    virtual int PlayVoice(const std::string& name) = 0;
    virtual void StopSound(const std::string& name, float fadeSeconds) = 0;
    virtual bool IsSoundPlaying(const std::string& name) = 0;
    // Starts loading the sound ahead of its play (the game decodes it on the sound manager's
    // thread); false when it cannot be.
    virtual bool PreloadSound(const std::string& name) = 0;
    virtual void UnloadSound(const std::string& name) = 0;
    virtual void DuckMusic(bool duck, float seconds, float levelPercent) = 0;
    // The sound system has an open audio device.
    virtual bool IsAudioAvailable() = 0;
};

// The installed double, else the game's sound manager.
IDialogSound& DialogSound();
// Installs a double (not owned); null goes back to the sound manager.
void SetDialogSound(IDialogSound* sound);
