#pragma once
// TiledMap: a level's Tiled map as the match-3 board uses it. It keeps the loader (layers,
// tilesets, properties) until the board has built the level, reads the map properties that
// configure the level and builds one textured quad per distinct tile id, shared by every
// cell that shows that tile; the board and its strategies place those quads on the cells.
//
// Map properties read:
//   "StartingPoint" "x,y"   start position = layout centre - (x, y) x cell size, so cell
//                           (x, y) drawn at start + (x, y) x cell size lands mid-screen;
//                           any other number of parts leaves (0, 0)
//   "Timer"                 seconds, or minutes:seconds, or hours:minutes:seconds
//   "Background"            a number; -1 without it

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include <glm/vec2.hpp>

#include "core/Geometry.h"
#include "media/TMXLoader.h"
#include "ui/Control.h"

class TiledMap : public Core::CControl {
public:
    // Opens the map and builds its tile quads. A map that cannot be opened leaves an empty
    // loader and no quads. A map made hidden (visible false) builds no quads.
    explicit TiledMap(const std::string& path, bool visible = true);
    ~TiledMap() override;

    // The map ignores every message, "show" and "hide" included.
    void ReceiveMessage(const Message& message) override {}

    // The loader; empty after ReleaseLoader.
    std::shared_ptr<TMXLoader> GetLoader() const { return m_Loader; }
    // Drops the map's hold on the loader (the board calls it once the level is built).
    void ReleaseLoader() { m_Loader.reset(); }

    const glm::vec2& GetStartingPoint() const { return m_StartingPoint; }
    float GetTimer() const { return m_Timer; }
    int GetBackground() const { return m_Background; }

    // Builds and keeps the quad of a tile id (flip flags already cleared): its size is the
    // tile's size, its origin the top-left corner, its texture window the tile's place in
    // the tileset image. Null when the id is 0, already has a quad, or lies in no tileset
    // (reported once per id).
    Core::Geometry* CreateTileGeometry(std::uint32_t id);
    // The quad of an id, or null.
    Core::Geometry* GetTileGeometry(std::uint32_t id) const;
    std::size_t GetTileGeometryCount() const { return m_TileGeometries.size(); }

private:
    void ReadMapProperties();
    void BuildTileGeometries();

    std::shared_ptr<TMXLoader> m_Loader;
    glm::vec2 m_StartingPoint{0.0f, 0.0f};
    float m_Timer = 0.0f;
    int m_Background = -1;
    std::unordered_map<std::uint32_t, std::unique_ptr<Core::Geometry>> m_TileGeometries;
    std::unordered_set<std::uint32_t> m_ReportedIds;  // ids outside every tileset, reported
    std::string m_Path;
};
