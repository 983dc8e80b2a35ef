#pragma once
// The mini-map (control "MiniMap" of "match3_ui", layer type "MiniMap"): the whole level in
// a small picture, one 4 by 4 pixel block of an 800 by 800 texture per cell of the 200 by
// 200 grid, coloured by the cell's ground, with the playable area's outline, a frame over
// the part the board shows, and markers the board's strategies place. Hovering its "Back"
// enlarges it (0.55 to 1 in 0.25 s); the next move over it, with a jump ready (meter at 100
// or more and no flight of the last jump still running), turns the pointer into a lens with
// a frame of the view's size, and a click flies the view to the clicked cell (the jump).
//
// XML: "size" (width, height: the area for the map), and the children "Border", "Map" (the
// node that shows the texture) and "Back" (the surface that takes the pointer).
//
// The lens is a passing look of the custom pointer node: the player's pointer choice in the
// profile is never written, and hiding the lens puts the player's own pointer back.
//
// A missing board, child or "tutorials_layer" is skipped.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "core/Action.h"
#include "match3/panels/MatchPanels.h"
#include "ui/Control.h"

struct Texture;

class CMiniMap : public Core::CControl, public IMiniMap {
public:
    static constexpr int kGridCells = 200;
    static constexpr int kCellPixels = 4;
    static constexpr int kTextureSize = kGridCells * kCellPixels;
    static constexpr float kSmallScale = 0.55f;
    static constexpr float kZoomTime = 0.25f;
    static constexpr float kJumpCost = 100.0f;
    static constexpr std::uint32_t kOutline = 0xFF000000u;
    static constexpr std::uint8_t kDimmedAlpha = 0x64;

    CMiniMap(const std::string& name, Core::XmlNode* xml);
    ~CMiniMap() override;

    void InitFromXml(const std::shared_ptr<CMiniMap>& self, Core::XmlNode* xml);

    void SetupForBoard() override;
    // Paints the 200 x 200 cells into the buffer and uploads the rectangle around the blocks
    // that changed since the last upload; fires board value 44 when every cell with a gem
    // has been explored (also when there is none).
    void RedrawMap() override;
    // Held until RedrawIfRequested (the mini-map strategy calls it once a frame), so the
    // changes of a frame cost one repaint and one upload.
    void RequestRedraw() override { m_RedrawRequested = true; }
    void RedrawIfRequested() override;
    bool IsRedrawRequested() const { return m_RedrawRequested; }
    // The painting alone, into the buffer: the number of cells with a gem and of those
    // explored. A cell's block is written only when what it shows (its colour and outline)
    // differs from the last painting; the changed blocks are kept for the next upload. The
    // whole grid, or only the level's cells once the whole grid was painted for the level
    // (set up, or shown whole): the cells off the level's map never change in play.
    glm::ivec2 PaintCells();
    // Cells the last painting looked at.
    int GetCellsLastPainted() const { return m_CellsLastPainted; }
    // Uploads of the map's pixels to its texture so far.
    int GetUploadCount() const { return m_Uploads; }
    void RevealWholeMap() override;
    void SetJumpUsed(bool used) override { m_JumpUsed = used; }
    void UpdateViewFrame() override;
    void AddMarker(int key, const std::shared_ptr<Core::CNode>& marker, const glm::ivec2& cell) override;
    void RemoveMarker(int key, bool check) override;

    void Update(float dt) override;
    bool MouseDown(const glm::ivec2& position, int button) override;
    bool MouseMove(const glm::ivec2& position) override;
    void MouseWheel(float dx, float dy) override {}
    void SetEnable(bool enable) override;
    // The control commands, and "release_jump_cursor" (the lens goes).
    void ReceiveMessage(const Message& message) override;

    // The cell under a layout point, through the map's current transform, kept on the map.
    glm::ivec2 MapPointToCell(const glm::ivec2& point);
    bool CanJump() const;
    void ShowJumpCursor(const std::shared_ptr<Core::CNode>& rect);
    void HideJumpCursor();

    // The last painted pixels, R, G, B, A per pixel, rows of 800.
    const std::vector<std::uint8_t>& GetPixels() const { return m_Pixels; }
    Texture* GetTexture() const { return m_Texture; }
    const std::shared_ptr<Core::CNode>& GetMapNode() const { return m_MapNode; }
    const std::shared_ptr<Core::CNode>& GetViewFrame() const { return m_ViewFrame; }
    const std::shared_ptr<Core::CNode>& GetJumpRect() const { return m_JumpRect; }
    std::shared_ptr<Core::CNode> GetMarker(int key) const;
    glm::vec2 GetMapScale() const { return m_MapScale; }
    glm::vec2 GetMapSize() const { return m_MapSize; }
    bool IsHovered() const { return m_Hovered; }
    bool IsLensActive() const { return m_LensActive; }
    bool IsJumpUsed() const { return m_JumpUsed; }
    bool IsRevealed() const { return m_RevealAll; }

private:
    void ClearMarkers();
    void MakeTexture();
    void ZoomIn();
    void ZoomOut(bool animated);

    CActionWorker m_Actions;
    std::unordered_map<int, std::shared_ptr<Core::CNode>> m_Markers;
    std::shared_ptr<Core::CNode> m_MapNode;
    float m_FrameWidth = 0.0f;
    float m_FrameHeight = 0.0f;
    bool m_Hovered = false;
    std::shared_ptr<Core::CNode> m_ViewFrame;
    std::shared_ptr<Core::CNode> m_JumpRect;
    Texture* m_Texture = nullptr;  // made at the first repaint (MakeTexture)
    bool m_TextureTried = false;
    std::vector<std::uint8_t> m_Pixels;  // allocated at the first repaint
    // Per cell, what its block of m_Pixels shows (colour, outline sides); kNotPainted at first.
    std::vector<std::uint64_t> m_CellKeys;
    // The cells whose blocks changed since the last upload: [x0, x1) by [y0, y1), empty when
    // x0 >= x1.
    std::array<int, 4> m_Changed{0, 0, 0, 0};
    bool m_RedrawRequested = false;
    int m_Uploads = 0;
    std::array<int, 4> m_CellRect{0, 0, 0, 0};
    // The whole grid painted since the level set the map up: later paintings look at
    // m_CellRect only.
    bool m_GridPainted = false;
    int m_CellsLastPainted = 0;
    float m_Width = 0.0f;
    float m_Height = 0.0f;
    glm::vec2 m_MapScale{1.0f, 1.0f};
    glm::vec2 m_MapOrigin{0.0f, 0.0f};
    glm::vec2 m_MapSize{0.0f, 0.0f};
    bool m_LensActive = false;
    bool m_CanJump = false;
    bool m_LastCanJump = false;
    bool m_JumpUsed = false;
    bool m_RevealAll = false;
};
