/*
 * Builds a rope as a row of hidden tiles and shows or hides them as its length changes. BuildTiles
 * must come first, since SetLength does nothing without tiles. shownCount carries the last count
 * from one SetLength call to the next, so only tiles around the difference are touched.
 */
#include "minigames/raftbuilder/WireLine.h"

#include <algorithm>

#include "app/AtlasParts.h"
#include "core/Atlas.h"
#include "core/Geometry.h"

CWireLine::CWireLine(const WirePointPtr& end1, const WirePointPtr& end2) : end1(end1), end2(end2) { SetName("line"); }

CWireLine::~CWireLine() = default;

void CWireLine::BuildTiles() {
    const TexturePart* part =
        Core::NeedPart(get_atlas(kRaftBuilderAtlasPath), kRaftBuilderAtlasPath, Parts::RaftBuilder::kRopeTile);
    for (int k = 0; k < kWireTileCount; ++k) {
        std::shared_ptr<Core::CNode> tile = Core::CreateNode();
        if (part) Core::BuildQuadFromTexturePart(tile->GetGeometry(), *part);
        if (Core::Geometry* geometry = tile->GetGeometry()) geometry->set_htt(Core::HTT::None);
        tile->SetPivot(glm::vec2(0.0f, float(tilePivotY)));
        tile->SetPosition(glm::vec2(float(k) * tileSpacing, 0.0f));
        tile->SetVisible(false);
        attach_node(tile);
        tiles.push_back(tile);
    }
}

void CWireLine::SetLength(float length) {
    if (tiles.empty()) return;
    // On a new rope, length 100 gives n = 5 and shows tiles 0 to 4; length 60 then gives n = 3 and
    // hides 2 to 4. Growing restarts at shownCount - 1 because shrinking hid that tile too.
    const int n = int(length / tileSpacing) + 1;
    if (shownCount > n) {
        for (int k = std::max(n - 1, 0); k <= shownCount - 1 && k < int(tiles.size()); ++k) tiles[k]->SetVisible(false);
        shownCount = n;
    } else if (shownCount < n) {
        const int m = std::min(n, int(tiles.size()));
        for (int k = std::max(shownCount - 1, 0); k <= m - 1; ++k) tiles[k]->SetVisible(true);
        shownCount = m;
    }
}

bool CWireLine::Touches(const WirePointPtr& point) const { return point && (end1 == point || end2 == point); }

// A null point is turned away first, or it would match an empty end.
WirePointPtr CWireLine::GetOtherEnd(const WirePointPtr& point) const {
    if (point && point == end2) return end1;
    if (point && point == end1) return end2;
    return {};
}
