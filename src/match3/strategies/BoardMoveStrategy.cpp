#include "match3/strategies/BoardMoveStrategy.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/Constants.h"
#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/Message.h"
#include "core/Node.h"
#include "match3/board/BoardValueType.h"
#include "match3/board/Cell.h"
#include "match3/board/GameField.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/ObstacleUnlockingData.h"
#include "match3/board/TreasureChest.h"
#include "media/GameSound.h"
#include "media/SoundNames.h"
#include "ui/Slider.h"
#include "ui/TutorialTip.h"

namespace Match {
namespace {

constexpr float kBoardMoveStrategyPi = 3.1415927f;
constexpr float kCentreX = 960.0f;  // the layout's centre
constexpr float kCentreY = 540.0f;
constexpr float kCell = static_cast<float>(kCellWidth);
constexpr float kMaxImpulse = 5.0f;
constexpr int kMaxImpulseCount = 5;
constexpr float kFriction = 2.0f;  // per second, taken off the larger component every frame
constexpr float kRestX = 0.04f;
constexpr float kRestY = 0.08f;
constexpr float kRestSum = 0.04f;
constexpr float kMoveFieldStep = 4.0f;
constexpr float kEdgeDamping = 1.2f;
constexpr int kPanInset = 3;
constexpr float kRuneCollected = -666.0f;
constexpr int kHiddenArea = -2;

float BoardMoveStrategySign(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

// 1.25 times the distance, truncated; 0 stays 0, and 1 never shrinks below 1.
int StretchDistance(int d) {
    if (d == 0) return 0;
    int m = static_cast<int>(std::abs(d) * 1.25);
    if (m < 2) m = 1;
    return d > 0 ? m : -m;
}

bool Playable(const Cell* cell) { return cell && cell->visible && cell->cellType != CT_Empty && cell->HasChip(); }

// The hint's bubble points at a cell's board pixel (the tutorials' script takes it to the
// cell's middle); `align` names the side of the point it takes ("TUA_Auto": the bubble
// chooses), "TUA_None" a bubble without an arrow centred on the point.
void PostHint(const glm::vec2& pixel, const std::string& tutorial, const std::string& align = "TUA_Auto") {
    auto layer = Core::GetLayer(kTutorialsLayerName);
    if (!layer) return;
    layer->PostMessage(Message("SetX", Core::FloatToString(pixel.x, -1)));
    layer->PostMessage(Message("SetY", Core::FloatToString(pixel.y, -1)));
    if (align != "TUA_Auto") layer->PostMessage(Message("SetAlign", align));
    layer->PostMessage(Message(kShowTutorialMsg, tutorial));
}

// A rectangle on the screen, layout units.
struct ScreenRect {
    glm::vec2 low, high;
    float Overlap(const ScreenRect& o) const {
        const glm::vec2 a = glm::max(low, o.low), b = glm::min(high, o.high);
        return b.x > a.x && b.y > a.y ? (b.x - a.x) * (b.y - a.y) : 0.0f;
    }
    bool OnScreen() const {
        return low.x >= 0.0f && low.y >= 0.0f && high.x <= float(kLayoutWidth) && high.y <= float(kLayoutHeight);
    }
};

ScreenRect Around(glm::vec2 centre, glm::vec2 size) { return {centre - size / 2.0f, centre + size / 2.0f}; }

// How far a gem's body reaches from its cell's middle: a bubble over a cell's rim leaves the
// gem readable.
constexpr float kGemReach = 24.0f;

// The chest's hint goes where its bubble covers the least of the field's gems, wholly
// on the screen: above, left of, right of or below the chest, or without an arrow on the
// chest itself (which holds no gems). Posted as the point and side for the bubble.
void PostChestHint(const CMatchBoard& board, const TreasureChest& chest) {
    if (chest.cells.empty()) {
        if (const Cell* centre = board.GetCell(chest.x, chest.y)) PostHint(centre->GetPixelPosition(), "Tutorial_11");
        return;
    }
    glm::vec2 bubble(420.0f, 240.0f), arrow(44.0f, 56.0f);
    if (auto layer = Core::GetLayer(kTutorialsLayerName))
        if (auto tip = std::dynamic_pointer_cast<Core::CTutorialTip>(layer->GetControl("boardTip"))) {
            bubble = tip->GetBackSize();
            arrow = tip->GetArrowSize();
        }
    const glm::vec2 offset = board.GetZoomedOffset(), scale = board.GetScale();
    auto toScreen = [&](glm::vec2 pixel) { return offset + pixel * scale; };
    // The block in board pixels: each cell spans half a cell each way from its pixel.
    glm::vec2 low(1e9f), high(-1e9f);
    for (const Cell* cell : chest.cells) {
        low = glm::min(low, cell->GetPixelPosition() - glm::vec2(kCell / 2.0f));
        high = glm::max(high, cell->GetPixelPosition() + glm::vec2(kCell / 2.0f));
    }
    const glm::vec2 mid = (low + high) / 2.0f;
    struct Place {
        glm::vec2 point;  // board pixels
        const char* align;
        Core::TutorialTipSide side;
    };
    const Place places[] = {{{mid.x, low.y}, "TUA_Top", Core::SideAbove},
                            {{low.x, mid.y}, "TUA_Left", Core::SideLeft},
                            {{high.x, mid.y}, "TUA_Right", Core::SideRight},
                            {{mid.x, high.y}, "TUA_Bottom", Core::SideBelow},
                            {mid, "TUA_None", Core::SideAbove}};
    const glm::ivec2 size = board.GetMapSize();
    const Place* best = nullptr;
    float bestCover = 0.0f;
    for (const Place& place : places) {
        const glm::vec2 point = toScreen(place.point);
        const bool arrowed = std::string(place.align) != "TUA_None";
        const ScreenRect panel =
            Around(arrowed ? Core::TutorialPanelPosition(place.side, point, arrow, bubble) : point, bubble);
        if (!panel.OnScreen()) continue;
        const ScreenRect pointer = Around(point, arrowed ? glm::vec2(std::max(arrow.x, arrow.y)) : glm::vec2(0.0f));
        float cover = 0.0f;
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x) {
                const Cell* cell = board.GetCell(x, y);
                if (!Playable(cell)) continue;
                const ScreenRect rect{toScreen(cell->GetPixelPosition() - glm::vec2(kGemReach)),
                                      toScreen(cell->GetPixelPosition() + glm::vec2(kGemReach))};
                cover += rect.Overlap(panel) + rect.Overlap(pointer);
            }
        if (!best || cover < bestCover) best = &place, bestCover = cover;
    }
    // The script takes the point to the cell's middle, half a cell on.
    const glm::vec2 pixel = best ? best->point : mid;
    PostHint(pixel - glm::vec2(kCell / 2.0f), "Tutorial_11", best ? best->align : "TUA_Auto");
}

}  // namespace

void CBoardMoveStrategy::OnMatch(CMatchBoard& board, int kind, glm::ivec2 pos, const CellList& cells) {
    if (kind != RF_Swap || cells.empty()) return;
    const int type = cells.front()->chipType;
    const int count = static_cast<int>(
        std::count_if(cells.begin(), cells.end(), [type](const Cell* c) { return c->chipType == type; }));
    AddMatchImpulse(board, pos.x, pos.y, count);
}

void CBoardMoveStrategy::AddMatchImpulse(CMatchBoard& board, int x, int y, int count) {
    UpdateViewCentre(board);
    // The + 1 leans every push a little to the right and down, even from the centre.
    const int dx = StretchDistance(m_CentreCell.x - x + 1);
    const int dy = StretchDistance(m_CentreCell.y - y + 1);
    const int n = std::min(count, kMaxImpulseCount);
    m_Velocity.x += static_cast<float>(dx / 5.0 * 0.4 * n * 1.5 * m_SpeedFactor);
    m_Velocity.y += static_cast<float>(dy / 3.0 * 0.4 * n * 1.8 * m_SpeedFactor);
    m_Velocity.x = std::clamp(m_Velocity.x, -kMaxImpulse, kMaxImpulse);
    m_Velocity.y = std::clamp(m_Velocity.y, -kMaxImpulse, kMaxImpulse);
    // Along a side where the whole map lies on the screen there is nothing to bring into
    // view: the board stays where the player's next click expects its cells.
    const glm::vec2 shown = board.GetMapPixelSize() * board.GetScale();
    if (shown.x <= 2.0f * kCentreX) m_Velocity.x = 0.0f;
    if (shown.y <= 2.0f * kCentreY) m_Velocity.y = 0.0f;
}

void CBoardMoveStrategy::Init(CMatchBoard& board, const std::shared_ptr<TiledMap>&) {
    int bounds[4] = {kGridSize, kGridSize, -1, -1};
    for (int y = 0; y < kGridSize; ++y) {
        for (int x = 0; x < kGridSize; ++x) {
            const Cell* cell = GetGridCell(x, y);
            if (!cell || !cell->HasChip()) continue;
            bounds[0] = std::min(bounds[0], x);
            bounds[1] = std::min(bounds[1], y);
            bounds[2] = std::max(bounds[2], x);
            bounds[3] = std::max(bounds[3], y);
        }
    }
    m_PanBounds[0] = bounds[0] + kPanInset;
    m_PanBounds[1] = bounds[1] + kPanInset;
    m_PanBounds[2] = bounds[2] - kPanInset;
    m_PanBounds[3] = bounds[3] - kPanInset;

    // A tiny push with dt 0 takes the drift branch once: the start offset is rounded and
    // clamped without a BVT_CameraStopped.
    m_Velocity = {0.0001f, 0.0f};
    Update(board, 0.0f);
    UpdateViewCentre(board);
    board.SetBoardValue(BVT_ViewCenter, 0, 0.0f, m_CentreCell);
    UpdateViewWindow(board);

    Setting& setting = g_Setting();
    const int level = setting.User().GetCurrentLevel();
    const bool countRunes = level == 3 && !setting.IsTutorialShowed("Tutorial_32");
    if (!setting.IsTutorialShowed("Tutorial_5") || countRunes) {
        m_RunePositions = board.GetRuneCellPositions();
        if (countRunes) m_RunesLeft = static_cast<int>(m_RunePositions.size());
    }
    UpdateViewCentre(board);
    m_HintsPending = true;
}

void CBoardMoveStrategy::OnBoardValue(CMatchBoard& board, int type, int id, float value, const glm::ivec2& pos) {
    switch (type) {
        case BVT_FlyStart: {
            m_KeepScale = false;
            glm::ivec2 target = pos;
            if (!Playable(GetGridCell(pos.x, pos.y))) target = FindNearestPlayableCell(board, pos.x, pos.y);
            FlyToCell(board, target.x, target.y, m_DefaultFlightZoom);
            if (id == 1) m_NotifyOnArrival = true;
            break;
        }
        case BVT_PanSpeedFactor:
            m_SpeedFactor = value;
            break;
        case BVT_RefreshBoardPos:
            UpdateViewCentre(board);
            break;
        case BVT_ItemGet:
            if (value != kRuneCollected) break;
            --m_RunesLeft;
            if (auto it = std::find(m_RunePositions.begin(), m_RunePositions.end(), pos); it != m_RunePositions.end())
                m_RunePositions.erase(it);
            break;
        case BVT_MoveField:
            m_Velocity.x += static_cast<float>(pos.x) * kMoveFieldStep;
            m_Velocity.y += static_cast<float>(pos.y) * kMoveFieldStep;
            break;
        case BVT_FlyStartWithoutScale:
            m_KeepScale = true;
            FlyToCell(board, pos.x, pos.y, 1.0f);
            break;
        default:
            break;
    }
}

void CBoardMoveStrategy::Publish(CMatchBoard& board) {
    const glm::vec2 zoomed = board.GetZoomedOffset();
    const glm::vec2 scale = board.GetScale();
    g_Setting().BoardView = {zoomed.x, zoomed.y, scale.x, scale.y};
    if (zoomed.x != m_LastZoomedOffset.x || zoomed.y != m_LastZoomedOffset.y) {
        // A moving view is not idle: the rule's hint waits for the view to rest.
        if (auto rule = board.GetMatchStrategy()) rule->ResetIdleTimer();
        m_LastZoomedOffset = zoomed;
    }
}

void CBoardMoveStrategy::Update(CMatchBoard& board, const float& dt) {
    UpdateActions(dt);
    Publish(board);
    // Init runs before the chests and veins are read and before the tutorial layer hears of
    // the new level, which forgets what was posted before; the first frame has both.
    if (m_HintsPending && !m_Flying) {
        m_HintsPending = false;
        PlaceHints(board);
    }
    if (!m_Flying) {
        Drift(board, dt);
        return;
    }
    m_FlightTime += dt;
    float p = m_FlightTime / m_FlightDuration;
    const bool ended = p >= 1.0f;
    if (ended) {
        p = 1.0f;
        m_Flying = false;
        board.SetBoardValue(BVT_FlyFinished, 0, 0.0f, {0, 0});
        if (m_NotifyOnArrival) {
            m_NotifyOnArrival = false;
            board.SetBoardValue(BVT_FlyFinishedNotify, 0, 0.0f, {0, 0});
        }
        // The input pause of the flight ends; a pause someone set meanwhile (the level's
        // end, new gems being dealt) is theirs to lift.
        if (board.GetPause() == BPT_Input) board.SetPause(static_cast<BoardPauseType>(m_PauseBeforeFlight));
    }
    ApplyFlightStep(board, p);
    if (!ended) return;
    if (!m_KeepScale) board.SetScale(m_FlightStartScale, m_FlightStartScale);
    UpdateViewCentre(board);
    board.Refresh(RF_Settle);
}

void CBoardMoveStrategy::Drift(CMatchBoard& board, float dt) {
    const glm::vec2 offset = board.GetOffset();
    glm::vec2 next = offset;
    float& vx = m_Velocity.x;
    float& vy = m_Velocity.y;
    if (vx != 0.0f || vy != 0.0f) {
        const float k = dt * kFriction;
        // Pixels per frame: the push is not scaled by dt.
        next = offset + m_Velocity;
        // The larger component loses k, the smaller in proportion, so the drift keeps its
        // direction; both ratios come from the velocity before this step.
        float rx = 1.0f, ry = 1.0f;
        if (std::abs(vx) > std::abs(vy)) {
            if (vx != 0.0f) ry = std::abs(vy) / std::abs(vx);
        } else if (vy != 0.0f) {
            rx = std::abs(vx) / std::abs(vy);
        }
        // A slow frame's deceleration stops at zero rather than reversing the drift, which
        // would otherwise swing back and forth for ever once k exceeds twice the threshold.
        auto slow = [](float v, float by) { return std::abs(v) <= by ? 0.0f : v - by * BoardMoveStrategySign(v); };
        vy = std::abs(vy) < kRestY ? 0.0f : slow(vy, ry * k);
        vx = std::abs(vx) < kRestX ? 0.0f : slow(vx, rx * k);
        if (std::abs(vx) + std::abs(vy) < kRestSum) {
            if (dt != 0.0f) board.SetBoardValue(BVT_CameraStopped, 0, 0.0f, {0, 0});
            m_Velocity = {0.0f, 0.0f};
            // std::round takes halves away from zero.
            next = {std::round(next.x), std::round(next.y)};
        }
        if (auto wind = board.GetEffectsNode()->GetChild("Wind")) {
            const float speed = std::min(std::max(std::abs(vx), std::abs(vy)) / kMaxImpulse, 1.0f);
            wind->SetOpacity(speed / 1.43f + 0.3f);
        }
        // Still the previous frame's offset: the new one is set below.
        UpdateViewCentre(board);
    }
    const glm::vec2 map = board.GetMapPixelSize();
    next.x = std::min(std::max(next.x, kCentreX - map.x), kCentreX);
    next.y = std::min(std::max(next.y, kCentreY - map.y), kCentreY);
    board.SetOffset(next.x, next.y);
    if (m_ViewDirty) {
        UpdateViewWindow(board);
        m_ViewDirty = false;
    }
}

void CBoardMoveStrategy::UpdateViewCentre(CMatchBoard& board) {
    const glm::vec2 offset = board.GetOffset();
    m_CentreCell = {static_cast<int>((kCentreX - offset.x) / kCell), static_cast<int>((kCentreY - offset.y) / kCell)};
    if (const Cell* cell = GetGridCell(m_CentreCell.x, m_CentreCell.y)) m_CentrePixel = cell->GetPixelPosition();

    // Near the chip area's edges the drift towards the outside is damped, once per call.
    const int column = m_CentreCell.x, row = m_CentreCell.y;
    if (m_Velocity.x > 0.0f && column < m_PanBounds[0] - 4) m_Velocity.x /= kEdgeDamping;
    if (m_Velocity.x < 0.0f && column > m_PanBounds[2] + 2) m_Velocity.x /= kEdgeDamping;
    if (m_Velocity.y > 0.0f && row < m_PanBounds[1] - 3) m_Velocity.y /= kEdgeDamping;
    if (m_Velocity.y < 0.0f && row > m_PanBounds[3] + 2) m_Velocity.y /= kEdgeDamping;

    board.SetBoardValue(BVT_ViewCenter, 0, 0.0f, m_CentreCell);
    m_ViewDirty = true;
    UpdateViewWindow(board);
    if (m_Flying) return;
    PlaceHints(board);
}

void CBoardMoveStrategy::UpdateViewWindow(CMatchBoard& board) {
    const glm::vec2 scale = board.GetScale();
    const glm::ivec2 map = board.GetMapSize();
    const int hx = static_cast<int>(13.0f / scale.x);
    const int hy = static_cast<int>(7.0f / scale.y);
    const int x0 = std::max(m_CentreCell.x - hx, 0);
    const int y0 = std::max(m_CentreCell.y - hy, 0);
    const int x1 = std::min(m_CentreCell.x + 1 + hx, map.x - 1);
    const int y1 = std::min(m_CentreCell.y + 1 + hy, map.y - 1);
    board.SetViewWindow(x0, y0, x1, y1);
}

void CBoardMoveStrategy::FlyToCell(CMatchBoard& board, int x, int y, float zoom) {
    m_FlightTarget = {kCentreX - static_cast<float>(x) * kCell, kCentreY - static_cast<float>(y) * kCell};
    m_FlightTime = 0.0f;
    // A second flight keeps the pause of the first one's start.
    if (!m_Flying) m_PauseBeforeFlight = board.GetPause();
    m_Flying = true;
    const Cell* cell = GetGridCell(x, y);
    if (cell && cell->areaIndex == kHiddenArea && !m_HiddenAreaNoteSent) {
        m_HiddenAreaNoteSent = true;
        CMatchBoard* target = &board;
        AddParallelAction(DoWait(kFlightDuration))->AddNext(DoExecute([target] {
            target->SetBoardValue(BVT_HiddenAreaReached, 0, 0.0f, {0, 0});
        }));
    }
    if (!m_KeepScale) {
        m_FlightStartScale = board.GetScale().x;
        m_FlightZoom = zoom;
    }
    m_FlightStart = board.GetOffset();
    board.SetPause(BPT_Input);
    UpdateViewWindow(board);
    if (zoom != 1.0f) g_GameSound().PlaySound(Sounds::kZoom, false);
}

void CBoardMoveStrategy::ApplyFlightStep(CMatchBoard& board, float p) {
    const float e = 1.0f - (std::cos(p * kBoardMoveStrategyPi) + 1.0f) * 0.5f;
    const glm::vec2 offset = m_FlightStart * (1.0f - e) + m_FlightTarget * e;
    if (!m_KeepScale) {
        const float s = std::sin(e * kBoardMoveStrategyPi);
        const float scale = (1.0f - s) * m_FlightStartScale + m_FlightZoom * s;
        board.SetScale(scale, scale);
    }
    board.SetOffset(offset.x, offset.y);
    if (std::abs(offset.x - m_CentrePixel.x) > kCell || std::abs(offset.y - m_CentrePixel.y) > kCell) {
        UpdateViewCentre(board);
        UpdateViewWindow(board);
    }
}

glm::ivec2 CBoardMoveStrategy::FindNearestPlayableCell(CMatchBoard&, int x, int y) const {
    glm::ivec2 best{0, 0};
    float bestDistance = 1000000000.0f;
    for (const auto& cell : GetGameField().cells) {
        if (!Playable(cell.get())) continue;
        const float dx = static_cast<float>(cell->boardPos.x - x);
        const float dy = static_cast<float>(cell->boardPos.y - y);
        const float distance = dx * dx + dy * dy;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = cell->boardPos;
        }
    }
    return best;
}

void CBoardMoveStrategy::PlaceHints(CMatchBoard& board) {
    Setting& setting = g_Setting();
    const int level = setting.User().GetCurrentLevel();
    // Every obstacle whose cell below its centre is in view, then every chest whose centre
    // is, gets a hint; each group ends the pass when it posted.
    if (!setting.IsTutorialShowed("Tutorial_17")) {
        bool posted = false;
        for (const auto& [id, record] : GetGameField().obstacles) {
            if (!record || record->opened) continue;
            const Cell* cell = GetGridCell(record->centreX, record->centreY + 1);
            if (!board.IsCellInOpenView(cell, 0)) continue;
            PostHint(cell->GetPixelPosition(), "Tutorial_17");
            posted = true;
        }
        if (posted) return;
    }
    if (!setting.IsTutorialShowed("Tutorial_11")) {
        bool posted = false;
        for (const auto& chest : GetGameField().treasureChests) {
            const Cell* cell = chest ? GetGridCell(chest->x, chest->y) : nullptr;
            if (!board.IsCellInOpenView(cell, 2)) continue;
            PostChestHint(board, *chest);
            posted = true;
        }
        if (posted) return;
    }
    auto firstRuneInView = [&](int margin) -> const Cell* {
        for (const glm::ivec2& p : m_RunePositions) {
            const Cell* cell = GetGridCell(p.x, p.y);
            if (board.IsCellInOpenView(cell, margin)) return cell;
        }
        return nullptr;
    };
    if (level < 2 && !setting.IsTutorialShowed("Tutorial_5")) {
        if (const Cell* cell = firstRuneInView(2)) {
            PostHint(cell->GetPixelPosition(), "Tutorial_5");
            return;
        }
    }
    if (level == 3 && m_RunesLeft == 1 && !setting.IsTutorialShowed("Tutorial_32")) {
        if (const Cell* cell = firstRuneInView(2)) {
            PostHint(cell->GetPixelPosition(), "Tutorial_32");
            return;
        }
    }
    if (level == kJumpHintLevel && !setting.IsTutorialShowed("Tutorial_23")) {
        if (board.IsCellInView(GetGridCell(kJumpHintColumn, kJumpHintRow), 3)) {
            if (auto layer = Core::GetLayer(kTutorialsLayerName))
                layer->PostMessage(Message(kShowTutorialMsg, "Tutorial_23"));
            return;
        }
    }
    if (!setting.IsTutorialShowed("Tutorial_24")) {
        const std::vector<glm::ivec2> veins = GetGameField().resourceVeins;
        for (const glm::ivec2& p : veins) {
            const Cell* cell = GetGridCell(p.x, p.y);
            if (!board.IsCellInOpenView(cell, 3)) continue;
            PostHint(cell->GetPixelPosition(), "Tutorial_24");
            return;
        }
    }
}

std::shared_ptr<CBoardMoveStrategy> MakeBoardMoveStrategy() { return std::make_shared<CBoardMoveStrategy>(); }

}  // namespace Match
