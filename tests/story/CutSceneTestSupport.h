#pragma once
// The cut scenes' tests: a sound double that records what the frames play, scene files
// written in the test's own folder (the working folder while the test runs), recording
// layers for the village, the dialogs and the credits, a fresh profile, fixed time steps.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/LayerTestSupport.h"
#include "story/StoryFactories.h"
#include "story/cutscenes/CutSound.h"

namespace cuttest {

// Records every call as "<kind> <name>" ("voice VO/CUTSCENES.A", "stop VO/CUTSCENES.A 0.25",
// "music Track 0.5 1 loop", "fadeout 0.5", "ambients <list>", "noambients"), each with the
// time the test had reached.
class RecordingCutSound : public ICutSound {
public:
    int PlayVoice(const std::string& name) override { return Record("voice " + name), 50; }
    void StopSound(const std::string& name, float fade) override { Record("stop " + name + " " + Num(fade)); }
    bool PreloadSound(const std::string& name) override { return Record("preload " + name), true; }
    void UnloadSound(const std::string& name) override { Record("unload " + name); }
    void ChangeMusic(const std::string& name, float out, float in, bool looped) override {
        Record("music " + name + " " + Num(out) + " " + Num(in) + (looped ? " loop" : ""));
    }
    void FadeOutMusic(float seconds) override { Record("fadeout " + Num(seconds)); }
    void PlayRandomAmbients(const std::string& list) override { Record("ambients " + list); }
    void StopRandomAmbients() override { Record("noambients"); }

    // The calls of one kind, without the kind, in order.
    std::vector<std::string> Of(const std::string& kind) const {
        std::vector<std::string> out;
        for (const auto& c : calls)
            if (c.call.compare(0, kind.size() + 1, kind + " ") == 0 || c.call == kind)
                out.push_back(c.call.substr(std::min(c.call.size(), kind.size() + 1)));
        return out;
    }
    // When the first call equal to `call` came; -1 when it never did.
    float TimeOf(const std::string& call) const {
        for (const auto& c : calls)
            if (c.call == call) return c.time;
        return -1.0f;
    }

    struct Call {
        std::string call;
        float time;
    };
    std::vector<Call> calls;
    float now = 0.0f;

private:
    static std::string Num(float v) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
        return buffer;
    }
    void Record(const std::string& call) { calls.push_back({call, now}); }
};

// Works in the test's folder: scene files go to "Data/CutScenes/<name>". Loads the layers
// "village_layer" (a probe named "village"), "dialogs_layer" (a probe), "credits_layer" (a
// probe named "credits_object", unless left out) and "cut_layer" with its "CutPlayer".
class CutSceneFixture : public layertest::LayerFixture {
protected:
    void SetUp() override {
        LayerFixture::SetUp();
        RegisterStoryControlFactories();
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        std::filesystem::create_directories(dir_ / "Data" / "CutScenes");
        Setting& s = g_Setting();
        s.Profiles.clear();
        s.CurrentUserName.clear();
        s.ResetUser(L"");
        s.User().Name = L"Ada";
        SetCutSound(&sound);
        testing::internal::CaptureStdout();
    }
    void TearDown() override {
        log += testing::internal::GetCapturedStdout();
        if (HasFailure()) std::fputs(log.c_str(), stdout);
        SetCutSound(nullptr);
        std::filesystem::current_path(previous_);
        LayerFixture::TearDown();
    }
    // The log so far (the capture goes on).
    std::string Log() {
        log += testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        return log;
    }
    void Scene(const std::string& name, const std::string& frames) {
        std::ofstream(dir_ / "Data" / "CutScenes" / name) << "<Frames>" << frames << "</Frames>";
    }
    // The time the sound double stamps its calls with moves on with every step.
    template <class Object>
    void Step(Object& object, float seconds, float dt = 0.01f) {
        for (int i = 0; i < static_cast<int>(seconds / dt + 0.5f); ++i) {
            sound.now += dt;
            object.Update(dt);
        }
    }

    std::filesystem::path previous_;
    RecordingCutSound sound;
    std::string log;
};

}  // namespace cuttest
