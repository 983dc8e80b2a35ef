#pragma once
// SDL_mixer, opened when the sound system opens instead of when the program starts. The
// mixer, its codecs and a synthesizer's dependencies are fourteen libraries; linked, the loader
// would map and relocate them all before the first frame. The game calls the mixer only
// through this table (its header gives the types; the game does not link the library).
#include <string>

#include <SDL2/SDL_mixer.h>

namespace Core {

// Every mixer function the sound system calls: name, then the function's own name.
#define STONEROW_MIXER_FUNCTIONS(X)               \
    X(AllocateChannels, Mix_AllocateChannels)     \
    X(ChannelFinished, Mix_ChannelFinished)       \
    X(CloseAudio, Mix_CloseAudio)                 \
    X(FadeInChannelTimed, Mix_FadeInChannelTimed) \
    X(FadeInMusic, Mix_FadeInMusic)               \
    X(FadeOutChannel, Mix_FadeOutChannel)         \
    X(FadeOutMusic, Mix_FadeOutMusic)             \
    X(FreeChunk, Mix_FreeChunk)                   \
    X(FreeMusic, Mix_FreeMusic)                   \
    X(GetChunk, Mix_GetChunk)                     \
    X(GroupAvailable, Mix_GroupAvailable)         \
    X(GroupChannels, Mix_GroupChannels)           \
    X(GroupOldest, Mix_GroupOldest)               \
    X(HaltChannel, Mix_HaltChannel)               \
    X(HaltMusic, Mix_HaltMusic)                   \
    X(Init, Mix_Init)                             \
    X(LoadMUS, Mix_LoadMUS)                       \
    X(LoadWAV_RW, Mix_LoadWAV_RW)                 \
    X(MasterVolume, Mix_MasterVolume)             \
    X(OpenAudio, Mix_OpenAudio)                   \
    X(Pause, Mix_Pause)                           \
    X(PauseMusic, Mix_PauseMusic)                 \
    X(PlayChannelTimed, Mix_PlayChannelTimed)     \
    X(PlayMusic, Mix_PlayMusic)                   \
    X(Playing, Mix_Playing)                       \
    X(PlayingMusic, Mix_PlayingMusic)             \
    X(QuerySpec, Mix_QuerySpec)                   \
    X(Quit, Mix_Quit)                             \
    X(RegisterEffect, Mix_RegisterEffect)         \
    X(Resume, Mix_Resume)                         \
    X(ResumeMusic, Mix_ResumeMusic)               \
    X(SetPostMix, Mix_SetPostMix)                 \
    X(UnregisterEffect, Mix_UnregisterEffect)     \
    X(Volume, Mix_Volume)                         \
    X(VolumeChunk, Mix_VolumeChunk)               \
    X(VolumeMusic, Mix_VolumeMusic)

struct MixerLibrary {
#define STONEROW_MIXER_MEMBER(name, function) decltype(&::function) name = nullptr;
    STONEROW_MIXER_FUNCTIONS(STONEROW_MIXER_MEMBER)
#undef STONEROW_MIXER_MEMBER
};

// Opens the library on the first call (once; later calls return the same answer). False, with
// the reason in `error`, when the library or one of its functions is missing: the game then
// runs silent.
bool OpenMixerLibrary(std::string* error = nullptr);

// The mixer's functions; only after OpenMixerLibrary returned true.
const MixerLibrary& Mixer();

}  // namespace Core
