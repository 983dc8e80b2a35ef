// The dialog portrait and the speech scroll: poses, their surfaces and pivot, the visible
// pose, mirroring, and a freshly built scroll.

#include <gtest/gtest.h>

#include "story/dialogs/Character.h"
#include "story/dialogs/DialogScrollBase.h"
#include "ui/Text.h"

TEST(DialogPortrait, InitMakesAnOpaqueMainPoseFromTheSpeakersSurface) {
    auto portrait = std::make_shared<CCharacter>();
    testing::internal::CaptureStdout();
    portrait->Init("YSOLDE");
    portrait->AddPose("Angry");
    const std::string log = testing::internal::GetCapturedStdout();
    // No texture list is loaded here, so the lookups name the surfaces they asked for.
    EXPECT_EQ(log, "[fault] Can't find surface DLG_YSOLDE_Main\n[fault] Can't find surface DLG_YSOLDE_Angry\n");
    EXPECT_EQ(portrait->GetName(), "YSOLDE");
    ASSERT_EQ(portrait->GetPoses().size(), 2u);
    const auto main = portrait->FindPose("Main");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GetParent().get(), portrait.get());
    EXPECT_EQ(main->GetPivot(), glm::vec2(255.0f, 670.0f));
    EXPECT_FLOAT_EQ(main->GetOpacity(), 1.0f);
    EXPECT_FLOAT_EQ(portrait->FindPose(std::wstring(L"Angry"))->GetOpacity(), 0.0f);
    EXPECT_EQ(portrait->FindPose("main"), nullptr);
    EXPECT_EQ(portrait->FindPose("Sad"), nullptr);
}

TEST(DialogPortrait, VisiblePoseFallsBackToTheFirstAndMirrorFlipsEveryPose) {
    auto portrait = std::make_shared<CCharacter>();
    testing::internal::CaptureStdout();
    portrait->Init("QOREN");
    portrait->AddPose("Smile");
    testing::internal::GetCapturedStdout();
    const auto main = portrait->FindPose("Main");
    const auto smile = portrait->FindPose("Smile");
    EXPECT_EQ(portrait->GetVisiblePose(), main);
    main->SetOpacity(0.0f);
    smile->SetOpacity(0.4f);
    EXPECT_EQ(portrait->GetVisiblePose(), smile);
    smile->SetOpacity(0.0f);
    EXPECT_EQ(portrait->GetVisiblePose(), main);

    smile->SetScale({0.5f, 2.0f});
    portrait->Mirror();
    EXPECT_EQ(main->GetScale(), glm::vec2(-1.0f, 1.0f));
    EXPECT_EQ(smile->GetScale(), glm::vec2(-0.5f, 2.0f));
    EXPECT_EQ(portrait->GetScale(), glm::vec2(1.0f, 1.0f));  // the portrait itself is not flipped
    portrait->Mirror();
    EXPECT_EQ(main->GetScale(), glm::vec2(1.0f, 1.0f));
}

TEST(DialogScroll, AFreshScrollShowsNothingAndHandsOutDotsAndLabel) {
    auto scroll = std::make_shared<CDialogScrollBase>();
    EXPECT_EQ(scroll->GetComponentContent(), nullptr);
    EXPECT_EQ(scroll->GetSpeakerName(), L"");
    testing::internal::CaptureStdout();
    scroll->Build();
    testing::internal::GetCapturedStdout();
    auto dots = std::dynamic_pointer_cast<CMinigameComponent>(scroll->GetComponentContent());
    auto label = std::dynamic_pointer_cast<Core::CText>(scroll->GetComponentSecondContent());
    ASSERT_NE(dots, nullptr);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(dots->GetName(), "m_tripleDots");
    EXPECT_FLOAT_EQ(dots->GetOpacity(), 0.0f);
    EXPECT_EQ(dots->GetPosition(), glm::vec2(550.0f, 40.0f));
    EXPECT_EQ(dots->GetPivot(), glm::vec2(66.0f, 13.0f));
    EXPECT_EQ(label->GetName(), "scroll_text");
    EXPECT_EQ(label->GetParent().get(), scroll.get());
    EXPECT_EQ(label->GetPosition(), glm::vec2(530.0f, 0.0f));
    EXPECT_EQ(label->GetWidth(), 1300);
    EXPECT_EQ(label->GetHeight(), 200);
    EXPECT_EQ(label->GetHorizontalAlign(), 2);
    EXPECT_EQ(label->GetVerticalAlign(), 3);
    EXPECT_TRUE(label->IsLayoutDirty());
    scroll->SetSpeakerName(L"Ysolde");
    EXPECT_EQ(scroll->GetSpeakerName(), L"Ysolde");
}
