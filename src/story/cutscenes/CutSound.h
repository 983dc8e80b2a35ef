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
    // Decoded ahead: the sound is decoded off the frame's thread, and its play waits for
    // it only when it comes before the decoding is done. False for a sound that cannot be had.
    virtual bool PreloadSound(const std::string& name) = 0;
    virtual void UnloadSound(const std::string& name) = 0;
    // Nothing when that music plays already; else the old one fades out, the new one in.
    virtual void ChangeMusic(const std::string& name, float outSeconds, float inSeconds, bool looped) = 0;
    virtual void FadeOutMusic(float seconds) = 0;
    // A ";"-separated list of ambient sounds played at random intervals.
    virtual void PlayRandomAmbients(const std::string& list) = 0;
    virtual void StopRandomAmbients() = 0;
    // The ambient beds and one-shots a later PlayRandomAmbients of `list` plays, decoded ahead.
    virtual void DecodeAmbientsAhead(const std::string& list) { (void)list; }
};

// The installed double, else the game's sound manager.
ICutSound& CutSound();
// Installs a double (not owned); null goes back to the sound manager.
void SetCutSound(ICutSound* sound);
