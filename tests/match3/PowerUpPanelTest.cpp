// The power-up column in fixed steps: the value action and StripPrefix, the layout, a
// refresh over every kind of charge, the unlock, the fill to ready, the click's cases, the
// discharge, item flights and which buttons can take a charge.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/MeshAnimation.h"
#include "match3/PowerUpPanelTestSupport.h"
#include "match3/board/BoardValueType.h"
#include "match3/board/Match3Lookups.h"
#include "match3/board/powerups/PowerUpsBase.h"
#include "media/Emitter.h"
#include "media/TextDatabase.h"
#include "ui/Text.h"
#include "ui/ToolTip.h"

namespace {

using poweruppaneltest::PanelsFixture;

// ---- the value action and StripPrefix --------------------------------------------------------

TEST(SetValueInterpolateActionTest, StartsFromCreationTruncatesShortsAndEndsExactly) {
    int16_t charge = 100;
    const int16_t end = 999;
    auto action = MakeSetValueInterpolateAction(&charge, &end, 0.7f);
    charge = 500;  // read at creation: later writes do not move the start
    action->Start();
    EXPECT_EQ(charge, 500);
    action->Update(0.1f);  // 100 + 899 / 7 = 228.43
    EXPECT_EQ(charge, 228);
    action->Update(0.1f);  // 356.86
    EXPECT_EQ(charge, 356);
    action->Update(1.0f);
    EXPECT_TRUE(action->IsFinished());
    charge = 0;
    action->Finish();
    EXPECT_EQ(charge, 999);

    int16_t falling = 10;
    const int16_t zero = 0;
    auto down = MakeSetValueInterpolateAction(&falling, &zero, 1.0f);
    down->Update(0.55f);  // 4.5 towards zero
    EXPECT_EQ(falling, 4);

    float elapsed = 2.0f;
    const float target = 5.0f;
    auto timer = MakeSetValueInterpolateAction(&elapsed, &target, 1.0f);
    timer->Update(0.25f);
    EXPECT_FLOAT_EQ(elapsed, 2.75f);
    EXPECT_FALSE(timer->IsFinished());
}

TEST(StripPrefixTest, CutsOnlyANonEmptyPrefixAtTheStart) {
    struct Case {
        const char* text;
        const char* prefix;
        const char* result;
    };
    for (const Case& c : {Case{"PowerUpBomb", "PowerUp", "Bomb"}, Case{"Bomb", "PowerUp", "Bomb"},
                          Case{"PowerUp", "PowerUp", ""}, Case{"PowerUpBomb", "", "PowerUpBomb"},
                          Case{"Power", "PowerUp", "Power"}, Case{"MyPowerUpBomb", "PowerUp", "MyPowerUpBomb"}})
        EXPECT_EQ(StripPrefix(c.text, c.prefix), c.result) << c.text << " / " << c.prefix;
}

// ---- layout and refresh -------------------------------------------------------------------------

TEST_F(PanelsFixture, OneButtonPerPowerUpWithoutTypeZero95Apart) {
    auto& records = g_GameDatabase().PowerUps;
    std::swap(records[0], records[3]);  // the type-0 record in the middle of the list
    ASSERT_NE(MakePanel(), nullptr);
    const auto& buttons = panel->GetButtons();
    ASSERT_EQ(buttons.size(), 7u);
    const char* keys[] = {"PowerUpLightning", "PowerUpBomb", "PowerUpJump", "PowerUpCharge"};
    EXPECT_EQ(buttons[0]->GetName(), keys[0]);
    EXPECT_EQ(buttons[1]->GetName(), keys[1]);
    EXPECT_EQ(buttons[2]->GetName(), keys[2]);
    EXPECT_EQ(buttons[3]->GetName(), "PowerUpWind");
    for (std::size_t i = 0; i < buttons.size(); ++i)
        EXPECT_EQ(buttons[i]->GetPosition(), glm::vec2(0.0f, 95.0f * static_cast<float>(i))) << i;
    EXPECT_EQ(panel->GetPowerUpButton(0), nullptr);
    // Before its first refresh a button is locked, without liquid or tip; the icon stands at
    // the slot's (0.75, 1.05) share plus the record's offset.
    EXPECT_EQ(buttons[1]->GetState(), PowerUpBtnState::Locked);
    EXPECT_EQ(buttons[1]->GetFiller()->GetOpacity(), 0.0f);
    EXPECT_EQ(buttons[1]->GetToolTip(), nullptr);
    EXPECT_EQ(buttons[1]->GetIcon()->GetPosition(), glm::vec2(0.75f * 60.0f + 5.0f, 1.05f * 46.0f - 3.0f));
}

TEST_F(PanelsFixture, RefreshEmptiesUnlockedChargesAndPicksStateLockAndTip) {
    ASSERT_NE(MakePanel(), nullptr);
    struct Case {
        int16_t charge;
        PowerUpBtnState state;
        int16_t after;
        bool lock;
        const char* tipMark;  // a child only its template has
    };
    const Case cases[] = {{-2, PowerUpBtnState::Unlocking, 0, true, "Desc"},
                          {-1, PowerUpBtnState::Locked, -1, true, "locked"},
                          {0, PowerUpBtnState::Charging, 0, false, "Desc"},
                          {500, PowerUpBtnState::Charging, 0, false, "Desc"},
                          {1000, PowerUpBtnState::Charging, 0, false, "Desc"}};
    for (const Case& c : cases) {
        SetCharge(1, c.charge);
        auto button = panel->GetPowerUpButton(1);
        button->Refresh();
        SCOPED_TRACE(c.charge);
        EXPECT_EQ(button->GetState(), c.state);
        EXPECT_EQ(Charge(1), c.after);
        EXPECT_EQ(button->GetLockSprite() != nullptr, c.lock);
        auto tip = std::dynamic_pointer_cast<Core::CToolTip>(button->GetToolTip());
        ASSERT_NE(tip, nullptr);
        EXPECT_NE(tip->GetPanel()->GetChild(c.tipMark), nullptr);
        if (c.state == PowerUpBtnState::Charging) {
            EXPECT_EQ(button->GetFiller()->GetOpacity(), 1.0f);
            EXPECT_EQ(button->GetIconFrame(), "PowerUpBombOff");
            auto panelNode = tip->GetPanel();
            EXPECT_EQ(panelNode->GetChildAs<Core::CText>("Label")->GetText(),
                      Core::GetTextById(L"UpgradesBonuses.Bomb"));
            EXPECT_EQ(panelNode->GetChildAs<Core::CText>("Desc")->GetText(),
                      Core::GetTextById(L"UpgradeBonusDescr.Bomb"));
        }
        // Refreshing a locked button again keeps one lock.
        if (c.charge == -1) {
            button->Refresh();
            int locks = 0;
            for (const auto& child : button->GetChildren()) locks += child->GetName() == "lock";
            EXPECT_EQ(locks, 1);
        }
        // A new refresh leaves one tip.
        int tips = 0;
        for (const auto& child : button->GetChildren()) tips += child->GetName() == "toolTip";
        EXPECT_EQ(tips, 1);
    }
    // The lowest power-up's tip opens upwards.
    SetCharge(7, 0);
    panel->GetPowerUpButton(7)->Refresh();
    auto tip = std::dynamic_pointer_cast<Core::CToolTip>(panel->GetPowerUpButton(7)->GetToolTip());
    ASSERT_NE(tip, nullptr);
    EXPECT_NE(tip->GetPanel()->GetChild("bottom"), nullptr);
}

TEST_F(PanelsFixture, AnUnlockWaitsHalfASecondThenTheLockFadesAndChargingBegins) {
    ASSERT_NE(MakePanel(), nullptr);
    auto button = panel->GetPowerUpButton(3);
    SetCharge(3, -1);
    button->Refresh();
    auto lock = button->GetLockSprite();
    ASSERT_NE(lock, nullptr);
    // -2 written while the level runs shows nothing until the next refresh.
    SetCharge(3, -2);
    Step(1.0f);
    EXPECT_EQ(button->GetState(), PowerUpBtnState::Locked);
    button->Refresh();
    Step(0.45f);
    EXPECT_EQ(button->GetState(), PowerUpBtnState::Unlocking);
    EXPECT_EQ(button->GetChild("ChainUnlock"), nullptr);
    Step(0.1f);
    EXPECT_NE(button->GetChild("ChainUnlock"), nullptr);
    EXPECT_LT(lock->GetOpacity(), 1.0f);
    EXPECT_EQ(TutorialMessages(), (std::vector<std::string>{"PowerUpReady:190.000000"}));
    EXPECT_EQ(button->GetState(), PowerUpBtnState::Unlocking);
    Step(0.25f);
    EXPECT_EQ(button->GetState(), PowerUpBtnState::Charging);
    EXPECT_EQ(button->GetLockSprite(), nullptr);
    EXPECT_EQ(lock->GetParent(), nullptr);
    EXPECT_EQ(button->GetIconFrame(), "PowerUpLightningOff");

    // Without a lock (a button never refreshed) charging begins with the unlock itself.
    auto fresh = panel->GetPowerUpButton(4);
    fresh->SetState(PowerUpBtnState::Unlocking);
    g_Setting().SetTutorialShowed("Tutorial_9");
    Step(0.55f);
    EXPECT_EQ(fresh->GetState(), PowerUpBtnState::Charging);
    EXPECT_EQ(TutorialMessages().size(), 1u);  // the tip is shown once
}

// An instant charge goes first to a power-up unlocked in this level that has not been full
// since: the button says so from its unlock until it is full or the next level's refresh.
TEST_F(PanelsFixture, AButtonUnlockedInTheLevelAwaitsItsFirstFillUntilFullOrTheNextRefresh) {
    ASSERT_NE(MakePanel(), nullptr);
    auto unlocked = panel->GetPowerUpButton(3);
    auto charging = panel->GetPowerUpButton(1);
    SetCharge(1, 0);
    charging->Refresh();
    SetCharge(3, -2);
    unlocked->Refresh();
    EXPECT_TRUE(unlocked->AwaitsFirstFill());
    EXPECT_FALSE(charging->AwaitsFirstFill());
    Step(1.0f);  // the unlock has played: charging, still not full since
    EXPECT_EQ(unlocked->GetState(), PowerUpBtnState::Charging);
    EXPECT_TRUE(unlocked->AwaitsFirstFill());
    SetCharge(3, 1000);
    Step(0.05f);
    EXPECT_EQ(unlocked->GetState(), PowerUpBtnState::Ready);
    EXPECT_FALSE(unlocked->AwaitsFirstFill());
    unlocked->Discharge();
    Step(0.6f);
    EXPECT_FALSE(unlocked->AwaitsFirstFill());

    // Unlocked but not filled in its level: the next level starts it as any other.
    SetCharge(4, -2);
    auto next = panel->GetPowerUpButton(4);
    next->Refresh();
    Step(1.0f);
    ASSERT_TRUE(next->AwaitsFirstFill());
    next->Refresh();
    EXPECT_FALSE(next->AwaitsFirstFill());
}

TEST_F(PanelsFixture, OnlyAChargeOfExactly1000MakesTheButtonReady) {
    UseSounds({"power-up_filled"});
    ASSERT_NE(MakePanel(), nullptr);
    auto button = panel->GetPowerUpButton(1);
    SetCharge(1, 0);
    button->Refresh();
    SetCharge(1, 999);
    Step(0.05f);
    EXPECT_EQ(button->GetState(), PowerUpBtnState::Charging);
    EXPECT_EQ(Playing("power-up_filled"), 0);
    // The liquid's top edge stands at 0.1 % of the height, and its texture coordinates lie in
    // the filler's frame of the atlas page (120 wide at x 120 of 512; 92 high at y 160 of 256).
    const Core::Geometry* liquid = button->GetFiller()->GetGeometry();
    ASSERT_EQ(liquid->va().size(), 4u);
    EXPECT_NEAR(liquid->va()[0].position.y, 0.001f * 92.0f, 1e-3f);
    glm::vec2 uvMin, uvMax;
    bool rotated = true;
    liquid->GetUvRect(uvMin, uvMax, rotated);
    EXPECT_FALSE(rotated);
    for (const Core::Vertex& v : liquid->va()) {
        const glm::vec2 uv = uvMin + (uvMax - uvMin) * v.uv;
        EXPECT_GE(uv.x, 120.0f / 512.0f - 1e-6f);
        EXPECT_LE(uv.x, 240.0f / 512.0f + 1e-6f);
        EXPECT_GE(uv.y, 160.0f / 256.0f - 1e-6f);
        EXPECT_LE(uv.y, 252.0f / 256.0f + 1e-6f);
    }
    // The glow rides the surface: x -30 (1 - sin(pi f)), y 2 x pivot y x f.
    EXPECT_NEAR(button->GetGlow()->GetPosition().y, 92.0f * 0.001f, 1e-3f);

    SetCharge(1, 1000);  // an outside write, as the village's refill makes
    Step(0.05f);
    EXPECT_EQ(button->GetState(), PowerUpBtnState::Ready);
    EXPECT_EQ(button->GetIconFrame(), "PowerUpBomb");
    EXPECT_FALSE(button->GetGlow()->IsVisible());
    EXPECT_EQ(Playing("power-up_filled"), 1);
    EXPECT_NE(button->GetChild("BonusBarSplash"), nullptr);
    EXPECT_LT(button->GetIcon()->GetOpacity(), 1.0f);
    Step(0.3f);
    EXPECT_FLOAT_EQ(button->GetIcon()->GetOpacity(), 1.0f);
    EXPECT_EQ(TutorialMessages(), (std::vector<std::string>{"PowerUpFilled:0.000000"}));
}

// ---- clicks ---------------------------------------------------------------------------------------

glm::ivec2 Centre(const CPowerUpBtn& button, const CPowerUpPanel& panel) {
    return glm::ivec2(panel.GetPosition() + button.GetPosition());
}

TEST_F(PanelsFixture, TheClickCases) {
    // The lightning is made at once in these tests (aimed at cell 0, 0), so both roads run.
    g_GameDatabase().PowerUps[3].Flag1 = false;
    g_GameDatabase().PowerUps[3].Flag2 = true;
    struct Case {
        const char* name;
        int type;
        std::function<void(PanelsFixture&)> setup;
        bool hit;
        bool taken;
        PowerUpBtnState state;
        int clicked;     // BVT_PowerUpClicked values
        int16_t charge;  // after 0.5 s
        bool cursor;
    };
    auto ready = [](int type) {
        return [type](PanelsFixture& f) {
            SetCharge(type, 1000);
            f.Step(0.05f);
        };
    };
    const Case cases[] = {
        {"not hit", 1, ready(1), false, false, PowerUpBtnState::Ready, 0, 1000, false},
        {"bomb under an armed morning star", 1,
         [ready](PanelsFixture& f) {
             ready(1)(f);
             f.b->SetActivePowerUp(7);
         },
         true, true, PowerUpBtnState::Ready, 0, 1000, false},
        {"not ready", 1, [](PanelsFixture&) { SetCharge(1, 400); }, true, true, PowerUpBtnState::Charging, 0, 400,
         false},
        {"ready bomb arms on the cursor", 1, ready(1), true, true, PowerUpBtnState::Armed, 1, 1000, true},
        {"ready lightning made at once", 3, ready(3), true, true, PowerUpBtnState::Charging, 1, 0, false},
        {"ready lightning refused by a paused board", 3,
         [ready](PanelsFixture& f) {
             ready(3)(f);
             f.b->SetPause(Match::BPT_Input);
         },
         true, true, PowerUpBtnState::Ready, 1, 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(MakePanel(), nullptr);
        for (int type = 1; type <= 7; ++type) SetCharge(type, 0);
        panel->RefreshButtons();
        values->values.clear();
        c.setup(*this);
        auto button = panel->GetPowerUpButton(c.type);
        glm::ivec2 at = Centre(*button, *panel);
        if (!c.hit) at += glm::ivec2(200, 0);
        EXPECT_EQ(button->MouseDown(at, 1), c.taken);
        EXPECT_EQ(button->GetState(), c.state);
        EXPECT_EQ(Values(Match::BVT_PowerUpClicked), c.clicked);
        EXPECT_EQ(GetCursorRoot()->GetChild("powerup") != nullptr, c.cursor);
        if (c.cursor) {
            EXPECT_EQ(b->GetActivePowerUp(), c.type);
            EXPECT_EQ(button->GetIconFrame(), "PowerUpBombOff");
        }
        Step(0.5f);
        EXPECT_EQ(Charge(c.type), c.charge);
        // Back to a clean board for the next case.
        b->SetPause(Match::BPT_None);
        b->SetActivePowerUp(0);
        object->ReceiveMessage(Message("mouse_powerup_deactivated", ""));
        GetCursorRoot()->RemoveAllChildren();
        Core::GetLayer("match3_ui")->RemoveChild(panel);
        panel.reset();
    }
}

TEST_F(PanelsFixture, AClickThatIsNotReadyStillDisarmsAndRunningWindOrZoomIgnoreTheirButtons) {
    ASSERT_NE(MakePanel(), nullptr);
    for (int type = 1; type <= 7; ++type) SetCharge(type, 0);
    panel->RefreshButtons();
    SetCharge(1, 1000);
    Step(0.05f);
    auto bomb = panel->GetPowerUpButton(1);
    ASSERT_TRUE(bomb->MouseDown(Centre(*bomb, *panel), 1));
    ASSERT_EQ(bomb->GetState(), PowerUpBtnState::Armed);
    // A click on a charging button cancels the armed bomb: its button is ready again.
    auto jump = panel->GetPowerUpButton(2);
    EXPECT_TRUE(jump->MouseDown(Centre(*jump, *panel), 1));
    EXPECT_EQ(bomb->GetState(), PowerUpBtnState::Ready);
    EXPECT_EQ(b->GetActivePowerUp(), 0);
    ASSERT_TRUE(bomb->MouseDown(Centre(*bomb, *panel), 1));

    // While a wind (4) or zoom (5) blows, its own button is dead: nothing reaches the board.
    for (int type : {4, 5}) {
        struct Running : Match::CPowerUpsBase {
            explicit Running(int t) { m_Type = t; }
            bool IsListed() const override { return true; }
        } running(type);
        Match::CPowerUpsBase::LivingPowerUps().push_back(&running);
        SetCharge(type, 1000);
        Step(0.05f);
        auto button = panel->GetPowerUpButton(type);
        EXPECT_TRUE(button->MouseDown(Centre(*button, *panel), 1));
        EXPECT_EQ(button->GetState(), PowerUpBtnState::Ready) << type;
        EXPECT_EQ(bomb->GetState(), PowerUpBtnState::Armed) << type;  // no "ui_clicked" either
    }
}

TEST_F(PanelsFixture, DischargeDrainsToZeroInHalfASecondAndHidesTheReadyTip) {
    ASSERT_NE(MakePanel(), nullptr);
    auto button = panel->GetPowerUpButton(6);
    SetCharge(6, 0);
    button->Refresh();
    SetCharge(6, 1000);
    Step(0.05f);
    ASSERT_EQ(button->GetState(), PowerUpBtnState::Ready);
    button->Discharge();
    EXPECT_EQ(button->GetState(), PowerUpBtnState::Charging);
    Step(0.25f);
    EXPECT_GT(Charge(6), 0);
    EXPECT_LT(Charge(6), 1000);
    Step(0.3f);
    EXPECT_EQ(Charge(6), 0);
    EXPECT_EQ(button->GetState(), PowerUpBtnState::Charging);
    EXPECT_EQ(TutorialMessages().back(), "HideTutorial:Tutorial_26");
}

// ---- item flights and charging ---------------------------------------------------------------

TEST_F(PanelsFixture, AnItemFliesIntoItsButtonWhichFillsThenFreesItself) {
    ASSERT_NE(MakePanel(), nullptr);
    for (int type = 1; type <= 7; ++type) SetCharge(type, 0);
    panel->RefreshButtons();
    auto top = std::make_shared<Core::CNode>("TopEffectsNode");
    Core::GetLayer("match3_ui")->AttachNode(top);
    auto stray = std::make_shared<Core::CNode>("Nothing");
    stray->SetPosition({300.0f, 300.0f});
    top->attach_node(stray);
    panel->FlyItemToButton(stray);
    EXPECT_FALSE(panel->HasActions());
    EXPECT_TRUE(paths.empty());

    auto item = std::make_shared<Core::CNode>("Tornado");
    item->SetPosition({300.0f, 300.0f});
    top->attach_node(item);
    auto button = panel->GetPowerUpButton(6);
    button->busy = true;
    EXPECT_FALSE(button->CanCharge());
    panel->FlyItemToButton(item);
    EXPECT_EQ(paths, (std::vector<std::string>{"RuneCollect"}));
    Step(1.05f);
    const glm::vec2 end = panel->GetPosition() + button->GetPosition();
    EXPECT_NEAR(item->GetPosition().x, end.x, 0.01f);
    EXPECT_NEAR(item->GetPosition().y, end.y, 0.01f);
    EXPECT_TRUE(button->busy);  // filling for half a second
    EXPECT_LT(Charge(6), 1000);
    Step(0.55f);
    EXPECT_EQ(Charge(6), 1000);
    EXPECT_FALSE(button->busy);
    EXPECT_EQ(button->GetState(), PowerUpBtnState::Ready);
    EXPECT_NEAR(item->GetOpacity(), 0.0f, 1e-4f);
    EXPECT_NEAR(item->GetScale().x, 0.0f, 1e-4f);
}

TEST_F(PanelsFixture, CanChargeOnlyUnlockedNotFullAndNotBusy) {
    ASSERT_NE(MakePanel(), nullptr);
    auto button = panel->GetPowerUpButton(2);
    struct Case {
        int16_t charge;
        bool busy;
        bool can;
    };
    for (const Case& c : {Case{-1, false, false}, Case{-2, false, false}, Case{0, false, true}, Case{999, false, true},
                          Case{1000, false, false}, Case{500, true, false}}) {
        SetCharge(2, c.charge);
        button->busy = c.busy;
        EXPECT_EQ(button->CanCharge(), c.can) << c.charge << " busy " << c.busy;
    }
    // The list the board and the resources panel read.
    button->busy = false;
    for (int type = 1; type <= 7; ++type) SetCharge(type, type % 2 ? 0 : -1);
    EXPECT_EQ(ListChargeablePowerUps(), (std::vector<std::string>{"Bomb", "Lightning", "Zoom", "MorningStar"}));
}

TEST_F(PanelsFixture, ThePanelIgnoresMessagesAndItsShadowTakesHoveringOnlyWhileEnabled) {
    ASSERT_NE(MakePanel(), nullptr);
    const glm::ivec2 onShadow(1800 - 65, 300 - 50);  // inside the shadow, outside every button
    EXPECT_TRUE(panel->MouseMove(onShadow));
    EXPECT_FALSE(panel->MouseMove({100, 100}));
    panel->ReceiveMessage(Message("hide", ""));
    panel->ReceiveMessage(Message("disable", ""));
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_TRUE(panel->GetEnable());
    panel->SetEnable(false);
    EXPECT_FALSE(panel->MouseMove(onShadow));
    Core::GetLayer("match3_ui")->RemoveChild(panel);

    testing::internal::CaptureStdout();
    ASSERT_NE(MakePanel(R"(<PowerUpPanel name="PowerUpPanel"/>)"), nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Shadow"), std::string::npos);
    EXPECT_FALSE(panel->MouseMove(onShadow));
}

}  // namespace

namespace {

// The staged liquid mesh: its surface falls from the top (full) to the bottom (empty),
// ripples on the way, and its picture stays in place (texture coordinates = positions).
TEST(PowerUpFillerMeshTest, TheSurfaceFallsAndRipplesOverAStillPicture) {
    Core::MeshAnimation mesh;
    ASSERT_TRUE(mesh.Load(std::string(STONEROW_GAME_DIR) + "/data/anim/powerUpFiller.bin"));
    ASSERT_FALSE(mesh.GetTriangles().empty());
    const auto& tracks = mesh.GetTracks();
    ASSERT_EQ(tracks.size() % 2, 0u);
    const std::size_t columns = tracks.size() / 2;  // the surface row, then the bottom row
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
        float lowest = 1.0f, highest = 0.0f, sum = 0.0f;
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            const glm::vec2 p = tracks[i].PositionAt(t);
            EXPECT_EQ(tracks[i].UvAt(t), p) << i;
            if (i >= columns) {
                EXPECT_EQ(p.y, 1.0f) << "bottom " << i;
                continue;
            }
            lowest = std::min(lowest, p.y);
            highest = std::max(highest, p.y);
            sum += p.y;
        }
        SCOPED_TRACE(t);
        EXPECT_NEAR(sum / static_cast<float>(columns), t, 0.02f);
        if (t == 0.0f || t == 1.0f)
            EXPECT_EQ(highest - lowest, 0.0f);
        else
            EXPECT_GT(highest - lowest, 0.02f);
    }
}

}  // namespace
