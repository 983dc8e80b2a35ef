// The alpha button: its parts from the layer file, linear cross-fades from where a part
// stands, its two particle effects following the pointer, one click per press and release,
// the timed lock, and presses whose release the button cannot see.

#include <memory>
#include <string>

#include <filesystem>
#include <fstream>

#include "ButtonTestSupport.h"
#include "TempFolder.h"
#include "UiTestSupport.h"
#include "core/Layer.h"
#include "media/Emitter.h"
#include "media/ParticleSystem.h"
#include "ui/ButtonAlpha.h"
#include "ui/ControlFactory.h"

namespace {

using Core::CButtonAlpha;
using uitest::ButtonFixture;
using uitest::Xml;
using ClickList = std::vector<std::pair<std::string, std::string>>;

// Three 40 x 20 parts at (100, 100); fades of 0.4 seconds.
constexpr const char* kAlpha = R"(<ButtonAlpha name="alpha" speed="0.4"><position x="100" y="100"/>
  <sound id=""/><message command="go"/>
  <Objects>
    <Sprite name="normal"><texture id="bt_normal" htt="Texture"/></Sprite>
    <Sprite name="over"><texture id="bt_over"/></Sprite>
    <Sprite name="down"><texture id="bt_down"/></Sprite>
  </Objects></ButtonAlpha>)";

const glm::ivec2 kOn{110, 110};
const glm::ivec2 kOff{10, 10};

class ButtonAlphaTest : public ButtonFixture {
protected:
    void SetUp() override {
        ButtonFixture::SetUp();
        Core::RegisterControlFactories();
    }
    std::shared_ptr<CButtonAlpha> Make(const char* text = kAlpha) {
        Xml xml(text);
        return std::dynamic_pointer_cast<CButtonAlpha>(Core::CreateControl("ButtonAlpha", xml.root()));
    }
    static float Over(const std::shared_ptr<CButtonAlpha>& b) { return b->GetOverPart()->GetOpacity(); }
    static float Down(const std::shared_ptr<CButtonAlpha>& b) { return b->GetDownPart()->GetOpacity(); }
    // Brings the pointer onto the button and lets the over fade end.
    static void Hover(const std::shared_ptr<CButtonAlpha>& b) {
        b->MouseMove(kOn);
        b->Update(1.0f);
    }
};

TEST_F(ButtonAlphaTest, ReadsItsPartsSpeedAndMessage) {
    auto b = Make();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->GetGeometry(), nullptr);
    EXPECT_FLOAT_EQ(b->GetSpeed(), 0.4f);
    EXPECT_EQ(b->GetCustomMessage(), "go");
    EXPECT_EQ(b->GetSoundId(), "");
    EXPECT_EQ(b->GetState(), CButtonAlpha::Normal);
    ASSERT_TRUE(b->GetNormalPart() && b->GetOverPart() && b->GetDownPart());
    EXPECT_FLOAT_EQ(b->GetNormalPart()->GetOpacity(), 1.0f);
    EXPECT_FLOAT_EQ(Over(b), 0.0f);
    EXPECT_FLOAT_EQ(Down(b), 0.0f);
    EXPECT_FALSE(b->GetOverEmitter());
    EXPECT_FALSE(b->GetNormalEmitter());

    auto plain = Make(R"(<ButtonAlpha name="p"><Objects><Sprite name="normal"/></Objects></ButtonAlpha>)");
    EXPECT_FLOAT_EQ(plain->GetSpeed(), 0.3f);
    EXPECT_EQ(plain->GetCustomMessage(), "press");
    EXPECT_EQ(plain->GetSoundId(), "button_click");
}

TEST_F(ButtonAlphaTest, FadesRunLinearlyFromWhereThePartStands) {
    auto b = Make();
    EXPECT_TRUE(b->MouseMove(kOn));  // the move onto the button is consumed
    EXPECT_EQ(b->GetState(), CButtonAlpha::Over);
    b->Update(0.1f);
    EXPECT_NEAR(Over(b), 0.25f, 1e-5f);
    b->Update(0.1f);
    EXPECT_NEAR(Over(b), 0.5f, 1e-5f);
    EXPECT_FALSE(b->MouseMove(kOn + glm::ivec2(5, 0)));  // moving across it is not
    // Leaving half-way: the over part fades from 0.5 to 0 in a whole fade time.
    EXPECT_FALSE(b->MouseMove(kOff));
    EXPECT_EQ(b->GetState(), CButtonAlpha::Normal);
    b->Update(0.2f);
    EXPECT_NEAR(Over(b), 0.25f, 1e-5f);
    b->Update(0.2f);
    EXPECT_NEAR(Over(b), 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(b->GetNormalPart()->GetOpacity(), 1.0f);  // never faded
}

TEST_F(ButtonAlphaTest, APressIsTakenOnlyAfterAMoveAndClicksOnceOnRelease) {
    auto b = Make();
    EXPECT_FALSE(b->MouseDown(kOn, 0));  // no move before it
    EXPECT_EQ(b->GetState(), CButtonAlpha::Normal);
    Hover(b);
    EXPECT_FALSE(b->MouseDown(kOff, 0));
    ASSERT_TRUE(b->MouseDown(kOn, 0));
    EXPECT_EQ(b->GetState(), CButtonAlpha::Down);
    b->Update(0.2f);
    EXPECT_NEAR(Over(b), 0.5f, 1e-5f);
    EXPECT_NEAR(Down(b), 0.5f, 1e-5f);
    // Released wherever the pointer is: the click, and the over image fades back in.
    b->MouseUp(kOff, 0);
    EXPECT_EQ(b->GetState(), CButtonAlpha::Over);
    EXPECT_EQ(Clicks(), (ClickList{{"alpha", "go"}}));
    b->Update(0.4f);
    EXPECT_NEAR(Over(b), 1.0f, 1e-5f);
    EXPECT_NEAR(Down(b), 0.0f, 1e-5f);
    b->MouseUp(kOn, 0);
    EXPECT_EQ(Clicks().size(), 1u);
}

TEST_F(ButtonAlphaTest, TheOverEffectRunsWhileThePointerIsOverTheButton) {
    const std::filesystem::path old = std::filesystem::current_path();
    const std::filesystem::path dir = TestPaths::MakeTempFolder("alpha_fx");
    std::filesystem::create_directories(dir / "effects");
    std::filesystem::current_path(dir);
    std::ofstream("effects/Spark.ptc")
        << R"(<Effects><Emitter name="Spark"><Particles burst="1" life="60"/></Emitter></Effects>)";
    Core::InitParticleSystem();
    {
        // The over effect waits frozen (nothing emitted yet); the normal one runs.
        auto b = Make(R"(<ButtonAlpha name="fx"><position x="100" y="100"/><sound id=""/><Objects>
      <Sprite name="normal"><texture id="bt_normal" htt="Texture"/></Sprite>
      <Sprite name="over"/><Sprite name="down"/>
      <Emitter name="OverEmitter" emitterid="Spark" paused="true"/>
      <Emitter name="NormalEmitter" emitterid="Spark"/>
      <Sprite name="spare"/></Objects></ButtonAlpha>)");
        ASSERT_TRUE(b->GetOverEmitter() && b->GetOverEmitter()->GetEmitter());
        ASSERT_TRUE(b->GetNormalEmitter() && b->GetNormalEmitter()->GetEmitter());
        auto over = [&] { return b->GetOverEmitter()->GetEmitter()->GetState(); };
        auto normal = [&] { return b->GetNormalEmitter()->GetEmitter()->GetState(); };
        EXPECT_EQ(over(), 3);
        EXPECT_EQ(normal(), 1);
        b->MouseMove(kOn);
        EXPECT_EQ(over(), 1);
        EXPECT_EQ(normal(), 0);
        ASSERT_TRUE(b->MouseDown(kOn, 0));  // a press leaves the effects as they are
        EXPECT_EQ(over(), 1);
        b->MouseUp(kOn, 0);
        b->MouseMove(kOff);
        EXPECT_EQ(over(), 0);
        EXPECT_EQ(normal(), 1);
        b->ReceiveMessage(Message("Disable", ""));
        EXPECT_EQ(normal(), 1);

        // A child of that name that is no particle effect is not taken for one.
        auto odd = Make(R"(<ButtonAlpha name="odd"><Objects><Sprite name="normal"/><Sprite name="over"/>
      <Sprite name="down"/><Sprite name="OverEmitter"/></Objects></ButtonAlpha>)");
        EXPECT_FALSE(odd->GetOverEmitter());
        odd->ShowOver();
        odd->ShowNormal();
    }
    Core::ShutdownParticleSystem();
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
}

TEST_F(ButtonAlphaTest, APressPlaysItsSoundOnce) {
    uitest::ClickSoundFolder folder;
    ASSERT_TRUE(folder.Ready());
    auto b = Make(R"(<ButtonAlpha name="s"><position x="100" y="100"/><sound id="click"/>
    <Objects><Sprite name="normal"><texture id="bt_normal" htt="Texture"/></Sprite></Objects></ButtonAlpha>)");
    b->MouseMove(kOn);
    EXPECT_EQ(g_GameSound().CountPlayingSound("click"), 0);
    ASSERT_TRUE(b->MouseDown(kOn, 0));
    EXPECT_FALSE(b->MouseDown(kOn, 0));  // Down, not Over: a second press is not taken
    b->MouseUp(kOn, 0);
    EXPECT_EQ(g_GameSound().CountPlayingSound("click"), 1);
}

TEST_F(ButtonAlphaTest, LeavingWhilePressedLosesTheClick) {
    auto b = Make();
    Hover(b);
    ASSERT_TRUE(b->MouseDown(kOn, 0));
    b->MouseMove(kOff);
    EXPECT_EQ(b->GetState(), CButtonAlpha::Normal);
    b->MouseMove(kOn);  // coming back does not restore the press
    b->MouseUp(kOn, 0);
    EXPECT_TRUE(Clicks().empty());
    b->Update(1.0f);
    EXPECT_NEAR(Down(b), 0.0f, 1e-5f);
}

TEST_F(ButtonAlphaTest, TimedLockReenablesTheFrameAfterItsWait) {
    auto b = Make();
    b->ReceiveMessage(Message("SetTimeOut", "2"));
    EXPECT_FALSE(b->GetEnable());
    EXPECT_FALSE(b->MouseMove(kOn));
    EXPECT_EQ(b->GetState(), CButtonAlpha::Normal);
    for (int i = 0; i < 4; ++i) b->Update(0.5f);
    EXPECT_FALSE(b->GetEnable());  // the wait has just run out
    b->Update(0.016f);
    EXPECT_TRUE(b->GetEnable());
    EXPECT_TRUE(b->MouseMove(kOn));
}

TEST_F(ButtonAlphaTest, DisableOrEnableDuringTheLockDropsTheReenabling) {
    for (const char* command : {"Disable", "Enable"}) {
        auto b = Make();
        b->ReceiveMessage(Message("SetTimeOut", "2"));
        b->Update(1.0f);
        b->ReceiveMessage(Message(command, ""));
        for (int i = 0; i < 6; ++i) b->Update(0.5f);
        EXPECT_FALSE(b->GetEnable()) << command;
    }
}

TEST_F(ButtonAlphaTest, DisableDimsAtOnceAndEnableLeavesTheOverImage) {
    auto b = Make();
    Hover(b);
    b->ReceiveMessage(Message("Disable", ""));
    EXPECT_EQ(b->GetState(), CButtonAlpha::Disabled);
    EXPECT_FLOAT_EQ(b->GetNormalPart()->GetOpacity(), 0.5f);
    EXPECT_FLOAT_EQ(Over(b), 0.0f);
    EXPECT_FALSE(b->MouseDown(kOn, 0));  // over the button, yet refused

    auto c = Make();
    Hover(c);
    c->ReceiveMessage(Message("Enable", ""));
    EXPECT_EQ(c->GetState(), CButtonAlpha::Normal);
    EXPECT_FLOAT_EQ(c->GetNormalPart()->GetOpacity(), 1.0f);
    EXPECT_FLOAT_EQ(Over(c), 1.0f);
    c->MouseMove(kOn + glm::ivec2(1, 0));  // Normal again: coming over it turns it Over
    c->MouseMove(kOff);
    c->Update(1.0f);
    EXPECT_NEAR(Over(c), 0.0f, 1e-5f);

    // "Hide" and "Show" change only the visibility; a hidden button takes no press.
    auto h = Make();
    Hover(h);
    h->ReceiveMessage(Message("Hide", ""));
    EXPECT_TRUE(h->GetEnable());
    EXPECT_FALSE(h->MouseDown(kOn, 0));
    h->ReceiveMessage(Message("Show", ""));
    EXPECT_TRUE(h->MouseDown(kOn, 0));
}

TEST_F(ButtonAlphaTest, APressWhoseReleaseCannotArriveEndsWithoutAClick) {
    // A timed lock during the press, then the release: no click, and the lock still ends.
    auto locked = Make();
    Hover(locked);
    ASSERT_TRUE(locked->MouseDown(kOn, 0));
    locked->ReceiveMessage(Message("SetTimeOut", "0.5"));
    EXPECT_EQ(locked->GetState(), CButtonAlpha::Normal);
    locked->MouseUp(kOn, 0);
    locked->Update(0.5f);
    locked->Update(0.016f);
    EXPECT_TRUE(locked->GetEnable());
    locked->MouseUp(kOn, 0);

    // Released while disabled by the plain command, then enabled: nothing left to click.
    auto plain = Make();
    Hover(plain);
    ASSERT_TRUE(plain->MouseDown(kOn, 0));
    plain->ReceiveMessage(Message("disable", ""));
    plain->MouseUp(kOn, 0);
    plain->ReceiveMessage(Message("enable", ""));
    plain->MouseUp(kOn, 0);
    EXPECT_EQ(plain->GetState(), CButtonAlpha::Normal);

    // A disabled layer, and a disabled panel that keeps the release away.
    auto layer = std::make_shared<Core::CLayer>("menu", "g", 1);
    auto direct = Make();
    layer->attach_node(direct);
    Hover(direct);
    ASSERT_TRUE(layer->MouseDown(kOn, 0));
    layer->SetEnable(false);
    EXPECT_EQ(direct->GetState(), CButtonAlpha::Normal);
    layer->SetEnable(true);
    layer->MouseUp(kOn, 0);

    auto panel = std::make_shared<Core::CControl>("panel");
    auto inner = Make();
    panel->attach_node(inner);
    Hover(inner);
    ASSERT_TRUE(inner->MouseDown(kOn, 0));
    panel->SetEnable(false);
    panel->MouseUp(kOn, 0);
    inner->Update(0.016f);
    EXPECT_EQ(inner->GetState(), CButtonAlpha::Normal);
    panel->SetEnable(true);
    panel->MouseUp(kOn, 0);
    EXPECT_TRUE(Clicks().empty());
}

TEST_F(ButtonAlphaTest, MissingPartsAreReportedOnceAndSkipped) {
    ::testing::internal::CaptureStdout();
    auto b = Make(R"(<ButtonAlpha name="half"><position x="100" y="100"/><sound id=""/>
    <Objects><Sprite name="normal"><texture id="bt_normal" htt="Texture"/></Sprite></Objects></ButtonAlpha>)");
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("ButtonAlpha half has no part down, over"), std::string::npos) << log;
    ASSERT_TRUE(b->MouseMove(kOn));
    ASSERT_TRUE(b->MouseDown(kOn, 0));
    b->Update(0.5f);
    b->MouseUp(kOn, 0);
    b->ReceiveMessage(Message("Disable", ""));
    b->ReceiveMessage(Message("Enable", ""));
    EXPECT_EQ(Clicks(), (ClickList{{"half", "press"}}));
}

}  // namespace
