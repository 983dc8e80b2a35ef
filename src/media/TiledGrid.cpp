/*
 * Fills the grid once, in its constructor: a later change of visibility neither adds nor drops
 * cells.
 */
#include "media/TiledGrid.h"

TiledGrid::TiledGrid(const std::string& path, bool visible) : m_Loader(std::make_shared<TMXLoader>()) {
    // Must come first, since the test below reads the flag back.
    SetVisible(visible);
    m_Loader->Open(path);
    if (IsVisible() && !m_Loader->GetTileSets().empty()) {
        for (const TileLayerData& layer : m_Loader->GetLayers()) {
            if (layer.name != "tilesLayer") continue;
            for (const auto& row : layer.rows) m_Cells.insert(m_Cells.end(), row.begin(), row.end());
        }
    }
    m_Corners = {{1056.0f, 0.0f}, {2466.0f, 706.0f}, {-544.0f, 802.0f}, {866.0f, 1506.0f}};
}

TiledGrid::~TiledGrid() = default;
