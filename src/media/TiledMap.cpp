/*
 * Turns an opened map into level settings and shared tile quads. The constructor opens the loader,
 * reads the properties, then walks the cells of the layers and hands their ids to
 * CreateTileGeometry, which builds a quad only the first time an id turns up. Both steps read the
 * loader, so they must run before ReleaseLoader drops it; after that, finished quads can still be
 * looked up but no new ones are made.
 */
#include "media/TiledMap.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "app/Constants.h"
#include "app/Globals.h"
#include "core/Log.h"
#include "core/RenderDevice.h"
#include "core/ResourceXml.h"
#include "core/StringUtils.h"
#include "core/Texture.h"

TiledMap::TiledMap(const std::string& path, bool visible) : m_Loader(std::make_shared<TMXLoader>()), m_Path(path) {
    SetVisible(visible);
    m_Loader->Open(path);
    ReadMapProperties();
    BuildTileGeometries();
}

TiledMap::~TiledMap() = default;

void TiledMap::ReadMapProperties() {
    const TiledProperties& properties = m_Loader->GetProperties();
    if (const std::string* start = properties.Find("StartingPoint")) {
        const std::vector<std::string> parts = Core::SplitString(*start, ",", -1);
        if (parts.size() == 2) {
            const glm::vec2 layout = GetLayoutSize();
            // For "3,2" the start lies three cell widths left of the layout centre and two cell
            // heights above it.
            m_StartingPoint = {layout.x * 0.5f - float(Core::ParseLeadingInt(parts[0])) * float(kCellWidth),
                               layout.y * 0.5f - float(Core::ParseLeadingInt(parts[1])) * float(kCellHeight)};
        }
    }
    if (const std::string* timer = properties.Find("Timer")) {
        // From the last part backwards: seconds, minutes, hours...
        const std::vector<std::string> parts = Core::SplitString(*timer, ":", -1);
        // "1:30" gives 30 x 1, then 1 x 60, so 90 seconds.
        double seconds = 0.0, factor = 1.0;
        for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
            seconds += double(Core::ParseLeadingInt(*it)) * factor;
            factor *= 60.0;
        }
        // A value of many parts would pass the float range (or give 0 x infinity).
        if (std::isnan(seconds)) seconds = 0.0;
        // The clamp comes after the NaN test because it would let a NaN through, and before the
        // cast because a double beyond the float range has no defined conversion.
        m_Timer = static_cast<float>(std::clamp(seconds, -double(FLT_MAX), double(FLT_MAX)));
    }
    if (const std::string* background = properties.Find("Background"))
        m_Background = Core::ParseLeadingInt(*background);
}

void TiledMap::BuildTileGeometries() {
    if (!IsVisible() || m_Loader->GetTileSets().empty()) return;
    // Clearing the flip flags lets a mirrored cell share the quad of the plain one.
    for (const TileLayerData& layer : m_Loader->GetLayers())
        for (const auto& row : layer.rows)
            for (const std::uint32_t id : row) CreateTileGeometry(id & kTileIdMask);
}

Core::Geometry* TiledMap::CreateTileGeometry(std::uint32_t id) {
    // Null here also covers an id that already has its quad, so fetch existing ones with
    // GetTileGeometry.
    if (id == 0 || m_TileGeometries.count(id) || !m_Loader) return nullptr;
    const TileSetData* tileset = m_Loader->GetTileSetForGid(id);
    if (!tileset || !tileset->ContainsGid(id)) {
        // The insert succeeds only the first time, so an id used in many cells is logged once.
        if (m_ReportedIds.insert(id).second)
            Core::LogPrint("TiledMap: tile %u of %s lies in no tileset\n", id, m_Path.c_str());
        return nullptr;
    }
    // The image's stored size divides the texture coordinates; while the image is missing,
    // the size the map declares keeps them finite.
    const Texture* texture = tileset->texture ? tileset->texture->texture : nullptr;
    const int levelW = texture && texture->levelWidth > 0 ? texture->levelWidth : tileset->imageWidth;
    const int levelH = texture && texture->levelHeight > 0 ? texture->levelHeight : tileset->imageHeight;
    // The fallback to 1 avoids a division by zero when neither size is known.
    const float W = float(levelW > 0 ? levelW : 1), H = float(levelH > 0 ? levelH : 1);

    // ContainsGid guarantees columns > 0.
    const std::uint32_t n = id - tileset->firstGid;
    // With firstGid 1 and 10 columns, id 24 gives n = 23, so column 3, row 2. A margin of 1,
    // spacing of 2 and 64-unit tiles then put the left edge at 1 + 3 x 66 = 199.
    const auto column = static_cast<std::int64_t>(n % std::uint32_t(tileset->columns));
    const auto row = static_cast<std::int64_t>(n / std::uint32_t(tileset->columns));
    const float px = float(tileset->margin + column * (tileset->spacing + tileset->tileWidth));
    const float py = float(tileset->margin + row * (tileset->spacing + tileset->tileHeight));
    const float w = float(tileset->tileWidth), h = float(tileset->tileHeight);

    auto geometry = std::make_unique<Core::Geometry>();
    geometry->set_texture(tileset->texture);
    geometry->SetPrimitiveType(Core::PrimIndexedTriangleList);
    geometry->va() = {
        {{0.0f, 0.0f}, {px / W, py / H}},
        {{w, 0.0f}, {(px + w) / W, py / H}},
        {{w, h}, {(px + w) / W, (py + h) / H}},
        {{0.0f, h}, {px / W, (py + h) / H}},
    };
    geometry->ia() = {0, 1, 2, 0, 2, 3};
    geometry->SetDirty(true);
    // Taken before the move empties the pointer; the map owns the quad, and callers only borrow
    // it.
    Core::Geometry* result = geometry.get();
    m_TileGeometries.emplace(id, std::move(geometry));
    return result;
}

Core::Geometry* TiledMap::GetTileGeometry(std::uint32_t id) const {
    const auto it = m_TileGeometries.find(id);
    return it == m_TileGeometries.end() ? nullptr : it->second.get();
}
