#include "story/dialogs/DialogSound.h"

#include "media/GameSound.h"
#include "platform/os/Path.h"

namespace {

class GameDialogSound final : public IDialogSound {
public:
    int PlaySound(const std::string& name) override { return g_GameSound().PlaySound(name, false); }
    int PlayVoice(const std::string& name) override { return g_GameSound().PlayVoice(name, false); }
    void StopSound(const std::string& name, float fadeSeconds) override { g_GameSound().StopSound(name, fadeSeconds); }
    bool IsSoundPlaying(const std::string& name) override { return g_GameSound().IsSoundPlaying(name); }
    // Decoded on the sound manager's thread: a dialog preloads its voices in the frame it opens.
    // A line without a voice-over file is shown for its wordless time: not asked for.
    bool PreloadSound(const std::string& name) override {
        Core::CGameSound& sound = g_GameSound();
        if (!Os::IsRegularFile(Os::ResolvePath(sound.MakeSoundPath(name)))) return false;
        sound.DecodeAhead({name});
        return sound.IsSoundCached(name) || sound.IsBeingDecoded(name);
    }
    void UnloadSound(const std::string& name) override { g_GameSound().UnloadSound(name); }
    void DuckMusic(bool duck, float seconds, float levelPercent) override {
        g_GameSound().DuckMusic(duck, seconds, levelPercent);
    }
    bool IsAudioAvailable() override { return g_GameSound().IsAudioAvailable(); }
};

IDialogSound*& DialogSoundInstalled() {
    static IDialogSound* installed = nullptr;
    return installed;
}

}  // namespace

IDialogSound& DialogSound() {
    static GameDialogSound game;
    IDialogSound* installed = DialogSoundInstalled();
    return installed ? *installed : game;
}

void SetDialogSound(IDialogSound* sound) { DialogSoundInstalled() = sound; }
