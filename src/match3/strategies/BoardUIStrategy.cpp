/*
 * Stages a level's opening on the board as a chain of timed actions and answers a few board events
 * during play. Init hides the scene, the second Update queues the entry steps, and from there
 * control passes from StartLevel to ShowIntro, then FinishIntro, then AfterIntro, which hands the
 * board to the player or to a tutorial layer. The caption pointer and two flags link these steps,
 * so a press on the board can cut the caption's wait short and the intro's body runs once.
 * OnMatch, UnlockPowerUp and ShowNoMoreMoves stand outside that chain.
 */
#include "match3/strategies/BoardUIStrategy.h"

#include <algorithm>
#include <string>

#include "app/AtlasParts.h"
#include "app/Constants.h"
#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/Atlas.h"
#include "core/Interpolation.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/Message.h"
#include "core/Node.h"
#include "core/ObjectTemplates.h"
#include "core/Random.h"
#include "core/StringUtils.h"
#include "core/Tween.h"
#include "match3/board/BoardValueType.h"
#include "match3/board/Cell.h"
#include "match3/board/CellActions.h"
#include "match3/board/GameField.h"
#include "match3/board/Match3Lookups.h"
#include "match3/board/MatchBoard.h"
#include "match3/panels/MatchPanels.h"
#include "match3/panels/ResourcesPanel.h"
#include "media/Emitter.h"
#include "media/GameSound.h"
#include "media/SoundNames.h"
#include "media/TextDatabase.h"
#include "ui/Control.h"
#include "ui/Text.h"
#include "ui/ToolTip.h"

namespace Match {
namespace {

constexpr float kCaptionIn = 0.5f;
constexpr float kDealAfter = 2.0f;
// Shared by two captions: the intro's in FinishIntro and the one ShowNoMoreMoves puts up.
constexpr float kCaptionOut = 0.4f;
constexpr float kCaptionDrop = -400.0f;
constexpr float kIntroSlideX = 1000.0f;
constexpr float kBackgroundStep = 0.5f;
constexpr float kSettleSequences = 10.0f;
constexpr float kNoGoalDrop = 60.0f;
// Charges below zero are states, not amounts. UnlockPowerUp tells this one from kUnlockedCharge
// and treats zero and up as a charge that can be filled.
constexpr int kBoardUIStrategyLockedCharge = -1;
constexpr int kUnlockedCharge = -2;
constexpr int kFullCharge = 1000;
constexpr int kModeSelectorFromLevel = 3;
constexpr int kGlowCursorLevel = 5;
constexpr const char* kBoardUIStrategyMatchGroup = "match3";
constexpr const char* kModeSelector = "ModeSelector";
constexpr const char* kGlowCursorTutorial = "GlowCursorTutorial";
constexpr const char* kMusic = Sounds::kRoadPlaylist;

int CurrentLevel() { return g_Setting().User().GetCurrentLevel(); }

void BoardUIStrategyPostToLayer(const char* name, const std::string& command, const std::string& text) {
    if (auto layer = Core::GetLayer(name)) layer->PostMessage(Message(command, text));
}

// Null when there is no mini-map or it is not a node, so callers test the result first.
std::shared_ptr<Core::CNode> MiniMapNode() { return std::dynamic_pointer_cast<Core::CNode>(GetMiniMap()); }

// A null control gives a null label, so callers can look up a label on a template that failed to
// load and need only one test.
std::shared_ptr<Core::CText> TextChild(Core::CControl* control, const std::string& name) {
    return control ? control->GetChildAs<Core::CText>(name) : nullptr;
}

// The back node must exist, as it is used unchecked; the background child may be missing, and
// callers test for that.
std::shared_ptr<Core::CNode> Background(CMatchBoard& board) { return board.GetBackNode()->GetChild("background"); }

std::wstring LevelName() { return FormatWString(Core::GetTextById(L"UI.LevelName"), CurrentLevel()); }

// The atlas part as the node's picture; false when the atlas or the part is missing.
bool ShowAtlasPart(Core::CNode& node, const std::string& part) {
    Atlas* atlas = get_atlas(kGameResourcesAtlasPath);
    const TexturePart* found = Core::NeedPart(atlas, kGameResourcesAtlasPath, part);
    // The quad is built into geometry the node already has, so a node without any also gives
    // false.
    if (!found || !node.GetGeometry()) return false;
    Core::BuildQuadFromTexturePart(node.GetGeometry(), *found);
    return true;
}

}  // namespace

// ---- start ----------------------------------------------------------------------------------

void CBoardUIStrategy::Init(CMatchBoard& board, const std::shared_ptr<TiledMap>&) {
    if (auto inventory = GetInventoryPanel()) inventory->ResetSlots();
    if (auto sequences = GetSequencesPanel()) {
        sequences->CreateSequences(true);
        // Two long steps let the new slots settle before they are seen.
        if (auto control = std::dynamic_pointer_cast<Core::CControl>(sequences)) {
            control->Update(kSettleSequences);
            control->Update(kSettleSequences);
        }
    }
    auto miniMap = MiniMapNode();
    if (miniMap) {
        // ShowIntro attaches one of these two tips, depending on whether the level has a goal.
        // Both names are tried here so that a tip left from an earlier level does not stay under
        // the new one.
        for (const char* tip : {"MinimapTip", "MinimapTipSmall"})
            if (auto old = miniMap->GetChild(tip)) miniMap->RemoveChild(old);
    }
    // Stays at zero until FadeInBoard, which the entry animation runs 0.75 s after it starts.
    board.SetAlpha(0.0f);
    if (auto background = Background(board)) background->SetOpacity(0.0f);
    BoardUIStrategyPostToLayer(kMatch3UiLayerName, "HideUI", "");
    if (auto label = TextChild(dynamic_cast<Core::CControl*>(miniMap.get()), "LevelNumber"))
        label->SetText(LevelName());
}

void CBoardUIStrategy::Update(CMatchBoard& board, const float& dt) {
    UpdateActions(dt);
    // The counter stops at 2, so the entry animation starts exactly once. The worker is stepped
    // before this test, so actions queued by the entry animation get their first step in the
    // following Update.
    if (m_UpdateCount >= 2) return;
    if (++m_UpdateCount == 2) StartEntryAnimation(board);
}

void CBoardUIStrategy::StartEntryAnimation(CMatchBoard& board) {
    board.SetState(GBS_LevelIntro);
    const CellWindow& view = board.GetViewWindow();
    // Both ends of the view window are inclusive. Chips outside it are left as they are, since
    // only visible ones take part in the drop.
    for (int y = view.y0; y <= view.y1; ++y) {
        for (int x = view.x0; x <= view.x1; ++x) {
            Cell* cell = GetGridCell(x, y);
            // Locked, disabled and empty cells have no chip to drop in. The others turn
            // transparent now and are brought back by their own delayed action, so a cell skipped
            // here must not have its alpha cleared.
            if (!cell || cell->locked || !cell->enabled || !cell->HasChip()) continue;
            cell->chipAlpha = 0.0f;
            cell->updateChipTransform();
            AddParallelAction(DoWait(kEntryChipsAt))->AddNext(MakeNewCellAction(board, cell->chipType, cell));
        }
    }
    AddParallelAction(DoWait(kEntryChipsAt))->AddNext(DoExecute([this] { PlaySoundByName(Sounds::kSwipe); }));

    AddParallelAction(DoWait(kBackgroundStep))->AddNext(DoExecute([this] { PlaySoundByName(Sounds::kZoom); }));
    // The background fills the layout, then shrinks and slides back into its place.
    if (auto background = Background(board)) {
        const Core::BoundsRect bounds = background->GetBounds();
        const float w = bounds.maxX - bounds.minX, h = bounds.maxY - bounds.minY;
        const glm::vec2 place = background->GetPosition();
        // Scale that stretches the picture to 1920 by 1080: one of 960 by 540 gets (2, 2). An
        // empty bounding box falls back to 1, which avoids a division by zero.
        const glm::vec2 fill = w > 0.0f && h > 0.0f ? glm::vec2(1920.0f / w, 1080.0f / h) : glm::vec2(1.0f);
        background->SetPosition({0.0f, 0.0f});
        background->SetScale(fill);
        // The picture fades in for 0.5 s, then shrinks for 0.5 s. The move below waits the same
        // 0.5 s first, so shrinking and sliding run side by side and both end 1 s after the start.
        AddParallelAction(DoOpacity(background, kBackgroundStep, DoLine(0.0f, 1.0f), false))
            ->AddNext(DoScale(background, kBackgroundStep, DoLineVec(fill, glm::vec2(1.0f)), true));
        AddParallelAction(DoWait(kBackgroundStep))
            ->AddNext(DoMove(background, kBackgroundStep, DoLineVec(glm::vec2(0.0f), place), true));
    }
    // The queued steps hold the board by plain pointer and do not keep it alive, so they must not
    // outlive it.
    CMatchBoard* target = &board;
    AddParallelAction(DoWait(kEntryBoardAt))->AddNext(DoExecute([this, target] { FadeInBoard(*target); }));
    AddParallelAction(DoWait(kEntryStartAt))->AddNext(DoExecute([this, target] { StartLevel(*target); }));
}

void CBoardUIStrategy::FadeInBoard(CMatchBoard& board) { board.FadeIn(); }

void CBoardUIStrategy::StartLevel(CMatchBoard& board) {
    const int level = CurrentLevel();
    auto selector = Core::GetLayer(kModeSelector);
    // The selector needs level 3 or higher, the profile's option and the layer itself. If one of
    // them is missing, the code falls through to the intro at the end, so the level still starts.
    if (level >= kModeSelectorFromLevel && g_Setting().User().GetShowModeSelector() && selector) {
        make_transition(kBoardUIStrategyMatchGroup, kModeSelector, false, false);
        selector->SetPositionCenter({0.0f, 0.0f});
        // One index, 0 to 2, picks both the icon shown and the resource stored in the game field,
        // so the offer on screen matches the reward recorded for the level.
        const int r = Core::Rand() % 3;
        if (auto icon = selector->GetChild("icon"))
            ShowAtlasPart(*icon, Parts::GameResources::kResourceIcons[static_cast<size_t>(r)]);
        const int amount = RollResourceReward();
        GameField& field = GetGameField();
        field.levelRewardResource = r;
        field.levelRewardAmount = amount;
        if (auto count = selector->GetChildAs<Core::CText>("count")) count->SetText(ToWString(amount, -1));
        // The intro waits for the selector's BVT_StartLevelIntroAnim.
        return;
    }
    CMatchBoard* target = &board;
    // Queued on the worker, the same way OnBoardValue starts the intro after the selector.
    AddParallelAction(DoExecute([this, target] { ShowIntro(*target); }));
}

void CBoardUIStrategy::DrawStatesAhead(CMatchBoard&, bool inPicture) {
    if (inPicture) return;
    // A temporary caption, kept apart from m_StartCaption and dropped at the end of the block. The
    // intro later builds its own.
    if (auto caption = CreateXmlAnim("StartLevelText")) {
        if (auto label = TextChild(caption.get(), "level_text")) label->SetText(LevelName());
        if (auto label = TextChild(caption.get(), "bonusgoal_text")) label->SetText(L"1");
        caption->Update(0.0f);
        DrawAtRestAndFading(*caption);
    }
    CResourcesPanel::DrawRibbonStatesAhead();
}

void CBoardUIStrategy::ShowIntro(CMatchBoard& board) {
    // Reached from StartLevel and from BVT_StartLevelIntroAnim. The flag is set before any other
    // work and is not cleared here, so a repeated event changes nothing.
    if (m_IntroStarted) return;
    m_IntroStarted = true;
    board.SetSkipFade(true);
    BoardUIStrategyPostToLayer(kMatch3UiLayerName, "ShowUI", "");

    const std::wstring levelName = LevelName();
    const std::wstring& goal = GetGameField().bonusGoalText;
    const std::wstring goalText = FormatWString(Core::GetTextById(L"UI.BonusGoalDescription"), goal);
    m_StartCaption = CreateXmlAnim("StartLevelText");
    if (m_StartCaption) {
        if (auto label = TextChild(m_StartCaption.get(), "level_text")) label->SetText(levelName);
        if (auto label = TextChild(m_StartCaption.get(), "bonusgoal_text")) label->SetText(goalText);
        // With no goal the line and its text are hidden and the level name moves 60 down into the
        // space they leave: a label at y = 10 ends at y = 70.
        if (goal.empty()) {
            if (auto line = m_StartCaption->GetChild("GoalLine")) line->SetVisible(false);
            if (auto label = m_StartCaption->GetChild("bonusgoal_text")) label->SetVisible(false);
            if (auto label = m_StartCaption->GetChild("level_text"))
                label->SetPosition(label->GetPosition() + glm::vec2(0.0f, kNoGoalDrop));
        }
    }
    // The mini-map's tip names the level (and the goal, when there is one).
    if (auto miniMap = MiniMapNode()) {
        auto tip =
            std::dynamic_pointer_cast<Core::CToolTip>(CreateXmlAnim(goal.empty() ? "MinimapTipSmall" : "MinimapTip"));
        if (tip) {
            Core::CControl* panel = tip->GetPanel().get();
            if (auto label = TextChild(panel, "Label")) label->SetText(levelName);
            if (!goal.empty())
                if (auto label = TextChild(panel, "BonusGoal")) label->SetText(goalText);
            miniMap->attach_node(tip);
        }
    }

    g_GameSound().PlaySound(Sounds::kGlowingGemFlyTogether, false);
    // Holds whichever 0.5 s step runs first, the caption's slide or a plain wait. Without the
    // wait, a missing template would leave nothing to start the music and make the intro
    // skippable.
    ActionPtr slide;
    if (m_StartCaption) {
        m_StartCaption->SetOpacity(0.0f);
        board.GetEffectsNode()->attach_node(m_StartCaption);
        AddParallelAction(DoOpacity(m_StartCaption, kIntroSlide, DoLine(0.0f, 1.0f), false));
        slide = AddParallelAction(
            DoMove(m_StartCaption, kIntroSlide, DoLineVec(glm::vec2(kIntroSlideX, 0.0f), glm::vec2(0.0f)), true));
    } else {
        slide = AddParallelAction(DoWait(kIntroSlide));
    }
    slide->AddNext(DoExecute([this] { StartMusic(); }));
    CMatchBoard* target = &board;
    // Counted from the start of the intro, not from the end of the slide: the caption arrives at
    // 0.5 s and rests until 4.5 s, about 4 s in all. A press on the board removes this wait.
    AddParallelAction(DoWait(kIntroShown))->AddNext(DoExecute([this, target] { FinishIntro(*target); }));
}

void CBoardUIStrategy::StartMusic() {
    // Set only once the slide is over. FinishIntro animates from full opacity and position zero,
    // so a skip during the slide would make the caption jump.
    m_IntroSkippable = true;
    g_GameSound().PlayRandomMusic(kMusic);
}

void CBoardUIStrategy::FinishIntro(CMatchBoard& board) {
    // Runs from the timer or from a press. The local copy is captured by the actions below and
    // keeps the caption alive after m_StartCaption is reset at the end of this method.
    std::shared_ptr<Core::CControl> caption = m_StartCaption;
    CMatchBoard* target = &board;
    ActionPtr step;
    if (caption) {
        // The fade takes 0.4 s and the slide 0.5 s, so the caption is already invisible when it
        // stops and is removed.
        AddParallelAction(DoOpacity(caption, kCaptionOut, DoLine(1.0f, 0.0f), false));
        step = AddParallelAction(DoExecute([this] { PlaySoundByName(Sounds::kGlowingGemFlyTogether); }));
        step = step->AddNext(
            DoMove(caption, kIntroSlide, DoLineVec(glm::vec2(0.0f), glm::vec2(-kIntroSlideX, 0.0f)), true));
        step = step->AddNext(DoExecute([target, caption] { target->GetEffectsNode()->RemoveChild(caption); }));
    } else {
        step = AddParallelAction(DoExecute([this] { PlaySoundByName(Sounds::kGlowingGemFlyTogether); }));
        // Takes the place of the slide, so AfterIntro comes after the same delay with or without a
        // caption.
        step = step->AddNext(DoWait(kIntroSlide));
    }
    step->AddNext(DoExecute([this, target] { AfterIntro(*target); }));
    m_StartCaption.reset();
    // Cleared at once, while the caption is still leaving, so further presses cannot start a
    // second ending.
    m_IntroSkippable = false;
    BoardUIStrategyPostToLayer(kTutorialsLayerName, "SetPaused", "false");
}

void CBoardUIStrategy::AfterIntro(CMatchBoard& board) {
    BoardUIStrategyPostToLayer(kTutorialsLayerName, "TryCreate", "");
    // On other levels, or when the layer is absent, this is null and the board goes straight to
    // GBS_Normal. Without that fallback it would stay in GBS_LevelIntro.
    auto tutorial = CurrentLevel() == kGlowCursorLevel ? Core::GetLayer(kGlowCursorTutorial) : nullptr;
    if (!tutorial) {
        board.SetState(GBS_Normal);
        return;
    }
    // The profile's pointer, drawn over its two glows; the layer sets GBS_Normal when done.
    auto pointer = Core::CreateNode();
    ShowAtlasPart(*pointer, Parts::Named(g_Setting().User().GetCustomCursorName()));
    if (pointer->GetGeometry()) pointer->GetGeometry()->set_htt(Core::HTT::None);
    if (auto cursor = tutorial->GetChild("cursor")) {
        // Emptied first so that glows and pointers from an earlier showing do not pile up. The
        // pointer is attached last to stay on top.
        cursor->RemoveAllChildren();
        if (auto sunburst = CEmitter::Create("CursorSunburst")) {
            sunburst->SetLooped(true);
            cursor->attach_node(sunburst);
        }
        if (auto glow = CEmitter::Create("cursor_glow")) cursor->attach_node(glow);
        cursor->attach_node(pointer);
    }
    make_transition(kBoardUIStrategyMatchGroup, kGlowCursorTutorial, false, false);
}

void CBoardUIStrategy::PlaySoundByName(const std::string& name) { g_GameSound().PlaySound(name, false); }

// ---- play -----------------------------------------------------------------------------------

void CBoardUIStrategy::OnMatch(CMatchBoard& board, int kind, glm::ivec2 pos, const CellList& cells) {
    // Matches of another kind, such as those that follow as the board settles, do not count
    // towards the sequences.
    if (kind != RF_Swap || cells.empty()) return;
    // The primary type is that of the cell at pos, or the first cell's when none is there. The
    // secondary is the first type that differs, or -1. With types 4, 4, 4, 2, 2 and pos on a 2,
    // the result is primary 2, secondary 4.
    int primary = cells.front()->chipType;
    for (const Cell* cell : cells)
        if (cell->boardPos == pos) primary = cell->chipType;
    int secondary = -1;
    for (const Cell* cell : cells) {
        if (cell->chipType == primary) continue;
        secondary = cell->chipType;
        break;
    }
    if (auto sequences = GetSequencesPanel()) sequences->OnChipsMatched(board, primary, secondary);
}

void CBoardUIStrategy::OnBoardValue(CMatchBoard& board, int type, int id, float, const glm::ivec2&) {
    switch (type) {
        case BVT_StartLevelIntroAnim: {
            CMatchBoard* target = &board;
            AddParallelAction(DoExecute([this, target] { ShowIntro(*target); }));
            break;
        }
        case BVT_UnlockPowerUp:
            UnlockPowerUp(id);
            break;
        case BVT_NoMoreMoves:
            ShowNoMoreMoves(board);
            break;
        case BVT_BoardMouseDown:
            if (!m_IntroSkippable) break;
            // Drops the pending wait for FinishIntro before calling it directly; otherwise the
            // ending would run a second time when that wait ran out.
            ClearActions();
            FinishIntro(board);
            break;
        default:
            break;
    }
}

void CBoardUIStrategy::UnlockPowerUp(int id) {
    auto& charges = g_Setting().User().Lists[IdList::PowerUpCharges];
    // Scripts send the number: one outside the profile's list names no power-up.
    if (id < 0 || id >= static_cast<int>(charges.size())) return;
    auto& charge = charges[static_cast<std::size_t>(id)];
    // A locked power-up only becomes available and its button is refreshed; it is not filled by
    // the same event. A charge of 350 goes to 1000, while one already at -2 matches neither branch
    // and stays.
    if (charge == kBoardUIStrategyLockedCharge) {
        charge = kUnlockedCharge;
        if (auto panel = GetPowerUpPanel())
            if (auto button = panel->GetButton(id)) button->Refresh();
    } else if (charge >= 0) {
        charge = kFullCharge;
    }
}

void CBoardUIStrategy::ShowNoMoreMoves(CMatchBoard& board) {
    std::shared_ptr<Core::CNode> caption = CreateXmlAnim("NoMoreMove");
    if (caption) {
        board.GetEffectsNode()->attach_node(caption);
        AddParallelAction(DoOpacity(caption, kCaptionIn, DoLine(0.0f, 1.0f), false));
        AddParallelAction(
            DoMove(caption, kCaptionIn, DoLineVec(glm::vec2(0.0f, kCaptionDrop), glm::vec2(0.0f, 0.0f)), true));
    }
    // Each report deals once and removes its own caption.
    CMatchBoard* target = &board;
    // The deal hangs on its own wait, not on the caption, so new chips come even when the template
    // is missing. With a caption, the fade begins after the deal at 2 s and the caption is removed
    // at about 2.4 s.
    ActionPtr step = AddParallelAction(DoWait(kDealAfter));
    step = step->AddNext(DoExecute([target] { target->RegenerateChips(); }));
    if (!caption) return;
    step = step->AddNext(DoOpacity(caption, kCaptionOut, DoLine(1.0f, 0.0f), false));
    step->AddNext(DoExecute([target, caption] { target->GetEffectsNode()->RemoveChild(caption); }));
}

std::shared_ptr<CBoardUIStrategy> MakeBoardUIStrategy() { return std::make_shared<CBoardUIStrategy>(); }

}  // namespace Match
