/*
 * Runs one level's board from frame to frame: it turns hover, selection and swaps into actions,
 * settles the cells through the match rule, and passes matches and board values to the strategies.
 * TrySwap queues a swap action. A pending refresh, or a cell action still in flight, then makes
 * Update call ResolveRefresh, which reports new matches through OnMatch or ends the move once
 * nothing matches and nothing moves. The pause gates both halves of Update as well as the player's
 * input, and SetState sets it along with the fades. Cells live in a program-wide table and are
 * held here as raw pointers, so TearDown forgets them before it empties that table. The view
 * functions work out which cells are drawn, updated and clear of the interface.
 */
#include "match3/board/MatchBoard.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <typeinfo>

#include "app/Constants.h"
#include "app/Globals.h"
#include "app/Setting.h"
#include "core/FrameProfile.h"
#include "core/Interpolation.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/Message.h"
#include "core/Node.h"
#include "core/StringUtils.h"
#include "core/Tween.h"
#include "match3/board/Cell.h"
#include "match3/board/CellActions.h"
#include "match3/board/CellMouseActions.h"
#include "match3/board/GameField.h"
#include "match3/board/powerups/PowerUpCursor.h"
#include "match3/panels/MatchPanels.h"
#include "media/Emitter.h"
#include "media/GameSound.h"
#include "media/SoundNames.h"
#include "ui/Text.h"

namespace Match {
namespace {

constexpr int kBigCascade = 8;  // matches in one move that make a big cascade
// While Setting::LastGlowingPieceCell holds this value, ResolveRefresh does not look for a cell to
// show the glowing-piece tip at.
constexpr int kMatchBoardNoTutorialCell = -666;
constexpr int kType5SearchRadius = 12;
constexpr float kHintFade = 0.25f;
constexpr float kBoardFade = 0.5f;

void MatchBoardPostToLayer(const char* layerName, const std::string& command, const std::string& text) {
    if (auto layer = Core::GetLayer(layerName)) layer->PostMessage(Message(command, text));
}

// A child control of "match3_ui", null when the layer or the control is absent.
std::shared_ptr<Core::CNode> UiControl(const std::string& name) {
    auto layer = Core::GetLayer(kMatch3UiLayerName);
    return layer ? layer->GetChild(name) : nullptr;
}

// Stream formatting gives up to six significant digits without trailing zeros, so 608.0f becomes
// "608" and 1234.5f becomes "1234.5".
std::string CoordinateText(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// Floor division: negative pixels belong to the column (row) to the left (above).
int FloorDiv(int a, int b) {
    const int q = a / b;
    // C++ division rounds toward zero, so an inexact quotient of mixed signs is one too high. For
    // -1 / 76, q is 0 with remainder -1, and the result is -1; for -76 / 76 the remainder is 0 and
    // q stays -1. The divisor must not be 0.
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Fades a "match3_ui" control between two opacities, as a parallel action of the worker;
// returns the action, or null when the control is absent.
ActionPtr FadeUiControl(CActionWorker& worker, const std::string& name, float from, float to, float seconds) {
    auto node = UiControl(name);
    if (!node) return nullptr;
    return worker.AddParallelAction(DoOpacity(node, seconds, DoLine(from, to), false));
}

}  // namespace

CMatchBoard::CMatchBoard()
    : m_BackNode(Core::CreateNode()),
      m_EffectsNode(Core::CreateNode()),
      m_TopNode(Core::CreateNode()),
      m_HintNode(Core::CreateNode()) {
    // The chip style of the profile that is current when the level starts applies.
    LoadSprites();
}

CMatchBoard::~CMatchBoard() {
    TearDown();
    // TearDown returns at once when it has already run, so this call also covers a picture made
    // after that.
    ReleasePicture();
}

void CMatchBoard::TearDown() {
    if (m_TornDown) return;
    // Set before any work, so that a call arriving from something being torn down returns at once
    // instead of starting over.
    m_TornDown = true;
    Core::FrameProfile::Span span("board teardown");
    ReleasePicture();
    RemovePowerUpCursor();
    // Power-ups finish before the notifier is emptied: their Finish queues the removal of
    // their icons, which the notifier's Clear then drops with everything else.
    m_PanelWorker.ClearActions();
    if (auto notifier = GetPowerUpNotifier()) notifier->Clear();
    // The selection pulse was given a cell pointer, as were the hover and swap actions. All of
    // them end before the cells are removed further down.
    DropSelectionAction();
    ClearActions();
    // These raw pointers lead into the cell table, so they are cleared before ClearGameField
    // empties it.
    m_HoveredCell = nullptr;
    m_SelectedCell = nullptr;
    m_SwapPair.clear();
    {
        // Strategies go while the cells they point into still exist.
        Core::FrameProfile::Span part("board teardown part", "strategies");
        m_Strategies.clear();
    }
    {
        Core::FrameProfile::Span part("board teardown part", "cells");
        ClearGameField();
    }
    Core::FrameProfile::Span part("board teardown part", "sprites and nodes");
    for (auto& list : m_TileSprites) list.clear();
    m_ChipSprites.clear();
    m_ChronicleRuneSprites.clear();
    m_RuneSprites.clear();
    m_BoardEffects.clear();
    m_BackNode->RemoveAllChildren();
    m_EffectsNode->RemoveAllChildren();
    m_TopNode->RemoveAllChildren();
    m_HintNode->RemoveAllChildren();
    m_HintA.reset();
    m_HintB.reset();
    m_MatchRule.reset();
}

// ---- strategies and board values ----------------------------------------------------------

void CMatchBoard::AddStrategy(const std::shared_ptr<IBoardStrategy>& strategy) { m_Strategies.push_back(strategy); }

void CMatchBoard::SetBoardValue(int type, int id, float value, const glm::ivec2& pos) {
    // By index and through a copy of each pointer: a handler may add strategies or report
    // further values while this walk is under way.
    for (std::size_t i = 0; i < m_Strategies.size(); ++i) {
        // Adding a strategy can reallocate the vector, which would leave a reference into it
        // dangling; the copied pointer also keeps the strategy alive during its call. Because
        // size() is read on each round, a strategy added by a handler still gets this value: with
        // three strategies, a fourth added at i = 1 is called at i = 3.
        auto strategy = m_Strategies[i];
        strategy->OnBoardValue(*this, type, id, value, pos);
    }
}

void CMatchBoard::OnMatch(int kind, glm::ivec2 pos, const CellList& cells) {
    Core::FrameProfile::Count("matched cells", int(cells.size()));
    for (std::size_t i = 0; i < m_Strategies.size(); ++i) {
        auto strategy = m_Strategies[i];
        strategy->OnMatch(*this, kind, pos, cells);
    }
    // Counts reports, not cells or separate groups: all the cells that one settle step matched add
    // 1. The increment follows the strategies' calls, so during a move's first match they read 0
    // from GetMatchCounter, while the sound is number 1.
    ++m_MatchCounter;
    g_GameSound().PlaySound(Sounds::kMatchCreate(m_MatchCounter), false);
    if (kind == RF_Swap) MatchBoardPostToLayer(kTutorialsLayerName, "OnMatch", "");
}

// ---- frame ----------------------------------------------------------------------------------

void CMatchBoard::Refresh(int type) {
    m_RefreshPending = true;
    // The type is what ResolveRefresh hands to OnMatch. If a later request replaced the swap's,
    // the strategies would receive the wrong kind and the tutorials would miss their "OnMatch"
    // message.
    if (m_RefreshType != RF_Swap) m_RefreshType = type;
}

void CMatchBoard::ResolveRefresh() {
    CellList matched;
    if (m_MatchRule) m_MatchRule->SettleBoard(*this, matched);
    if (!matched.empty()) {
        // The position is the first cell of the last swap, even when the matched cells lie
        // elsewhere, as they can in a cascade.
        OnMatch(m_RefreshType, m_LastSwapPosition, matched);
    } else if (m_MatchCounter > 0 && RunningCellActionCount == 0) {
        SetBoardValue(BVT_BoardSettled, 0, 0.0f, {0, 0});
        // Sent after BVT_BoardSettled and before the counter is reset, so handlers of both values
        // can still read the move's total. A move of 7 matches sends the first value alone, a move
        // of 8 sends both.
        if (m_MatchCounter >= kBigCascade) SetBoardValue(BVT_BigCascade, 0, 0.0f, {0, 0});
        m_MatchCounter = 0;
        Setting& setting = g_Setting();
        if (setting.LastGlowingPieceCell != kMatchBoardNoTutorialCell && !setting.IsTutorialShowed("Tutorial_4")) {
            const glm::vec2 p = FindTutorialCellPosition(setting.LastGlowingPieceCell);
            // A negative x is the answer for a cell that is absent or not glowing. The coordinates
            // are posted ahead of the show message, so that they arrive before the tip is asked to
            // open.
            if (p.x >= 0.0f) {
                MatchBoardPostToLayer(kTutorialsLayerName, "SetX", CoordinateText(p.x));
                MatchBoardPostToLayer(kTutorialsLayerName, "SetY", CoordinateText(p.y));
                MatchBoardPostToLayer(kTutorialsLayerName, kShowTutorialMsg, "Tutorial_4");
            }
        }
    }
    // Matches that follow in the same cascade are therefore not reported as a swap's, unless
    // Refresh names that type again.
    m_RefreshType = RF_None;
}

void CMatchBoard::Update(const float& dt) {
    // Runs before the pause is looked at, so hover is tracked under every pause.
    DispatchHover();
    if (m_Pause != BPT_Strategys) {
        // The pending flag starts out true, so a new board is settled in its first unpaused frame.
        // While cell actions run, the step repeats each frame without anyone calling Refresh.
        if (m_RefreshPending || RunningCellActionCount > 0) {
            Core::FrameProfile::Span span("board settle");
            ResolveRefresh();
            m_RefreshPending = false;
        }
        if (m_MatchRule) m_MatchRule->Update(*this, dt);
        for (std::size_t i = 0; i < m_Strategies.size(); ++i) {
            auto strategy = m_Strategies[i];
            // typeid needs the object itself to give the strategy's concrete class; applied to the
            // shared pointer it would give one name for all of them.
            const auto& strategyObject = *strategy;
            Core::FrameProfile::Span span("strategy", typeid(strategyObject).name());
            strategy->Update(*this, dt);
        }
        Core::FrameProfile::Span span("cell pass");
        CellPass(dt);
    }
    // Both tests compare with a single pause value, so BPT_Input stops neither half. SetState
    // relies on this: its fades are board actions and must advance while input is held back.
    // Actions run after the settle step, so what they change in the cells is seen by that step in
    // a later frame.
    if (m_Pause != BPT_Actions) {
        Core::FrameProfile::Span span("board actions");
        UpdateActions(dt);
        m_PanelWorker.UpdateActions(dt);
    }
    UpdateDebugCounter();
    UpdateBoardEffects(dt);
}

void CMatchBoard::DispatchHover() {
    Cell* under = GetCellOnMouse();
    if (under == m_HoveredCell) return;
    // The old cell is reported while m_HoveredCell still points to it; the new one is reported
    // after the pointer has moved. A handler that calls GetHoveredCell thus gets the cell its
    // value is about.
    if (m_HoveredCell) {
        SetBoardValue(BVT_HoverCellLeft, 0, 0.0f, m_HoveredCell->boardPos);
        if (Pulses(m_HoveredCell))
            StartHover(m_HoveredCell, std::make_shared<CDefaultMouseLeaveCellAction>(m_HoveredCell));
    }
    m_HoveredCell = under;
    if (under && Pulses(under)) StartHover(under, std::make_shared<CDefaultMouseEnterCellAction>(under));
    // Position (-1, -1) tells the strategies that the mouse is over no cell.
    SetBoardValue(BVT_HoverCellChanged, 0, 0.0f, under ? under->boardPos : glm::ivec2(-1, -1));
}

bool CMatchBoard::Pulses(const Cell* cell) const {
    return !cell->locked && cell->enabled && cell->HasChip() && !m_HoverEffectsOff;
}

void CMatchBoard::StartHover(Cell* cell, const ActionPtr& action) {
    // The running pulse ends where it is; the new one starts from the chip's offset now.
    if (auto running = cell->hoverAction.lock()) running->SetFinished();
    AddParallelAction(action);
}

void CMatchBoard::CellPass(float dt) {
    const CellWindow& w = m_UpdateWindow;
    bool explored = false;
    for (int y = w.y0; y <= w.y1; ++y) {
        for (int x = w.x0; x <= w.x1; ++x) {
            Cell* cell = GetGridCell(x, y);
            if (!cell) continue;
            cell->Update(dt);
            // The outermost ring of the update window is updated but not explored. With view
            // columns 5 to 20 on a map 40 wide, the update window spans 3 to 22 and columns 4 to
            // 21 can be explored.
            const bool inside = x > w.x0 && x < w.x1 && y > w.y0 && y < w.y1;
            if (!cell->locked && cell->visible && !cell->explored && inside) {
                // Marked before the report, so a cell is announced once even if a handler causes
                // further work on it.
                cell->explored = true;
                explored = true;
                SetBoardValue(BVT_CellExplored, 0, 0.0f, cell->boardPos);
            }
        }
    }
    // The mini map is asked to redraw once per pass, however many cells were newly explored.
    if (!explored) return;
    if (auto miniMap = GetMiniMap()) miniMap->RequestRedraw();
}

void CMatchBoard::UpdateDebugCounter() {
    auto layer = Core::GetLayer(kDebugLayerName);
    if (!layer) return;
    auto label = layer->GetChildAs<Core::CText>("ActionsLabel");
    if (!label) return;
    const std::size_t running = GetActionCount();
    // The peak covers the board's own worker, not the panel worker, and rises only in frames where
    // the label exists, because the function returns earlier otherwise.
    m_MostActions = std::max(m_MostActions, running);
    label->SetText(L"Actions: " + std::to_wstring(running) + L"/" + std::to_wstring(m_MostActions));
}

void CMatchBoard::UpdateBoardEffects(float dt) {
    // Finished effects are collected first: an effect's update may reach the list.
    std::vector<CEmitter*> finished;
    for (std::size_t i = 0; i < m_BoardEffects.size(); ++i) {
        auto effect = m_BoardEffects[i];
        effect->Update(dt);
        if (effect->IsFinished()) finished.push_back(effect.get());
    }
    if (finished.empty()) return;
    // Erasing waits until the loop is over, so that indexes do not shift under it. The collected
    // raw pointers are only compared here, not followed, so an effect that has already left the
    // list does no harm.
    std::erase_if(m_BoardEffects, [&](const std::shared_ptr<CEmitter>& e) {
        return std::find(finished.begin(), finished.end(), e.get()) != finished.end();
    });
}

// ---- states ---------------------------------------------------------------------------------

void CMatchBoard::SetState(GameBoardState state) {
    // Asking for the current state does nothing, so its fades and board values are not started
    // twice.
    if (state == m_State) return;
    auto ui = Core::GetLayer(kMatch3UiLayerName);
    // Coming back to Normal enables the interface layer and lifts the pause only from these two
    // states; from any other state both stay as they are.
    if ((m_State == GBS_ShowingUI || m_State == GBS_LevelIntro) && state == GBS_Normal) {
        if (ui) ui->SetEnable(true);
        m_Pause = BPT_None;
    }
    m_State = state;
    if (state == GBS_Normal) return;

    if (m_SelectionAction) m_SelectionAction->SetFinished();
    m_Pause = BPT_Input;

    switch (state) {
        case GBS_Win:
        case GBS_Failed:
            SetBoardValue(BVT_LevelEnded, 0, 0.0f, {0, 0});
            MatchBoardPostToLayer(kTutorialsLayerName, kHideTutorialMsg, "");
            break;
        case GBS_HidingUI: {
            if (ui) ui->SetEnable(false);
            // The 0.3 s wait after the 0.1 s fade brings this chain to 0.4 s, the length of the
            // other two fades. Without the control there is no action to chain to, hence the test.
            if (auto fade = FadeUiControl(*this, "Resources", 1.0f, 0.0f, 0.1f)) fade->AddNext(DoWait(0.3f));
            FadeUiControl(*this, "TopEffectsNode", 1.0f, 0.0f, 0.4f);
            auto fadeOut = AddParallelAction(std::make_shared<CFadeOutValueAction>(&m_Alpha, 0.4f));
            // The state change hangs on the board's own fade, which exists even when the interface
            // controls are absent. Capturing this is sound because the action belongs to this
            // board's worker, which TearDown clears.
            fadeOut->AddNext(DoExecute([this] { SetState(GBS_Invisible); }));
            SetBoardValue(BVT_EyeBallPressed, 0, 0.0f, {0, 0});
            break;
        }
        case GBS_ShowingUI: {
            if (ui) ui->SetEnable(false);
            FadeUiControl(*this, "Resources", 0.0f, 1.0f, 0.1f);
            FadeUiControl(*this, "TopEffectsNode", 0.0f, 1.0f, 0.4f);
            // Reaching Normal from here is what enables the interface again and lifts the input
            // pause, so both wait for the full 0.5 s.
            FadeIn()->AddNext(DoExecute([this] { SetState(GBS_Normal); }));
            break;
        }
        case GBS_Invisible:
        case GBS_LevelIntro:
            if (ui) ui->SetEnable(false);
            break;
        default:
            break;
    }
}

ActionPtr CMatchBoard::FadeIn() {
    // The skip is used up by one call. Callers chain follow-up steps to the returned action, so a
    // wait of equal length keeps their timing while m_Alpha is left untouched.
    if (m_SkipFade) {
        m_SkipFade = false;
        return AddParallelAction(DoWait(kBoardFade));
    }
    return AddParallelAction(std::make_shared<CFadeInValueAction>(&m_Alpha, kBoardFade));
}

// ---- cells ----------------------------------------------------------------------------------

Cell* CMatchBoard::GetCell(int x, int y) const { return GetGridCell(x, y); }

Cell* CMatchBoard::GetCellAtPixel(int x, int y) const {
    // Cells are centred on multiples of their size, so half a cell is added before dividing. With
    // 76-pixel cells, pixel 37 gives 75 / 76 = 0, pixel 38 gives 76 / 76 = 1, and pixel -39 gives
    // -1, which is off the map.
    return GetGridCell(FloorDiv(x + kHalfCellWidth, kCellWidth), FloorDiv(y + kHalfCellHeight, kCellHeight));
}

void CMatchBoard::RegenerateChips() {
    for (int y = 0; y < m_MapSize.y; ++y) {
        for (int x = 0; x < m_MapSize.x; ++x) {
            Cell* cell = GetGridCell(x, y);
            if (!cell || !cell->HasChip() || cell->locked || cell->cellType != CT_Normal || !m_MatchRule) continue;
            const int gem = m_MatchRule->NewGemAt(*this, x, y);
            // Stored before the next cell is dealt, so NewGemAt can read the new gems to the left
            // and in the rows above.
            cell->chipType = gem;
            AddParallelAction(MakeNewCellAction(*this, gem, cell));
        }
    }
    m_Pause = BPT_None;
}

int CMatchBoard::GetChipTypeAt(int x, int y) const {
    const Cell* cell = GetGridCell(x, y);
    return cell && cell->HasChip() ? cell->chipType : -1;
}

// Distance is counted in square rings, so a diagonal neighbour at ring 1 is found before a cell
// two steps straight away.
Cell* CMatchBoard::FindNearestType5Chip(int x, int y) const {
    auto fits = [](Cell* cell) { return cell && cell->visible && cell->chipType == 5; };
    for (int r = 0; r <= kType5SearchRadius; ++r) {
        for (int row : {y - r, y + r})
            for (int cx = x - r; cx <= x + r; ++cx)
                if (Cell* cell = GetGridCell(cx, row); fits(cell)) return cell;
        // The corners were already visited with the rows, so the columns leave them out: ring 2
        // tests 5 + 5 cells in rows and 3 + 3 in columns. At ring 0 this range is empty and the
        // rows test the centre itself.
        for (int column : {x - r, x + r})
            for (int cy = y - r + 1; cy <= y + r - 1; ++cy)
                if (Cell* cell = GetGridCell(column, cy); fits(cell)) return cell;
    }
    return nullptr;
}

std::vector<glm::ivec2> CMatchBoard::GetRuneCellPositions() const {
    std::vector<glm::ivec2> positions;
    for (const auto& cell : GetGameField().cells)
        if (cell->cellType == CT_Rune) positions.push_back(cell->boardPos);
    return positions;
}

glm::vec2 CMatchBoard::FindTutorialCellPosition(int key) const {
    const CellWindow& v = m_ViewWindow;
    // With the default window of columns 0 to 26 and rows 0 to 14, this searches columns 2 to 24
    // and rows 2 to 12.
    for (int x = v.x0 + 2; x <= v.x1 - 2; ++x) {
        for (int y = v.y0 + 2; y <= v.y1 - 2; ++y) {
            const Cell* cell = GetGridCell(x, y);
            if (!cell || cell->GetKey() != key) continue;
            // The first cell with the key decides; the search does not go on when it is not
            // glowing.
            return cell->chipAttributes.contains(CA_GlowingAny) ? cell->GetPixelPosition() : glm::vec2(-1.0f, -1.0f);
        }
    }
    return {-1.0f, -1.0f};
}

// ---- selection and swaps ------------------------------------------------------------------

void CMatchBoard::DropSelectionAction() {
    if (m_SelectionAction) m_SelectionAction->SetFinished();
    m_SelectionAction.reset();
}

bool CMatchBoard::SelectCell(Cell* cell) {
    // A pause leaves the present selection alone, whereas a refusal by the rule further down
    // clears it.
    if (m_Pause != BPT_None) return false;
    if (m_MatchRule && m_MatchRule->IsSelectable(*this, cell)) {
        m_SelectedCell = cell;
        // The previous pulse must end before its pointer is overwritten, or the chip selected
        // earlier would keep pulsing with nothing left here to stop it.
        DropSelectionAction();
        m_SelectionAction = AddParallelAction(std::make_shared<CDefaultSelectCellAction>(cell));
        return true;
    }
    m_SelectedCell = nullptr;
    DropSelectionAction();
    return false;
}

bool CMatchBoard::SwapMakesMatch(Cell* a, Cell* b) {
    if (!m_MatchRule || !a || !b) return false;
    CellList matched;
    // The rule reads the board itself, so the gems are exchanged in place for the search and put
    // back before returning. No action starts and no strategy is told.
    std::swap(a->chipType, b->chipType);
    m_MatchRule->FindMatches(*this, matched, true);
    std::swap(a->chipType, b->chipType);
    // Matches elsewhere on the board do not count; one of the two cells has to be part of a match.
    return std::find(matched.begin(), matched.end(), a) != matched.end() ||
           std::find(matched.begin(), matched.end(), b) != matched.end();
}

bool CMatchBoard::TrySwap(Cell* a, Cell* b) {
    // CanSwap has to turn down null cells, because the position of the first one is read right
    // after it agrees.
    if (m_Pause != BPT_None || !m_MatchRule || !m_MatchRule->CanSwap(*this, a, b)) return false;
    m_SwapPair = {a, b};
    // The pair and the position are recorded even for a swap that swings back.
    m_LastSwapPosition = a->boardPos;
    // Without a match the chips swing there and back.
    AddParallelAction(std::make_shared<CCellSwapAction>(*this, a, b, !SwapMakesMatch(a, b)));
    m_SelectedCell = nullptr;
    DropSelectionAction();
    return true;
}

// ---- view -----------------------------------------------------------------------------------

void CMatchBoard::SetMapSize(int width, int height) {
    m_MapSize = {width, height};
    m_MapPixelSize = {static_cast<float>(width * kCellWidth), static_cast<float>(height * kCellHeight)};
}

void CMatchBoard::SetViewWindow(int x0, int y0, int x1, int y1) {
    m_ViewWindow = {x0, y0, x1, y1};
    // The clamp uses the map size of this moment and SetMapSize does not redo it, so the map size
    // has to be set first. View columns 0 to 26 on a map 20 wide give update columns 0 to 19; with
    // no map size the last column is -1 and the cell pass visits nothing.
    m_UpdateWindow = {std::max(x0 - 2, 0), std::max(y0 - 2, 0), std::min(x1 + 2, m_MapSize.x - 1),
                      std::min(y1 + 2, m_MapSize.y - 1)};
}

bool CMatchBoard::IsCellInWindow(const Cell* cell) const { return IsCellInView(cell, 0); }

bool CMatchBoard::IsCellInView(const Cell* cell, int m) const {
    if (!cell) return false;
    const CellWindow& v = m_ViewWindow;
    const int x = cell->boardPos.x, y = cell->boardPos.y;
    // A positive margin shrinks the window on all four sides: margin 2 on columns 0 to 26 accepts
    // 2 to 24.
    return v.x0 + m <= x && x <= v.x1 - m && v.y0 + m <= y && y <= v.y1 - m;
}

bool CMatchBoard::IsCellInOpenView(const Cell* cell, int margin) const {
    if (!IsCellInView(cell, margin)) return false;
    return IsClearOfPanels(m_ViewWindow, cell->boardPos.x, cell->boardPos.y);
}

// Expects a cell inside the window, since several tests are open toward the outside. Rows grow
// downward, so y1 is the bottom. In a window of columns 0 to 26 and rows 0 to 14, the first test
// blocks columns 0 to 2 in rows 13 and 14.
bool CMatchBoard::IsClearOfPanels(const CellWindow& v, int x, int y) {
    // The interface's panels along the window's edges, clockwise from the bottom left.
    if (x < v.x0 + 3 && y > v.y1 - 2) return false;
    // In the same example this blocks columns 6 to 15 of row 14, and the next test columns 20 to
    // 26 of that row.
    if (x > v.x0 + 5 && x < v.x0 + 16 && y >= v.y1) return false;
    if (x > v.x1 - 7 && y >= v.y1) return false;
    // Here that is column 26 in rows 7 to 12.
    if (x >= v.x1 && y > v.y1 - 8 && y < v.y1 - 1) return false;
    // The top row is blocked between its corners, columns 1 to 25, and the next test blocks column
    // 0 in rows 1 to 10. Both top corners stay clear.
    if (x > v.x0 && x < v.x1 && y <= v.y0) return false;
    if (x <= v.x0 && y > v.y0 && y < v.y1 - 3) return false;
    return true;
}

// A board point b appears at this offset plus scale times b. With offset 100, scale 1.5 and a
// layout 1920 wide, x is 150 - 0.5 * 960 = -330; point 860, at 960 on screen when unscaled, lands
// at -330 + 1290 = 960 again.
glm::vec2 CMatchBoard::GetZoomedOffset() const {
    const glm::ivec2 half = GetLayoutSize() / 2;
    return {m_Offset.x * m_Scale.x - (m_Scale.x - 1.0f) * static_cast<float>(half.x),
            m_Offset.y * m_Scale.y - (m_Scale.y - 1.0f) * static_cast<float>(half.y)};
}

// Turns the layout's edges into board distances and divides them by the scaled cell size, so the
// scale must be above 0. Anything that moves or zooms the board has to call this for the windows
// to follow.
void CMatchBoard::FitViewWindowToLayout() {
    const glm::vec2 o = GetZoomedOffset();
    const glm::vec2 layout(GetLayoutSize());
    const glm::vec2 cell = glm::vec2(kCellWidth, kCellHeight) * m_Scale;
    // A cell's square reaches half a cell to each side of its centre.
    auto first = [](float from, float size) { return static_cast<int>(std::floor(from / size + 0.5f)); };
    // A square that merely touches the edge is left out. At offset 0 and scale 1 with 76-pixel
    // cells, 1920 / 76 - 0.5 is about 24.8, so the last column is 25, and 1080 gives row 14.
    auto last = [](float to, float size) { return static_cast<int>(std::ceil(to / size - 0.5f)); };
    const int x0 = std::max(first(-o.x, cell.x), 0), y0 = std::max(first(-o.y, cell.y), 0);
    const int x1 = std::min(last(layout.x - o.x, cell.x), m_MapSize.x - 1);
    const int y1 = std::min(last(layout.y - o.y, cell.y), m_MapSize.y - 1);
    // When the view lies past the map's right or lower end, the last index would fall below the
    // first; it is raised so that the window is never inverted.
    SetViewWindow(x0, y0, std::max(x1, x0), std::max(y1, y0));
}

// ---- hint particles -------------------------------------------------------------------------

void CMatchBoard::SetHintParticles(const std::shared_ptr<CEmitter>& a, const std::shared_ptr<CEmitter>& b) {
    m_HintA = a;
    m_HintB = b;
}

void CMatchBoard::ShowHintParticles(float ax, float ay, float bx, float by) {
    // The glows work as a pair: with one of them missing, neither is moved or faded.
    if (!m_HintA || !m_HintB) return;
    m_HintA->SetPosition({ax, ay});
    m_HintB->SetPosition({bx, by});
    AddParallelAction(DoOpacity(m_HintA, kHintFade, DoLine(0.0f, 1.0f), false));
    AddParallelAction(DoOpacity(m_HintB, kHintFade, DoLine(0.0f, 1.0f), false));
}

void CMatchBoard::HideHintParticles() {
    // The first glow's opacity stands for both, as they are faded together, and a call while it is
    // invisible queues nothing.
    if (!m_HintA || !m_HintB || m_HintA->GetOpacity() <= 0.0f) return;
    // Starting from the present opacity avoids a jump when the glow is only partly faded in: from
    // 0.4 it sinks to 0 rather than flashing up to 1 first.
    AddParallelAction(DoOpacity(m_HintA, kHintFade, DoLine(m_HintA->GetOpacity(), 0.0f), false));
    AddParallelAction(DoOpacity(m_HintB, kHintFade, DoLine(m_HintB->GetOpacity(), 0.0f), false));
}

}  // namespace Match
