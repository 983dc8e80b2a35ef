/*
 * Plays effects, voices, ambients and music through SDL_mixer and keeps decoded sounds by name. A
 * play call finds its chunk in m_Chunks, takes it from the Decoder thread or decodes it on the
 * spot, then picks a channel and records the name there; the mixer's finished hook empties that
 * record when the channel stops. Update has to run regularly: it collects decoded sounds, frees
 * released ones gone silent, and drives actions, playlist and random ambients. m_ChannelLock
 * guards the channel records shared with the audio thread; the decoder has its own lock. Without a
 * mixer, play calls return -1.
 */
#include "media/GameSound.h"
#include "media/SoundNames.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <memory>
#include <thread>
#include <utility>

#include "app/Setting.h"
#include "core/FrameProfile.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/StringUtils.h"
#include "media/MixerLibrary.h"
#include "platform/os/Path.h"

namespace Core {

namespace {

// The manager whose OnChannelFinished the mixer's hook reaches (read on the audio thread).
std::atomic<CGameSound*> g_HookedSound{nullptr};

// Truncates: 0.25 gives 250, and anything under a millisecond gives 0, which StopSound takes as a
// halt without fade.
int Milliseconds(float seconds) { return static_cast<int>(seconds * 1000.0f); }

// Decodes a sound file for the open mixer: on any thread while the mixer is open.
Mix_Chunk* DecodeFile(const std::string& path) {
    // Only regular files: a device named as a sound would be read forever.
    if (!Os::IsRegularFile(path)) return nullptr;
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) return nullptr;
    // The 1 hands the stream to the mixer, which closes it whether or not the decoding succeeds,
    // so it must not be closed here.
    return Mixer().LoadWAV_RW(rw, 1);
}

}  // namespace

// One thread that decodes the sounds asked for ahead, one after another in the order asked.
struct CGameSound::Decoder {
    // Guards the queue, current, finished, undecodable and stop. It is not held while a file is
    // being decoded, so asking for more sounds does not wait for a decoding.
    std::mutex lock;
    std::condition_variable wake;                           // work queued, or stop
    std::condition_variable done;                           // a decoding finished
    std::deque<std::pair<std::string, std::string>> queue;  // name, resolved path
    std::string current;                                    // the name being decoded
    // Chunks here belong to the decoder until TakeDecodedAhead or SettleDecodedAhead moves them
    // into m_Chunks; those left over are freed by the destructor.
    std::unordered_map<std::string, Mix_Chunk*> finished;   // null where the file did not decode
    std::vector<std::string> undecodable;                   // files there that did not decode, to report
    bool stop = false;
    std::thread thread;  // last: starts once the rest is made

    Decoder() : thread([this] { Run(); }) {}
    // Emptying the queue limits the wait to the one decoding that may be running. The finished
    // chunks are read without the lock because the thread has been joined, and the mixer must
    // still be open to free them.
    ~Decoder() {
        {
            std::lock_guard<std::mutex> guard(lock);
            stop = true;
            queue.clear();
        }
        wake.notify_all();
        thread.join();
        for (auto& [name, chunk] : finished)
            if (chunk) Mixer().FreeChunk(chunk);
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    void Run() {
        std::unique_lock<std::mutex> guard(lock);
        for (;;) {
            wake.wait(guard, [this] { return stop || !queue.empty(); });
            if (stop) return;
            // The pair is moved out into a local of its own, so name and path outlive the
            // pop_front that follows.
            auto [name, path] = std::move(queue.front());
            queue.pop_front();
            // Set before the lock is released, so a name is always found in the queue, in current
            // or in finished; a gap would let DecodeAhead queue the same sound twice.
            current = name;
            guard.unlock();
            Mix_Chunk* chunk = DecodeFile(path);
            // Tells a file that is there but does not decode from one that is missing; DecodeAhead
            // has already reported the missing one.
            const bool undecodable = !chunk && Os::IsRegularFile(path);
            guard.lock();
            finished[name] = chunk;
            if (undecodable) this->undecodable.push_back(name);
            // Cleared under the same lock that stored the result, so a thread waiting for current
            // to change finds the entry in finished as soon as it wakes.
            current.clear();
            done.notify_all();
        }
    }
    // Under `lock`.
    bool Queued(const std::string& name) const {
        return std::any_of(queue.begin(), queue.end(), [&](const auto& job) { return job.first == name; });
    }
    // Call under the lock. True for the whole way of a sound through the decoder, including a
    // failed result (null) that has not been collected yet.
    bool Pending(const std::string& name) const { return current == name || finished.count(name) || Queued(name); }
};

int PercentToMixerVolume(int percent) {
    // Single precision on purpose: 25, 50, 75, 100 % land exactly on 32, 64, 96, 128.
    const float scaled = static_cast<float>(percent) * 1.28f;
    // The fraction is cut off: 30 % is 38.4 and gives 38. The clamp then holds values outside 0 to
    // 100 at the ends, so 120 % (153) becomes 128.
    const int volume = static_cast<int>(scaled);
    return std::clamp(volume, 0, MIX_MAX_VOLUME);
}

// m_AudioAvailable is set last, after every step that can fail, and the other methods test it
// before they touch the mixer. A failure leaves a usable object that plays nothing but still keeps
// volumes.
CGameSound::CGameSound() : m_TrackEndRandState(static_cast<std::uint32_t>(std::time(nullptr))) {
    std::string missing;
    if (!OpenMixerLibrary(&missing)) {
        // No mixer: the game runs silent, as without a device.
        LogPrint("SDL_mixer: %s\n", missing.c_str());
    } else if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        LogPrint("SDL_Init audio: %s\n", SDL_GetError());
    } else if (Mixer().OpenAudio(44100, AUDIO_S16SYS, 2, 4096) != 0) {
        // No device: the game runs silent and nothing claims audio is there.
        LogPrint("Mix_OpenAudio: %s\n", SDL_GetError());
        // Undoes the SDL_InitSubSystem that succeeded just before; m_OwnsAudioSubsystem stays
        // unset, so the destructor does not quit it a second time.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    } else {
        m_OwnsAudioSubsystem = true;
        // A failed Ogg start is logged and the set-up goes on, since the device itself is open.
        if (Mixer().Init(MIX_INIT_OGG) != MIX_INIT_OGG) LogPrint("Mix_Init: %s\n", SDL_GetError());
        Mixer().AllocateChannels(kSoundChannelCount);
        Mixer().GroupChannels(kEffectChannelFirst, kEffectChannelLast, kSoundEffects);
        Mixer().GroupChannels(kVoiceChannelFirst, kVoiceChannelLast, kSoundVoice);
        Mixer().GroupChannels(kAmbientChannelFirst, kAmbientChannelLast, kSoundAmbient);
        // Stored before the hook is registered, so the hook finds the manager from its first call.
        g_HookedSound.store(this);
        Mixer().ChannelFinished(&CGameSound::ChannelFinishedHook);
        static_assert(kSoundChannelCount <= EffectLimiter::kChannels);
        m_Limiter = std::make_unique<EffectLimiter>();
        m_Limiter->Install();
        m_AudioAvailable = true;
    }
    m_SoundDirectory = "audio";

    // The volumes are set after m_AudioAvailable so that they reach the mixer's channels too. The
    // 64 written for music is what 50 % gives.
    SetSoundVolume(50);
    m_Volumes[kSoundMusic] = 64;
    if (m_AudioAvailable) Mixer().VolumeMusic(64);
    SetAmbientVolume(50);
    SetVoiceVolume(50);
}

// The order matters: actions end while they can still reach the mixer, the decoder thread is
// joined before the mixer closes, and the hook is removed before the halts so that they no longer
// call into this object. Chunks and music are freed once nothing plays them and before CloseAudio.
CGameSound::~CGameSound() {
    // Running play-sound actions halt their channels while the mixer is still open.
    ClearActions();
    if (!m_OwnsAudioSubsystem) return;
    m_Decoder.reset();
    Mixer().ChannelFinished(nullptr);
    CGameSound* self = this;
    // Clears the pointer only when it still names this object, so another manager that has
    // registered itself keeps its hook.
    g_HookedSound.compare_exchange_strong(self, nullptr);
    Mixer().HaltChannel(-1);
    Mixer().HaltMusic();
    if (m_Limiter) m_Limiter->Uninstall();
    for (auto& [name, chunk] : m_Chunks) Mixer().FreeChunk(chunk);
    m_Chunks.clear();
    for (auto& [name, music] : m_Music) Mixer().FreeMusic(music);
    m_Music.clear();
    Mixer().CloseAudio();
    Mixer().Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The mixer takes a plain function, so the object is reached through g_HookedSound. It can run on
// the audio thread or inside a mixer call that stops or replaces a sound.
void CGameSound::ChannelFinishedHook(int channel) {
    if (CGameSound* sound = g_HookedSound.load()) sound->OnChannelFinished(channel);
}

// Takes m_ChannelLock, which is not recursive: a caller holding that lock must not make a mixer
// call that can stop a channel, or the hook deadlocks on it.
void CGameSound::OnChannelFinished(int channel) {
    if (channel < 0 || channel >= kSoundChannelCount) return;
    std::lock_guard<std::mutex> lock(m_ChannelLock);
    m_ChannelNames[static_cast<size_t>(channel)].clear();
    m_ChannelLooping[static_cast<size_t>(channel)] = false;
}

void CGameSound::RecordChannel(int channel, const std::string& name, bool looping) {
    if (channel < 0 || channel >= kSoundChannelCount) return;
    std::lock_guard<std::mutex> lock(m_ChannelLock);
    m_ChannelNames[static_cast<size_t>(channel)] = name;
    m_ChannelLooping[static_cast<size_t>(channel)] = looping;
}

// Returns a copy made under the lock, because the audio thread may empty the entry at any moment.
// Idle and out-of-range channels give an empty name.
std::string CGameSound::GetChannelName(int channel) {
    if (channel < 0 || channel >= kSoundChannelCount) return {};
    std::lock_guard<std::mutex> lock(m_ChannelLock);
    return m_ChannelNames[static_cast<size_t>(channel)];
}

// With the directory "audio", both "click" and "click.ogg" give "audio/click.ogg". The test is
// case-sensitive, so "click.OGG" would become "audio/click.OGG.ogg".
std::string CGameSound::MakeSoundPath(const std::string& name) const {
    std::string path = name.ends_with(".ogg") ? name : name + ".ogg";
    if (!m_SoundDirectory.empty()) path = m_SoundDirectory + "/" + path;
    return path;
}

// Decodes on the calling thread and counts the attempt even when it fails. The result is not
// stored: the caller puts it in m_Chunks, or it would never be freed.
Mix_Chunk* CGameSound::LoadChunk(const std::string& name) {
    if (!m_AudioAvailable) return nullptr;
    FrameProfile::Span span("sound decoded", name);
    ++m_FrameThreadDecodes;
    return DecodeFile(Os::ResolvePath(MakeSoundPath(name)));
}

// Null means the caller has to decode the sound itself: it was never asked for, had not been
// begun, or failed to decode. On success the chunk has already moved into m_Chunks, so the caller
// does not store it again.
Mix_Chunk* CGameSound::TakeDecodedAhead(const std::string& name) {
    if (!m_Decoder) return nullptr;
    Decoder& d = *m_Decoder;
    std::unique_lock<std::mutex> guard(d.lock);
    const auto queued =
        std::find_if(d.queue.begin(), d.queue.end(), [&](const auto& job) { return job.first == name; });
    if (queued != d.queue.end()) {
        // Not begun: this thread decodes it, as it would have without the decoding ahead.
        d.queue.erase(queued);
        return nullptr;
    }
    if (d.current == name) {
        FrameProfile::Span span("sound decoding waited for", name);
        ++m_DecodeWaits;
        // The wait releases the lock, which the decoder needs to store its result. Waiting for the
        // rest of this decoding avoids decoding the same file twice.
        d.done.wait(guard, [&] { return d.current != name; });
    }
    const auto it = d.finished.find(name);
    if (it == d.finished.end()) return nullptr;
    Mix_Chunk* chunk = it->second;
    // A null result is dropped as well, so the name is no longer pending and the caller's own
    // attempt starts afresh.
    d.finished.erase(it);
    if (chunk) m_Chunks[name] = chunk;
    return chunk;
}

// Run at the start of each Update: moves finished chunks into m_Chunks, then frees the released
// sounds that have stopped playing.
void CGameSound::SettleDecodedAhead() {
    if (m_Decoder) {
        Decoder& d = *m_Decoder;
        std::vector<std::string> undecodable;
        {
            std::lock_guard<std::mutex> guard(d.lock);
            // A file that did not decode is reported here and forgotten: its play tries again
            // and reports it too.
            for (auto& [name, chunk] : d.finished)
                if (chunk) m_Chunks[name] = chunk;
            d.finished.clear();
            // Swapped out so that the reports are written after the lock is released and the
            // decoder does not wait for the log.
            undecodable.swap(d.undecodable);
        }
        for (const std::string& name : undecodable)
            LogFault("SOUND ERROR: can't decode sound <%s> (%s), asked for ahead\n", name.c_str(),
                     MakeSoundPath(name).c_str());
    }
    // The names are copied first because UnloadSound erases from m_ReleaseWhenSilent, which would
    // break both a loop over it and a reference to one of its names.
    std::vector<std::string> silent;
    for (const std::string& name : m_ReleaseWhenSilent)
        if (CountPlayingSound(name) == 0) silent.push_back(name);
    for (const std::string& name : silent) UnloadSound(name);
}

// Returns the names this call took charge of: those newly queued and those reclaimed from the
// release list. Names already loaded or pending are left out, so asking for an unloaded "a" twice
// in one list returns it once.
std::vector<std::string> CGameSound::DecodeAhead(const std::vector<std::string>& names) {
    std::vector<std::string> started;
    if (!m_AudioAvailable) return started;
    // The thread is made at the first request, so a game that never decodes ahead has none.
    if (!m_Decoder) m_Decoder = std::make_unique<Decoder>();
    Decoder& d = *m_Decoder;
    std::vector<std::string> missing;
    {
        std::lock_guard<std::mutex> guard(d.lock);
        for (const std::string& name : names) {
            // A sound waiting to be freed once silent is the new caller's now.
            const auto waiting = std::find(m_ReleaseWhenSilent.begin(), m_ReleaseWhenSilent.end(), name);
            if (waiting != m_ReleaseWhenSilent.end()) {
                // Its chunk is still loaded, as it is playing, so taking it off the list is enough
                // and nothing is queued.
                m_ReleaseWhenSilent.erase(waiting);
                started.push_back(name);
                continue;
            }
            if (m_Chunks.count(name) || d.Pending(name)) continue;
            std::string path = Os::ResolvePath(MakeSoundPath(name));
            // A missing file is told where it is asked for; its play tells it again.
            if (!Os::IsRegularFile(path)) missing.push_back(name);
            // A missing file is queued too; DecodeFile gives null for it and SettleDecodedAhead
            // drops the entry.
            d.queue.emplace_back(name, std::move(path));
            started.push_back(name);
        }
    }
    // Sent once for the whole batch, after the lock is released. One thread waits on it, and that
    // thread goes on until the queue is empty.
    d.wake.notify_one();
    for (const std::string& name : missing)
        LogFault("SOUND ERROR: can't load sound <%s>: %s does not exist, asked for ahead\n", name.c_str(),
                 MakeSoundPath(name).c_str());
    return started;
}

// Freeing a chunk cuts off the channels playing it, so a sound still heard goes on
// m_ReleaseWhenSilent, once per name, and SettleDecodedAhead frees it later. DecodeAhead can claim
// it back until then.
void CGameSound::ReleaseSounds(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        if (CountPlayingSound(name) == 0) {
            UnloadSound(name);
        } else if (std::find(m_ReleaseWhenSilent.begin(), m_ReleaseWhenSilent.end(), name) ==
                   m_ReleaseWhenSilent.end()) {
            m_ReleaseWhenSilent.push_back(name);
        }
    }
}

// Also true for a sound still queued, or decoded but not yet collected by SettleDecodedAhead.
bool CGameSound::IsBeingDecoded(const std::string& name) {
    if (!m_Decoder) return false;
    std::lock_guard<std::mutex> guard(m_Decoder->lock);
    return m_Decoder->Pending(name);
}

// Looks in m_Chunks, then at the decoder, and only then decodes here, up to the given number of
// attempts. The chunk stays owned by m_Chunks, so callers must not free it.
Mix_Chunk* CGameSound::FindOrLoadChunk(const std::string& name, int attempts) {
    const auto it = m_Chunks.find(name);
    if (it != m_Chunks.end()) return it->second;
    if (Mix_Chunk* ahead = TakeDecodedAhead(name)) return ahead;
    for (int i = 0; i < attempts; ++i) {
        if (Mix_Chunk* chunk = LoadChunk(name)) {
            m_Chunks[name] = chunk;
            return chunk;
        }
    }
    return nullptr;
}

// Only music that loaded is remembered, so a failed name is tried again at the next call. Loaded
// music is kept until the destructor.
Mix_Music* CGameSound::FindOrLoadMusic(const std::string& name) {
    const auto it = m_Music.find(name);
    if (it != m_Music.end()) return it->second;
    const std::string path = Os::ResolvePath(MakeSoundPath(name));
    Mix_Music* music = Os::IsRegularFile(path) ? Mixer().LoadMUS(path.c_str()) : nullptr;
    if (music) m_Music[name] = music;
    return music;
}

// Hands out the channels from 0 to kEffectRoundRobinCount - 1 in turn, starting after the last one
// given. A channel busy with a sound that does not loop is not passed over: the new sound replaces
// it.
int CGameSound::NextEffectChannel() {
    auto advance = [](int channel) { return channel + 1 >= kEffectRoundRobinCount ? 0 : channel + 1; };
    {
        // A channel holding a looping sound (an ambient bed, a running timer sound) is passed
        // over, so the round-robin never cuts a loop off while a channel is left.
        std::lock_guard<std::mutex> lock(m_ChannelLock);
        int candidate = m_RoundRobinChannel;
        for (int tries = 0; tries < kEffectRoundRobinCount; ++tries) {
            candidate = advance(candidate);
            if (!m_ChannelLooping[static_cast<size_t>(candidate)]) {
                m_RoundRobinChannel = candidate;
                return candidate;
            }
        }
    }
    // Reached when all these channels hold loops. The next in turn is given anyway, and the loop
    // on it is cut off.
    m_RoundRobinChannel = advance(m_RoundRobinChannel);
    return m_RoundRobinChannel;
}

int CGameSound::PlaySound(const std::string& name, bool repeat) {
    if (!m_AudioAvailable) return -1;
    const auto it = m_Chunks.find(name);
    Mix_Chunk* chunk = it != m_Chunks.end() ? it->second : TakeDecodedAhead(name);
    if (!chunk) {
        LogPrint("SOUND: Loading sound <%s>\n", name.c_str());
        chunk = LoadChunk(name);
        if (!chunk) {
            LogFault("SOUND ERROR: can't load sound <%s>\n", name.c_str());
            return -1;
        }
        m_Chunks[name] = chunk;
    }
    const int channel = NextEffectChannel();
    const int volume = GetVolume(kSoundEffects);
    if (m_Limiter) m_Limiter->Route(channel);
    const int played = Mixer().PlayChannelTimed(channel, chunk, repeat ? -1 : 0, -1);
    // The mixer multiplies the channel's volume by the chunk's: at 50 % both are 64, and the sound
    // is mixed at 64 * 64 / 128 = 32.
    Mixer().Volume(channel, volume);
    Mixer().VolumeChunk(chunk, volume);
    // Recorded after the play call: starting on a busy channel runs the finished hook for the
    // sound it replaces, which empties the entry first.
    if (played >= 0) RecordChannel(channel, name, repeat);
    // The -1 only asks for the chunk's volume and does not change it.
    LogPrint("SOUND: playing sound <%s>, channel=%d, volume=%d\n", name.c_str(), channel,
             Mixer().VolumeChunk(chunk, -1));
    return channel;
}

// Like PlaySound, but a failed decoding is tried a second time and the channel's own volume is
// left as SetCategoryVolume last set it; only the chunk's volume is written.
int CGameSound::FadeInSound(const std::string& name, float fadeSeconds, bool repeat) {
    if (!m_AudioAvailable) return -1;
    Mix_Chunk* chunk = FindOrLoadChunk(name, 2);
    if (!chunk) {
        LogFault("!== GAME SOUND ERROR: Can't load sound from file <%s>", name.c_str());
        return -1;
    }
    const int channel = NextEffectChannel();
    if (m_Limiter) m_Limiter->Route(channel);
    const int played = Mixer().FadeInChannelTimed(channel, chunk, repeat ? -1 : 0, Milliseconds(fadeSeconds), -1);
    Mixer().VolumeChunk(chunk, GetVolume(kSoundEffects));
    if (played >= 0) RecordChannel(channel, name, repeat);
    return channel;
}

int CGameSound::StopSound(const std::string& name, float fadeSeconds) {
    if (!m_AudioAvailable) return 0;
    std::vector<int> channels;
    {
        // The channels are collected under the lock and stopped after it is released, because a
        // halt runs OnChannelFinished inside the call and that takes the same lock.
        std::lock_guard<std::mutex> lock(m_ChannelLock);
        for (int c = 0; c < kSoundChannelCount; ++c)
            if (m_ChannelNames[static_cast<size_t>(c)] == name) channels.push_back(c);
    }
    // The names are emptied by the finished hook when the channels actually stop: a halt runs
    // it inside the call, a fade on the audio thread once the fade has run its time.
    const int fadeMs = Milliseconds(fadeSeconds);
    for (int c : channels) {
        if (fadeMs > 0)
            Mixer().FadeOutChannel(c, fadeMs);
        else
            Mixer().HaltChannel(c);
    }
    return 0;
}

bool CGameSound::IsSoundPlaying(const std::string& name) { return CountPlayingSound(name) > 0; }

// Counts the recorded names, so a sound that is fading out still counts until the hook has emptied
// its entry.
int CGameSound::CountPlayingSound(const std::string& name) {
    std::lock_guard<std::mutex> lock(m_ChannelLock);
    return static_cast<int>(std::count(m_ChannelNames.begin(), m_ChannelNames.end(), name));
}

// Channels that cannot play count as free, which lets waiting code finish. The range test also
// keeps -1 from the mixer, where it would ask about all channels at once.
bool CGameSound::IsChannelFree(int channel) {
    if (!m_AudioAvailable || channel < 0 || channel >= kSoundChannelCount) return true;
    return Mixer().Playing(channel) != 1;
}

// The number goes to the mixer unchecked, and -1 there halts every channel;
// CActionsPlaySound::Finish tests for a negative channel first.
void CGameSound::HaltChannel(int channel) {
    if (m_AudioAvailable) Mixer().HaltChannel(channel);
}

bool CGameSound::PreloadSound(const std::string& name) { return FindOrLoadChunk(name, 1) != nullptr; }

// Removes the sound wherever it is: release list, decoder queue, decoder results and m_Chunks. The
// name must not refer to an element of m_ReleaseWhenSilent, since this erase shifts or destroys
// them.
void CGameSound::UnloadSound(const std::string& name) {
    m_ReleaseWhenSilent.erase(std::remove(m_ReleaseWhenSilent.begin(), m_ReleaseWhenSilent.end(), name),
                              m_ReleaseWhenSilent.end());
    if (m_Decoder) {
        Mix_Chunk* ahead = nullptr;
        {
            Decoder& d = *m_Decoder;
            std::unique_lock<std::mutex> guard(d.lock);
            d.queue.erase(
                std::remove_if(d.queue.begin(), d.queue.end(), [&](const auto& job) { return job.first == name; }),
                d.queue.end());
            // A decoding under way cannot be called off, so the caller blocks until it ends.
            // Returning earlier would let the sound turn up in m_Chunks after it was unloaded.
            d.done.wait(guard, [&] { return d.current != name; });
            const auto done = d.finished.find(name);
            if (done != d.finished.end()) {
                ahead = done->second;
                d.finished.erase(done);
            }
        }
        if (ahead) Mixer().FreeChunk(ahead);
    }
    const auto it = m_Chunks.find(name);
    if (it == m_Chunks.end()) return;
    Mix_Chunk* chunk = it->second;
    m_Chunks.erase(it);
    // Also halts the channels playing it (their names are emptied by the hook).
    Mixer().FreeChunk(chunk);
}

int CGameSound::PlayVoice(const std::string& name, bool repeat) {
    if (!m_AudioAvailable) return -1;
    Mix_Chunk* chunk = FindOrLoadChunk(name, 2);
    if (!chunk) return -1;
    int channel = Mixer().GroupAvailable(kSoundVoice);
    // Both voice channels busy: the oldest voice gives way, so the new one stays on a voice
    // channel, at the voice volume, and is recorded (it can be stopped by name).
    if (channel < 0) channel = Mixer().GroupOldest(kSoundVoice);
    const int played = Mixer().PlayChannelTimed(channel, chunk, repeat ? -1 : 0, -1);
    // The volume belongs to the chunk, not to this one playing of it, so it also changes any other
    // channel on which the same sound is running.
    Mixer().VolumeChunk(chunk, GetVolume(kSoundVoice));
    if (channel < 0) return -1;
    if (played >= 0) RecordChannel(channel, name, repeat);
    return channel;
}

int CGameSound::PlayAmbient(const std::string& name, float fadeSeconds, bool repeat) {
    if (!m_AudioAvailable) return -1;
    Mix_Chunk* chunk = FindOrLoadChunk(name, 1);
    if (!chunk) return -1;
    const int channel = Mixer().GroupAvailable(kSoundAmbient);
    const int played = Mixer().FadeInChannelTimed(channel, chunk, repeat ? -1 : 0, Milliseconds(fadeSeconds), -1);
    Mixer().VolumeChunk(chunk, GetVolume(kSoundAmbient));
    if (channel < 0) return -1;
    if (played >= 0) RecordChannel(channel, name, repeat);
    return channel;
}

int CGameSound::PlayMusic(const std::string& name, bool repeat) {
    if (!m_AudioAvailable) return -1;
    Mix_Music* music = FindOrLoadMusic(name);
    if (!music) return -1;
    if (Mixer().PlayMusic(music, repeat ? -1 : 0) == -1) return -1;
    // Set only once the music has started, because ChangeMusic takes this name as what is playing.
    m_CurrentMusic = name;
    return 0;
}

int CGameSound::FadeInMusic(const std::string& name, float seconds, bool repeat) {
    if (!m_AudioAvailable) return -1;
    Mix_Music* music = FindOrLoadMusic(name);
    if (!music) return -1;
    // Set before the start, because the fade-in rises to the music volume in force.
    Mixer().VolumeMusic(GetVolume(kSoundMusic));
    if (Mixer().FadeInMusic(music, repeat ? -1 : 0, Milliseconds(seconds)) == -1) return -1;
    m_CurrentMusic = name;
    return 0;
}

// Blocks, in steps of 100 ms, only while the mixer refuses the fade and music still plays; it does
// not wait for the fade to end. The name is cleared at once, so ChangeMusic to the same track
// during the fade is not taken for a track already playing.
int CGameSound::FadeOutMusic(float seconds) {
    if (m_AudioAvailable) {
        while (Mixer().FadeOutMusic(Milliseconds(seconds)) == 0 && Mixer().PlayingMusic()) SDL_Delay(100);
    }
    m_CurrentMusic.clear();
    return 0;
}

// Starts the track at once when nothing plays and does nothing when it is already the current one.
// Otherwise it fades the old music out and starts the new one after hideSeconds. It ends playlist
// mode in every case, which PlayNextTrack has to undo after calling it.
void CGameSound::ChangeMusic(const std::string& name, float hideSeconds, float showSeconds, bool loop) {
    m_RandomMusicOn = false;
    m_RepeatCounter = 0;
    if (!m_AudioAvailable) return;
    if (!Mixer().PlayingMusic()) {
        FadeInMusic(name, showSeconds, loop);
        return;
    }
    if (m_CurrentMusic == name) return;
    FadeOutMusic(hideSeconds);
    m_PendingMusic = name;
    m_PendingFadeIn = showSeconds;
    m_PendingLoop = loop;
    // The wait runs in Update, so the change needs frames to go on. The track is read from the
    // m_Pending members when the wait ends, so a later change that overwrites them wins.
    ActionPtr wait = AddParallelAction(MakeWaitAction(hideSeconds));
    wait->AddNext(MakeExecuteAction([this] { PlayPendingMusic(); }));
}

void CGameSound::PlayPendingMusic() { FadeInMusic(m_PendingMusic, m_PendingFadeIn, m_PendingLoop); }

void CGameSound::PlayRandomMusic(const std::string& list) {
    if (list.empty()) return;
    // Holds off the check for an ended track in Update. Changing from other music leaves a gap
    // after the 0.5 second fade, which would otherwise look like the end of a track.
    m_RandomMusicWait = 2.0f;
    m_RepeatCounter = 0;
    m_Playlist = SplitString(list, ";", -1);
    PlayNextRandomMusic();
}

void CGameSound::PlayNextRandomMusic() { PlayNextTrack(false); }

// A drawn track plays three times: the counter is set to 3 and falls to 2, 1 and 0 with each
// start, and at 0 another track is drawn. The current track is taken out of the draw, so it does
// not follow itself while the list has others.
void CGameSound::PlayNextTrack(bool trackEnded) {
    std::string next = m_CurrentPlaylistTrack;
    if (m_RepeatCounter <= 0) {
        m_RepeatCounter = 3;
        std::vector<std::string> candidates = m_Playlist;
        const auto current = std::find(candidates.begin(), candidates.end(), m_CurrentPlaylistTrack);
        if (current != candidates.end()) candidates.erase(current);
        // A playlist of one track has nothing else to draw: that track plays again.
        if (candidates.empty()) candidates = m_Playlist;
        if (candidates.empty()) {
            m_RandomMusicOn = false;
            return;
        }
        // A track that ended draws on a state of its own, so the moment at which music happens to
        // end does not use up a number from Rand.
        const int draw = trackEnded ? Core::RandFrom(m_TrackEndRandState) : Rand();
        next = candidates[static_cast<size_t>(draw) % candidates.size()];
    }
    m_RepeatCounter -= 1;
    m_CurrentPlaylistTrack = next;
    const int counter = m_RepeatCounter;
    ChangeMusic(next, 0.5f, 0.5f, false);
    // ChangeMusic has just zeroed the counter and switched playlist mode off; without these two
    // lines the track would not repeat and the playlist would stop after it.
    m_RepeatCounter = counter;
    m_RandomMusicOn = true;
}

// The value is stored even without a mixer, so GetVolume still answers. Only channel volumes
// change here; a chunk keeps its own volume until it is played again.
void CGameSound::SetCategoryVolume(int category, int percent, int firstChannel, int lastChannel) {
    const int volume = PercentToMixerVolume(percent);
    m_Volumes[category] = volume;
    if (!m_AudioAvailable) return;
    for (int c = firstChannel; c <= lastChannel; ++c) Mixer().Volume(c, volume);
}

void CGameSound::SetSoundVolume(int percent) {
    SetCategoryVolume(kSoundEffects, percent, kEffectChannelFirst, kEffectChannelLast);
}

void CGameSound::SetVoiceVolume(int percent) {
    SetCategoryVolume(kSoundVoice, percent, kVoiceChannelFirst, kVoiceChannelLast);
}

void CGameSound::SetAmbientVolume(int percent) {
    SetCategoryVolume(kSoundAmbient, percent, kAmbientChannelFirst, kAmbientChannelLast);
}

// Ambients follow the music, so a CActionsChangeMusicVolume fade moves them as well. To set them
// apart, call SetAmbientVolume afterwards.
void CGameSound::SetMusicVolume(int percent) {
    const int volume = PercentToMixerVolume(percent);
    m_Volumes[kSoundMusic] = volume;
    if (m_AudioAvailable) Mixer().VolumeMusic(volume);
    SetAmbientVolume(percent);
}

int CGameSound::GetVolume(int category) { return m_Volumes[category]; }

void CGameSound::SetPaused(bool paused) {
    m_Paused = paused;
    if (!m_AudioAvailable) return;
    if (paused) {
        Mixer().Pause(-1);
        Mixer().PauseMusic();
    } else {
        Mixer().Resume(-1);
        Mixer().ResumeMusic();
    }
}

// Compares with the user's setting, not with the volume in force. With a setting of 80 and a level
// of 30 it saves 80 and fades to 30, and ending the duck fades back to 80. With a setting of 20
// nothing is lowered or saved.
void CGameSound::DuckMusic(bool duck, float seconds, float levelPercent) {
    const float profileVolume = g_Setting().User().MusicVolume;
    if (duck) {
        if (profileVolume > levelPercent) {
            m_SavedMusicVolume = profileVolume;
            ChangeMusicVolume(levelPercent, seconds);
        }
    } else {
        ChangeMusicVolume(m_SavedMusicVolume, seconds);
    }
}

// Gives the saved volume a value without ducking, for a DuckMusic(false) that no effective duck
// came before.
void CGameSound::InitPrevMusicVolume() { m_SavedMusicVolume = g_Setting().User().MusicVolume; }

void CGameSound::PlayRandomAmbients(const std::string& list) {
    // The two beds loop on effect channels, at the effects volume, where NextEffectChannel passes
    // over them. They start even when the list is empty.
    PlaySound(Sounds::kAmbientBirdSinging, true);
    PlaySound(Sounds::kAmbientFountain, true);
    m_AmbientList.clear();
    if (list.empty()) return;
    m_AmbientList = SplitString(list, ";", -1);
    const int n = static_cast<int>(m_AmbientList.size());
    for (int k = 0; k < 10; ++k) {
        const int i = Rand() % n;
        const int j = Rand() % n;
        if (i != j) std::swap(m_AmbientList[static_cast<size_t>(i)], m_AmbientList[static_cast<size_t>(j)]);
    }
    if (!m_AmbientList.empty()) {
        m_RandomAmbientsOn = true;
        RearmAmbientTimer();
    }
}

// Restarts the timed ambients from the list kept by StopRandomAmbients; the two looping beds are
// not started again.
void CGameSound::ResumeRandomAmbients() {
    if (m_AmbientList.empty()) return;
    m_RandomAmbientsOn = true;
    RearmAmbientTimer();
}

void CGameSound::StopRandomAmbients() {
    m_RandomAmbientsOn = false;
    StopSound(Sounds::kAmbientBirdSinging, 0.25f);
    StopSound(Sounds::kAmbientFountain, 0.25f);
    for (const auto& name : m_AmbientList) StopSound(name, 0.2f);
}

void CGameSound::SetRandomAmbientsTimer(float seconds) { m_AmbientTimer = seconds; }

// Takes effect when the timer is next set; a delay already running keeps its length.
void CGameSound::SetRandomAmbientsDelays(float minimum, float maximum) {
    m_AmbientMinDelay = minimum;
    m_AmbientMaxDelay = maximum;
}

void CGameSound::RearmAmbientTimer() {
    const int range = static_cast<int>((m_AmbientMaxDelay - m_AmbientMinDelay) * 1000.0f);
    // Under one millisecond between the delays there is nothing to draw: the minimum is used.
    if (range < 1) {
        m_AmbientTimer = m_AmbientMinDelay;
        return;
    }
    // With delays of 2 and 5 seconds the range is 3000, and a draw of 1500 gives 3.5 seconds. The
    // maximum itself is never reached: the longest delay is 4.999.
    m_AmbientTimer = static_cast<float>(Rand() % range) / 1000.0f + m_AmbientMinDelay;
}

// When the timer runs out, plays the first of the list and moves it to the end. If that sound is
// still playing it is skipped and the next one is tried after half a second.
void CGameSound::UpdateRandomAmbients(float dt) {
    if (!m_RandomAmbientsOn || m_AmbientList.empty()) return;
    m_AmbientTimer -= dt;
    if (m_AmbientTimer > 0.0f) return;
    RearmAmbientTimer();
    if (!IsSoundPlaying(m_AmbientList.front()))
        PlayAmbient(m_AmbientList.front(), 0.25f, false);
    else
        m_AmbientTimer = 0.5f;
    if (m_AmbientList.size() > 1) {
        std::rotate(m_AmbientList.begin(), m_AmbientList.begin() + 1, m_AmbientList.end());
        // The next to play (first) and the one just played (last) stay where they are.
        const int m = static_cast<int>(m_AmbientList.size()) - 2;
        // Shuffles the middle of five or more names. After "a" has played, a b c d e turns into b
        // c d e a, m is 3, and the indices 1 to 3 swap c, d and e among themselves.
        if (m > 2) {
            for (int k = 0; k < 3; ++k) {
                const int i = Rand() % m + 1;
                const int j = Rand() % m + 1;
                if (i != j) std::swap(m_AmbientList[static_cast<size_t>(i)], m_AmbientList[static_cast<size_t>(j)]);
            }
        }
    }
}

// Decoded sounds are collected first, so actions started in the same frame find them in m_Chunks.
// Actions run before the playlist check, so music they start is already playing when it is made.
void CGameSound::Update(float dt) {
    SettleDecodedAhead();
    UpdateActions(dt);
    if (m_RandomMusicOn) {
        if (m_RandomMusicWait <= 0.0f) {
            // Without a mixer there is no track to end, so the playlist does not advance.
            if (m_AudioAvailable && Mixer().PlayingMusic() != 1) PlayNextTrack(true);
        } else {
            m_RandomMusicWait -= dt;
        }
    }
    UpdateRandomAmbients(dt);
}

// ---- actions ----

CActionsPlaySound::CActionsPlaySound(CGameSound& sound, std::string name, bool loop, float fadeIn)
    : m_Sound(sound), m_Name(std::move(name)), m_Loop(loop), m_FadeIn(fadeIn) {}

void CActionsPlaySound::Start() { m_Channel = m_Sound.FadeInSound(m_Name, m_FadeIn, m_Loop); }

// Nothing finishes while the sound is paused. A start that failed left the channel at -1, and the
// action then ends at its first update.
void CActionsPlaySound::Update(const float&) {
    if (m_Sound.IsPaused()) return;
    if (m_Channel < 0 || m_Sound.IsChannelFree(m_Channel)) SetFinished();
}

void CActionsPlaySound::Finish() {
    if (m_Channel < 0) return;
    // Only our own sound is halted: once it has ended, the round-robin may already have put
    // another sound on the channel.
    if (!m_Sound.IsChannelFree(m_Channel) && m_Sound.GetChannelName(m_Channel) == m_Name)
        m_Sound.HaltChannel(m_Channel);
}

CActionsChangeMusicVolume::CActionsChangeMusicVolume(CGameSound& sound, float targetPercent, float duration)
    : m_Sound(sound), m_Duration(duration), m_Remaining(duration), m_Target(targetPercent) {}

// Read when the action starts, not when it is made, so the fade begins from the volume in force at
// that time. A stored 64 gives 50 %.
void CActionsChangeMusicVolume::Start() {
    m_Start = m_Current = static_cast<float>(m_Sound.GetVolume(kSoundMusic)) / 1.28f;
}

void CActionsChangeMusicVolume::Update(const float& dt) {
    m_Remaining -= dt;
    // Ends on the exact target. A duration of 0 also lands here at the first update, before the
    // division by m_Duration below.
    if (m_Remaining <= 0.0f) {
        m_Remaining = 0.0f;
        m_Current = m_Target;
        ApplyVolume(static_cast<int>(m_Target));
        SetFinished();
        return;
    }
    // Linear in time: from 50 to 20 over 2 seconds, with 1.5 left, gives 0.25 * -30 + 50 = 42.5,
    // applied as 42.
    const float v = (1.0f - m_Remaining / m_Duration) * (m_Target - m_Start) + m_Start;
    // The mixer is called only when the whole percent changes, while m_Current keeps the fraction.
    if (static_cast<int>(m_Current) != static_cast<int>(v)) ApplyVolume(static_cast<int>(v));
    m_Current = v;
}

void CActionsChangeMusicVolume::ApplyVolume(int percent) { m_Sound.SetMusicVolume(percent); }

ActionPtr MakePlaySoundAction(const std::string& name, bool loop, float fadeIn) {
    return std::make_shared<CActionsPlaySound>(g_GameSound(), name, loop, fadeIn);
}

void QueuePlaySound(const std::string& name, bool loop, float fadeIn) {
    g_GameSound().AddParallelAction(MakePlaySoundAction(name, loop, fadeIn));
}

// Nothing changes during the call: the fade runs in the manager's Update, beside its other
// actions.
void ChangeMusicVolume(float targetPercent, float seconds) {
    g_GameSound().AddParallelAction(std::make_shared<CActionsChangeMusicVolume>(g_GameSound(), targetPercent, seconds));
}

}  // namespace Core

namespace {

// The holder is made at first use, so code running during static initialisation can reach it
// safely in any order.
std::unique_ptr<Core::CGameSound>& GameSoundHolder() {
    static std::unique_ptr<Core::CGameSound> holder;
    return holder;
}

}  // namespace

// Opens the audio device at the first call, and again at the first call after ShutdownGameSound.
// Use GameSoundCreated to ask without creating the manager.
Core::CGameSound& g_GameSound() {
    auto& holder = GameSoundHolder();
    if (!holder) holder = std::make_unique<Core::CGameSound>();
    return *holder;
}

// Destroys the manager and closes the mixer, so references got from g_GameSound are invalid
// afterwards. Does nothing when none was made.
void ShutdownGameSound() { GameSoundHolder().reset(); }

bool GameSoundCreated() { return GameSoundHolder() != nullptr; }
