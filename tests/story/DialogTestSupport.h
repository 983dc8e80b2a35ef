#pragma once
// The dialog viewer's and the dialog layer's tests: a sound double that records what the
// dialogs play, a dialog table written in the test, a fresh profile, and fixed time steps.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "app/GameDatabase.h"
#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "story/dialogs/DialogSound.h"

namespace dialogtest {

// Records every call as "<kind> <name>"; voices play until Finish (or StopSound) unless
// voicesFail is set.
class RecordingSound : public IDialogSound {
public:
    int PlaySound(const std::string& name) override { return Record("sound " + name), 1; }
    int PlayVoice(const std::string& name) override {
        Record("voice " + name);
        if (voicesFail) return -1;
        playing.insert(name);
        return 54;
    }
    void StopSound(const std::string& name, float) override {
        Record("stop " + name);
        playing.erase(name);
    }
    bool IsSoundPlaying(const std::string& name) override { return playing.count(name) != 0; }
    bool PreloadSound(const std::string& name) override { return Record("preload " + name), true; }
    void UnloadSound(const std::string& name) override { Record("unload " + name); }
    void DuckMusic(bool duck, float seconds, float level) override { Record(duck ? "duck" : "unduck"); }
    bool IsAudioAvailable() override { return audio; }

    // The voice ends by itself.
    void Finish(const std::string& name) { playing.erase(name); }
    // The calls of one kind, names only, in order.
    std::vector<std::string> Of(const std::string& kind) const {
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c.compare(0, kind.size() + 1, kind + " ") == 0) out.push_back(c.substr(kind.size() + 1));
        return out;
    }
    bool Has(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }

    std::vector<std::string> calls;
    std::set<std::string> playing;
    bool voicesFail = false;
    bool audio = true;

private:
    void Record(const std::string& call) { calls.push_back(call); }
};

// Empties the layer stack, the transitions and the registry.
inline void ResetLayers() {
    LayersController::ClearLayers();
    g_Transitions.clear();
    g_CurrentGroup = "splash_group";
    Core::ClearLayerRegistry();
}

struct Phrase {
    std::wstring speaker;
    std::wstring text;
    std::wstring commands{};
};

// A fresh profile "Ada" (auto-advance on, voices at 80), an empty dialog table and the sound
// double installed.
class DialogFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Setting& s = g_Setting();
        s.Profiles.clear();
        s.CurrentUserName.clear();
        s.ResetUser(L"");
        s.User().Name = L"Ada";
        s.User().AutoAdvanceDialogues = true;
        s.User().VoiceVolume = 80.0f;
        g_GameDatabase().Clear();
        SetDialogSound(&sound);
        testing::internal::CaptureStdout();
    }
    void TearDown() override {
        log += testing::internal::GetCapturedStdout();
        // The capture also took the failure reports: show them.
        if (HasFailure()) std::fputs(log.c_str(), stdout);
        SetDialogSound(nullptr);
        g_GameDatabase().Clear();
    }
    // The log so far (the capture goes on).
    std::string Log() {
        log += testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        return log;
    }

    static void Add(const std::wstring& id, const std::vector<Phrase>& phrases) {
        DialogEntry& entry = g_GameDatabase().Dialogs[id];
        entry.Id = id;
        for (const Phrase& p : phrases) entry.Lines.push_back({p.commands, p.speaker, p.text});
    }

    RecordingSound sound;
    std::string log;
};

}  // namespace dialogtest
