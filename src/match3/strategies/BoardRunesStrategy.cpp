/*
 * Places sealed rune stones on a match-3 board, frees a stone once its ring is broken, and steers
 * a mini-map compass toward those that remain. Init collects the CT_Rune cells into m_Runes,
 * numbers them and builds the rings; OnBoardValue then reacts to destroyed tiles with a ring check
 * that hands open stones to FreeRune. A freed stone stops being CT_Rune at once but stays in
 * m_Runes until a delayed action removes it, so cellType tells the two stages apart. Update must
 * keep running, because it advances those delayed actions as well as the arrow.
 */
#include "match3/strategies/BoardRunesStrategy.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "app/AtlasParts.h"
#include "app/Constants.h"
#include "app/DebugMode.h"
#include "app/Setting.h"
#include "core/Atlas.h"
#include "core/Geometry.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/Message.h"
#include "core/Node.h"
#include "core/ObjectTemplates.h"
#include "core/Random.h"
#include "core/StringUtils.h"
#include "core/WideString.h"
#include "match3/board/BoardValueType.h"
#include "match3/board/Cell.h"
#include "match3/board/CellActions.h"
#include "match3/board/GameField.h"
#include "match3/board/Match3Lookups.h"
#include "match3/board/MatchBoard.h"
#include "match3/panels/MatchPanels.h"
#include "match3/strategies/BoardStatisticStrategy.h"
#include "platform/os/Path.h"
#include "ui/Control.h"

namespace Match {
namespace {

// Side in pixels of the square a rune picture is fitted into, and the picture size assumed when
// the atlas has no such part.
constexpr float kBoardRunesStrategyCell = 76.0f;

// The atlas registered under the path, loaded and bound on first use; null when unreadable.
Atlas* LoadedAtlas(const std::string& path) {
    if (!Core::IsAtlasLoaded(path)) {
        if (!Os::PathExists(path)) return nullptr;
        load_atlas(path);
        // A second look after loading turns a failed load into null, which callers treat as "no
        // picture".
        if (!Core::IsAtlasLoaded(path)) return nullptr;
    }
    Atlas* atlas = get_atlas(path);
    if (atlas && !atlas->texture) atlas->load();
    return atlas;
}

// A rotated part has its sides swapped in the atlas: one stored as 30 x 50 is drawn 50 x 30.
glm::vec2 BoardRunesStrategyPartSize(const TexturePart& part) {
    return part.rotated ? glm::vec2(part.h, part.w) : glm::vec2(part.w, part.h);
}

// Null both when there is no mini-map and when it is not a CControl, so callers need just one
// check.
std::shared_ptr<Core::CControl> MiniMapControl() { return std::dynamic_pointer_cast<Core::CControl>(GetMiniMap()); }

}  // namespace

void CBoardRunesStrategy::Init(CMatchBoard& board, const std::shared_ptr<TiledMap>&) {
    Setting& setting = g_Setting();
    // The list belongs to the profile and outlives this object, so the previous level's runes must
    // go before a new level can credit its own.
    setting.User().Lists[IdList::LevelRunes].clear();
    m_Runes.clear();
    m_LevelRuneNumbers.clear();
    m_RunesCredited = false;
    const glm::ivec2 size = board.GetMapSize();
    for (int x = 0; x < size.x; ++x)
        for (int y = 0; y < size.y; ++y)
            if (Cell* cell = board.GetCell(x, y); cell && cell->cellType == CT_Rune) m_Runes.push_back(cell);
    // Provisional target: the arrow follows this stone until the first SearchNearestRune picks the
    // closest one.
    m_CompassTarget = m_Runes.empty() ? nullptr : m_Runes.back();

    std::vector<int> numbers;
    for (int n = 1; n <= kRuneNumbers; ++n) numbers.push_back(n);
    // Fisher-Yates shuffle: i runs from 10 down to 2, and slot i - 1 swaps with a random slot from
    // 0 to i - 1, so the numbers 1 to 10 each stay in the list exactly once.
    for (std::size_t i = numbers.size(); i > 1; --i)
        std::swap(numbers[i - 1], numbers[static_cast<std::size_t>(Core::Rand()) % i]);
    const bool firstLevel = setting.User().GetCurrentLevel() == 1;
    if (m_Runes.size() > static_cast<std::size_t>(kRuneNumbers))
        board.levelDesignErrorText += Core::Utf8ToWide(kTooManyRunes);

    Atlas* items = LoadedAtlas(kItemsAtlasPath);
    for (std::size_t i = 0; i < m_Runes.size(); ++i) {
        Cell* rune = m_Runes[i];
        // The remainder keeps the index inside the ten numbers: with twelve stones, stones 0 and
        // 10 share a number, and so do 1 and 11.
        rune->chipType = firstLevel ? 5 : numbers[i % kRuneNumbers];
        glm::vec2 picture{kBoardRunesStrategyCell, kBoardRunesStrategyCell};
        if (TexturePart* part = items ? items->get_part(GetChronicleRuneImage(rune->chipType)) : nullptr)
            picture = BoardRunesStrategyPartSize(*part);
        const float fit = GetFitScale(picture.x, picture.y, kBoardRunesStrategyCell, kBoardRunesStrategyCell);
        rune->chipScale = {fit, fit};
        rune->enabled = false;
        rune->updateChipTransform();
        // Read the matrix from the last factor back: the picture is first shifted by half its
        // size, then scaled, then moved to the cell, so its centre lands on the cell's pixel
        // position at any scale.
        glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(rune->GetPixelPosition(), 0.0f));
        m = glm::scale(m, glm::vec3(fit, fit, 1.0f));
        rune->chipMatrix = glm::translate(m, glm::vec3(-picture.x / 2.0f, -picture.y / 2.0f, 0.0f));
        BuildRing(board, *rune);
        // Taken here because FreeRune resets chipType to 0; CreditLevelRunes later needs the
        // numbers of stones that are already gone.
        m_LevelRuneNumbers.push_back(static_cast<int16_t>(rune->chipType));
    }
    GetGameField().runeStonesInLevel = static_cast<int>(m_Runes.size());
    if (auto panel = GetRunesPanel()) panel->ClearRunes();
    if (setting.IsUpgradeBought(kCompassUpgrade)) SetUpCompass();
}

void CBoardRunesStrategy::SetUpCompass() {
    auto miniMap = MiniMapControl();
    if (!miniMap) return;
    // A compass already on the mini-map is reused, so calling this twice does not stack a second
    // one.
    std::shared_ptr<Core::CNode> compass = miniMap->GetChild("Compass");
    if (!compass) {
        auto made = CreateXmlAnim("Compass");
        if (!made) return;
        compass = made;
        auto arrow = CreateMatch3UiSprite(Parts::Match3Ui::kCompassArrow);
        arrow->SetName("Arrow");
        if (Core::Geometry* g = arrow->GetGeometry(); g && !g->va().empty()) {
            // The vertical extent of the arrow's vertices gives its height, and the pivot moves by
            // half of it: vertices from y 0 to 40 shift it by 20. Update rotates the arrow, so the
            // pivot decides which point stays still.
            float top = g->va().front().position.y;
            float bottom = top;
            for (const Core::Vertex& v : g->va()) {
                top = std::min(top, v.position.y);
                bottom = std::max(bottom, v.position.y);
            }
            arrow->SetPivot(arrow->GetPivot() + glm::vec2(0.0f, (bottom - top) * 0.5f));
        }
        if (auto place = compass->GetChild("ArrowPlace")) place->attach_node(arrow);
        compass->SetZOrder(10.0f);
        miniMap->attach_node(compass);
    }
    // Looked up again by name so that a new and a reused compass take the same path; m_Arrow stays
    // as it was when "ArrowPlace" is absent.
    if (auto place = compass->GetChild("ArrowPlace")) m_Arrow = place->GetChild("Arrow");
    // Adds the two positions once, at set-up; moving the mini-map later would leave the arrow's
    // angles measured from the old point.
    m_CompassCentre = miniMap->GetPosition() + compass->GetPosition();
}

void CBoardRunesStrategy::DropCompass() {
    if (auto miniMap = MiniMapControl())
        if (auto compass = miniMap->GetChild("Compass")) miniMap->RemoveChild(compass);
    // Update skips all compass work while m_Arrow is null.
    m_Arrow.reset();
}

void CBoardRunesStrategy::BuildRing(CMatchBoard& board, const Cell& rune) {
    // p advances with dx even where a cell is missing, so the position number depends on the place
    // in the 3 x 3 block alone.
    int p = 1;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx, ++p) ApplyBorder(board.GetCell(rune.boardPos.x + dx, rune.boardPos.y + dy), p);
}

void CBoardRunesStrategy::ApplyBorder(Cell* cell, int ringPosition) {
    if (!cell || (!cell->enabled && cell->cellType != CT_Rune)) return;
    // Set before the atlas is looked up: the seal is the tile type, and a stone stays sealed even
    // when the arc pictures cannot be loaded. Where two rings overlap, the later stone's type
    // replaces the earlier one, while the overlay pieces of both accumulate.
    cell->tileType = kRuneBorderFirst + ringPosition;
    Atlas* atlas = LoadedAtlas(kCellsSheetPath);
    if (!atlas) return;
    // Positions 1 to 9 become the one-digit suffixes 0 to 8, so no prefix is the beginning of
    // another. Every atlas part that starts with the prefix adds its own piece.
    const std::string prefix = "runeborder_" + std::to_string(ringPosition - 1);
    for (const auto& part : atlas->parts) {
        if (part->name.compare(0, prefix.size(), prefix) != 0) continue;
        auto piece = std::make_unique<Core::Geometry>();
        Core::BuildQuadFromTexturePart(piece.get(), *part);
        const glm::vec2 size = BoardRunesStrategyPartSize(*part);
        // Moves the quad so that its middle, not its corner, sits on the cell's position plus its
        // offset.
        glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(cell->GetPixelPosition() + cell->cellOffset, 0.0f));
        m = glm::translate(m, glm::vec3(-size.x / 2.0f, -size.y / 2.0f, 0.0f));
        piece->Transform(m, 1.0f);
        cell->overlayGeometries.push_back(std::move(piece));
    }
}

void CBoardRunesStrategy::TrimCell(Cell* cell, bool rightNeighbour) {
    if (!cell || cell->overlayGeometries.empty() || cell->cellType == CT_Rune) return;
    // A stone up and to the left means this cell is the lower right corner of that stone's ring,
    // reached from the cleared cell on its left or the one above it.
    Cell* upLeft = GetGridCell(cell->boardPos.x - 1, cell->boardPos.y - 1);
    if (upLeft && upLeft->cellType == CT_Rune) {
        // The rune's own ring still needs the other pieces of this cell: one is emptied.
        Core::Geometry& piece = rightNeighbour ? *cell->overlayGeometries.front() : *cell->overlayGeometries.back();
        // The piece is emptied rather than erased, so front and back keep naming the same pieces
        // when a later check trims this cell again.
        piece.va().clear();
        piece.ia().clear();
        piece.Transform(glm::mat4(0.0f), 1.0f);
        return;
    }
    cell->overlayGeometries.clear();
}

// Scans all eight neighbours without stopping at the first ring piece, because the same pass also
// removes the arcs of neighbours already cleared. It therefore changes the board's overlays
// although it reads like a plain query.
bool CBoardRunesStrategy::IsSealed(CMatchBoard& board, const Cell& rune) {
    bool sealed = false;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dy == 0) continue;
            Cell* n = board.GetCell(rune.boardPos.x + dx, rune.boardPos.y + dy);
            if (!n) continue;
            if (n->tileType >= kRuneBorderFirst) {
                sealed = true;
            } else if (n->tileType == TT_Normal_2) {
                n->overlayGeometries.clear();
                TrimCell(board.GetCell(n->boardPos.x + 1, n->boardPos.y), true);
                TrimCell(board.GetCell(n->boardPos.x, n->boardPos.y + 1), false);
            }
        }
    return sealed;
}

void CBoardRunesStrategy::CheckFreedRunes(CMatchBoard& board) {
    // A copy: freeing reports board values that may reach back here.
    const std::vector<Cell*> runes = m_Runes;
    for (Cell* rune : runes)
        if (rune->cellType == CT_Rune && !IsSealed(board, *rune)) FreeRune(board, rune);
}

void CBoardRunesStrategy::FreeRune(CMatchBoard& board, Cell* rune) {
    // Stones freed less than kRemoveDelay ago are still in the list, so the test looks at cellType
    // instead of the list's size.
    const bool last = std::none_of(m_Runes.begin(), m_Runes.end(),
                                   [rune](const Cell* other) { return other != rune && other->cellType == CT_Rune; });
    if (auto miniMap = GetMiniMap()) miniMap->RemoveMarker(rune->GetKey(), false);
    std::string image = GetChronicleRuneImage(rune->chipType);
    image = image.substr(0, image.size() - 4);  // without ".png"
    board.SetBoardValue(BVT_ItemGet, GetItemNumber(image), -666.0f, rune->boardPos);
    Setting& setting = g_Setting();
    if (last) {
        if (!setting.User().GetRelaxedMode())
            board.SetBoardValue(BVT_AddResource, GetGameField().levelRewardResource,
                                static_cast<float>(GetGameField().levelRewardAmount), {0, 0});
        if (auto layer = Core::GetLayer(kMatch3LayerName))
            if (auto object = layer->GetControl(kMatch3ObjectName))
                object->ReceiveMessage(Message("lock_all_before_statistic", ""));
        // The summary opens once the rune has flown off: its pictures are made meanwhile.
        LayersController::MakeGroupPicturesAhead(kObstaclePopupLayerName);
    }
    // Made while the cell still carries its CT_Rune type and rune number; the lines that turn it
    // into an ordinary cell must stay below.
    board.AddParallelAction(MakeGetTileAction(board, rune));
    if (last)
        if (auto tutorials = Core::GetLayer(kTutorialsLayerName))
            tutorials->PostMessage(Message("SetFinished", "true"));
    // Both delays run on this strategy's own action worker and keep plain pointers to the
    // strategy, the board and the cell, so all of these have to exist until the waits end.
    CMatchBoard* at = &board;
    AddParallelAction(DoWait(kRemoveDelay))->AddNext(DoExecute([this, at, rune] { RemoveRune(*at, rune); }));
    AddParallelAction(DoWait(kRefreshDelay))->AddNext(DoExecute([at] { at->Refresh(RF_Settle); }));
    rune->cellType = CT_Normal;
    rune->chipScale = {1.0f, 1.0f};
    rune->chipType = 0;
    rune->enabled = true;
    m_SearchPending = true;
    // Cleared by hand because a search that finds no remaining stone writes neither the flag nor
    // the target, and the arrow would go on spinning.
    m_RuneInView = false;
}

void CBoardRunesStrategy::RemoveRune(CMatchBoard& board, Cell* rune) {
    // With two stones freed in the same check, the first removal leaves one entry and reports
    // nothing; the second empties the list and sends the value.
    m_Runes.erase(std::remove(m_Runes.begin(), m_Runes.end(), rune), m_Runes.end());
    if (m_Runes.empty()) board.SetBoardValue(BVT_AllRunesCollected, 0, 0.0f, {0, 0});
}

void CBoardRunesStrategy::CreditLevelRunes() {
    // The completion value can arrive more than once in a level; later arrivals leave the
    // profile's list alone.
    if (m_RunesCredited) return;
    m_RunesCredited = true;
    g_Setting().User().Lists[IdList::LevelRunes] = m_LevelRuneNumbers;
}

void CBoardRunesStrategy::AddMarker(const Cell& rune) {
    auto miniMap = GetMiniMap();
    if (!miniMap) return;
    // The marker is filed under the cell's key, the same key FreeRune uses to remove it.
    miniMap->AddMarker(rune.GetKey(), CreateMatch3UiSprite(Parts::Match3Ui::kMiniMapRune),
                       {rune.boardPos.x, rune.boardPos.y + 1});
}

void CBoardRunesStrategy::OnBoardValue(CMatchBoard& board, int type, int, float value, const glm::ivec2& pos) {
    switch (type) {
        case BVT_TileGet: {
            Cell* cell = board.GetCell(pos.x, pos.y);
            if (!cell || value < static_cast<float>(kRuneBorderFirst)) return;
            // A stone's own tile also had a ring type. Its cell is still listed while it breaks,
            // so that report ends here and starts no new check.
            if (std::find(m_Runes.begin(), m_Runes.end(), cell) != m_Runes.end()) return;
            CheckFreedRunes(board);
            break;
        }
        case BVT_CellExplored:
            if (Cell* cell = board.GetCell(pos.x, pos.y); cell && cell->cellType == CT_Rune) AddMarker(*cell);
            break;
        case BVT_UninitMap:
            // Drops the cell pointer as the map goes away, which leaves Update without a target to
            // aim at.
            m_CompassTarget = nullptr;
            break;
        case BVT_AllRunesCollected:
            CreditLevelRunes();
            break;
        case BVT_MapRevealed:
            for (const Cell* rune : m_Runes) AddMarker(*rune);
            break;
        default:
            break;
    }
}

void CBoardRunesStrategy::SearchNearestRune(CMatchBoard& board) {
    m_SearchPending = false;
    m_LastOffset = board.GetOffset();
    const CellWindow& w = board.GetViewWindow();
    // Middle of the visible cells in whole cells: a window from 4 to 13 gives 4 + 9 / 2 = 8.
    const int cx = w.x0 + (w.x1 - w.x0) / 2;
    const int cy = w.y0 + (w.y1 - w.y0) / 2;
    int best = 0;
    bool taken = false;
    for (Cell* rune : m_Runes) {
        if (rune->cellType != CT_Rune) continue;
        const int x = rune->boardPos.x, y = rune->boardPos.y;
        // The distance is cut to whole cells, so stones at 3.2 and 3.9 cells tie at 3 and the one
        // earlier in the list is kept.
        const int d = static_cast<int>(std::sqrt(static_cast<float>((cx - x) * (cx - x) + (cy - y) * (cy - y))));
        if (!taken || d < best) {
            taken = true;
            best = d;
            m_CompassTarget = rune;
        }
        // The bounds are strict and leave out the window's border: from 0 to 9, x counts as in
        // view from 2 to 8. One such stone settles the flag, and the loop ends before a later
        // stone could clear it.
        if (w.x0 + 1 < x && x < w.x1 && w.y0 + 1 < y && y < w.y1) {
            m_RuneInView = true;
            break;
        }
        m_RuneInView = false;
    }
}

float CBoardRunesStrategy::CompassAngle(const glm::vec2& centre, const glm::vec2& target) {
    const glm::vec2 d = target - centre;
    if (d.x == 0.0f && d.y == 0.0f) return 0.0f;
    // Screen y grows downwards: up is -y, and the angle grows clockwise.
    float degrees = std::atan2(d.x, -d.y) * 180.0f / 3.1415927f;
    if (degrees < 0.0f) degrees += 360.0f;
    return degrees;
}

void CBoardRunesStrategy::Update(CMatchBoard& board, const float& dt) {
    // Comes before the arrow check, because the delayed removal of freed stones has to advance in
    // games without a compass too.
    UpdateActions(dt);
    if (!m_Arrow) return;
    if (m_CompassTarget) {
        if (m_RuneInView) {
            m_Arrow->SetRotation(m_Arrow->GetRotation() + dt * kSpinSpeed);
        } else {
            const glm::vec2 offset = board.GetOffset();
            const glm::vec2 target = m_CompassTarget->GetPixelPosition() + offset + glm::vec2(-100.0f, 300.0f);
            m_Arrow->SetRotation(CompassAngle(m_CompassCentre, target));
        }
    }
    // Measured from the offset of the last search, not the last frame, so slow scrolling adds up:
    // a shift of 30 by 30 is about 42 pixels and triggers a search, 24 by 30 is about 38 and does
    // not.
    const glm::vec2 moved = board.GetOffset() - m_LastOffset;
    if (std::sqrt(moved.x * moved.x + moved.y * moved.y) > kSearchDistance || m_SearchPending) SearchNearestRune(board);
}

std::shared_ptr<CBoardRunesStrategy> MakeBoardRunesStrategy() { return std::make_shared<CBoardRunesStrategy>(); }

bool RunRunesDebug(const std::string& step) {
    if (step != "compass") return false;
    auto board = GetMatchBoard();
    // The step is recognised, so the answer is true even when debug mode or the board is missing
    // and nothing is toggled.
    if (!is_cheat_enabled() || !board) return true;
    Setting& setting = g_Setting();
    // Holds the state after the toggle, not the current one.
    const bool bought = !setting.IsUpgradeBought(CBoardRunesStrategy::kCompassUpgrade);
    setting.SetUpgradeBought(CBoardRunesStrategy::kCompassUpgrade, bought);
    for (const auto& strategy : board->GetStrategies())
        if (auto runes = std::dynamic_pointer_cast<CBoardRunesStrategy>(strategy)) {
            if (bought) {
                runes->SetUpCompass();
                // Update does no searching without an arrow, so the target may be out of date when
                // the compass appears.
                runes->SearchNearestRune(*board);
            } else {
                runes->DropCompass();
            }
        }
    return true;
}

}  // namespace Match
