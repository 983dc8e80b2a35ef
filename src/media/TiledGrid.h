#pragma once
// TiledGrid: the village's walk grid read from a Tiled map. It keeps the loader (the
// village reads more layers through it) and copies the ids of every layer named exactly
// "tilesLayer" into one flat list, row after row, flip flags kept; with the four corner
// points that place the grid in the village scene.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "media/TMXLoader.h"
#include "ui/Control.h"

class TiledGrid : public Core::CControl {
public:
    // Opens the map and collects the cells. A map that cannot be opened leaves no cells; a
    // grid made hidden (visible false), or a map without tilesets, collects none either.
    explicit TiledGrid(const std::string& path, bool visible = true);
    ~TiledGrid() override;

    std::shared_ptr<TMXLoader> GetLoader() const { return m_Loader; }
    // Row after row (row 0 first, each left to right); several "tilesLayer" layers follow
    // one another.
    const std::vector<std::uint32_t>& GetCells() const { return m_Cells; }
    // (1056, 0), (2466, 706), (-544, 802), (866, 1506), in this order.
    const std::vector<glm::vec2>& GetCorners() const { return m_Corners; }

private:
    std::shared_ptr<TMXLoader> m_Loader;
    std::vector<std::uint32_t> m_Cells;
    std::vector<glm::vec2> m_Corners;
};
