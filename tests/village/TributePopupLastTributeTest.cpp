// The way to the end told early: while another tribute is due, the tribute popup's text
// "LabelLastTribute" tells what the last tribute of the game database will ask (in the shipped
// words, its gold, wood and rock and every upgrade built), so that a player can save for it; at the last tribute
// itself, and once the game is complete, it is hidden.

#include <gtest/gtest.h>

#include <string>

#include "core/StringUtils.h"
#include "media/TextDatabase.h"
#include "ui/Text.h"
#include "village/UpgradesUiTestSupport.h"
#include "village/panels/TributePopup.h"

namespace {

constexpr const char* kLastTributePopupLayer = R"(<Layers>
  <Layer name="village_tribute" group="village_dialogs_tribute" renderOrder="41"><Objects>
    <TributePopup name="TributePopup"><Objects>
      <Sprite name="tributeBack"><position x="500" y="200"/><texture path="art/sc/images/look.png" htt="Geometry"/></Sprite>
      <Label name="LabelRequiredCaption"><position x="600" y="300"/></Label>
      <Label name="LabelLastTribute"><position x="600" y="450"/></Label>
      <Button name="SendBtn"/>
      <Label name="LabelReward"/><EmptyNode name="rewardIcon"/><Label name="LabelRewardValue"/>
    </Objects></TributePopup>
  </Objects></Layer>
</Layers>)";

class TributePopupLastTribute : public upgradestest::UpgradesUiFixture {
protected:
    void SetUp() override {
        UpgradesUiFixture::SetUp();
        Core::LoadTextList(std::string(STONEROW_GAME_DIR) + "/");
        Write("tribute.xml", kLastTributePopupLayer);
        ASSERT_TRUE(Core::LoadLayers("tribute.xml"));
        popup = Core::GetLayer("village_tribute")->GetChildAs<CTributePopup>("TributePopup");
        ASSERT_NE(popup, nullptr);
        auto& tributes = g_GameDatabase().Tributes;
        tributes.assign(8, TributeRecord{0, {{2, "RP_stone"}}});
        tributes[7] = TributeRecord{
            0, {{1, "ChronicleRune"}, {1, "BuyAllUpgrades"}, {157, "RP_gold"}, {121, "RP_wood"}, {96, "RP_stone"}}};
        g_Setting().User().TributesCount = 5;
        label = popup->GetChildAs<Core::CText>("LabelLastTribute");
        ASSERT_NE(label, nullptr);
    }
    void Show() { popup->ReceiveMessage(Message("SetTribute", "")); }
    bool Says(const std::wstring& words) { return label->GetText().find(words) != std::wstring::npos; }

    std::shared_ptr<CTributePopup> popup;
    std::shared_ptr<Core::CText> label;
};

TEST_F(TributePopupLastTribute, AnEarlierTributeTellsWhatTheLastOneWillAsk) {
    Show();
    EXPECT_TRUE(label->IsVisible());
    for (const wchar_t* words : {L"157 gold", L"121 wood", L"96 rock", L"every upgrade is built"})
        EXPECT_TRUE(Says(words)) << "the popup does not tell \"" << Core::WideToUtf8(words)
                                 << "\": " << Core::WideToUtf8(label->GetText());
    // The next tribute (rows rebuilt) tells it as well.
    g_Setting().User().TributesCount = 6;
    Show();
    EXPECT_TRUE(label->IsVisible());
    EXPECT_TRUE(Says(L"157 gold"));
}

TEST_F(TributePopupLastTribute, TheLastTributeAndAFinishedGameDoNotTellItAgain) {
    g_Setting().User().TributesCount = 7;
    Show();
    EXPECT_FALSE(label->IsVisible());
    g_Setting().User().TributesCount = 5;
    g_Setting().User().GameComplete = true;
    Show();
    EXPECT_FALSE(label->IsVisible());
}

}  // namespace
