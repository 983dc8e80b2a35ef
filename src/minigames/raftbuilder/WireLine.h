#pragma once
// CWireLine: a rope of the raft-builder field between two knots. It is a row of 50 rope
// tiles along its own x axis, 24 units apart; the raft-builder core stands it on its anchor
// knot, turns it towards the other knot and shows as many tiles as the distance needs
// (SetLength), so at most 1200 units of rope can show.

#include <memory>
#include <vector>

#include "core/Node.h"
#include "minigames/raftbuilder/WirePoint.h"

inline constexpr int kWireTileCount = 50;

class CWireLine : public Core::CNode {
public:
    // A rope named "line" between the two knots, without tiles until BuildTiles.
    CWireLine(const WirePointPtr& end1, const WirePointPtr& end2);
    ~CWireLine() override;

    // The 50 tiles "RB_RopeTile.png", pivot (0, 10), at k x 24 along x, hidden.
    void BuildTiles();
    // n = length / 24 rounded down, plus 1. Growing shows tiles up to n - 1 (at most 50
    // tiles); shrinking hides tiles from n - 1 on, so a rope that shrank to a length shows
    // one tile fewer than one that grew to it. A rope made shorter than 24 shows none.
    void SetLength(float length);
    // Whether the point is one of the two ends.
    bool Touches(const WirePointPtr& point) const;
    // The other end for one end; none for a point that is neither.
    WirePointPtr GetOtherEnd(const WirePointPtr& point) const;

    WirePointPtr end1;
    WirePointPtr end2;
    std::vector<std::shared_ptr<Core::CNode>> tiles;
    int shownCount = 1;
    float tileSpacing = 24.0f;
    int tilePivotY = 10;
};

using WireLinePtr = std::shared_ptr<CWireLine>;
