// The auto-player plays the whole game from a fresh save folder: the first start (a name typed,
// OK), "Play", the intro cut scene and its dialog, and in the village, between levels, the
// tributes sent, the upgrades built as soon as they can be paid and the quests turned in;
// every level in turn; after the last, the outro, "The End" and the credits. A new start then
// comes back to the village with the game finished. Once per fixed seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/GameDatabase.h"
#include "app/Items.h"
#include "app/QuestsData.h"
#include "app/Setting.h"
#include "app/UserSetting.h"
#include "autoplay/AutoPlayBudget.h"
#include "autoplay/AutoPlayer.h"
#include "autoplay/RoadPacing.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/Random.h"
#include "e2e/GameSession.h"
#include "e2e/VillageRoad.h"
#include "frontend/SplashLayerObject.h"
#include "platform/gpu/Gpu.h"
#include "ui/Button.h"
#include "ui/Layout1D.h"
#include "village/panels/QuestPanel.h"
#include "village/panels/UpgradeButton.h"
#include "village/panels/UpgradesPanel.h"
#include "village/scene/UpgradesBoard.h"
#include "village/scene/VillageScene.h"

namespace {

constexpr glm::ivec2 kMiddle{960, 540};
constexpr glm::ivec2 kNameOk{960, 705};        // the new-player dialog's "OK"
constexpr glm::ivec2 kTributeSign{1276, 878};  // the sign over the cart
constexpr glm::ivec2 kStripBack{900, 1060};    // the upgrades strip's back
constexpr glm::ivec2 kBesideThePopup{200, 950};
constexpr glm::ivec2 kOptionsButton{960, 625};  // on the title
constexpr glm::ivec2 kFullscreenBox{1080, 340};
constexpr glm::ivec2 kOptionsBack{960, 845};
constexpr int kLastLevel = 7;
constexpr int kStripShown = 8;  // the cards the upgrades strip shows at once (village_ui.script)

class AutoPlayRoad : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

bool Settled(E2E::GameSession& game, const char* top) { return game.TopLayer() == top && g_Transitions.empty(); }

// The splash pictures, clicked where they allow it, until `top` is settled.
bool ThroughTheSplash(E2E::AutoPlayer& player, const char* top) {
    E2E::GameSession& game = player.Game();
    player.SetStep("the splash pictures");
    for (int pass = 0; pass < 400; ++pass) {
        if (Settled(game, top)) return true;
        const auto layer = Core::GetLayer("splash_layer");
        const auto splash = layer ? layer->GetChildAs<SplashLayerObject>("splash_object") : nullptr;
        if (game.TopLayer() == "splash_layer" && splash && splash->IsReady() && !splash->IsEnded() &&
            splash->GetEntries()[std::size_t(splash->GetIndex())].skip)
            player.Click(kMiddle);
        else if (!player.Step(100))
            return false;
    }
    return player.Fail(std::string("the splash did not lead to ") + top);
}

// Dialog phrases are clicked on until the dialog has gone.
bool ThroughTheDialogs(E2E::AutoPlayer& player) {
    E2E::GameSession& game = player.Game();
    for (int pass = 0; pass < 600 && game.TopLayer() == "dialogs_layer"; ++pass) {
        player.SetStep("a dialog");
        player.Click(E2E::kDialogSkipButton);
        if (!player.Step(300)) return false;
    }
    return game.TopLayer() != "dialogs_layer" || player.Fail("a dialog would not close");
}

std::shared_ptr<Core::CLayer> VillageUi() { return Core::GetLayer("village_ui"); }

glm::ivec2 CentreOf(Core::CNode& node) {
    const Core::BoundsRect r = node.GetBounds();
    return {int((r.minX + r.maxX) / 2.0f), int((r.minY + r.maxY) / 2.0f)};
}

// The last tribute sent, the outro has begun (or its credits roll).
bool TheEndHasBegun() { return g_CurrentGroup == "cut_group" || g_CurrentGroup == "credits_group"; }

// Tribute popups answered so far (the village opens one by itself after every level).
int g_TributePopupsAnswered = 0;

// Waits for the village with nothing over it for two seconds (a new-upgrade message comes a
// moment after a dialog has gone), answering what comes first (dialogs, the new-upgrade
// message, a tribute popup); true as well once the end has begun.
bool BackInTheVillage(E2E::AutoPlayer& player) {
    E2E::GameSession& game = player.Game();
    int quietPasses = 0;
    for (int pass = 0; pass < 600; ++pass) {
        if (TheEndHasBegun()) return true;
        const std::string top = game.TopLayer();
        if (E2E::GroupSettled("village") && top == "village_ui") {
            if (++quietPasses > 10) return true;
            if (!player.Step(200)) return false;
            continue;
        }
        quietPasses = 0;
        if (top == "dialogs_layer" && g_Transitions.empty()) {
            if (!ThroughTheDialogs(player)) return false;
        } else if (top == "village_new_upgrade_layer" && g_Transitions.empty()) {
            player.SetStep("the new-upgrade message");
            const glm::ivec2 ok = E2E::AutoPlayer::NodeCentre(top, "NewUpgradeOk");
            player.Click(ok.x >= 0 ? ok : glm::ivec2(960, 692));
            if (!player.Step(300)) return false;
        } else if (top == "village_tribute" && g_Transitions.empty()) {
            // Opened by a story dialog's end or by a level won: sent when it can be, else closed.
            const glm::ivec2 send = E2E::AutoPlayer::NodeCentre(top, "SendBtn");
            player.SetStep("the tribute after a dialog or a level");
            ++g_TributePopupsAnswered;
            // With a shots folder: the popup as the village opened it (what is due, what the
            // last tribute will ask).
            player.Shoot("tribute_popup_" + std::to_string(g_TributePopupsAnswered) + ".png");
            player.Click(send.x >= 0 ? send : kBesideThePopup);
            if (!player.Step(500)) return false;
        } else if (!player.Step(200)) {
            return false;
        }
    }
    return player.Fail("the village did not come back (top layer " + game.TopLayer() + ")");
}

road::Price Held() {
    const std::vector<int32_t>& r = g_Setting().User().Resources;
    return {r[0], r[1], r[2]};
}

// What a tribute asks in gold, wood and rock (runes and items aside).
road::Price ResourcePrice(const std::vector<std::pair<std::string, int>>& required) {
    road::Price p{};
    for (const auto& [item, count] : required)
        for (const auto& [kind, name] : {std::pair{0, "RP_gold"}, {1, "RP_wood"}, {2, "RP_stone"}})
            if (item.find(name) != std::string::npos) p[size_t(kind)] += count;
    return p;
}

// The tribute asks for something besides gold, wood and rock (a chronicle rune, the village
// rebuilt) that the player lacks.
bool TributeHeldBack(int index) {
    const TributeRecord* t = g_GameDatabase().FindTribute(index);
    if (t == nullptr) return true;
    return std::any_of(t->RequiredItems.begin(), t->RequiredItems.end(), [](const TributeRequiredItem& r) {
        return road::Total(ResourcePrice({{r.ItemId, 1}})) == 0 && !HasRequiredItem(r);
    });
}

road::Price TributePrice(int index) {
    std::vector<std::pair<std::string, int>> required;
    if (const TributeRecord* t = g_GameDatabase().FindTribute(index))
        for (const TributeRequiredItem& r : t->RequiredItems) required.emplace_back(r.ItemId, r.Count);
    return ResourcePrice(required);
}

// A visit as it goes: the profile's tributes and upgrades as last seen, so that what the
// player's clicks sent or built is noted whichever popup took them.
struct VisitLog {
    road::Visit visit;
    int tributes = 0;
    bool complete = false;
    std::vector<int16_t> upgrades;

    void Start(int number) {
        visit = road::Visit{};
        visit.number = number;
        visit.arrived = Held();
        See();
    }
    void See() {
        const UserSetting& u = g_Setting().User();
        tributes = u.TributesCount;
        complete = u.GameComplete;
        upgrades = u.Lists.count(IdList::Upgrades) ? u.Lists.at(IdList::Upgrades) : std::vector<int16_t>{};
    }
    // Notes the tributes sent and the upgrades built since it last looked.
    void Note() {
        const UserSetting& u = g_Setting().User();
        for (int i = tributes; i < u.TributesCount; ++i)
            visit.bought.push_back({"tribute-" + std::to_string(i), TributePrice(i)});
        if (u.GameComplete && !complete)
            visit.bought.push_back({"tribute-" + std::to_string(u.TributesCount), TributePrice(u.TributesCount)});
        for (const UpgradeRecord& r : g_GameDatabase().Upgrades)
            if (u.ListEntry(IdList::Upgrades, r.Index, -1) == 1 &&
                (size_t(r.Index) >= upgrades.size() || upgrades[size_t(r.Index)] != 1))
                visit.bought.push_back({r.Name, {r.Costs[0], r.Costs[1], r.Costs[2]}});
        See();
    }
    // Leaving: what stays on offer (upgrades unlocked and not built, the next tribute, and the
    // last tribute, which the tribute popup tells from the first visit on).
    void Leave() {
        Note();
        const UserSetting& u = g_Setting().User();
        for (const UpgradeRecord& r : g_GameDatabase().Upgrades)
            if (u.ListEntry(IdList::Upgrades, r.Index, -1) == 0)
                visit.wanting.push_back({r.Name, {r.Costs[0], r.Costs[1], r.Costs[2]}});
        const auto tribute = [](int i) {
            return road::Purchase{"tribute-" + std::to_string(i), TributePrice(i), TributeHeldBack(i)};
        };
        const int last = int(g_GameDatabase().Tributes.size()) - 1;
        if (!u.GameComplete) visit.wanting.push_back(tribute(u.TributesCount));
        if (!u.GameComplete && u.TributesCount != last) visit.wanting.push_back(tribute(last));
        visit.left = Held();
        visit.runes = u.ChronicleRunes;
    }
};

// Everything the current tribute asks for is held (read without touching the tip's counter).
bool TributeReady() {
    const UserSetting& u = g_Setting().User();
    const TributeRecord* t = g_GameDatabase().FindTribute(u.TributesCount);
    if (u.GameComplete || t == nullptr) return false;
    return std::all_of(t->RequiredItems.begin(), t->RequiredItems.end(),
                       [](const TributeRequiredItem& r) { return HasRequiredItem(r); });
}

// The cheapest card of the upgrades strip, on offer (unlocked, not built) and paid for by
// what is held, or none. Cards outside the strip's window count too: the arrows bring them in.
std::shared_ptr<CUpgradeButton> CheapestAffordableCard(Core::CLayout1D& list) {
    std::shared_ptr<CUpgradeButton> card;
    int cheapest = 0;
    for (const auto& element : list.GetElements()) {
        auto c = std::dynamic_pointer_cast<CUpgradeButton>(element.node);
        const UpgradeRecord* r = c ? FindUpgradeRecord(c->GetUpgradeName()) : nullptr;
        if (!r || g_Setting().User().ListEntry(IdList::Upgrades, r->Index, -1) != 0 || !c->CanAfford() ||
            !c->GetBuyButton())
            continue;
        const int price = r->Costs[0] + r->Costs[1] + r->Costs[2];
        if (!card || price < cheapest) card = c, cheapest = price;
    }
    return card;
}

// In the village: quests turned in, the tributes sent while they can be, and upgrades built,
// the cheapest first, while they can be paid. The last tribute sent, the end begins: the chores
// stop there. `log` notes the visit.
bool VillageChores(E2E::AutoPlayer& player, VisitLog& log) {
    const int popupsBefore = g_TributePopupsAnswered;
    if (!BackInTheVillage(player)) return false;
    if (TheEndHasBegun()) return true;
    // After a level the village tells the next tribute by itself: its popup comes once the
    // village has been the screen for a moment.
    if (log.visit.number >= 2 && g_TributePopupsAnswered == popupsBefore) {
        if (!player.WaitFor([] { return E2E::GroupSettled("village_dialogs_tribute"); }, 15.0f,
                            "the tribute popup the village opens after a level"))
            return false;
        if (!BackInTheVillage(player)) return false;
        if (TheEndHasBegun()) return true;
    }
    // Quests: a complete one is turned in by its tab.
    for (int round = 0; round < 5; ++round) {
        auto container = VillageUi()->GetChild("QuestsContainer");
        std::shared_ptr<CQuestPanel> complete;
        for (const auto& child : container ? container->GetChildren() : std::vector<std::shared_ptr<Core::CNode>>{})
            if (auto panel = std::dynamic_pointer_cast<CQuestPanel>(child); panel && panel->IsComplete())
                complete = panel;
        if (!complete || !complete->GetChild("tab")) break;
        player.SetStep("turning in quest " + std::to_string(complete->GetQuestId()));
        log.Note();
        const QuestRecord quest = g_Setting().GetQuestsData()->FindQuest(complete->GetQuestId());
        player.Click(CentreOf(*complete->GetChild("tab")));
        // The quest's ending may tell its story first, and other popups may come meanwhile:
        // they are answered.
        for (int pass = 0; pass < 100 && complete->GetParent() != nullptr && !TheEndHasBegun(); ++pass) {
            if (player.Game().TopLayer() != "village_ui" && g_Transitions.empty()) {
                if (!BackInTheVillage(player)) return false;
            } else if (!player.Step(100)) {
                return false;
            }
        }
        // A popup that came with the click took it: the tab is clicked again.
        if (complete->GetParent() != nullptr && !TheEndHasBegun() && round == 4)
            return player.Fail("the quest's reward did not come");
        if (complete->GetParent() == nullptr) {
            log.visit.questGold += quest.Reward;
            std::vector<std::pair<std::string, int>> taken;
            for (const QuestRequiredItem& r : quest.RequiredItems) taken.emplace_back(r.ItemId, r.Count);
            if (road::Total(ResourcePrice(taken)) > 0)
                log.visit.bought.push_back({"quest-" + std::to_string(quest.QuestId), ResourcePrice(taken)});
        }
        log.Note();
        if (!BackInTheVillage(player)) return false;
        if (TheEndHasBegun()) return true;
    }
    // Tributes first, each sent when everything it asks for is held (what they unlock comes
    // only after the next level), then the cheapest upgrade that can be paid; again until
    // neither can be had.
    int missedClicks = 0;
    for (int round = 0; round < 90; ++round) {
        const int tributesBefore = g_Setting().User().TributesCount;
        if (TributeReady()) {
            player.SetStep("the tribute sign");
            player.Click(kTributeSign);
            if (!player.WaitFor([] { return E2E::GroupSettled("village_dialogs_tribute"); }, 4.0f, "the tribute popup"))
                return false;
            const glm::ivec2 send = E2E::AutoPlayer::NodeCentre("village_tribute", "SendBtn");
            player.SetStep(send.x >= 0 ? "sending the tribute" : "closing the tribute");
            player.Click(send.x >= 0 ? send : kBesideThePopup);
            if (!BackInTheVillage(player)) return false;
            log.Note();
            if (TheEndHasBegun()) return true;
            if (g_Setting().User().TributesCount == tributesBefore)
                return player.Fail("the tribute was ready but the popup did not send it");
            continue;
        }
        auto strip = VillageUi()->GetChildAs<CUpgradesPanel>("upgradesPanel");
        auto list = strip ? strip->GetChildAs<Core::CLayout1D>("upgradesPanelList") : nullptr;
        if (!list) break;
        player.SetStep("the upgrades strip");
        player.MoveTo(kStripBack);
        if (!player.Step(800)) return false;
        std::shared_ptr<CUpgradeButton> card = CheapestAffordableCard(*list);
        if (!card) break;
        // Cards beyond the strip's window are brought into it with its arrows.
        const auto& elements = list->GetElements();
        const int index =
            int(std::find_if(elements.begin(), elements.end(), [&](const auto& e) { return e.node == card; }) -
                elements.begin());
        for (int i = 0; i < 40; ++i) {
            const int first = list->GetFirstElementId();
            if (index >= first && index < first + kStripShown) break;
            player.SetStep("scrolling the strip to " + card->GetUpgradeName());
            player.Click(E2E::AutoPlayer::NodeCentre("village_ui", index < first ? "StripLeft" : "StripRight"));
            if (!player.Step(300)) return false;
        }
        player.SetStep("building " + card->GetUpgradeName());
        if (auto picture = card->GetChild(card->GetUpgradeName())) player.MoveTo(CentreOf(*picture));
        if (!player.Step(500)) return false;
        player.Click(CentreOf(*card->GetBuyButton()));
        if (!BackInTheVillage(player)) return false;
        log.Note();
        if (TheEndHasBegun()) return true;
        const UpgradeRecord* built = FindUpgradeRecord(card->GetUpgradeName());
        if (built && g_Setting().User().ListEntry(IdList::Upgrades, built->Index, -1) != 1 && ++missedClicks >= 3)
            return player.Fail("\"Build\" on " + card->GetUpgradeName() + " did not build it");
    }
    player.MoveTo(kMiddle);
    return player.Step(500);
}

void PlayTheWholeGame(unsigned fallbackSeed, const std::string& name) {
    const unsigned seed = E2E::AutoPlaySeed(fallbackSeed);
    const std::string out = E2E::AutoPlayOutputFolder(name);
    const std::string saveDir = out + "/save";
    std::filesystem::remove_all(saveDir);
    std::filesystem::create_directories(saveDir);
    {
        E2E::GameSession game(STONEROW_GAME_DIR, saveDir);
        E2E::AutoPlayer player(game, seed, out);
        player.CaptureLog();
        ASSERT_TRUE(game.Start());
        Core::SeedRand(seed);
        ASSERT_TRUE(g_Setting().IsNoUser());
        // The first start: the name, one letter a pass, and OK.
        ASSERT_TRUE(ThroughTheSplash(player, "newuser_layer")) << player.Failure();
        player.SetStep("typing the name");
        for (const char* letter : {"R", "o", "w", "a", "n"}) {
            game.TypeText(letter);
            ASSERT_TRUE(player.Step(50));
        }
        player.Click(kNameOk);
        ASSERT_TRUE(player.WaitFor([&] { return Settled(game, "mainmenu_layer"); }, 5.0f, "the menu after the name"))
            << player.Failure();
        EXPECT_EQ(g_Setting().CurrentUserName, L"Rowan");
        // A new player plays in fullscreen; this one turns it off on the options screen, so
        // that the window keeps the harness's size.
        if (g_Setting().User().FullScreen) {
            player.SetStep("the options: fullscreen off");
            player.Click(kOptionsButton);
            ASSERT_TRUE(player.WaitFor([&] { return Settled(game, "options_layer"); }, 5.0f, "the options screen"))
                << player.Failure();
            player.Click(kFullscreenBox);
            ASSERT_TRUE(player.Step(500));
            // The window changes its mode meanwhile; "Back" is pressed until the menu is back.
            for (int i = 0; i < 10 && !Settled(game, "mainmenu_layer"); ++i) {
                if (game.TopLayer() == "options_layer" && g_Transitions.empty()) player.Click(kOptionsBack);
                ASSERT_TRUE(player.Step(1000)) << player.Failure();
            }
            ASSERT_TRUE(Settled(game, "mainmenu_layer")) << "Back did not lead from the options to the menu";
            ASSERT_FALSE(g_Setting().User().FullScreen) << "the fullscreen box did not take the click";
        }

        // On the plain drawing path, at fixed moments (the title here, the village as each
        // visit leaves it), the screen shows what the software path draws of it.
        ASSERT_TRUE(player.SameOnBothPaths("title")) << player.Failure();

        // "Play": the intro cut scene runs to its end, its dialog is clicked through.
        player.SetStep("Play");
        player.Click(E2E::kTitlePlayButton);
        ASSERT_TRUE(player.WaitFor([] { return E2E::GroupSettled("cut_group"); }, 6.0f, "the intro cut scene"))
            << player.Failure();
        player.SetStep("the intro cut scene");
        ASSERT_TRUE(player.WaitFor([] { return g_CurrentGroup != "cut_group"; }, 240.0f, "the intro cut scene's end"))
            << player.Failure();

        // Every visit noted on leaving it (visits.txt, a line each, written as the road goes).
        std::vector<road::Visit> visits;
        VisitLog log;
        std::map<std::string, int> puzzlesBefore;
        std::array<int, 3> paidBefore{};
        std::filesystem::remove(out + "/visits.txt");
        auto visit = [&](int number) {
            log.Start(number);
            for (const auto& [kind, count] : player.PuzzlesSolved())
                if (count > puzzlesBefore[kind]) log.visit.puzzles[kind] = count - puzzlesBefore[kind];
            puzzlesBefore = player.PuzzlesSolved();
            for (size_t k = 0; k < 3; ++k) log.visit.obstacles[k] = player.ResourcesPaid()[k] - paidBefore[k];
            paidBefore = player.ResourcesPaid();
            const bool done = VillageChores(player, log);
            // With a shots folder: the village as the visit leaves it, what was built standing.
            if (done && number <= kLastLevel) player.Shoot("village_visit_" + std::to_string(number) + ".png");
            if (done && number <= kLastLevel && !player.SameOnBothPaths("village_visit_" + std::to_string(number)))
                return false;
            log.Leave();
            visits.push_back(log.visit);
            std::ofstream(out + "/visits.txt", std::ios::app) << road::Format(log.visit) << "\n";
            return done;
        };
        for (int level = 1; level <= kLastLevel && !player.Failed(); ++level) {
            player.SetLevel(level);
            ASSERT_TRUE(visit(level)) << player.Failure();
            ASSERT_EQ(g_Setting().User().CurrentLevel, level)
                << "the village sends the player to level " << g_Setting().User().CurrentLevel;
            // Each level plays from a seed of its own: the passes before it (dialogs whose
            // voices end on the audio device's clock) do not change how it goes.
            player.SeedLevel(seed * 1000u + unsigned(level));
            player.SetStep("To the quarry");
            player.Click(E2E::kToQuarryButton);
            ASSERT_TRUE(player.PlayLevel(level, E2E::SwapBudget(level))) << player.Failure();
            // The first full button shows the power-up column's tip in level 1 (the bomb's
            // instant charge fills it).
            if (level == 1) {
                EXPECT_TRUE(g_Setting().IsTutorialShowed("Tutorial_26")) << "no power-up filled in level 1";
            }
        }
        // Each power-up filled and was fired in the level where it was first usable: level 1's
        // bomb, and every later one in its own level or the one after its shrine was built.
        ASSERT_FALSE(player.Figures().empty());
        const std::vector<E2E::UnlockedPowerUp>& first = player.Figures().front().unlocked;
        EXPECT_TRUE(first.size() == 1 && first.front().type == 1) << "level 1 did not unlock the bomb alone";
        int unlocked = 0;
        for (const E2E::LevelFigures& f : player.Figures()) unlocked += int(f.unlocked.size());
        EXPECT_EQ(unlocked, 7) << "the road did not unlock the seven power-ups";
        for (const std::string& unused : player.UnusedUnlockedPowerUps()) ADD_FAILURE() << unused;
        // Every kind of puzzle stood in the way somewhere on the road and was solved there.
        const std::map<std::string, int>& solved = player.PuzzlesSolved();
        for (const char* kind : {"MGT_Glyphs", "MGT_Lockpicking", "MGT_Castle", "MGT_LightCave", "MGT_MoveWater",
                                 "MGT_RaftBuilder", "MGT_BridgeBuilder"})
            EXPECT_TRUE(solved.count(kind) == 1) << "the road solved no puzzle " << kind << " on the board";
        // The end: the village once more (the last tribute), the outro, "The End", the credits.
        player.SetLevel(kLastLevel + 1);
        ASSERT_TRUE(visit(kLastLevel + 1)) << player.Failure();
        // The road's pacing: something bought or sent at every visit, something on offer until
        // the end, no visit after level 1 left with more beyond the dearest thing on offer than
        // a level gathers on average, 80 % of the gathering spent, every upgrade built and the
        // last tribute sent by the end. Beside the visits, pacing.txt lists those figures and
        // what each resource left holds beyond what the cheapest things on offer ask of it
        // (docs/gameplay.md, "The road").
        int built = 0;
        for (const UpgradeRecord& r : g_GameDatabase().Upgrades)
            built += g_Setting().User().ListEntry(IdList::Upgrades, r.Index, -1) == 1;
        const int upgrades = int(g_GameDatabase().Upgrades.size());
        std::ofstream pacing(out + "/pacing.txt");
        for (const std::string& line : road::PacingLines(visits)) pacing << line << "\n";
        for (const road::Visit& v : visits)
            for (const std::string& line : road::SurplusLines(v)) pacing << line << "\n";
        for (const std::string& problem : road::PacingProblems(visits, built, upgrades)) ADD_FAILURE() << problem;
        ASSERT_TRUE(player.WaitFor([] { return g_CurrentGroup == "cut_group"; }, 20.0f, "the outro cut scene"))
            << player.Failure();
        player.SetStep("the outro");
        ASSERT_TRUE(
            player.WaitFor([] { return g_CurrentGroup == "credits_group"; }, 300.0f, "the credits after the outro"))
            << player.Failure();
        player.SetStep("the credits");
        ASSERT_TRUE(player.WaitFor([] { return g_CurrentGroup != "credits_group"; }, 300.0f, "the credits' end"))
            << player.Failure();
        EXPECT_TRUE(player.MissingFileLines().empty());
        // The title, every village visit before a level, every level's board at rest after its
        // opening, and an obstacle card open over a board.
        if (Gpu::GetDrawPath() == Gpu::DrawPath::Plain) {
            const std::vector<std::string>& moments = player.PathMoments();
            auto compared = [&](const std::string& moment) {
                return std::find(moments.begin(), moments.end(), moment) != moments.end();
            };
            EXPECT_TRUE(compared("title"));
            for (int level = 1; level <= kLastLevel; ++level) {
                EXPECT_TRUE(compared("village_visit_" + std::to_string(level))) << level;
                EXPECT_TRUE(compared("board_level_" + std::to_string(level))) << level;
            }
            EXPECT_TRUE(std::any_of(moments.begin(), moments.end(),
                                    [](const std::string& moment) { return moment.starts_with("card_level_"); }));
            // What the comparisons cost the road, beside its figures.
            std::ofstream(out + "/paths.txt") << "# moments compared on both drawing paths, seconds they took\n"
                                              << player.PathsCompared() << " " << player.PathsSeconds() << "\n";
        }
        game.Shutdown();
    }
}

// A new start on the save folder the road left: the player is remembered and the village shows
// the game finished. In a process of its own, as a person starts the game anew.
void ANewStartAfterTheEnd(unsigned fallbackSeed, const std::string& name) {
    const unsigned seed = E2E::AutoPlaySeed(fallbackSeed);
    const std::string saveDir = E2E::AutoPlayOutputFolder(name) + "/save";
    E2E::GameSession game(STONEROW_GAME_DIR, saveDir);
    E2E::AutoPlayer player(game, seed, E2E::AutoPlayOutputFolder(name + "/restart"));
    player.CaptureLog();
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(ThroughTheSplash(player, "mainmenu_layer")) << player.Failure();
    EXPECT_EQ(g_Setting().CurrentUserName, L"Rowan");
    player.SetStep("Play after the end");
    player.Click(E2E::kTitlePlayButton);
    ASSERT_TRUE(BackInTheVillage(player)) << player.Failure();
    EXPECT_GT(g_Setting().User().CurrentLevel, kLastLevel);
    // With a shots folder: the village a few seconds on, its villagers out.
    if (player.Shooting() && player.Step(3000)) player.Shoot("village_rebuilt.png");
    // The village stands rebuilt, as the outro shows it: every upgrade's look is up.
    const std::shared_ptr<Core::CNode> scene = get_scene();
    ASSERT_NE(scene, nullptr);
    for (const UpgradeRecord& r : g_GameDatabase().Upgrades) {
        int looks = 0;
        for (const auto& node : scene->GetChildren())
            if (node->GetName().starts_with("Upgrade_" + r.Name)) {
                ++looks;
                EXPECT_GT(node->GetOpacity(), 0.9f) << node->GetName() << " is not shown after the end";
            }
        EXPECT_GT(looks, 0) << r.Name << " has no look in the village";
    }
    EXPECT_TRUE(player.MissingFileLines().empty());
    game.Shutdown();
}

void TheRoad(unsigned fallbackSeed) {
    const std::string name = "road_seed_" + std::to_string(E2E::AutoPlaySeed(fallbackSeed));
    E2E_RUN_ISOLATED([&] { PlayTheWholeGame(fallbackSeed, name); });
    if (::testing::Test::HasFailure()) return;
    E2E_RUN_ISOLATED([&] { ANewStartAfterTheEnd(fallbackSeed, name); });
}

TEST_F(AutoPlayRoad, FirstSeedPlaysToTheCredits) { TheRoad(1u); }

TEST_F(AutoPlayRoad, SecondSeedPlaysToTheCredits) { TheRoad(2u); }

}  // namespace
