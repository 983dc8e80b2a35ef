#pragma once
// Match::CMatchBoard: the playing field of one level. It owns the level's strategies and its
// match rule, runs the board's animations on its own action worker and the power-ups on a
// second one (the panel worker), tracks the cell under the mouse, decides selection and
// swaps, runs the refresh step that turns settled cells into matches and cascades, hands
// matches and board values to every strategy, and switches between its states (play, the
// interface hiding and showing, won, failed, the level intro).
//
// The match layer object makes a board for every level and drives it once per frame with
// Update. When it drops or replaces a board it calls TearDown, which empties the program's
// cell table and the cursor's power-up picture once; a board kept alive afterwards (a script
// may hold it) touches nothing global when it is finally destroyed.
//
// A board is built from a level's Tiled map by BuildLevel (LevelBuild.cpp): every tile of
// every layer goes to the "init_cell" function of the "match3_layer" script, which sets up
// the cell. Render (BoardRender.cpp) draws the cells of the update window in five passes with
// sprites shared by every cell, loaded by the constructor (LoadSprites).
//
// Named layers and controls it reaches, each skipped when absent: "tutorials_layer" (tips),
// "debug_layer" with the text "ActionsLabel", "ErrorMessage" (the level-design error popup)
// and "match3_ui" with "Resources", "TopEffectsNode", "MiniMap" and "PowerUpNotifier".

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "core/Action.h"
#include "core/Geometry.h"
#include "match3/board/BoardStrategy.h"
#include "match3/board/BoardValueType.h"

class CEmitter;
class TiledMap;
struct Texture;

namespace Core {
class CNode;
}

namespace Match {

struct Cell;
class CLevelPicture;

// The chip-moving cell actions in flight: while above 0 the board settles every frame.
inline constinit int RunningCellActionCount = 0;

enum GameBoardState : int {
    GBS_Normal = 0,
    GBS_HidingUI = 1,  // the interface and then the board fade out; Invisible follows
    GBS_Invisible = 2,
    GBS_ShowingUI = 3,  // the interface and the board fade in; Normal follows
    GBS_Failed = 4,
    GBS_Win = 5,
    GBS_LevelIntro = 6,  // while the level intro runs; scripts do not name it
};

// What the board holds back. Every pause but BPT_None also refuses selection and swaps.
enum BoardPauseType : int {
    BPT_None = 0,
    BPT_Actions = 1,    // neither action worker advances
    BPT_Strategys = 2,  // no refresh step, rule or strategy update, no cell pass
    BPT_Input = 3,      // the match layer passes no mouse event to its mouse state
    BPT_Interface = 4,
    BPT_Match = 5,
    BPT_StrategysInterface = 6,
    BPT_All = 7,
};

// The render pass (0 to 4) of each part of a cell. Within one pass a cell's parts are
// visited in the order own layer, tile, borders, ground, effects, chip.
struct RenderPassOrder {
    int tile = 0;     // the base ground tile
    int borders = 0;  // the border layers
    int ground = 1;   // the ground layer sprite and the overlay geometries
    int effects = 2;  // the chip effect and the cell effect
    int chip = 3;
    int ownLayer = 4;  // border embellishments, then the own layer or its transition
};

// A sprite shared by every cell that shows it; null when its atlas frame is missing.
using SpritePtr = std::unique_ptr<Core::Geometry, Core::GeometryRelease>;

// A rectangle of cells, first and last column and row included.
struct CellWindow {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

class CMatchBoard : public CActionWorker {
public:
    // The back, effects and top nodes are made here, in that order.
    CMatchBoard();
    // Runs TearDown when nobody did.
    ~CMatchBoard();

    // ---- level build (LevelBuild.cpp) ----
    // The sprite lists the cells are drawn with: tile kinds 1 to 5 ("tile_{kind}_{variant}",
    // kind 1 in variants 0 and 1), gems 1 to 5 ("chip_{gem}_{style}", the style from the
    // current profile's list 5, 1 when the entry is missing or out of 1..3), the chronicle
    // runes "CR-1.png".."CR-10.png" and the rune borders "rune_0".."rune_8". A missing atlas
    // or frame is reported once by name (for the whole run) and leaves its sprite null: it
    // draws nothing.
    void LoadSprites();
    // Swaps a decoration gid for a random member of its group of interchangeable tiles (47,
    // 49-53, 55 by rand() % 7; 37-41, 56 by rand() % 6); true when the gid is in a group
    // (the pick may be the gid itself).
    static bool PickTileVariant(std::uint32_t& gid);
    // Builds the level: fresh cells; every tile of every layer (flip flags stripped and
    // written back, random variants, random gems) handed to the "init_cell" function of the
    // "match3_layer" script; the time limit and the start point; every strategy's Init, then
    // BVT_BoardReady; the level-design error popup; the hint particles; "StartMatch3" to the
    // tutorials. A map wider or taller than the cell table is cut to 200 cells with a line
    // on standard output.
    void BuildLevel(const std::shared_ptr<TiledMap>& map);

    // ---- drawing (BoardRender.cpp) ----
    // The back node; then, in board space (zoomed offset and scale), five passes over the
    // update window (rows outer) and the board effects and the top node; then, in layout
    // space, the effects node. Everything but the back node takes the board's alpha.
    // Where the window's frame is kept (partial redraw), the board-space part goes through
    // the board's picture, a render target larger than the window that keeps its frames.
    void Render();
    // The board-space part: the five passes over `cells`, the board effects, the top node.
    // With `bandRows`, each pass ends its batch at every row that is a multiple of it.
    void DrawBoardSpace(const CellWindow& cells, int bandRows = 0);
    // The picture's frame is drawn again box by box where it changed, each box with every
    // batch that reaches into it: its passes end their batches every this many rows, so that
    // a changed gem draws again the batches of the rows around it, not those of the picture.
    static constexpr int kPictureBandRows = 2;
    // The board's picture (null while the board is drawn straight on the window); released
    // when the board goes.
    Texture* GetPicture() const { return m_Picture; }
    void ReleasePicture();
    // Makes the picture for the window as it now stands (where the window's frame is kept),
    // so that the frame that first shows the board only draws into it: the level's build
    // calls it. False when the board is drawn straight on the window.
    bool MakePicture();
    // The driver makes the code for each new combination of drawing states (blend, sampler,
    // the target's kind) at the first draw that uses it, which can take longer than a frame:
    // the board drawn as its frames draw it (into its picture, fully drawn and fading in, and
    // the picture onto the window) and the effects' particles in their blend modes (in the
    // picture and on the window) make those its frames of play will use
    // (Core::MakeDrawingStatesAhead). For the level's build, inside or outside a scene; draws
    // nothing anyone sees.
    void MakeDrawingStatesAhead();
    // The node of the level's picture (set by the level's background strategy): at rest, its
    // copy at the window's scale is put on the window in the board picture's own draw.
    void SetLevelPicture(const std::shared_ptr<CLevelPicture>& picture) { m_LevelPicture = picture; }
    std::shared_ptr<CLevelPicture> GetLevelPicture() const { return m_LevelPicture.lock(); }
    RenderPassOrder& GetPassOrder() { return m_PassOrder; }
    // The sprites, null when missing or out of range (kind 1..5, gem 1..5, rune 0..8,
    // chronicle rune 1..10).
    Core::Geometry* GetTileSprite(int kind, int variant) const;
    Core::Geometry* GetChipSprite(int gem) const;
    Core::Geometry* GetRuneSprite(int index) const;
    Core::Geometry* GetChronicleRuneSprite(int number) const;

    // The end of the board's level, in this order: the power-up cursor goes; the running
    // power-ups finish; the notifier drops its icons; the selection pulse is released; the
    // board's own actions finish; hover, selection and swap pair are forgotten; the
    // strategies are released; the cell table is emptied; board effects and the nodes'
    // children go; the hint particles and the match rule are released. Only the first call
    // acts.
    void TearDown();
    bool IsTornDown() const { return m_TornDown; }

    // ---- strategies and board values ----
    void AddStrategy(const std::shared_ptr<IBoardStrategy>& strategy);
    const std::vector<std::shared_ptr<IBoardStrategy>>& GetStrategies() const { return m_Strategies; }
    void SetMatchStrategy(const std::shared_ptr<IMatchStrategy>& rule) { m_MatchRule = rule; }
    std::shared_ptr<IMatchStrategy> GetMatchStrategy() const { return m_MatchRule; }
    // Every strategy's OnBoardValue, in order, before it returns; re-entrant.
    void SetBoardValue(int type, int id, float value, const glm::ivec2& pos);
    // Every strategy's OnMatch; then the match sound "match_create_{n}" (n = the match count
    // so far, at most 8) and, for a swap's match, "OnMatch" to "tutorials_layer".
    void OnMatch(int kind, glm::ivec2 pos, const CellList& cells);
    void ResetMatchCounter() { m_MatchCounter = 0; }
    int GetMatchCounter() const { return m_MatchCounter; }

    // ---- frame ----
    // Hover tracking; unless BPT_Strategys: the refresh step when due, the rule's and the
    // strategies' updates and the cell pass over the update window; unless BPT_Actions: both
    // action workers; the debug counter; the board effects.
    void Update(const float& dt);
    // A refresh step is due; type 2 (a swap's) is not replaced by a later 1 until it has run.
    void Refresh(int type);
    bool IsRefreshPending() const { return m_RefreshPending; }
    int GetRefreshType() const { return m_RefreshType; }
    // Lets the rule settle the board and reports the new matches; when nothing is left to
    // match and nothing moves, ends the move (BVT_BoardSettled, BVT_BigCascade for 8 or
    // more matches, the glowing-piece tip).
    void ResolveRefresh();

    // ---- states and pauses ----
    void SetState(GameBoardState state);
    GameBoardState GetState() const { return m_State; }
    void SetPause(BoardPauseType pause) { m_Pause = pause; }
    BoardPauseType GetPause() const { return m_Pause; }
    // A 0.5 s fade of the board's alpha from 0 to 1 (or, once after SetSkipFade, a wait of
    // as long), as a parallel action; returns it.
    ActionPtr FadeIn();
    void SetSkipFade(bool skip) { m_SkipFade = skip; }
    float GetAlpha() const { return m_Alpha; }
    void SetAlpha(float alpha) { m_Alpha = alpha; }

    // ---- cells ----
    Cell* GetCell(int x, int y) const;
    // The cell whose 76-pixel square holds the board pixel; points left of or above the map
    // hit none.
    Cell* GetCellAtPixel(int x, int y) const;
    Cell* GetCellOnMouse() const { return GetCellAtPixel(m_MousePosition.x, m_MousePosition.y); }
    // The cell's chip type, -1 without cell or chip.
    int GetChipTypeAt(int x, int y) const;
    // The nearest visible cell with chip type 5, ring by ring up to 12 cells away (each ring:
    // top row, bottom row, left column, right column); null when none.
    Cell* FindNearestType5Chip(int x, int y) const;
    std::vector<glm::ivec2> GetRuneCellPositions() const;
    // The pixel position of the cell with that key, searched in the view window less two
    // cells on every side; (-1, -1) when absent or not a glowing piece.
    glm::vec2 FindTutorialCellPosition(int key) const;

    // ---- selection and swaps ----
    // Refused (false) while paused or without rule; otherwise the rule's IsSelectable
    // decides: a selected cell's chip pulses until the selection ends, and a refused cell
    // clears the selection.
    bool SelectCell(Cell* cell);
    Cell* GetSelectedCell() const { return m_SelectedCell; }
    // Refused while paused, without rule or when the rule's CanSwap refuses. Otherwise the
    // pair becomes the last swap, the chips swing into each other's place (or, when that
    // makes no match, there and back) and the selection is cleared; true.
    bool TrySwap(Cell* a, Cell* b);
    // Every normal cell with a gem, not locked, gets a new gem from the rule (with its new-gem
    // animation); the pause is lifted. Dealt when no move is left.
    void RegenerateChips();
    // Whether exchanging the two gems makes a match holding a or b; the gems are put back.
    bool SwapMakesMatch(Cell* a, Cell* b);
    const std::vector<Cell*>& GetSwapPair() const { return m_SwapPair; }
    glm::ivec2 GetLastSwapPosition() const { return m_LastSwapPosition; }

    // ---- view ----
    // Map size in cells (the pixel size follows).
    void SetMapSize(int width, int height);
    glm::ivec2 GetMapSize() const { return m_MapSize; }
    glm::vec2 GetMapPixelSize() const { return m_MapPixelSize; }
    // The cells on screen; the update window is it grown by 2, clamped to the map.
    void SetViewWindow(int x0, int y0, int x1, int y1);
    const CellWindow& GetViewWindow() const { return m_ViewWindow; }
    const CellWindow& GetUpdateWindow() const { return m_UpdateWindow; }
    bool IsCellInWindow(const Cell* cell) const;
    bool IsCellInView(const Cell* cell, int margin) const;
    // In view and not under one of the interface's panels at the window's edges.
    bool IsCellInOpenView(const Cell* cell, int margin) const;
    // Whether a cell inside a view window lies clear of the interface's panels along the
    // window's edges (for the board's own window or one the view could have).
    static bool IsClearOfPanels(const CellWindow& v, int x, int y);
    void SetOffset(float x, float y) { m_Offset = {x, y}; }
    glm::vec2 GetOffset() const { return m_Offset; }
    void SetScale(float sx, float sy) { m_Scale = {sx, sy}; }
    glm::vec2 GetScale() const { return m_Scale; }
    // offset x scale - (scale - 1) x half the layout: the zoom keeps the layout's centre.
    glm::vec2 GetZoomedOffset() const;
    // Sets the view window to the cells whose squares the 1920 by 1080 layout shows at the
    // current offset and scale, clamped to the map.
    void FitViewWindowToLayout();

    // ---- mouse ----
    void SetMousePosition(int x, int y) { m_MousePosition = {x, y}; }
    glm::ivec2 GetMousePosition() const { return m_MousePosition; }
    void SetHoverEffectsOff(bool off) { m_HoverEffectsOff = off; }
    Cell* GetHoveredCell() const { return m_HoveredCell; }
    void SetActivePowerUp(int id) { m_ActivePowerUp = id; }
    int GetActivePowerUp() const { return m_ActivePowerUp; }

    // ---- nodes, effects, workers ----
    const std::shared_ptr<Core::CNode>& GetBackNode() const { return m_BackNode; }
    const std::shared_ptr<Core::CNode>& GetEffectsNode() const { return m_EffectsNode; }
    const std::shared_ptr<Core::CNode>& GetTopNode() const { return m_TopNode; }
    // The idle hint's glows, drawn under the gems so that the hinted gems' kinds stay readable.
    const std::shared_ptr<Core::CNode>& GetHintNode() const { return m_HintNode; }
    std::vector<std::shared_ptr<CEmitter>>& GetBoardEffects() { return m_BoardEffects; }
    CActionWorker& GetPanelWorker() { return m_PanelWorker; }
    void SetHintParticles(const std::shared_ptr<CEmitter>& a, const std::shared_ptr<CEmitter>& b);
    void ShowHintParticles(float ax, float ay, float bx, float by);
    void HideHintParticles();

    std::wstring levelDesignErrorText;

private:
    // The board-space part drawn into the picture and the picture put on the window, texel
    // for pixel; false (nothing drawn) where the window's frame is not kept or the picture
    // cannot be made.
    bool RenderThroughPicture();
    // Reports the cell left and the cell entered, and starts their hover pulses.
    void DispatchHover();
    // A hovered chip rises only when it is free, enabled and the pulses are not switched off.
    bool Pulses(const Cell* cell) const;
    // Ends the cell's running hover pulse and starts the next.
    void StartHover(Cell* cell, const ActionPtr& action);
    void CellPass(float dt);
    void UpdateDebugCounter();
    void UpdateBoardEffects(float dt);
    // Flags the running selection pulse as finished and releases it.
    void DropSelectionAction();

    int m_MatchCounter = 0;
    bool m_HoverEffectsOff = false;
    bool m_RefreshPending = true;
    bool m_SkipFade = false;
    float m_Alpha = 1.0f;
    glm::ivec2 m_MousePosition{0, 0};
    glm::ivec2 m_LastSwapPosition{0, 0};
    std::vector<Cell*> m_SwapPair;
    glm::vec2 m_MapPixelSize{0.0f, 0.0f};
    glm::vec2 m_Offset{0.0f, 0.0f};
    CellWindow m_ViewWindow{0, 0, 26, 14};
    CellWindow m_UpdateWindow{0, 0, 0, 0};
    glm::vec2 m_Scale{1.0f, 1.0f};
    glm::ivec2 m_MapSize{0, 0};
    Cell* m_HoveredCell = nullptr;
    Cell* m_SelectedCell = nullptr;
    BoardPauseType m_Pause = BPT_None;
    GameBoardState m_State = GBS_Normal;
    std::vector<std::shared_ptr<IBoardStrategy>> m_Strategies;
    int m_RefreshType = RF_None;
    ActionPtr m_SelectionAction;
    std::shared_ptr<IMatchStrategy> m_MatchRule;
    std::shared_ptr<Core::CNode> m_BackNode;
    std::shared_ptr<Core::CNode> m_EffectsNode;
    std::shared_ptr<Core::CNode> m_TopNode;
    std::shared_ptr<Core::CNode> m_HintNode;
    std::vector<std::shared_ptr<CEmitter>> m_BoardEffects;
    int m_ActivePowerUp = 0;
    CActionWorker m_PanelWorker;
    std::shared_ptr<CEmitter> m_HintA;
    std::shared_ptr<CEmitter> m_HintB;
    std::array<std::vector<SpritePtr>, 5> m_TileSprites;  // by tile kind - 1, then variant
    std::vector<SpritePtr> m_ChipSprites;                 // gem - 1
    std::vector<SpritePtr> m_ChronicleRuneSprites;        // chip type - 1 of a rune cell
    std::vector<SpritePtr> m_RuneSprites;                 // tile type - 11
    RenderPassOrder m_PassOrder;
    // The board's picture: texel anchor + m_PictureScale x b holds board point b.
    Texture* m_Picture = nullptr;
    glm::vec2 m_PictureAnchor{0.0f, 0.0f};
    glm::vec2 m_PictureScale{0.0f, 0.0f};
    bool m_PictureAnchored = false;
    std::weak_ptr<CLevelPicture> m_LevelPicture;
    std::size_t m_MostActions = 0;  // for the debug counter
    bool m_TornDown = false;
};

}  // namespace Match
