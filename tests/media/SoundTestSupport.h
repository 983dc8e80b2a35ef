/*
 * Encodes sine tones as Ogg Vorbis and drives the game's sound manager against them in a scratch
 * folder. SoundFixture moves the process into a new folder in SetUp, and MakeSound passes WriteOgg
 * a path relative to it, so sounds can be made only between SetUp and TearDown. WriteOgg takes its
 * libvorbis functions from VorbisApi; when they cannot be loaded it returns false, which fails the
 * test in MakeSound. RunUntil then steps the shared manager returned by g_GameSound() in real
 * time.
 */
#pragma once
// Sound tests: short Ogg Vorbis files generated at test time (libvorbisenc) into a unique
// temporary folder that becomes the working directory, so "audio/<name>.ogg" finds them.
// Each test gets a fresh sound manager (the global one is released after every test).

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>

#include "TempFolder.h"
#include "media/GameSound.h"

namespace soundtest {

// The analysis half of the encoder lives in libvorbis, which the test programs do not link
// directly (only vorbisenc, vorbisfile and ogg): its functions are taken from the loaded
// library by name.
struct VorbisApi {
    decltype(&::vorbis_info_init) info_init = nullptr;
    decltype(&::vorbis_info_clear) info_clear = nullptr;
    decltype(&::vorbis_comment_init) comment_init = nullptr;
    decltype(&::vorbis_comment_clear) comment_clear = nullptr;
    decltype(&::vorbis_analysis_init) analysis_init = nullptr;
    decltype(&::vorbis_block_init) block_init = nullptr;
    decltype(&::vorbis_analysis_headerout) headerout = nullptr;
    decltype(&::vorbis_analysis_buffer) buffer = nullptr;
    decltype(&::vorbis_analysis_wrote) wrote = nullptr;
    decltype(&::vorbis_analysis_blockout) blockout = nullptr;
    decltype(&::vorbis_analysis) analysis = nullptr;
    decltype(&::vorbis_bitrate_addblock) addblock = nullptr;
    decltype(&::vorbis_bitrate_flushpacket) flushpacket = nullptr;
    decltype(&::vorbis_block_clear) block_clear = nullptr;
    decltype(&::vorbis_dsp_clear) dsp_clear = nullptr;
    bool ok = false;

    // Loaded once, on the first call; a failed load is remembered too.
    static const VorbisApi& Get() {
        static const VorbisApi api = Load();
        return api;
    }

private:
    template <class F>
    static bool Take(void* lib, const char* name, F& fn) {
        fn = reinterpret_cast<F>(dlsym(lib, name));
        return fn != nullptr;
    }
    static VorbisApi Load() {
        VorbisApi a;
        void* lib = dlopen("libvorbis.so.0", RTLD_NOW | RTLD_GLOBAL);
        if (!lib) return a;
        // The chain stops at the first name not found and leaves the later pointers null, so
        // callers must check ok before using one.
        a.ok = Take(lib, "vorbis_info_init", a.info_init) && Take(lib, "vorbis_info_clear", a.info_clear) &&
               Take(lib, "vorbis_comment_init", a.comment_init) && Take(lib, "vorbis_comment_clear", a.comment_clear) &&
               Take(lib, "vorbis_analysis_init", a.analysis_init) && Take(lib, "vorbis_block_init", a.block_init) &&
               Take(lib, "vorbis_analysis_headerout", a.headerout) && Take(lib, "vorbis_analysis_buffer", a.buffer) &&
               Take(lib, "vorbis_analysis_wrote", a.wrote) && Take(lib, "vorbis_analysis_blockout", a.blockout) &&
               Take(lib, "vorbis_analysis", a.analysis) && Take(lib, "vorbis_bitrate_addblock", a.addblock) &&
               Take(lib, "vorbis_bitrate_flushpacket", a.flushpacket) &&
               Take(lib, "vorbis_block_clear", a.block_clear) && Take(lib, "vorbis_dsp_clear", a.dsp_clear);
        return a;
    }
};

// A mono sine tone of `seconds` at 22050 Hz. False when encoding or writing fails.
inline bool WriteOgg(const std::string& path, float seconds, float frequency = 440.0f) {
    constexpr int kRate = 22050;
    const VorbisApi& v = VorbisApi::Get();
    if (!v.ok) return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    vorbis_info info;
    v.info_init(&info);
    // One channel at quality 0.1. When the setup is refused, only info and the file exist yet, so
    // only these two are released.
    if (vorbis_encode_init_vbr(&info, 1, kRate, 0.1f) != 0) {
        v.info_clear(&info);
        std::fclose(file);
        return false;
    }
    vorbis_comment comment;
    v.comment_init(&comment);
    vorbis_dsp_state dsp;
    v.analysis_init(&dsp, &info);
    vorbis_block block;
    v.block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 7);
    ogg_packet header, headerComment, headerCode;
    v.headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    // Vorbis wants its three headers in this order, and the flush below closes their page so that
    // audio starts on a new one.
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    bool ok = true;
    // After the first short write ok stays false and nothing more is written, but encoding runs on
    // so that the cleanup at the end is reached.
    auto writePage = [&] {
        ok = ok && std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), file) ==
                       static_cast<size_t>(page.header_len);
        ok = ok &&
             std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), file) == static_cast<size_t>(page.body_len);
    };
    while (ogg_stream_flush(&stream, &page) != 0) writePage();

    // Moves the blocks that are ready through analysis and bitrate management into the stream.
    // Only finished pages are written here; a part-filled one waits for more packets or the final
    // flush.
    auto drain = [&] {
        ogg_packet packet;
        while (v.blockout(&dsp, &block) == 1) {
            v.analysis(&block, nullptr);
            v.addblock(&block);
            while (v.flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) writePage();
            }
        }
    };
    const long total = static_cast<long>(seconds * kRate);
    long done = 0;
    while (done < total) {
        // For 0.5 seconds total is 11025: ten blocks of 1024 samples, then one of 785.
        const int n = static_cast<int>(std::min<long>(1024, total - done));
        float** buffer = v.buffer(&dsp, n);
        // The phase counts from the start of the tone (done + i), so the sine does not jump
        // between blocks.
        for (int i = 0; i < n; ++i)
            buffer[0][i] = 0.3f * std::sin(2.0f * 3.14159265f * frequency * static_cast<float>(done + i) / kRate);
        v.wrote(&dsp, n);
        drain();
        done += n;
    }
    // Zero samples tell the encoder that the input has ended; the drain after it collects the last
    // blocks.
    v.wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page) != 0) writePage();

    ogg_stream_clear(&stream);
    v.block_clear(&block);
    v.dsp_clear(&dsp);
    v.comment_clear(&comment);
    v.info_clear(&info);
    // fclose stands first so that the file is closed even when ok is false, and a failure to write
    // out buffered data counts too.
    return std::fclose(file) == 0 && ok;
}

class SoundFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ShutdownGameSound();
        dir_ = TestPaths::MakeTempFolder("sound");
        ASSERT_FALSE(dir_.empty());
        std::filesystem::create_directories(dir_ / "audio");
        oldDir_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        // The manager is shut down while the folder and its sounds still exist, and the process
        // leaves the folder before it is removed.
        ShutdownGameSound();
        std::filesystem::current_path(oldDir_);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // audio/<name>.ogg of `seconds`.
    void MakeSound(const std::string& name, float seconds, float frequency = 440.0f) {
        // A fatal failure leaves only this helper; the calling test body runs on.
        ASSERT_TRUE(WriteOgg("audio/" + name + ".ogg", seconds, frequency)) << name;
    }

    // Runs the manager's frames (dt each) until done() or about `seconds` of real time.
    template <class F>
    bool RunUntil(F done, float seconds = 3.0f, float dt = 0.02f) {
        // The defaults give 3 / 0.02 = 150 frames. done() is asked before each wait, so a
        // condition that already holds costs no time, and once more after the last update.
        for (int i = 0; i < static_cast<int>(seconds / dt); ++i) {
            if (done()) return true;
            usleep(static_cast<useconds_t>(dt * 1e6f));
            g_GameSound().Update(dt);
        }
        return done();
    }

    std::filesystem::path dir_;
    std::filesystem::path oldDir_;
};

}  // namespace soundtest
