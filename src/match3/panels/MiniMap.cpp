/*
 * Paints the board's cells into a small map, enlarges the map while the pointer is over it and
 * turns a click into a jump to the clicked cell. SetupForBoard comes first for each level: it
 * fixes the cell rectangle and the map scale that the view frame, the markers and the click
 * conversion rely on. A repaint goes from cells to a pixel buffer to the texture, and a key per
 * cell limits the work to blocks that changed. MouseMove drives the zoom and the lens cursor and
 * records whether a jump is possible; MouseDown spends the jump only with that record set.
 */
#include "match3/panels/MiniMap.h"

#include <SDL.h>
#include <rapidxml.hpp>

#include <algorithm>
#include <cstdlib>

#include "app/AtlasParts.h"
#include "app/Constants.h"
#include "app/Globals.h"
#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/Atlas.h"
#include "core/Geometry.h"
#include "core/Interpolation.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/ResourceXml.h"
#include "core/StringUtils.h"
#include "core/Texture.h"
#include "core/TextureRegistry.h"
#include "core/Tween.h"
#include "match3/board/BoardValueType.h"
#include "match3/board/Cell.h"
#include "match3/board/GameField.h"
#include "match3/board/Match3Lookups.h"
#include "match3/board/MatchBoard.h"
#include "match3/board/MatchLayerObject.h"
#include "match3/panels/JumpMeterPanel.h"
#include "match3/panels/PanelArt.h"
#include "match3/strategies/GlowCursorStrategy.h"
#include "media/GameSound.h"
#include "media/SoundNames.h"

namespace {

// Width of a cell in board pixels; with kCellPixels it gives the ratio between board and map.
constexpr float kBoardCellWidth = 76.0f;
constexpr glm::vec2 kLayout{kLayoutWidth, kLayoutHeight};
constexpr float kFrameShrink = 1.15f;
constexpr const char* kJumpRectFrame = Parts::Match3Ui::kJumpRect;
constexpr const char* kLensFrame = Parts::GameResources::kCursorLens;
constexpr const char* kBootsTutorial = "Tutorial_20";

// Ground colours as 32-bit words (alpha in the top byte; stored little-endian: R, G, B, A).
constexpr std::uint32_t kGroundOne = 0xFF4E6B92u;
constexpr std::uint32_t kGroundTwo = 0xFF2A4279u;
constexpr std::uint32_t kGroundThree = 0xFF2EC7A8u;
constexpr std::uint32_t kGroundSoft = 0xFF17F1FFu;
constexpr std::uint32_t kCrateColour = 0xFF2D3F50u;
constexpr std::uint32_t kChestColour = 0xFF4E6B92u;
// A cell's key before its block was ever painted: no colour and outline give it.
constexpr std::uint64_t kNotPainted = ~std::uint64_t{0};

std::uint32_t GroundColour(int tileType) {
    switch (tileType) {
        case 1:
            return kGroundOne;
        case 2:
            return kGroundTwo;
        case 3:
            return kGroundThree;
        case 4:
        case 5:
        case 6:
            return kGroundSoft;
        default:
            // Below 1 the word is 0, whose alpha is 0 too, so a cell without ground stays
            // transparent.
            return tileType < 1 ? 0u : kGroundOne;  // 7 and above as 1
    }
}

bool HasMainCellLayer(const Match::Cell& cell) {
    return cell.ownLayer && cell.ownLayer->geometry && cell.ownLayer->areaIndex < 1;
}

bool HasMainBorder(const Match::Cell& cell) {
    // Only the first border layer counts. The emptiness test has to come first, because front() on
    // an empty container is undefined.
    return !cell.borderLayers.empty() && cell.borderLayers.front() && cell.borderLayers.front()->areaIndex < 1;
}

// A side of the playable area runs between this cell and the neighbour.
bool OutlineTowards(const Match::Cell& cell, int nx, int ny) {
    // The line belongs to the cell outside the area: the neighbour must have a border that shows
    // and this cell must not. Of two adjoining cells at most one therefore draws the side between
    // them. A missing neighbour gives no line.
    const Match::Cell* n = Match::FindGridCell(nx, ny);
    if (!n || !HasMainBorder(*n) || !(n->fadeAlpha > 0.0f)) return false;
    return !HasMainBorder(cell) || !(cell.fadeAlpha > 0.0f);
}

void PutWord(std::uint8_t* p, std::uint32_t word) {
    // Shifting fixes the byte order whatever the machine's own is: 0xFF2D3F50 is stored as 50, 3F,
    // 2D, FF.
    p[0] = static_cast<std::uint8_t>(word);
    p[1] = static_cast<std::uint8_t>(word >> 8);
    p[2] = static_cast<std::uint8_t>(word >> 16);
    p[3] = static_cast<std::uint8_t>(word >> 24);
}

void PostTo(const char* layerName, const std::string& command, const std::string& text) {
    if (auto layer = Core::GetLayer(layerName)) layer->PostMessage(Message(command, text));
}

std::shared_ptr<Core::CNode> MiniMapCursorNode() { return GetCursorRoot()->GetChild("CustomCursorNode"); }

// The map's own eased zoom. It runs on the map's worker, so it holds the map by a plain
// pointer: a shared one would keep the map alive through its own worker.
class ZoomAction : public CActionBase {
public:
    // The start is the target's scale at this moment, so a zoom that replaces a half-finished one
    // goes on from the size reached and does not jump.
    ZoomAction(Core::CNode& target, float to, float duration)
        : m_Target(target), m_From(target.GetScale()), m_To(to, to), m_Duration(duration) {}
    void Update(const float& dt) override {
        m_Elapsed += dt;
        const float t = m_Elapsed / m_Duration;
        // The scale is still set below in the step that finishes the action.
        if (t >= 1.0f) SetFinished();
        m_Target.SetScale(m_From + (m_To - m_From) * EaseProgress(t));
    }

private:
    Core::CNode& m_Target;
    glm::vec2 m_From;
    glm::vec2 m_To;
    float m_Duration;
    float m_Elapsed = 0.0f;
};

}  // namespace

CMiniMap::CMiniMap(const std::string& name, Core::XmlNode* xml) : Core::CControl(name, xml) {
    if (Core::XmlNode* size = xml ? xml->first_node("size") : nullptr) {
        m_Width = static_cast<float>(std::atoi(Core::XmlAttr(size, "width").c_str()));
        m_Height = static_cast<float>(std::atoi(Core::XmlAttr(size, "height").c_str()));
    }
}

CMiniMap::~CMiniMap() {
    // If the lens is up, the player's own pointer must come back before the map goes; otherwise
    // the shared cursor node would keep the lens.
    HideJumpCursor();
    if (m_Texture) Core::DestroyTexture(m_Texture);
}

void CMiniMap::InitFromXml(const std::shared_ptr<CMiniMap>& self, Core::XmlNode* xml) {
    Core::LoadControlObjects(self, xml);
    auto border = GetChild("Border");
    const float borderHeight = border ? border->GetBounds().Height() : 0.0f;
    m_MapNode = GetChild("Map");
    SetPivot({0.0f, borderHeight});
    SetScale({kSmallScale, kSmallScale});
    auto frameNode = [](const char* name) {
        auto node = std::make_shared<Core::CNode>(name);
        SetAtlasFrame(*node, kMatch3UiAtlasPath, kJumpRectFrame);
        return node;
    };
    m_ViewFrame = frameNode("ViewFrame");
    // This one is not attached here: ShowJumpCursor hangs it under the cursor root and
    // HideJumpCursor finds it there by this name, so the two names must stay equal.
    m_JumpRect = frameNode("JumpScreenRect");
    m_JumpRect->SetOpacity(0.5f);
    m_JumpRect->SetZOrder(-1.0f);
    m_ViewFrame->SetZOrder(1.0f);
    attach_node(m_ViewFrame);
    // Remembered before a level moves the node. SetupForBoard works out each position from this
    // origin, so shifts do not add up from level to level.
    if (m_MapNode) m_MapOrigin = m_MapNode->GetPosition();
}

std::shared_ptr<Core::CNode> CMiniMap::GetMarker(int key) const {
    auto it = m_Markers.find(key);
    return it == m_Markers.end() ? nullptr : it->second;
}

void CMiniMap::ClearMarkers() {
    // The markers are children of the map node; emptying the table alone would leave their
    // pictures on the map.
    for (auto& [key, marker] : m_Markers)
        if (m_MapNode && marker) m_MapNode->RemoveChild(marker);
    m_Markers.clear();
}

void CMiniMap::SetupForBoard() {
    m_RevealAll = false;
    // Old keys must go as well as the pictures, because AddMarker refuses a key that is already
    // taken.
    ClearMarkers();
    // A new level's cells: the whole grid painted once more.
    m_GridPainted = false;
    // Runs before the new cell rectangle is known. That works because the cleared m_GridPainted
    // makes PaintCells walk the whole grid and ignore the rectangle, which also wipes cells left
    // from a larger level.
    RedrawMap();
    auto board = GetMatchBoard();
    if (!board || !m_MapNode) return;
    const glm::ivec2 cells = board->GetMapSize();
    m_CellRect = {0, 0, cells.x, cells.y};
    const float cw = static_cast<float>(cells.x), ch = static_cast<float>(cells.y);
    // One scale serves both axes, the smaller of the two that fit, with 13 cells to spare across
    // and 7 down. A 330 by 216 map with 20 by 20 cells gives 330 / 33 = 10 and 216 / 27 = 8, so a
    // cell is 8 units wide.
    const float s = std::min(m_Width / (cw + 13.0f), m_Height / (ch + 7.0f));
    m_MapScale = glm::vec2(s / kCellPixels);
    m_MapNode->SetScale(m_MapScale);
    // Centres the level together with its spare cells, then steps over the 6 cells left of it and
    // the 3.5 above. In the example above x is 165 - 132 + 48 = 81 and y is 108 - 108 + 28 = 28,
    // both added to the origin.
    m_MapNode->SetPosition(m_MapOrigin + glm::vec2(m_Width / 2.0f - s * (cw + 13.0f) / 2.0f + 6.0f * s,
                                                   m_Height / 2.0f - s * (ch + 7.0f) / 2.0f + 3.5f * s));
    // Zero tells UpdateViewFrame to measure the frame again; without it the limits would use the
    // last level's frame size.
    m_FrameWidth = m_FrameHeight = 0.0f;
    UpdateViewFrame();
    m_MapSize = {kCellPixels * cw * m_MapScale.x, kCellPixels * ch * m_MapScale.y};
}

void CMiniMap::RevealWholeMap() {
    m_RevealAll = true;
    // Walks the whole grid once more. The cell keys are kept, so only blocks that look different
    // after the reveal are written.
    m_GridPainted = false;
    RedrawMap();
}

// Made at the first repaint, when a level sets the map up: the layer is loaded with the
// game's first screens, long before any board.
void CMiniMap::MakeTexture() {
    // The flag is set before the attempt, so a creation that failed is not tried again at each
    // repaint. RedrawMap then still paints the buffer but uploads nothing.
    if (m_TextureTried) return;
    m_TextureTried = true;
    m_Texture = Core::CreateTexture(kTextureSize, kTextureSize);
    if (m_MapNode && m_Texture) {
        static Core::TextureSlot slot;  // one mini-map; the slot only carries the pointer
        slot.texture = m_Texture;
        auto* quad = new Core::Geometry();
        Core::BuildQuadFromTexture(quad, &slot);
        quad->set_htt(Core::HTT::Geometry);
        m_MapNode->SetGeometry(quad);
    }
}

void CMiniMap::RedrawMap() {
    // Cleared before the work starts, so a request raised during the repaint, for instance in
    // answer to the board value below, survives for the next RedrawIfRequested.
    m_RedrawRequested = false;
    const glm::ivec2 gems = PaintCells();
    // PaintCells returns the cells with a chip and how many of them are explored. Equal numbers
    // mean that none is left to find; 0 and 0 count as equal too. The value is sent at every
    // repaint for which this holds, not just at the first.
    if (gems.x == gems.y)
        if (auto board = GetMatchBoard()) board->SetBoardValue(Match::BVT_WholeMapSeen, 0, 0.0f, {0, 0});
    if (!m_Texture && !m_TextureTried) {
        MakeTexture();
        m_Changed = {0, 0, kGridCells, kGridCells};  // a new texture takes the whole picture
    }
    // A left edge that is not below the right edge marks an empty rectangle: no block changed and
    // the upload is spared.
    if (!m_Texture || m_Changed[0] >= m_Changed[2]) return;
    const int x = m_Changed[0] * kCellPixels, y = m_Changed[1] * kCellPixels;
    const int w = (m_Changed[2] - m_Changed[0]) * kCellPixels, h = (m_Changed[3] - m_Changed[1]) * kCellPixels;
    // The source starts y whole rows and x pixels into the buffer, at 4 bytes a pixel. The
    // rectangle is cut from the full picture, so its rows lie kTextureSize pixels apart, not w.
    Core::UploadTexturePixels(m_Texture, x, y, w, h,
                              m_Pixels.data() + (static_cast<std::size_t>(y) * kTextureSize + x) * 4, kTextureSize);
    ++m_Uploads;
    // Emptied only after an upload. As long as there is no texture, the changes go on gathering.
    m_Changed = {0, 0, 0, 0};
}

void CMiniMap::RedrawIfRequested() {
    if (m_RedrawRequested) RedrawMap();
}

glm::ivec2 CMiniMap::PaintCells() {
    // The buffer is made at the first paint, and the special key forces each block to be written
    // once, even where the colour is 0.
    if (m_Pixels.empty()) {
        m_Pixels.resize(static_cast<std::size_t>(kTextureSize) * kTextureSize * 4);
        m_CellKeys.assign(static_cast<std::size_t>(kGridCells) * kGridCells, kNotPainted);
    }
    int withGem = 0, explored = 0;
    const int rowBytes = kTextureSize * 4;
    const auto& r = m_CellRect;
    // After one pass over the whole grid only the level's rectangle is walked, as the cells
    // outside it are already blank. An empty rectangle also falls back to the whole grid.
    const bool level = m_GridPainted && r[0] < r[2] && r[1] < r[3];
    // Cut to the grid, since the loops index the key table and the pixel buffer with these bounds.
    const int x0 = level ? std::max(r[0], 0) : 0, y0 = level ? std::max(r[1], 0) : 0;
    const int x1 = level ? std::min(r[2], kGridCells) : kGridCells,
              y1 = level ? std::min(r[3], kGridCells) : kGridCells;
    m_CellsLastPainted = (x1 - x0) * (y1 - y0);
    m_GridPainted = true;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Match::Cell* cell = Match::FindGridCell(x, y);
            std::uint32_t colour = 0;
            bool top = false, bottom = false, left = false, right = false;
            if (cell && cell->HasChip()) {
                // Counted before the hidden test, so chips that the map does not show yet still
                // keep the two numbers apart.
                ++withGem;
                explored += cell->explored ? 1 : 0;
            }
            // A cell shows when it is explored and is either visible or has its main layer.
            // Revealing the map lifts both conditions, but a missing cell stays hidden. Hidden
            // blocks keep colour 0 and get no outline.
            const bool hidden = !cell || (!cell->explored && !m_RevealAll) ||
                                (!cell->visible && !m_RevealAll && !HasMainCellLayer(*cell));
            if (!hidden) {
                colour = GroundColour(cell->tileType);
                if (cell->cellType == Match::CT_Crate)
                    colour = kCrateColour;
                else if (cell->cellType == Match::CT_TreasureChest)
                    colour = kChestColour;
                // On a revealed map a locked, invisible cell with a chip or an obstacle keeps its
                // colour and has only the alpha byte replaced.
                if (m_RevealAll && cell->locked && (cell->HasChip() || cell->cellType == Match::CT_Obstacle) &&
                    !cell->visible)
                    colour = (colour & 0x00FFFFFFu) | (static_cast<std::uint32_t>(kDimmedAlpha) << 24);
                if (cell->tileType >= 1) {
                    top = OutlineTowards(*cell, x, y - 1);
                    bottom = OutlineTowards(*cell, x, y + 1);
                    left = OutlineTowards(*cell, x - 1, y);
                    right = OutlineTowards(*cell, x + 1, y);
                }
            }
            // The colour fills the low 32 bits and the four sides take bits 32 to 35. A crate with
            // a line on top has the key 0x1FF2D3F50. Whatever else comes to affect a block's look
            // must enter the key, or the block will not be repainted.
            const std::uint64_t key = colour | std::uint64_t{top} << 32 | std::uint64_t{bottom} << 33 |
                                      std::uint64_t{left} << 34 | std::uint64_t{right} << 35;
            std::uint64_t& painted = m_CellKeys[static_cast<std::size_t>(y) * kGridCells + x];
            if (painted == key) continue;
            painted = key;
            // Right and bottom edges are exclusive. Changes at (3,4) and then (6,2) give {3,4,4,5}
            // and then {3,2,7,5}. An empty rectangle is replaced, not widened, as its zeros would
            // drag the cell (0,0) into each upload.
            if (m_Changed[0] >= m_Changed[2]) {
                m_Changed = {x, y, x + 1, y + 1};
            } else {
                m_Changed = {std::min(m_Changed[0], x), std::min(m_Changed[1], y), std::max(m_Changed[2], x + 1),
                             std::max(m_Changed[3], y + 1)};
            }
            std::uint8_t* block = m_Pixels.data() + static_cast<std::size_t>(y) * kCellPixels * rowBytes +
                                  static_cast<std::size_t>(x) * kCellPixels * 4;
            for (int row = 0; row < kCellPixels; ++row) {
                // Lines are one pixel thick and lie inside the block, so painting a cell never
                // touches its neighbours' pixels.
                const bool line = (row == 0 && top) || (row == kCellPixels - 1 && bottom);
                std::uint8_t* p = block + static_cast<std::size_t>(row) * rowBytes;
                for (int column = 0; column < kCellPixels; ++column) {
                    const bool side = (column == 0 && left) || (column == kCellPixels - 1 && right);
                    PutWord(p + column * 4, line || side ? kOutline : colour);
                }
            }
        }
    }
    return {withGem, explored};
}

void CMiniMap::UpdateViewFrame() {
    auto board = GetMatchBoard();
    if (!board || !m_MapNode || !m_ViewFrame) return;
    const glm::vec2 zoom = board->GetScale();
    const glm::vec2 offset = board->GetOffset();
    // The more the board is zoomed in, the less of it is in view, so the frame shrinks by the same
    // factor: zoom 2 halves it.
    const glm::vec2 frameScale = m_MapScale / kFrameShrink / zoom;
    m_ViewFrame->SetScale(frameScale);
    m_JumpRect->SetScale(frameScale);
    // Measured at the first call after SetupForBoard and then reused until the next level zeroes
    // it.
    if (m_FrameWidth == 0.0f) {
        const Core::BoundsRect bounds = m_ViewFrame->GetBounds();
        m_FrameWidth = bounds.Width();
        m_FrameHeight = bounds.Height();
    }
    const float k = kCellPixels / kBoardCellWidth;
    // The layout's centre less the board's offset tells how far the middle of the view lies from
    // the board's origin. The ratio k turns that into map pixels and the map scale into the
    // panel's units: a distance of 760 is 10 cells, or 10 * kCellPixels before scaling.
    glm::vec2 p = m_MapNode->GetPosition() + glm::vec2(-(offset.x - kLayout.x / 2.0f) * k * m_MapScale.x,
                                                       -(offset.y - kLayout.y / 2.0f) * k * m_MapScale.y);
    p.x = std::min(p.x, m_Width - m_FrameWidth + 0.5f * m_MapNode->GetPosition().x);
    p.y = std::max(p.y, 0.7f * m_FrameHeight);
    m_ViewFrame->SetPosition(p);
}

void CMiniMap::Update(float dt) {
    Core::CControl::Update(dt);
    m_Actions.UpdateActions(dt);
}

bool CMiniMap::CanJump() const { return g_Setting().User().GetJumpMeter() >= kJumpCost && !m_JumpUsed; }

bool CMiniMap::MouseMove(const glm::ivec2& position) {
    Core::CControl::MouseMove(position);
    if (!GetEnable()) return false;
    auto back = GetChild("Back");
    if (back && back->HitTest(position.x, position.y)) {
        if (!m_Hovered) {
            m_Hovered = true;
            ZoomIn();
            // Entering the map only starts the zoom; the lens waits for the next move over it.
            return true;
        }
        if (m_JumpUsed) return true;
        // Kept for MouseDown, which refuses a jump unless a move over the map has set this.
        m_CanJump = CanJump();
        // Skips the work while the lens is up and the answer is the same. With no jump possible
        // the lens is down, so HideJumpCursor is called again and returns at once.
        if (m_CanJump == m_LastCanJump && m_LensActive) return true;
        m_LastCanJump = m_CanJump;
        if (m_CanJump)
            ShowJumpCursor(m_JumpRect);
        else
            HideJumpCursor();
        return true;
    }
    if (m_Hovered) {
        m_Hovered = false;
        ZoomOut(true);
        HideJumpCursor();
    }
    return false;
}

void CMiniMap::ZoomIn() {
    Match::hideCursorGlow();
    auto layer = Core::GetLayer(kMatch3LayerName);
    if (auto object = layer ? layer->GetChildAs<Match::MatchLayerObject>(kMatch3ObjectName) : nullptr)
        object->ReceiveMessage(Message("ui_clicked", ""));
    // One zoom at a time: two running actions would both set the scale in each update.
    m_Actions.ClearActions();
    m_Actions.AddAction(std::make_shared<ZoomAction>(*this, 1.0f, kZoomTime));
}

void CMiniMap::ZoomOut(bool animated) {
    m_Actions.ClearActions();
    if (animated)
        m_Actions.AddAction(std::make_shared<ZoomAction>(*this, kSmallScale, kZoomTime));
    else
        SetScale({kSmallScale, kSmallScale});
}

void CMiniMap::SetEnable(bool enable) {
    Core::CControl::SetEnable(enable);
    if (enable) return;
    // A disabled map hears no pointer: it is small and not hovered until the pointer comes
    // back over it.
    m_Hovered = false;
    ZoomOut(false);
    HideJumpCursor();
}

void CMiniMap::ReceiveMessage(const Message& message) {
    Core::CControl::ReceiveMessage(message);
    if (message.command == "release_jump_cursor") HideJumpCursor();
}

void CMiniMap::ShowJumpCursor(const std::shared_ptr<Core::CNode>& rect) {
    // A second call while the lens is up would only rebuild the same picture and attach the
    // rectangle again.
    if (m_LensActive) return;
    m_LensActive = true;
    auto cursor = MiniMapCursorNode();
    if (!cursor) return;
    // The lens is only a look of the pointer node: the profile keeps the player's choice.
    Atlas* atlas = get_atlas(kGameResourcesAtlasPath);
    const TexturePart* part = Core::NeedPart(atlas, kGameResourcesAtlasPath, kLensFrame);
    if (part) {
        if (!cursor->GetGeometry()) cursor->SetGeometry(new Core::Geometry());
        Core::BuildQuadFromTexturePart(cursor->GetGeometry(), *part);
        cursor->GetGeometry()->set_htt(Core::HTT::None);
    }
    cursor->SetVisible(true);
    // The system pointer is touched only when SDL's video part is running.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(SDL_DISABLE);
    cursor->SetPivot({0.0f, 0.0f});
    const Core::BoundsRect bounds = cursor->GetBounds();
    // Half the size as pivot puts the lens's middle on the pointer: a lens of 64 by 48 gets (32,
    // 24).
    cursor->SetPivot({bounds.Width() / 2.0f, bounds.Height() / 2.0f});
    if (rect) GetCursorRoot()->attach_node(rect);
}

void CMiniMap::HideJumpCursor() {
    // Callers need not know whether the lens is up; when it is not, the cursor is left alone.
    if (!m_LensActive) return;
    auto cursor = MiniMapCursorNode();
    if (cursor) {
        if (auto rect = GetCursorRoot()->GetChild("JumpScreenRect")) GetCursorRoot()->RemoveChild(rect);
        cursor->SetPivot({0.0f, 0.0f});
    }
    m_LensActive = false;
    // The player's own pointer comes back as the profile has it.
    Setting& setting = g_Setting();
    setting.SetCustomCursor(setting.User().GetCustomCursor());
}

glm::ivec2 CMiniMap::MapPointToCell(const glm::ivec2& point) {
    const auto& r = m_CellRect;
    // Before a level is set up the rectangle is empty, and std::clamp below must not be given a
    // lower bound above the upper one.
    if (!m_MapNode || r[2] <= r[0] || r[3] <= r[1]) return {r[0], r[1]};
    const glm::ivec2 local = m_MapNode->WorldToLocal(point.x, point.y);
    auto cellOf = [](int pixel, int low, int high) {
        const int cell = pixel < 0 ? -1 : pixel / kCellPixels;
        // A point beside the level lands on its nearest edge cell: with 20 cells, cell 25 becomes
        // 19.
        return std::clamp(cell, low, high - 1);
    };
    return {cellOf(local.x, r[0], r[2]), cellOf(local.y, r[1], r[3])};
}

bool CMiniMap::MouseDown(const glm::ivec2& position, int button) {
    if (!GetEnable()) return false;
    Core::CControl::MouseDown(position, button);
    auto back = GetChild("Back");
    if (!back || !back->HitTest(position.x, position.y)) return false;
    UserSetting& user = g_Setting().User();
    // A click on the map answers true even when no jump is possible. Both the live meter and the
    // record from MouseMove must agree before anything is spent.
    if (!(user.GetJumpMeter() >= kJumpCost && !m_JumpUsed && m_CanJump)) return true;
    g_GameSound().PlaySound(Sounds::kJump, false);
    auto board = GetMatchBoard();
    const glm::ivec2 target = MapPointToCell(position);
    if (board) board->SetBoardValue(Match::BVT_FlyStart, 1, 0.0f, target);
    auto tutorials = Core::GetLayer(kTutorialsLayerName);
    if (tutorials) tutorials->PostMessage(Message("HideHint", ""));
    // The hint is shown only while it has not been seen and only if a chip is found near the
    // landing cell. Its position is posted before the message that shows it.
    if (tutorials && board && !g_Setting().IsTutorialShowed(kBootsTutorial)) {
        if (const Match::Cell* boots = board->FindNearestType5Chip(target.x, target.y)) {
            const glm::vec2 at = boots->GetPixelPosition();
            tutorials->PostMessage(Message("SetX", ToString(at.x, -1)));
            tutorials->PostMessage(Message("SetY", ToString(at.y, -1)));
            tutorials->PostMessage(Message(kShowTutorialMsg, kBootsTutorial));
        }
    }
    // The getter returns a reference, so this writes to the profile. A counter holding -666 is
    // left as it is.
    if (user.GetTutorial30Counter() != -666) user.GetTutorial30Counter() = user.GetCurrentLevel();
    // From here on further clicks stop at the test above until the flag is cleared.
    m_JumpUsed = true;
    auto ui = Core::GetLayer(kMatch3UiLayerName);
    if (auto meter = ui ? ui->GetChildAs<CJumpMeterPanel>("JumpMeterPanel") : nullptr) meter->UseJump();
    PostTo(kMatch3UiLayerName, "UpdateJumpMeter", "");
    if (tutorials)
        for (const char* id : {"Tutorial_19", "Tutorial_2", "Tutorial_23"})
            tutorials->PostMessage(Message(kHideTutorialMsg, id));
    return true;
}

void CMiniMap::AddMarker(int key, const std::shared_ptr<Core::CNode>& marker, const glm::ivec2& cell) {
    // The first marker under a key wins; to put another in its place, remove the old one without
    // the check first.
    if (!marker || m_Markers.count(key)) return;
    marker->SetPosition({static_cast<float>(kCellPixels * cell.x), static_cast<float>(kCellPixels * cell.y)});
    m_Markers[key] = marker;
    // Undoes the map node's scale so that a marker has the same size in every level: at map scale
    // 0.5 a marker of scale 1 is set to 2. It uses the scale of this moment, so SetupForBoard must
    // have run before.
    marker->SetScale(marker->GetScale() / m_MapScale);
    if (m_MapNode) m_MapNode->attach_node(marker);
}

void CMiniMap::RemoveMarker(int key, bool check) {
    auto it = m_Markers.find(key);
    if (it == m_Markers.end()) return;
    // With the check the marker stays on the map and in the table with a tick hung on it, so its
    // key remains taken.
    if (check) {
        auto mark = CreateMatch3UiSprite(Parts::Match3Ui::kMiniMapGreenCheck);
        mark->SetPosition(it->second->GetPivot());
        it->second->attach_node(mark);
        return;
    }
    if (m_MapNode) m_MapNode->RemoveChild(it->second);
    m_Markers.erase(it);
}
