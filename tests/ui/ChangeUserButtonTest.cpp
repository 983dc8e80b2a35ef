// The front-end's hover buttons (player sentence, help, add-player entry) on the game's own
// menu atlas: a press counts only from hover, the release clicks without a new hit test, the
// fades start from the current opacity, commands are exact, and the player sentence follows
// the current profile.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../core/FontTestSupport.h"
#include "ButtonTestSupport.h"
#include "UiTestSupport.h"
#include "app/Setting.h"
#include "core/LayersController.h"
#include "core/MinigameComponent.h"
#include "core/TextureRegistry.h"
#include "media/TextDatabase.h"
#include "minigames/GameFolder.h"
#include "ui/ChangeUserButton.h"
#include "ui/ControlFactory.h"
#include "ui/Text.h"

namespace {

using Core::CChangeUserButton;
using uitest::Xml;

// The render device loads the pictures (the help disc is hit through its picture's alpha).
class ChangeUserButtonTest : public fonttest::GpuFontTest {
protected:
    void SetUp() override {
        GpuFontTest::SetUp();
        folder_.Open("profile_buttons", {"art/ui/mainmenu_atlas.xml"}, {.texts = true, .reloadImages = true});
        free_texture("art/ui/white_hole.png");  // a picture an earlier device loaded
        Core::RegisterControlFactories();
        recorder_ = std::make_shared<uitest::MessageRecorder>();
        g_LayerStack.push_back(recorder_);
        g_Setting().Profiles.clear();
        g_Setting().CurrentUserName.clear();
    }
    void TearDown() override {
        g_LayerStack.clear();
        g_Setting().Profiles.clear();
        g_Setting().CurrentUserName.clear();
        folder_.Close();
        GpuFontTest::TearDown();
    }

    template <class T = CChangeUserButton>
    std::shared_ptr<T> Make(const std::string& xml, const std::string& type) {
        Xml doc(xml);
        auto button = std::dynamic_pointer_cast<T>(Core::CreateControl(type, doc.root()));
        EXPECT_NE(button, nullptr);
        return button;
    }
    // The player button at (500, 300) with a 128 x 32 hit area and its two labels.
    std::shared_ptr<CChangeUserButton> PlayerButton() {
        return Make(R"(<ChangeUserButton name="ChangeUserBtn" ht_w="128" ht_h="32" speed="0.5">
                     <position x="500" y="300"/>
                     <Objects><Label name="NotYouText"/><Label name="NotYouTextOver"/></Objects>
                   </ChangeUserButton>)",
                    "ChangeUserButton");
    }
    std::vector<std::pair<std::string, std::string>> Posted() const {
        std::vector<std::pair<std::string, std::string>> posted;
        for (const auto& m : recorder_->messages) posted.emplace_back(m.command, m.message);
        return posted;
    }

    minigametest::GameFolder folder_;
    std::shared_ptr<uitest::MessageRecorder> recorder_;
};

using Posts = std::vector<std::pair<std::string, std::string>>;

TEST_F(ChangeUserButtonTest, ThePlayerButtonIsBuiltFromItsElement) {
    auto button = PlayerButton();
    ASSERT_TRUE(button && button->GetBackImage());
    EXPECT_EQ(button->GetGeometry(), nullptr);
    EXPECT_FLOAT_EQ(button->GetSpeed(), 0.5f);
    EXPECT_EQ(button->GetBackImage()->GetScale(), glm::vec2(2.0f, 0.5f));
    EXPECT_FLOAT_EQ(button->GetBackImage()->GetOpacity(), 0.0f);
    ASSERT_TRUE(button->GetCaption() && button->GetOverLabel());
    EXPECT_FLOAT_EQ(button->GetOverLabel()->GetOpacity(), 0.0f);
    // The children of the file first, the hit area last.
    EXPECT_EQ(button->GetChildren().back(), button->GetBackImage());
    // The hit area (mask) counts at opacity 0: 128 x 32 around the button's place.
    EXPECT_TRUE(button->HitTest(500 + 60, 300 + 14));
    EXPECT_FALSE(button->HitTest(500 + 70, 300));
    EXPECT_FALSE(button->HitTest(500, 300 + 20));
}

TEST_F(ChangeUserButtonTest, APressCountsOnlyFromHoverAndTheReleaseClicks) {
    auto button = PlayerButton();
    const glm::ivec2 inside{500, 300};
    const glm::ivec2 outside{900, 300};
    // Pressed without a move over it first: nothing.
    EXPECT_FALSE(button->MouseDown(inside, 0));
    EXPECT_EQ(button->GetState(), CChangeUserButton::Normal);
    button->MouseUp(inside, 0);
    EXPECT_TRUE(Posted().empty());

    EXPECT_FALSE(button->MouseMove(inside));  // moves are never consumed
    EXPECT_EQ(button->GetState(), CChangeUserButton::Over);
    EXPECT_TRUE(button->MouseDown(inside, 0));
    EXPECT_EQ(button->GetState(), CChangeUserButton::Pressed);
    button->MouseUp(inside, 0);
    EXPECT_EQ(button->GetState(), CChangeUserButton::Over);
    EXPECT_EQ(Posted(), (Posts{{"ChangeUserBtn", "press"}}));

    // Pressed, moved out (back to normal), released outside: no click.
    recorder_->messages.clear();
    EXPECT_TRUE(button->MouseDown(inside, 0));
    button->MouseMove(outside);
    EXPECT_EQ(button->GetState(), CChangeUserButton::Normal);
    button->MouseUp(outside, 0);
    EXPECT_TRUE(Posted().empty());

    // The custom message goes with the next click.
    button->ReceiveMessage(Message("SetCustomMessage", "x"));
    button->MouseMove(inside);
    button->MouseDown(inside, 0);
    button->MouseUp(outside, 0);  // no new hit test at the release
    EXPECT_EQ(Posted(), (Posts{{"ChangeUserBtn", "x"}}));
}

TEST_F(ChangeUserButtonTest, CommandsAreExactAndDisabledIgnoresTheMouse) {
    auto button = PlayerButton();
    button->ReceiveMessage(Message("hide", ""));
    EXPECT_TRUE(button->IsVisible());
    button->ReceiveMessage(Message("Hide", ""));
    EXPECT_FALSE(button->IsVisible());
    button->ReceiveMessage(Message("Show", ""));
    EXPECT_TRUE(button->IsVisible());

    button->ReceiveMessage(Message("Disable", ""));
    EXPECT_EQ(button->GetState(), CChangeUserButton::Disabled);
    EXPECT_FLOAT_EQ(button->GetBackImage()->GetOpacity(), 0.5f);
    button->MouseMove({500, 300});
    EXPECT_FALSE(button->MouseDown({500, 300}, 0));
    EXPECT_EQ(button->GetState(), CChangeUserButton::Disabled);
    button->ReceiveMessage(Message("Enable", ""));
    EXPECT_EQ(button->GetState(), CChangeUserButton::Normal);
    EXPECT_FLOAT_EQ(button->GetBackImage()->GetOpacity(), 1.0f);
    // "Hide" changes only the visibility, not the state.
    button->ReceiveMessage(Message("Hide", ""));
    EXPECT_EQ(button->GetState(), CChangeUserButton::Normal);
}

// Linear for the player sentence, eased for the help bubble; a second change starts from
// where the first one got to.
TEST_F(ChangeUserButtonTest, HoverFadesStartFromTheCurrentOpacity) {
    auto button = PlayerButton();
    button->MouseMove({500, 300});
    button->Update(0.25f);  // half of 0.5 s toward 1
    EXPECT_NEAR(button->GetOverLabel()->GetOpacity(), 0.5f, 1e-4);
    button->MouseMove({900, 300});  // toward 0 from 0.5
    button->Update(0.25f);
    EXPECT_NEAR(button->GetOverLabel()->GetOpacity(), 0.25f, 1e-4);
    button->Update(0.5f);
    EXPECT_NEAR(button->GetOverLabel()->GetOpacity(), 0.0f, 1e-4);

    auto help = Make<Core::CHelpButton>(R"(<HelpButton name="HelpButton"><position x="100" y="100"/></HelpButton>)",
                                        "HelpButton");
    ASSERT_TRUE(help && help->GetOverImage() && help->GetSymbol());
    EXPECT_EQ(help->GetSymbol()->GetText(), L"?");
    EXPECT_EQ(help->GetCaption()->GetParent(), help->GetOverImage());
    EXPECT_EQ(help->GetCaption()->GetText(), Core::GetTextById(L"UI.MoreInfo"));
    help->MouseMove({100 - 40, 100});  // on the disc
    ASSERT_EQ(help->GetState(), CChangeUserButton::Over);
    help->Update(0.15f);  // half the time: eased, so exactly half way
    EXPECT_NEAR(help->GetOverImage()->GetOpacity(), 0.5f, 1e-3);
    help->Update(0.15f);
    EXPECT_NEAR(help->GetOverImage()->GetOpacity(), 1.0f, 1e-3);
    help->MouseDown({100 - 40, 100}, 0);  // pressed: 0.7
    help->Update(0.3f);
    EXPECT_NEAR(help->GetOverImage()->GetOpacity(), 0.7f, 1e-3);
}

TEST_F(ChangeUserButtonTest, TheAddEntryGlowsAtHalfOpacity) {
    auto add = Make<Core::CAddUserButton>(R"(<AddUserButton name="AddBtn"><position x="960" y="400"/></AddUserButton>)",
                                          "AddUserButton");
    ASSERT_TRUE(add && add->GetOverImage() && add->GetCaption());
    EXPECT_EQ(add->GetCaption()->GetText(), Core::GetTextById(L"UI.AddNewPlayer"));
    EXPECT_EQ(add->GetBackImage()->GetScale(), glm::vec2(4.5f, 0.5f));
    // The hit area is 288 x 32 around the place, at any opacity.
    EXPECT_TRUE(add->HitTest(960 + 140, 400 + 14));
    EXPECT_FALSE(add->HitTest(960 + 150, 400));
    add->MouseMove({960, 400});
    add->Update(0.3f);
    EXPECT_NEAR(add->GetOverImage()->GetOpacity(), 0.5f, 1e-3);
    add->ReceiveMessage(Message("Disable", ""));
    EXPECT_FLOAT_EQ(add->GetOverImage()->GetOpacity(), 0.0f);
    // It carries no sentence: "UpdatePlayerName" keeps its caption.
    g_Setting().Profiles[L"Ann"].Name = L"Ann";
    g_Setting().CurrentUserName = L"Ann";
    add->ReceiveMessage(Message("UpdatePlayerName", ""));
    EXPECT_EQ(add->GetCaption()->GetText(), Core::GetTextById(L"UI.AddNewPlayer"));
}

TEST_F(ChangeUserButtonTest, TheSentenceNamesTheCurrentPlayer) {
    auto button = PlayerButton();
    Setting& s = g_Setting();
    s.Profiles[L""];  // the unnamed profile is current
    button->ReceiveMessage(Message("UpdatePlayerName", ""));
    EXPECT_EQ(button->GetCaption()->GetText(), L"");
    EXPECT_EQ(button->GetOverLabel()->GetText(), L"");

    s.Profiles[L"Åsa"].Name = L"Åsa";
    s.CurrentUserName = L"Åsa";
    button->ReceiveMessage(Message("UpdatePlayerName", ""));
    const std::wstring format = Core::GetText(L"ProfileBoard", L"UI");
    ASSERT_NE(format.find(L"{0}"), std::wstring::npos) << "the sentence has no place for the name";
    const std::wstring expected =
        format.substr(0, format.find(L"{0}")) + L"Åsa" + format.substr(format.find(L"{0}") + 3);
    EXPECT_EQ(button->GetCaption()->GetText(), expected);
    EXPECT_EQ(button->GetOverLabel()->GetText(), expected);
}

}  // namespace
