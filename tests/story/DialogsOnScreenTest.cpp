// The debug dialog stage on the shipped dialogs: portraits take the side their tag names
// (left ones mirrored), "switch" shows another pose, "hide" removes a portrait, "..." shows
// the dots, a jump is named in the header, and a finished dialog is followed by the next.

#include <gtest/gtest.h>

#include <filesystem>

#include "app/DialogTable.h"
#include "app/GameDatabase.h"
#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/WideString.h"
#include "media/TextDatabase.h"
#include "story/dialogs/Character.h"
#include "story/dialogs/DialogScrollBase.h"
#include "story/dialogs/DialogsOnScreen.h"
#include "ui/Text.h"
#include "story/StoryTestSupport.h"
#include "ui/UiTestSupport.h"

using DialogsOnScreenTest = storytest::ShippedDialogTable;

TEST_F(DialogsOnScreenTest, StagesTheIntroductionPageByPage) {
  uitest::Xml xml(R"(<DialogsOnScreen name="dialogs"/>)");
  auto stage = std::make_shared<CDialogsOnScreen>("dialogs", xml.root());
  EXPECT_FALSE(stage->MouseDown({10, 10}, 1));
  testing::internal::CaptureStdout();  // no texture list here: surface lookups report
  stage->ReceiveMessage({"ToggleDialogs", ""});
  ASSERT_TRUE(stage->IsVisible());
  ASSERT_FALSE(stage->GetDialogIds().empty());
  EXPECT_EQ(stage->GetDialogIds().front(), L"IntroDialogue");
  EXPECT_TRUE(stage->GetHeader().starts_with(L"Dialogs on screen: IntroDialogue, phrase 1 of 7   tags: background:valley; show:right"))
      << Core::WideToUtf8(stage->GetHeader());
  auto label = std::dynamic_pointer_cast<Core::CText>(stage->GetScroll()->GetComponentSecondContent());
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetText(), L"Welcome to Stonerow, Ada. The quarry fell silent the winter the bridge went down.");
  EXPECT_EQ(stage->GetScroll()->GetSpeakerName(), L"Ysolde");
  ASSERT_NE(stage->GetPortrait(true), nullptr);
  EXPECT_EQ(stage->GetPortrait(true)->GetName(), "YSOLDE");
  EXPECT_EQ(stage->GetPortrait(false), nullptr);

  stage->Next();  // Qoren, wordless, on the left
  ASSERT_NE(stage->GetPortrait(false), nullptr);
  EXPECT_EQ(stage->GetPortrait(false)->GetName(), "QOREN");
  EXPECT_EQ(stage->GetPortrait(false)->FindPose("Main")->GetScale(), glm::vec2(-1.0f, 1.0f));
  EXPECT_FLOAT_EQ(std::dynamic_pointer_cast<CMinigameComponent>(stage->GetScroll()->GetComponentContent())->GetOpacity(), 1.0f);
  EXPECT_FALSE(label->IsVisible());
  EXPECT_FLOAT_EQ(stage->GetPortrait(true)->GetOpacity(), 0.45f);  // the listener is dimmed

  stage->Next();
  stage->Next();  // Ysolde smiles
  EXPECT_FLOAT_EQ(stage->GetPortrait(true)->FindPose("Smile")->GetOpacity(), 1.0f);
  EXPECT_FLOAT_EQ(stage->GetPortrait(true)->FindPose("Main")->GetOpacity(), 0.0f);

  stage->Next();  // the tools
  stage->Next();  // the jump into the tool shed: Bram takes the right slot
  EXPECT_TRUE(stage->GetHeader().starts_with(L"Dialogs on screen: IntroDialogue > TOOLSHED, phrase 1 of 2"))
      << Core::WideToUtf8(stage->GetHeader());
  EXPECT_EQ(stage->GetPortrait(true)->GetName(), "BRAM");
  stage->Next();
  stage->Next();  // back in the introduction: Bram leaves
  EXPECT_TRUE(stage->GetHeader().starts_with(L"Dialogs on screen: IntroDialogue, phrase 6 of 7"));
  EXPECT_EQ(stage->GetPortrait(true), nullptr);
  stage->Next();
  stage->Next();  // the introduction is over: the next dialog follows
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(IsDialogSeen(L"IntroDialogue"));
  EXPECT_TRUE(stage->GetHeader().starts_with(L"Dialogs on screen: " + stage->GetDialogIds()[1] + L", phrase 1"));
  stage->ReceiveMessage({"HideDialogs", ""});
  EXPECT_FALSE(stage->IsVisible());
}
