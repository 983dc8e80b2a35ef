#pragma once
// Core::CGameSound: the one sound manager. Music (one streamed track at a time, with
// fades, cross-fades and a random playlist), sound effects (short chunks cached by name),
// two looping ambient beds plus randomly timed ambient one-shots, and voice-over, on
// SDL2_mixer with Ogg Vorbis files. It owns the mixer's channel layout and the four volume
// categories, and runs its own timed steps (delayed music changes, queued sounds, music
// volume ramps) as actions of its worker.
//
// The effects (PlaySound, FadeInSound) are mixed on a bus of their own and the whole output
// is limited below full scale (EffectLimiter).
//
// Channel layout (the mixer group tag is the volume category):
//   effects 0-53 (tag 1; the round-robin uses 0-49), voice 54-55 (tag 4),
//   ambient 56-63 (tag 3); the music stream is category 2.
//
// The program reaches the single instance through g_GameSound() (created on first use);
// ShutdownGameSound() releases it at shutdown. Only one manager may exist at a time: it owns
// the mixer and its channel-finished hook. Everything runs on the frame thread except
// the mixer's channel-finished hook, which runs on the audio thread (or inside a mixer call
// that halts or reuses a channel) and only clears one entry of the channel table.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Action.h"
#include "media/EffectLimiter.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace Core {

// Volume categories; the same numbers are the mixer group tags of their channels.
enum SoundCategory : int {
    kSoundEffects = 1,
    kSoundMusic = 2,
    kSoundAmbient = 3,
    kSoundVoice = 4,
};

inline constexpr int kSoundChannelCount = 64;
inline constexpr int kEffectChannelFirst = 0, kEffectChannelLast = 53;
inline constexpr int kVoiceChannelFirst = 54, kVoiceChannelLast = 55;
inline constexpr int kAmbientChannelFirst = 56, kAmbientChannelLast = 63;
// The round-robin of effects cycles through channels 0 to kEffectRoundRobinCount - 1.
inline constexpr int kEffectRoundRobinCount = 50;

// A percentage in mixer units: trunc(percent x 1.28f) clamped to 0..128 (25, 50, 75, 100
// give 32, 64, 96, 128).
int PercentToMixerVolume(int percent);

class CGameSound : public CActionWorker {
public:
    // Loads the mixer's library (MixerLibrary.h), starts SDL's audio subsystem and opens the
    // mixer (44100 Hz, signed 16-bit, stereo, 4096-sample chunks), lays out the 64 channels
    // and sets every category to 50 %. When the library, the subsystem or the device cannot
    // be opened the failure is printed and the manager runs silent: IsAudioAvailable() is
    // false, plays return -1, volume setters only store.
    CGameSound();
    // Finishes the running actions, halts and frees every cached chunk and music, unhooks
    // the channel-finished hook and closes the mixer and the audio subsystem it opened.
    ~CGameSound();

    bool IsAudioAvailable() const { return m_AudioAvailable; }

    // One frame: the worker's actions, the random-music check and the random ambients.
    void Update(float dt);

    // name + ".ogg" unless it already ends with ".ogg", prefixed by "audio/".
    std::string MakeSoundPath(const std::string& name) const;

    // ---- effects ----
    // The channel used, or -1 ("SOUND ERROR: can't load sound <name>" when the file does not
    // load). The channel is the next of the round-robin 0..49; channels holding a looping
    // sound are passed over while another channel is left.
    int PlaySound(const std::string& name, bool repeat);
    int FadeInSound(const std::string& name, float fadeSeconds, bool repeat);
    // Fades out every channel whose recorded sound is `name`; returns 0. Without a fade
    // (fadeSeconds <= 0) the channels halt at once, so the sound no longer plays when this
    // returns (a fade ends on the audio thread, in real time).
    int StopSound(const std::string& name, float fadeSeconds);
    bool IsSoundPlaying(const std::string& name);
    int CountPlayingSound(const std::string& name);
    bool IsChannelFree(int channel);
    void HaltChannel(int channel);
    bool PreloadSound(const std::string& name);
    // Also drops the sound's decoding ahead (waiting for it when under way).
    void UnloadSound(const std::string& name);

    // ---- decoding ahead ----
    // Starts decoding each named effect that is neither cached nor being decoded on the
    // manager's decoding thread, in the order given, so that its first play costs the frame no
    // decoding: a decoded sound joins the cache at the next Update or at its first use, and a
    // play of one still being decoded waits for it (one not yet begun is decoded at once, as
    // without this). A missing file is a fault line here, one that does not decode a fault line
    // at the Update after its decoding; either is left out and reported again at its play.
    // Returns the names it started: the caller's to free (ReleaseSounds) when the screen that
    // uses them goes. Nothing without an audio device.
    std::vector<std::string> DecodeAhead(const std::vector<std::string>& names);
    // Frees each named sound once no channel plays it: at once when silent, else at the
    // Update after its channels end, so a sound still heard is never cut off.
    void ReleaseSounds(const std::vector<std::string>& names);
    // Sounds decoded on the frame's thread so far (a play or a preload of a sound not decoded
    // ahead); a decoding ahead that a play had to wait for is counted apart.
    int FrameThreadDecodes() const { return m_FrameThreadDecodes; }
    int DecodeWaits() const { return m_DecodeWaits; }
    bool IsBeingDecoded(const std::string& name);

    // ---- voice and ambient ----
    // A free voice channel; when both are busy the oldest voice is replaced. -1 on failure.
    int PlayVoice(const std::string& name, bool repeat);
    int PlayAmbient(const std::string& name, float fadeSeconds, bool repeat);

    // ---- music ----
    int PlayMusic(const std::string& name, bool repeat);
    int FadeInMusic(const std::string& name, float seconds, bool repeat);
    int FadeOutMusic(float seconds);
    void ChangeMusic(const std::string& name, float hideSeconds, float showSeconds, bool loop);
    void PlayPendingMusic();
    void PlayRandomMusic(const std::string& list);
    // The next track of the playlist, drawn with the game's rand().
    void PlayNextRandomMusic();

    // ---- volumes and pause ----
    void SetSoundVolume(int percent);
    void SetVoiceVolume(int percent);
    void SetAmbientVolume(int percent);
    // Also sets the ambient volume to the same percent.
    void SetMusicVolume(int percent);
    // Stored volume of the category in mixer units (an absent category reads 0).
    int GetVolume(int category);
    void SetPaused(bool paused);
    bool IsPaused() const { return m_Paused; }
    // duck: ramp the music to levelPercent over `seconds` when the current profile's music
    // volume is above it (remembering that volume); !duck: ramp back to the remembered one.
    // Either ramp is a ChangeMusicVolume, on the program's sound manager.
    void DuckMusic(bool duck, float seconds, float levelPercent);
    void InitPrevMusicVolume();
    // The player's music volume (percent) that un-ducking returns to; applying a profile sets it.
    void SetSavedMusicVolume(float percent) { m_SavedMusicVolume = percent; }

    // ---- random ambients ----
    void PlayRandomAmbients(const std::string& list);
    void ResumeRandomAmbients();
    void StopRandomAmbients();
    void SetRandomAmbientsTimer(float seconds);
    void SetRandomAmbientsDelays(float minimum, float maximum);
    void UpdateRandomAmbients(float dt);

    // The mixer's channel-finished hook: empties the channel's recorded name.
    void OnChannelFinished(int channel);

    // ---- state queries (for the game and for tests) ----
    const std::string& GetCurrentMusic() const { return m_CurrentMusic; }
    const std::string& GetCurrentPlaylistTrack() const { return m_CurrentPlaylistTrack; }
    bool IsRandomMusicOn() const { return m_RandomMusicOn; }
    int GetRepeatCounter() const { return m_RepeatCounter; }
    bool IsRandomAmbientsOn() const { return m_RandomAmbientsOn; }
    const std::vector<std::string>& GetAmbientList() const { return m_AmbientList; }
    float GetRandomAmbientsTimer() const { return m_AmbientTimer; }
    float GetSavedMusicVolume() const { return m_SavedMusicVolume; }
    // The name recorded for a channel (empty when none or out of range).
    std::string GetChannelName(int channel);
    bool IsSoundCached(const std::string& name) const { return m_Chunks.count(name) != 0; }

private:
    struct Decoder;
    Mix_Chunk* LoadChunk(const std::string& name);
    // The chunk decoded ahead for `name`, moved into the cache: waits while it is being decoded,
    // takes it off the queue when not begun (null then, and for a file that failed).
    Mix_Chunk* TakeDecodedAhead(const std::string& name);
    // Moves finished decodings into the cache and frees the released sounds now silent.
    void SettleDecodedAhead();
    Mix_Chunk* FindOrLoadChunk(const std::string& name, int attempts);
    Mix_Music* FindOrLoadMusic(const std::string& name);
    int NextEffectChannel();
    // PlayNextRandomMusic, the draw taken from the track-end sequence when `trackEnded`.
    void PlayNextTrack(bool trackEnded);
    void RecordChannel(int channel, const std::string& name, bool looping);
    void SetCategoryVolume(int category, int percent, int firstChannel, int lastChannel);
    void RearmAmbientTimer();
    static void ChannelFinishedHook(int channel);

    std::map<int, int> m_Volumes;
    bool m_Paused = false;
    bool m_AudioAvailable = false;
    bool m_OwnsAudioSubsystem = false;
    std::string m_SoundDirectory;
    std::unordered_map<std::string, Mix_Chunk*> m_Chunks;
    std::unordered_map<std::string, Mix_Music*> m_Music;
    // The effects' bus and the limiter at the end of the mix (with audio only).
    std::unique_ptr<EffectLimiter> m_Limiter;
    std::unique_ptr<Decoder> m_Decoder;  // the decoding thread, made at the first DecodeAhead
    std::vector<std::string> m_ReleaseWhenSilent;
    int m_FrameThreadDecodes = 0;
    int m_DecodeWaits = 0;

    // Written by the channel-finished hook on the audio thread: guarded by m_ChannelLock,
    // which is never held across a mixer call (the mixer calls the hook with its own lock
    // held, so holding ours into a mixer call could deadlock).
    std::mutex m_ChannelLock;
    std::array<std::string, kSoundChannelCount> m_ChannelNames;
    std::array<bool, kSoundChannelCount> m_ChannelLooping{};

    std::string m_CurrentMusic;
    std::string m_PendingMusic;
    float m_PendingFadeIn = 0.0f;
    bool m_PendingLoop = false;
    bool m_RandomMusicOn = false;
    std::vector<std::string> m_Playlist;
    std::string m_CurrentPlaylistTrack;
    bool m_RandomAmbientsOn = false;
    std::vector<std::string> m_AmbientList;
    float m_AmbientTimer = 0.0f;
    float m_AmbientMinDelay = 5.0f;
    float m_AmbientMaxDelay = 10.0f;
    float m_SavedMusicVolume = 0.0f;
    float m_RandomMusicWait = 0.0f;
    int m_RepeatCounter = 0;
    // A track ends on the audio device's clock, not the game's: the track after it is drawn
    // from a sequence of the manager's own (seeded from the calendar time), so that when a
    // track ends never shifts the game's random draws (the board's gems, a seeded run).
    std::uint32_t m_TrackEndRandState = 1;
    int m_RoundRobinChannel = 0;
};

// Plays a sound (FadeInSound) when it starts; finishes once its channel is free (never
// while the manager is paused; at once when the sound could not start). Finishing halts
// the channel, so clearing the worker silences the sound.
class CActionsPlaySound : public CActionBase {
public:
    CActionsPlaySound(CGameSound& sound, std::string name, bool loop, float fadeIn);
    void Start() override;
    void Update(const float& dt) override;
    void Finish() override;
    int GetChannel() const { return m_Channel; }

private:
    CGameSound& m_Sound;
    std::string m_Name;
    bool m_Loop;
    int m_Channel = -1;
    float m_FadeIn;
};

// Ramps the music volume (percent) linearly from the current one to the target; the mixer
// volume changes only when the whole-percent value changes.
class CActionsChangeMusicVolume : public CActionBase {
public:
    CActionsChangeMusicVolume(CGameSound& sound, float targetPercent, float duration);
    void Start() override;
    void Update(const float& dt) override;
    virtual void ApplyVolume(int percent);

private:
    CGameSound& m_Sound;
    float m_Duration;
    float m_Remaining;
    float m_Current = 0.0f;
    float m_Start = 0.0f;
    float m_Target;
};

// On the global manager.
ActionPtr MakePlaySoundAction(const std::string& name, bool loop, float fadeIn);
void QueuePlaySound(const std::string& name, bool loop, float fadeIn);
void ChangeMusicVolume(float targetPercent, float seconds);

}  // namespace Core

// The single sound manager, created on first use.
Core::CGameSound& g_GameSound();
// Destroys the single sound manager (shutdown step; a later g_GameSound() makes a new one).
void ShutdownGameSound();
// Whether the sound manager exists yet (the frame loop updates it only then, so that the
// start-up's first frame does not open it).
bool GameSoundCreated();
