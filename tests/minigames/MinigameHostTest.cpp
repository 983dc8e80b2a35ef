// The minigame host with a small test core and fixed frame steps: messages, stepping the
// core once per frame, the outcome gate (Won after the core's runner is idle, Lost after
// that, each taken up once), the win and loss sequences, editor mode, closing, skipping for
// gold through "confirm_layer", the instructions panel and the presses it swallows, reset,
// the cursor's power-up pieces and the button layout.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/Globals.h"
#include "app/Setting.h"
#include "core/LayerTestSupport.h"
#include "core/MinigameComponent.h"
#include "media/TextDatabase.h"
#include "minigames/MiniGameLayerObject.h"
#include "minigames/MinigameFactories.h"
#include "minigames/WinAnim.h"
#include "minigames/glyphs/GlyphsCore.h"
#include "ui/Text.h"

namespace {

// A core that notes what the host does with it.
class StepCore : public CMiniGameCore {
public:
    using CMiniGameCore::CMiniGameCore;
    using CMiniGameCore::MouseDown;
    using CMiniGameCore::MouseMove;
    using CMiniGameCore::MouseUp;
    void Init() override { log.push_back(IsEditorMode() ? "init editor" : "init game"); }
    void Update(float dt) override {
        ++updates;
        CMiniGameCore::Update(dt);
    }
    bool MouseDown(const glm::vec2&) override {
        log.push_back("down");
        return false;
    }
    bool MouseMove(const glm::vec2&) override {
        log.push_back("move");
        return false;
    }
    bool MouseUp(const glm::vec2&) override {
        log.push_back("up");
        return false;
    }
    void OnWin() override { ++wins; }
    int updates = 0;
    int wins = 0;
    std::vector<std::string> log;
};

constexpr const char* kButtons[] = {"InstructionsBtn", "ResetMinigameBtn", "SkipMinigameBtn", "CloseMinigameBtn"};

class MinigameHost : public layertest::LayerFixture {
protected:
    void SetUp() override {
        LayerFixture::SetUp();
        RegisterMinigameControlFactories();
        std::string buttons;
        for (const char* name : kButtons) buttons += std::string("<EmptyNode name=\"") + name + "\"/>";
        LoadLayers(
            "<Layer name=\"minigame_layer\" group=\"minigame_group\" renderOrder=\"20\"><Objects>"
            "<MiniGameLayerObject name=\"minigame\"/>" +
            buttons +
            "</Objects></Layer>"
            "<Layer name=\"popup_layer\" group=\"match3\" renderOrder=\"30\"/>"
            "<Layer name=\"match3_ui\" group=\"match3\" renderOrder=\"10\"/>"
            "<Layer name=\"confirm_layer\" group=\"confirm_group\" renderOrder=\"100\"/>"
            "<Layer name=\"tutorials_layer\" group=\"tutorials\" renderOrder=\"50\"/>");
        layer = Core::GetLayer("minigame_layer");
        host = layer->GetChildAs<MiniGameLayerObject>("minigame");
        ASSERT_NE(host, nullptr) << "the factory does not build the host";
        host->SetCoreFactory([this](int type, int level, bool editor) {
            made.emplace_back(type, level, editor);
            auto core = std::make_shared<StepCore>(level);
            cores.push_back(core);
            return core;
        });
        popup = AddProbe("popup_layer");
        confirm = AddProbe("confirm_layer");
        tutorials = AddProbe("tutorials_layer");
        resources = std::make_shared<layertest::Probe>("Resources");
        Core::GetLayer("match3_ui")->AttachNode(resources);

        UserSetting& user = g_Setting().User();
        user = UserSetting();
        user.Resources.assign(3, 0);
        user.CurrentLevel = 7;
        user.MinigamesSeen = {"MGT_Glyphs", "MGT_Lockpicking"};  // no instructions unless a test asks
        for (const char* piece : {"powerup", "powerup_sunburst"})
            if (auto node = GetCursorRoot()->GetChild(piece)) GetCursorRoot()->RemoveChild(node);
    }

    void Send(const std::string& command, const std::string& argument = "") {
        layer->PostMessage(Message(command, argument));
    }
    void Open(const std::string& type = "MGT_Glyphs", const std::string& group = "match3") {
        Send("SetParentPopup", "popup_layer");
        Send("SetParentGroup", group);
        Send("SetLevel", "3");
        Send("InitMinigame", type);
    }
    void Step(float seconds) { layer->Update(seconds); }
    // Steps of 1/60 s covering `seconds`.
    void Run(float seconds) {
        for (float t = 0.0f; t < seconds; t += 1.0f / 60.0f) Step(1.0f / 60.0f);
    }
    StepCore& Core() { return *cores.back(); }
    std::shared_ptr<Core::CControl> Button(const char* name) { return layer->GetControl(name); }
    bool ButtonsEnabled() {
        return Button("CloseMinigameBtn")->GetEnable() && Button("ResetMinigameBtn")->GetEnable() &&
               Button("InstructionsBtn")->GetEnable();
    }
    bool ButtonsDisabled() {
        return !Button("CloseMinigameBtn")->GetEnable() && !Button("ResetMinigameBtn")->GetEnable() &&
               !Button("InstructionsBtn")->GetEnable();
    }
    static std::string LastTransition() {
        if (g_Transitions.empty()) return "";
        return g_Transitions.back()->from + " -> " + g_Transitions.back()->to;
    }
    float CaptionOpacity() { return host->GetWinAnim()->GetCaption()->GetOpacity(); }
    int Gold() { return g_Setting().GetResourceCount(KX::RT_Gold); }
    void SetGold(int gold) { g_Setting().AddResource(KX::RT_Gold, gold - Gold()); }

    std::shared_ptr<Core::CLayer> layer;
    std::shared_ptr<MiniGameLayerObject> host;
    std::vector<std::shared_ptr<StepCore>> cores;
    std::vector<std::tuple<int, int, bool>> made;
    std::shared_ptr<layertest::Probe> popup, confirm, tutorials, resources;
};

}  // namespace

TEST_F(MinigameHost, MessagesAreExactAndSetTheHost) {
    struct Case {
        const char* text;
        bool editor;
    };
    for (const Case& c :
         {Case{"true", true}, Case{"True", false}, Case{"TRUE", false}, Case{"true ", false}, Case{"", false}}) {
        Send("SetEditorMode", c.text);
        EXPECT_EQ(host->IsEditorMode(), c.editor) << c.text;
    }
    for (const auto& [text, level] : {std::pair{"12abc", 12}, std::pair{"abc", 0}, std::pair{"-3", -3}}) {
        Send("SetLevel", text);
        EXPECT_EQ(host->GetLevel(), level) << text;
    }
    // Another case is another command; the control's own commands do not reach it.
    Send("initminigame", "MGT_Glyphs");
    Send("hide");
    EXPECT_EQ(host->GetCore(), nullptr);
    EXPECT_TRUE(host->IsVisible());

    Send("SetEditorMode", "true");
    Open("MGT_Lockpicking", "puzzles_group");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0], std::make_tuple(7, 3, true));
    EXPECT_EQ(host->GetParentGroup(), "puzzles_group");
    EXPECT_EQ(Core().log, std::vector<std::string>{"init editor"});
    EXPECT_EQ(Core().GetOrigin(), glm::vec2(277.0f, 156.0f));
    EXPECT_EQ(tutorials->messages, std::vector<std::string>{"HideTutorial:"});
}

TEST_F(MinigameHost, AFrameStepsTheCoreOnce) {
    Open();
    Step(0.25f);
    EXPECT_EQ(Core().updates, 1);
    Step(0.25f);
    EXPECT_EQ(Core().updates, 2);
}

TEST_F(MinigameHost, AWinWaitsForTheCoresRunnerThenClosesAfterItsCaption) {
    Open();
    Core().AddAction(MakeWaitAction(0.5f));
    Core().Win();
    Run(0.4f);
    EXPECT_FALSE(host->IsBusy()) << "taken up while the core's closing animation runs";
    EXPECT_EQ(Core().GetOutcomeState(), CMiniGameCore::Won);
    while (Core().HasActions()) Step(1.0f / 60.0f);
    Step(1.0f / 60.0f);
    EXPECT_TRUE(host->IsBusy());
    EXPECT_TRUE(host->IsWon());
    EXPECT_EQ(Core().GetOutcomeState(), CMiniGameCore::Handled);
    EXPECT_TRUE(ButtonsDisabled());
    EXPECT_EQ(CaptionOpacity(), 1.0f);
    EXPECT_EQ(host->GetWinAnim()->GetLabel()->GetText(), Core::GetTextById(L"UI.WinMinigame"));
    Run(0.5f);
    EXPECT_NEAR(host->GetWinAnim()->GetCaption()->GetScale().x, 0.8f, 0.05f);

    // While finished the four buttons do nothing; the pointer is ignored.
    for (const char* button : kButtons) Send(button, "press");
    EXPECT_TRUE(g_Transitions.empty());
    EXPECT_EQ(cores.size(), 1u);
    EXPECT_TRUE(confirm->messages.empty());
    EXPECT_EQ(host->GetInstructionsState(), MiniGameLayerObject::Hidden);
    EXPECT_FALSE(host->MouseDown({700, 400}, 1));
    EXPECT_FALSE(host->MouseMove({700, 400}));
    host->MouseUp({700, 400}, 1);
    EXPECT_TRUE(Core().log.size() == 1) << "the pointer reached a finished core";

    Run(2.4f);  // 2.9 s since the win was taken up
    EXPECT_TRUE(g_Transitions.empty());
    Run(0.2f);
    EXPECT_EQ(LastTransition(), "minigame_group -> match3");
    EXPECT_EQ(popup->messages, std::vector<std::string>{"MinigameCompleted:0"});
    EXPECT_EQ(tutorials->messages.back(), "HideTutorial:Tutorial_27");
    // Taken up once: nothing more follows.
    Run(4.0f);
    EXPECT_EQ(popup->messages.size(), 1u);
    EXPECT_EQ(g_Transitions.size(), 1u);
}

TEST_F(MinigameHost, ALossRebuildsTheSameLevelAfterItsCaption) {
    Open();
    Core().AddAction(MakeWaitAction(0.3f));
    Core().Lose();
    Run(0.2f);
    EXPECT_FALSE(host->IsBusy());
    Run(0.3f);
    EXPECT_TRUE(host->IsBusy());
    EXPECT_FALSE(host->IsWon());
    EXPECT_EQ(CaptionOpacity(), 1.0f);
    EXPECT_EQ(host->GetWinAnim()->GetLabel()->GetText(), Core::GetTextById(L"UI.LooseMinigame"));
    EXPECT_TRUE(ButtonsDisabled());
    Run(3.1f);
    ASSERT_EQ(cores.size(), 2u);
    EXPECT_EQ(made[1], std::make_tuple(1, 3, false));
    EXPECT_FALSE(host->IsBusy());
    EXPECT_EQ(CaptionOpacity(), 0.0f);
    EXPECT_TRUE(ButtonsEnabled());
    EXPECT_TRUE(g_Transitions.empty());
    EXPECT_TRUE(popup->messages.empty());
    // A second "ResolveMinigame" does not win twice.
    Send("ResolveMinigame");
    Send("ResolveMinigame");
    EXPECT_EQ(Core().wins, 1);
}

TEST_F(MinigameHost, AWonEditorStaysOpenWithoutCaptionUntilClosed) {
    Send("SetEditorMode", "true");
    Open();
    Core().Win();
    Step(0.1f);
    EXPECT_TRUE(host->IsBusy());
    EXPECT_FALSE(host->IsWon());
    EXPECT_EQ(CaptionOpacity(), 0.0f);
    Run(4.0f);
    EXPECT_TRUE(g_Transitions.empty());
    Send("ResetMinigameBtn", "press");
    EXPECT_EQ(cores.size(), 1u);
    // The editor can still be left.
    Send("CloseMinigameBtn", "press");
    EXPECT_EQ(LastTransition(), "minigame_group -> match3");
    EXPECT_EQ(popup->messages, std::vector<std::string>{"MinigameClosed:0"});
}

TEST_F(MinigameHost, ClosingReportsOnlyToTheBoardsPopup) {
    for (const auto& [group, reported] : {std::pair{"match3", true}, std::pair{"puzzles_group", false}}) {
        SCOPED_TRACE(group);
        popup->messages.clear();
        g_Transitions.clear();
        Open("MGT_Glyphs", group);
        Send("CloseMinigameBtn", "press");
        EXPECT_EQ(LastTransition(), std::string("minigame_group -> ") + group);
        EXPECT_EQ(popup->messages,
                  reported ? std::vector<std::string>{"MinigameClosed:0"} : std::vector<std::string>{});
    }
}

TEST_F(MinigameHost, SkipAsksForFiveGoldPerMapLevel) {
    Open();
    const std::vector<std::string> common = {"SetParentGroup:minigame_group", "SetParentLayer:minigame_layer",
                                             "ShowDontShowAgain:false"};
    struct Case {
        int gold;
        std::vector<std::string> rest;
    };
    for (const Case& c : {Case{35,
                               {"SetSingleButton:false", "SetResultCommand:OnCloseConfirmSkipMinigame",
                                "SetMinigameLevel:35", "SetCaptionById:UI.SkipMinigameConfirmation"}},
                          Case{34,
                               {"SetSingleButton:true", "SetResultCommand:OnCloseCantSkipMinigame",
                                "SetMinigameLevel:35", "SetCaptionById:UI.CantSkipMinigameConfirmation"}}}) {
        SCOPED_TRACE(c.gold);
        SetGold(c.gold);
        confirm->messages.clear();
        g_Transitions.clear();
        Send("SkipMinigameBtn", "press");
        std::vector<std::string> expected = common;
        expected.insert(expected.end(), c.rest.begin(), c.rest.end());
        EXPECT_EQ(confirm->messages, expected);
        EXPECT_EQ(LastTransition(), "minigame_group -> confirm_group");
        EXPECT_TRUE(g_Transitions.back()->disableFrom);
        EXPECT_FALSE(g_Transitions.back()->popFrom);
    }
    // Away from the board a skip is free: the question names no price, whatever the gold.
    Open("MGT_Glyphs", "puzzles_group");
    confirm->messages.clear();
    Send("SkipMinigameBtn", "press");
    std::vector<std::string> free = common;
    free.insert(free.end(), {"SetSingleButton:false", "SetResultCommand:OnCloseConfirmSkipMinigame",
                             "SetCaptionById:UI.SkipMinigameFree"});
    EXPECT_EQ(confirm->messages, free);
    // A refusal's answer and a "no" do nothing.
    g_Transitions.clear();
    Send("OnCloseCantSkipMinigame", "false");
    Send("OnCloseConfirmSkipMinigame", "false");
    EXPECT_TRUE(g_Transitions.empty());
    EXPECT_EQ(Gold(), 34);
}

TEST_F(MinigameHost, AnAcceptedSkipPaysOnlyOnTheBoard) {
    SetGold(100);
    Open();
    Send("OnCloseConfirmSkipMinigame", "true");
    EXPECT_EQ(Gold(), 65);
    EXPECT_EQ(popup->messages, std::vector<std::string>{"MinigameCompleted:35"});
    EXPECT_EQ(resources->messages, std::vector<std::string>{"UpdateCounters:"});
    EXPECT_EQ(LastTransition(), "minigame_group -> match3");

    popup->messages.clear();
    Open("MGT_Glyphs", "puzzles_group");
    Send("OnCloseConfirmSkipMinigame", "true");
    EXPECT_EQ(Gold(), 65);
    EXPECT_TRUE(popup->messages.empty());
    EXPECT_EQ(LastTransition(), "minigame_group -> puzzles_group");
}

TEST_F(MinigameHost, WithoutTheQuestionLayerSkipDoesNothing) {
    Open();
    Core::ClearLayerRegistry();
    host->ReceiveMessage(Message("SkipMinigameBtn", "press"));
    EXPECT_TRUE(g_Transitions.empty());
}

TEST_F(MinigameHost, FirstOpeningShowsTheInstructionsWhichSwallowPresses) {
    g_Setting().User().MinigamesSeen.clear();
    Open();
    EXPECT_EQ(host->GetInstructionsState(), MiniGameLayerObject::Opening);
    EXPECT_TRUE(g_Setting().User().MinigamesSeen.count("MGT_Glyphs"));
    EXPECT_TRUE(ButtonsDisabled());
    // Opening: the press is swallowed, the core gets nothing.
    EXPECT_TRUE(host->MouseDown({700, 400}, 1));
    EXPECT_TRUE(host->MouseMove({700, 400}));
    host->MouseUp({700, 400}, 1);
    Run(0.55f);
    EXPECT_EQ(host->GetInstructionsState(), MiniGameLayerObject::Shown);
    EXPECT_EQ(host->GetInstructionsPanel()->GetPosition(), glm::vec2(685.0f, 350.0f));
    EXPECT_FLOAT_EQ(host->GetInstructionsPanel()->GetOpacity(), 1.0f);
    // Shown: any press starts closing them.
    EXPECT_TRUE(host->MouseDown({10, 10}, 1));
    EXPECT_EQ(host->GetInstructionsState(), MiniGameLayerObject::Closing);
    EXPECT_TRUE(host->MouseDown({700, 400}, 1));
    Run(0.55f);
    EXPECT_EQ(host->GetInstructionsState(), MiniGameLayerObject::Hidden);
    EXPECT_TRUE(ButtonsEnabled());
    EXPECT_EQ(tutorials->messages,
              (std::vector<std::string>{"HideTutorial:", "HideTutorial:", "ShowTutorial:Tutorial_27"}));
    EXPECT_TRUE(Core().log == std::vector<std::string>{"init game"}) << "a swallowed press reached the core";
    // Hidden: the pointer reaches the core.
    EXPECT_FALSE(host->MouseDown({700, 400}, 1));
    EXPECT_TRUE(host->MouseMove({700, 400}));
    host->MouseUp({700, 400}, 1);
    EXPECT_EQ(Core().log, (std::vector<std::string>{"init game", "down", "move", "up"}));

    // Known now: no instructions, also after the profile was saved and read back.
    const std::string saved = Write("Setting", "");
    ASSERT_TRUE(g_Setting().SaveTo(saved));
    g_Setting().User().MinigamesSeen.clear();
    ASSERT_EQ(g_Setting().LoadProfiles(saved, true), ProfileReadResult::Complete);
    Open();
    EXPECT_EQ(host->GetInstructionsState(), MiniGameLayerObject::Hidden);
}

TEST_F(MinigameHost, ResetRebuildsOnlyTheCoreAndThePowerUpPiecesComeBackOnClose) {
    auto powerup = Core::CreateNode();
    powerup->SetName("powerup");
    auto sunburst = Core::CreateNode();
    sunburst->SetName("powerup_sunburst");
    GetCursorRoot()->attach_node(powerup);
    GetCursorRoot()->attach_node(sunburst);

    Open();
    EXPECT_EQ(GetCursorRoot()->GetChild("powerup"), nullptr);
    EXPECT_EQ(GetCursorRoot()->GetChild("powerup_sunburst"), nullptr);
    host->GetInstructionsText()->SetText(L"kept");
    Send("ResetMinigameBtn", "press");
    ASSERT_EQ(cores.size(), 2u);
    EXPECT_EQ(cores[0]->GetParent(), nullptr) << "the old core is still attached";
    EXPECT_EQ(Core().GetParent().get(), host.get());
    EXPECT_EQ(host->GetInstructionsText()->GetText(), L"kept");
    EXPECT_EQ(GetCursorRoot()->GetChild("powerup"), nullptr);

    // A second opening finds no pieces on the cursor and keeps the saved ones.
    Open();
    Send("CloseMinigameBtn", "press");
    EXPECT_EQ(GetCursorRoot()->GetChild("powerup"), powerup);
    EXPECT_EQ(GetCursorRoot()->GetChild("powerup_sunburst"), sunburst);
    // Given back once: a later close brings back nothing the board has dropped since.
    GetCursorRoot()->RemoveChild(powerup);
    Open();
    Send("CloseMinigameBtn", "press");
    EXPECT_EQ(GetCursorRoot()->GetChild("powerup"), nullptr);
}

TEST_F(MinigameHost, LockpickingHidesTheSkipButton) {
    struct Place {
        const char* button;
        float x;
    };
    Open("MGT_Lockpicking");
    for (const Place& p :
         {Place{"InstructionsBtn", 250}, Place{"ResetMinigameBtn", 550}, Place{"CloseMinigameBtn", 850}})
        EXPECT_EQ(Button(p.button)->GetPosition(), glm::vec2(p.x, 745.0f)) << p.button;
    EXPECT_FALSE(Button("SkipMinigameBtn")->IsVisible());
    EXPECT_FALSE(Button("SkipMinigameBtn")->GetEnable());
    Open("MGT_Glyphs");
    for (const Place& p : {Place{"InstructionsBtn", 100}, Place{"ResetMinigameBtn", 400}, Place{"SkipMinigameBtn", 700},
                           Place{"CloseMinigameBtn", 1000}})
        EXPECT_EQ(Button(p.button)->GetPosition(), glm::vec2(p.x, 745.0f)) << p.button;
    EXPECT_TRUE(Button("SkipMinigameBtn")->IsVisible());
    EXPECT_TRUE(Button("SkipMinigameBtn")->GetEnable());
}

TEST_F(MinigameHost, AnEditorHidesTheSkipButton) {
    Send("SetEditorMode", "true");
    for (const char* type : {"MGT_Castle", "MGT_Glyphs", "MGT_LightCave", "MGT_MoveWater", "MGT_RaftBuilder"}) {
        SCOPED_TRACE(type);
        Open(type);
        EXPECT_EQ(Core().log.front(), "init editor");
        EXPECT_FALSE(Button("SkipMinigameBtn")->IsVisible());
        EXPECT_FALSE(Button("SkipMinigameBtn")->GetEnable());
        EXPECT_TRUE(Button("CloseMinigameBtn")->IsVisible());
    }
    Send("SetEditorMode", "false");
    Open("MGT_Glyphs");
    EXPECT_TRUE(Button("SkipMinigameBtn")->IsVisible());
    EXPECT_TRUE(Button("SkipMinigameBtn")->GetEnable());
}

// A puzzle that ends while its first instructions grow or stand (a level won as it opens,
// a "ResolveMinigame") takes them with it: no panel over the caption or the next puzzle.
TEST_F(MinigameHost, APuzzleThatEndsTakesItsInstructionsWithIt) {
    struct Case {
        const char* name;
        float shownFor;  // seconds the panel had before the end
        bool win;
    };
    for (const Case& c : {Case{"won as it opens", 0.0f, true}, Case{"won under the panel", 0.6f, true},
                          Case{"lost under the panel", 0.6f, false}}) {
        SCOPED_TRACE(c.name);
        g_Transitions.clear();
        g_Setting().User().MinigamesSeen.clear();
        Open();
        ASSERT_EQ(host->GetInstructionsState(), MiniGameLayerObject::Opening);
        Run(c.shownFor);
        if (c.win)
            Core().Win();
        else
            Core().Lose();
        Step(1.0f / 60.0f);
        ASSERT_TRUE(host->IsBusy());
        Run(0.6f);  // longer than the panel's own tweens
        EXPECT_EQ(host->GetInstructionsState(), MiniGameLayerObject::Hidden);
        EXPECT_FLOAT_EQ(host->GetInstructionsPanel()->GetOpacity(), 0.0f) << "the panel is drawn over the caption";
        EXPECT_EQ(CaptionOpacity(), 1.0f);
        EXPECT_TRUE(ButtonsDisabled());
        Run(2.6f);
        if (c.win) {
            EXPECT_EQ(LastTransition(), "minigame_group -> match3");
            Open();  // the type is known now: no instructions
        }
        // The next puzzle (a new one, or the lost one rebuilt) has no panel and takes the pointer.
        EXPECT_EQ(host->GetInstructionsState(), MiniGameLayerObject::Hidden);
        EXPECT_FLOAT_EQ(host->GetInstructionsPanel()->GetOpacity(), 0.0f);
        EXPECT_TRUE(ButtonsEnabled());
        EXPECT_FALSE(host->MouseDown({700, 400}, 1));
        EXPECT_EQ(Core().log.back(), "down");
    }
}

TEST_F(MinigameHost, ATypeWithoutAPuzzleIsReportedAndClosedAtOnce) {
    host->SetCoreFactory(&CreateMinigameCore);
    for (const char* type : {"MGT_AccessArea", "nonsense"}) {
        SCOPED_TRACE(type);
        popup->messages.clear();
        g_Transitions.clear();
        testing::internal::CaptureStdout();
        Open(type);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find(std::string("[fault] Minigame ") + type + " (type "), std::string::npos) << log;
        EXPECT_EQ(host->GetCore(), nullptr);
        EXPECT_EQ(popup->messages, std::vector<std::string>{"MinigameClosed:0"});
        EXPECT_EQ(LastTransition(), "minigame_group -> match3");
        Step(0.1f);  // a frame without a core
    }
    testing::internal::CaptureStdout();
    Open("MGT_Glyphs");
    testing::internal::GetCapturedStdout();
    EXPECT_NE(std::dynamic_pointer_cast<CGlyphsCore>(host->GetCore()), nullptr);
}
