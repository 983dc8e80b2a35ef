#pragma once
// The sound services a cut scene uses: subtitle voices (preloaded when a scene is read,
// played as each subtitle shows, faded or stopped, unloaded at the hand-over), the frame's
// music change or fade-out and the random ambient one-shots. The game's sound manager
// answers them; tests install a double that records the calls.

#include <string>

class ICutSound {
public:
    virtual ~ICutSound() = default;
    // A voice-over on the voice channels, once; the channel or -1.
    virtual int PlayVoice(const std::string& name) = 0;
    virtual void StopSound(const std::string& name, float fadeSeconds) = 0;
    virtual bool PreloadSound(const std::string& name) = 0;
    virtual void UnloadSound(const std::string& name) = 0;
    // Nothing when that music plays already; else the old one fades out, the new one in.
    virtual void ChangeMusic(const std::string& name, float outSeconds, float inSeconds, bool looped) = 0;
    virtual void FadeOutMusic(float seconds) = 0;
    // A ";"-separated list of ambient sounds played at random intervals.
    virtual void PlayRandomAmbients(const std::string& list) = 0;
    virtual void StopRandomAmbients() = 0;
};

// The installed double, else the game's sound manager.
ICutSound& CutSound();
// Installs a double (not owned); null goes back to the sound manager.
void SetCutSound(ICutSound* sound);
