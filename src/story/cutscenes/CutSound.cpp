/*
 * Passes the cut scenes' sound calls on to the game's sound manager, unless another implementation
 * has been installed through SetCutSound.
 */
#include "story/cutscenes/CutSound.h"

#include "media/GameSound.h"

namespace {

class GameCutSound final : public ICutSound {
public:
    int PlayVoice(const std::string& name) override { return g_GameSound().PlayVoice(name, false); }
    void StopSound(const std::string& name, float fadeSeconds) override { g_GameSound().StopSound(name, fadeSeconds); }
    bool PreloadSound(const std::string& name) override { return g_GameSound().PreloadSound(name); }
    void UnloadSound(const std::string& name) override { g_GameSound().UnloadSound(name); }
    void ChangeMusic(const std::string& name, float outSeconds, float inSeconds, bool looped) override {
        g_GameSound().ChangeMusic(name, outSeconds, inSeconds, looped);
    }
    void FadeOutMusic(float seconds) override { g_GameSound().FadeOutMusic(seconds); }
    void PlayRandomAmbients(const std::string& list) override { g_GameSound().PlayRandomAmbients(list); }
    void StopRandomAmbients() override { g_GameSound().StopRandomAmbients(); }
};

ICutSound*& Installed() {
    static ICutSound* installed = nullptr;
    return installed;
}

}  // namespace

ICutSound& CutSound() {
    static GameCutSound game;
    // The pointer is read on each call, so a change made by SetCutSound takes effect from the next
    // sound call.
    ICutSound* installed = Installed();
    return installed ? *installed : game;
}

// The caller must keep the object alive until it is replaced or null is set.
void SetCutSound(ICutSound* sound) { Installed() = sound; }
