// The sound area of the script interface: the uncounted reference type "GameSound" for the
// single sound manager, reached through "g_GameSound()".

#include <string>

#include "media/GameSound.h"
#include "script/ScriptBinding.h"
#include "script/ScriptInterface.h"

namespace Core {
namespace {

// Exposes the single sound manager to scripts as an uncounted handle, so scripts neither own it
// nor extend its life. A script fetches the handle from a global function and calls methods on it,
// which run the manager's members directly except where an adapter drops a result. The type is
// registered first, because the accessor and the methods all name it.
CGameSound* ScriptGameSound() { return &g_GameSound(); }

// Scripts ignore the result of starting music.
void ScriptPlayMusic(CGameSound& sound, const std::string& name, bool repeat) { sound.PlayMusic(name, repeat); }

}  // namespace

void RegisterScriptSound(asIScriptEngine* engine) {
    constexpr const char* S = "GameSound";
    RegisterUncountedType(engine, S);
    RegisterGenericFunction<&ScriptGameSound>(engine, "GameSound@ g_GameSound()");
    RegisterPlainMethod<CGameSound, &CGameSound::InitPrevMusicVolume>(engine, S, "void InitPrevMusicVolume()");
    // Bound to the adapter because the declaration returns void; a script cannot learn here
    // whether the music started.
    RegisterPlainMethod<CGameSound, &ScriptPlayMusic>(engine, S, "void PlayMusic(const string &in, bool bRepeat)");
    // The two durations are both floats, so swapping them goes unnoticed; their order must follow
    // ChangeMusic.
    RegisterPlainMethod<CGameSound, &CGameSound::ChangeMusic>(
        engine, S, "void ChangeMusic(const string &in, float hideD, float showD, bool isLoop)");
    RegisterPlainMethod<CGameSound, &CGameSound::PlayRandomMusic>(engine, S, "void PlayRandomMusic(const string &in)");
    RegisterPlainMethod<CGameSound, &CGameSound::PlayRandomAmbients>(engine, S,
                                                                     "void PlayRandomAmbients(const string &in)");
    RegisterPlainMethod<CGameSound, &CGameSound::ResumeRandomAmbients>(engine, S, "void ResumeRandomAmbients()");
    RegisterPlainMethod<CGameSound, &CGameSound::StopRandomAmbients>(engine, S, "void StopRandomAmbients()");
    // Both limits are passed on in the declared order, with no check here that amin is below amax.
    RegisterPlainMethod<CGameSound, &CGameSound::SetRandomAmbientsDelays>(
        engine, S, "void SetRandomAmbientsDelays(float amin, float amax)");
    RegisterPlainMethod<CGameSound, &CGameSound::SetRandomAmbientsTimer>(engine, S,
                                                                         "void SetRandomAmbientsTimer(float atime)");
    // In contrast to PlayMusic, the int result reaches the script.
    RegisterPlainMethod<CGameSound, &CGameSound::PlaySound>(engine, S,
                                                            "int  PlaySound(const string &in,  bool bRepeat)");
    RegisterPlainMethod<CGameSound, &CGameSound::StopSound>(engine, S,
                                                            "int  StopSound(const string &in,  float fadeTime)");
}

}  // namespace Core
