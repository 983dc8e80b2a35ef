#pragma once
// The Tiled map reader. Levels and the village walk grid are drawn in the Tiled editor and
// saved as TMX; TMXLoader reads the part of the format the game uses: the map size and its
// properties, the tilesets embedded in the map (tile size, spacing, margin, image, per-tile
// properties) and the tile layers with their 32-bit tile ids. The board, its strategies,
// the village and the map controls (TiledMap, TiledGrid) read what it loaded.
//
// Layer data may be CSV (the editor's default) or base64 of raw, zlib- or gzip-compressed
// little-endian ids. The whole file is read at once and parsed in place.
//
// Messages, on standard output:
//   "Failed to open TMX(Tiled map) file <path>"            the file cannot be read
//   the parser's message, then "Could not read <path>"      the XML does not parse
//   "TMXLoader: map <path> of WxH tiles in N layers is refused"
//        a side above 4096 tiles, a negative side, or more than 16 million tiles in all layers
//   "TMXLoader: external tileset <source> in <path> is skipped"
//   "TMXLoader: tileset image <image> in <path> lies outside the game folder"
//   "TMXLoader: layer <name> in <path> uses unsupported compression <c>" (zstd and others)
//   "TMXLoader: layer <name> in <path> uses unsupported encoding <e>"
//   "TMXLoader: layer <name> in <path> holds N of M tiles"  data shorter than the map
//   zlib's message (PrintZlibError), then
//   "TMXLoader: layer <name> in <path> cannot be decompressed"   compressed data that cannot be read
//   "TMXLoader: layers-N, tilesets-N, not-empty tiles-N"   after every successful load

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace rapidxml {
template <class Ch>
class xml_node;
template <class Ch>
class xml_document;
}  // namespace rapidxml

namespace Core {
struct TextureSlot;
}

// Tiled's flip flags in the top three bits of a tile id (horizontal, vertical, diagonal).
inline constexpr std::uint32_t kTileFlipFlags = 0xE0000000u;
inline constexpr std::uint32_t kTileIdMask = 0x1FFFFFFFu;

// A property map of the map, a layer or a tile: name -> value text.
class TiledProperties {
public:
    // The value under `name`. An absent name is added with an empty value (scripts rely on
    // the same behaviour), so asking grows the map; use haveProperty or Find to only look.
    std::string getPropertyValue(const std::string& name);
    bool haveProperty(const std::string& name) const;
    // The value, or null when absent; never adds.
    const std::string* Find(const std::string& name) const;
    void Set(const std::string& name, const std::string& value);
    std::size_t Size() const { return m_Values.size(); }
    const std::unordered_map<std::string, std::string>& Values() const { return m_Values; }
    // The names in the order they were first added (the file's order for a loaded map).
    const std::vector<std::string>& Names() const { return m_Order; }

private:
    std::unordered_map<std::string, std::string> m_Values;
    std::vector<std::string> m_Order;
};

// One tileset embedded in a map. It owns the gids from firstGid up to, not including, endGid.
struct TileSetData {
    // Reads a "tileset" element; `mapPath` only names the map in messages.
    TileSetData(const rapidxml::xml_node<char>* tileset, const std::string& mapPath);
    virtual ~TileSetData();

    // firstGid <= gid < endGid, unsigned (an id with a flip flag set lies in no tileset).
    bool ContainsGid(std::uint32_t gid) const { return gid >= firstGid && gid < endGid; }

    int columns = 0;  // tiles across and down the image, counted as the editor counts them:
    int rows = 0;     // (image size - 2 x margin + spacing) / (tile size + spacing)
    int tileWidth = 0;
    int tileHeight = 0;
    int spacing = 0;
    int margin = 0;
    int imageWidth = 0;   // the image size the map declares; texture coordinates fall back
    int imageHeight = 0;  // to it while the image itself is missing
    std::uint32_t firstGid = 0;
    Core::TextureSlot* texture = nullptr;  // path-keyed registry; null without a usable image
    std::string imagePath;                 // the image's "source" with every "../" removed
    // Tile properties under (tile id + first gid).
    std::unordered_map<std::uint32_t, TiledProperties> tileProperties;
    std::uint64_t endGid = 0;  // firstGid + columns x rows
};

std::shared_ptr<TileSetData> MakeTileSetData(const rapidxml::xml_node<char>* tileset, const std::string& mapPath);

// One tile layer.
struct TileLayerData {
    std::string name;  // the "name" attribute as written
    // Map height rows of map width ids, row 0 at the top; 0 is an empty cell; flip flags are
    // kept in the top three bits.
    std::vector<std::vector<std::uint32_t>> rows;
    // Holds "LayerName" and "LayerSubIndex" (from the name split at "-") and the layer's own
    // properties, which may replace those two.
    TiledProperties properties;
};

class TMXLoader {
public:
    // A map larger than this on either side, or with more tiles than kMaxMapTiles in all its
    // layers, is refused.
    static constexpr int kMaxMapSide = 4096;
    static constexpr std::int64_t kMaxMapTiles = 16'000'000;

    TMXLoader();
    virtual ~TMXLoader();

    // Reads and parses the file (through the path resolver; only a regular file is read).
    // False, with a message, when it cannot be read, does not parse or is refused; the
    // loader is then empty.
    bool Open(const std::string& path);
    // Reads the first "map" element of a parsed document; false when the map is refused.
    bool Parse(rapidxml::xml_document<char>& doc);

    std::vector<TileLayerData>& GetLayers() { return m_Layers; }
    const std::vector<TileLayerData>& GetLayers() const { return m_Layers; }
    std::vector<std::shared_ptr<TileSetData>>& GetTileSets() { return m_TileSets; }
    const std::vector<std::shared_ptr<TileSetData>>& GetTileSets() const { return m_TileSets; }
    TiledProperties& GetProperties() { return m_Properties; }

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetNotEmptyTileCount() const { return m_NotEmptyTiles; }
    // Why the last Open or Parse did not read the whole map: the file could not be read, did
    // not parse or was refused, or a layer's data was damaged (the first such layer, as its
    // message says). Empty when the map was read whole.
    const std::string& GetFault() const { return m_Fault; }

    // The first layer whose "LayerName" property equals `name`, or null. A layer without
    // that property gains an empty one (the lookup goes through getPropertyValue).
    TileLayerData* FindLayerByName(const std::string& name);

    // The first tileset that contains the gid (unsigned comparison); when none does, the
    // first tileset; null for a map without tilesets.
    TileSetData* GetTileSetForGid(std::uint32_t gid) const;

private:
    void Clear();
    // Logs the message and keeps the first fault.
    void Fault(const std::string& message);
    void DecodeLayerData(TileLayerData& layer, const rapidxml::xml_node<char>* data);
    void StoreIds(TileLayerData& layer, const std::uint8_t* bytes, std::size_t count);

    int m_Width = 0;
    int m_Height = 0;
    int m_NotEmptyTiles = 0;
    TiledProperties m_Properties;
    std::vector<std::shared_ptr<TileSetData>> m_TileSets;
    std::vector<TileLayerData> m_Layers;
    std::string m_Path;  // names the map in messages
    std::string m_Fault;
};
