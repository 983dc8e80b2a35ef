#pragma once
// CHelpAnimation_4 (layer XML type "HelpAnimation_4"): the five-match demonstration, on a
// help board it builds itself (CHField, 4 x 4 cells, of which rows 1 to 3 show). The hand
// cursor swaps chips (2, 1) and (3, 1), so that five chips of kind 1 stand in an L with its
// corner on cell (2, 1); the four outer ones slide onto the corner, a "GlowingPiece5" glow
// lights up there, and the holes refill: chips slide in diagonally from column 3 and new
// chips grow in through the top edge of row 1. Cycle: 4 s, then the cover's restart
// (HelpAnimation.h). Cells are written (column, row) of the board's grid.
//
// Rules a careless version gets wrong:
// - the layer file gives only "cursor"; the set-up moves it into the board (drawn over the
//   chips) and from then on it moves in board coordinates;
// - the hidden row 0 holds the new chips: each Play makes them visible but collapsed (scale
//   (1, 0), texture window (0, 1) to (1, 1)) on the cells where they will grow; the board's
//   Reset hides them again at every restart;
// - every action runs on this demonstration's own worker; the board's worker stays empty.

#include <memory>
#include <string>
#include <vector>

#include "core/Action.h"
#include "ui/Control.h"

class CEmitter;
class CHField;

class CHelpAnimation_4 : public Core::CControl {
public:
    static constexpr float kCycle = 4.0f;
    static constexpr const char* kGlowEffect = "GlowingPiece5";
    // Chip kinds column by column (entry c * 4 + r).
    static const std::vector<int>& BoardKinds();

    CHelpAnimation_4(const std::string& name, Core::XmlNode* xml);
    ~CHelpAnimation_4() override;

    void InitFromXml(const std::shared_ptr<CHelpAnimation_4>& self, Core::XmlNode* xml);
    void Update(float dt) override;

    virtual void SetUp();
    virtual void Play();
    void CreateCover();
    void Restart();
    // At 1.7 s: the four outer chips gather on the corner, the first refill moves and grows.
    void GatherFive();
    // At 2.2 s: the glow shows, the second refill, the cursor points at the corner.
    void ShowGlowingPiece();

    bool IsReady() const { return m_Ready; }
    const std::shared_ptr<Core::CNode>& GetCover() const { return m_Cover; }
    const std::shared_ptr<CHField>& GetBoard() const { return m_Board; }
    const std::shared_ptr<CEmitter>& GetGlow() const { return m_Glow; }
    const std::shared_ptr<Core::CNode>& GetCursor() const { return m_Cursor; }

private:
    std::shared_ptr<Core::CNode> m_Cursor;
    std::shared_ptr<CHField> m_Board;
    std::shared_ptr<CEmitter> m_Glow;
    std::shared_ptr<Core::CNode> m_Cover;
    bool m_Ready = false;
    CActionWorker m_Worker;
};
