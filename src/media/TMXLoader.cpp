/*
 * Turns a Tiled map into rows of tile ids, tilesets and property maps that callers read through
 * getters. Open reads the file, has rapidxml parse the text in place and hands the document to
 * Parse, which checks the map's size before allocating its cells, then builds the tilesets and
 * decodes the layers. What is kept is copied out, since the document and its text end with Open. A
 * damaged layer does not stop a load: it stays in the list, its unread cells empty, and Fault
 * remembers the first problem for GetFault.
 */
#include "media/TMXLoader.h"

#include <algorithm>
#include <climits>
#include <string_view>

#include <rapidxml.hpp>

#include "core/Log.h"
#include "core/ResourceXml.h"
#include "core/StringUtils.h"
#include "core/TextureRegistry.h"
#include "media/Base64.h"
#include "media/Decompress.h"
#include "platform/os/Path.h"

using XmlNode = rapidxml::xml_node<char>;

namespace {

// The "property" children of the element's first "properties" child, in order; a property
// without a name is skipped, a later one replaces an earlier one of the same name.
void ReadProperties(const XmlNode* element, TiledProperties& into) {
    // A null element, or one without a "properties" child, leaves `into` as it was; entries set
    // beforehand survive unless the file names them again.
    const XmlNode* properties = element ? element->first_node("properties") : nullptr;
    if (!properties) return;
    for (const XmlNode* p = properties->first_node("property"); p; p = p->next_sibling("property")) {
        const std::string name = Core::XmlAttr(p, "name");
        if (!name.empty()) into.Set(name, Core::XmlAttr(p, "value"));
    }
}

// Tiles across one side of a tileset image, as the editor counts them. Sizes that cannot
// hold a tile give 0; the count is capped far above any real tileset.
int TileCount(int imageSize, int margin, int spacing, int tileSize) {
    // The last tile has no spacing after it, so one spacing is added to make the division come
    // out. An image 136 wide with margin 1, spacing 2 and tiles 32 wide gives room 136 - 2 + 2 =
    // 136, step 34 and 4 tiles. The 64-bit sums keep extreme attribute values from overflowing.
    const std::int64_t room = std::int64_t(imageSize) - 2 * std::int64_t(margin) + spacing;
    const std::int64_t step = std::int64_t(tileSize) + spacing;
    if (room <= 0 || step <= 0) return 0;
    return static_cast<int>(std::min<std::int64_t>(room / step, 1 << 16));
}

// A path that would reach outside the game's working folder: absolute, or with a ".."
// above it (a "..\" survives the "../" removal and becomes "../" in the resolver).
bool LeavesGameFolder(const std::string& path) { return !Os::StaysInsideFolder(path); }

}  // namespace

// ---- TiledProperties --------------------------------------------------------------------

std::string TiledProperties::getPropertyValue(const std::string& name) {
    // try_emplace tells a new name from a known one, so m_Order gains a name exactly when m_Values
    // does. The two must hold the same names: the TileSetData constructor walks Names() and looks
    // each up with at(), which throws on a missing one.
    const auto [it, added] = m_Values.try_emplace(name);
    if (added) m_Order.push_back(name);
    return it->second;
}

void TiledProperties::Set(const std::string& name, const std::string& value) {
    // Replacing a value keeps the name at its first position in m_Order.
    const auto [it, added] = m_Values.insert_or_assign(name, value);
    if (added) m_Order.push_back(name);
}

bool TiledProperties::haveProperty(const std::string& name) const { return m_Values.count(name) != 0; }

const std::string* TiledProperties::Find(const std::string& name) const {
    const auto it = m_Values.find(name);
    return it == m_Values.end() ? nullptr : &it->second;
}

// ---- TileSetData ------------------------------------------------------------------------

TileSetData::TileSetData(const XmlNode* tileset, const std::string& mapPath) {
    tileWidth = Core::ParseLeadingInt(Core::XmlAttr(tileset, "tilewidth"));
    tileHeight = Core::ParseLeadingInt(Core::XmlAttr(tileset, "tileheight"));
    firstGid = static_cast<std::uint32_t>(Core::ParseLeadingInt(Core::XmlAttr(tileset, "firstgid")));
    spacing = Core::ParseLeadingInt(Core::XmlAttr(tileset, "spacing"));
    margin = Core::ParseLeadingInt(Core::XmlAttr(tileset, "margin"));

    if (const XmlNode* image = tileset ? tileset->first_node("image") : nullptr) {
        imageWidth = Core::ParseLeadingInt(Core::XmlAttr(image, "width"));
        imageHeight = Core::ParseLeadingInt(Core::XmlAttr(image, "height"));
        columns = TileCount(imageWidth, margin, spacing, tileWidth);
        rows = TileCount(imageHeight, margin, spacing, tileHeight);
        // The editor writes the image relative to the map; the game reads it relative to its
        // working folder, where the maps lie two or three folders below the art.
        imagePath = Core::StringReplaceAll(Core::XmlAttr(image, "source"), "../", "");
        // Tested after the "../" removal, on the very path the texture registry would get. A
        // refused image leaves `texture` null, but columns and rows stay set, so the tileset still
        // owns its gids.
        if (LeavesGameFolder(imagePath)) {
            Core::LogPrint("TMXLoader: tileset image %s in %s lies outside the game folder\n", imagePath.c_str(),
                           mapPath.c_str());
        } else if (!imagePath.empty()) {
            texture = Core::GetTextureByPath(imagePath, true);
        }
    }
    // Each factor is at most 65536, so the product can reach 2^32 and the sum needs 64 bits. With
    // first gid 1 and 8 x 4 tiles the end is 33, making 32 the last gid owned. Without an image it
    // equals firstGid and the range is empty.
    endGid = std::uint64_t(firstGid) + std::uint64_t(columns) * std::uint64_t(rows);

    for (const XmlNode* tile = tileset ? tileset->first_node("tile") : nullptr; tile;
         tile = tile->next_sibling("tile")) {
        const auto id = static_cast<std::uint32_t>(Core::ParseLeadingInt(Core::XmlAttr(tile, "id")));
        TiledProperties properties;
        ReadProperties(tile, properties);
        // Left before operator[] below, which would create an empty entry for the tile.
        if (properties.Size() == 0) continue;
        // The file numbers tiles within their tileset while layers hold gids, hence the shift:
        // tile 5 with first gid 33 is stored under 38. A repeated tile id merges into the same
        // entry, the later value winning.
        TiledProperties& stored = tileProperties[id + firstGid];
        for (const auto& name : properties.Names()) stored.Set(name, properties.Values().at(name));
    }
}

TileSetData::~TileSetData() = default;

std::shared_ptr<TileSetData> MakeTileSetData(const XmlNode* tileset, const std::string& mapPath) {
    return std::make_shared<TileSetData>(tileset, mapPath);
}

// ---- TMXLoader --------------------------------------------------------------------------

TMXLoader::TMXLoader() = default;
TMXLoader::~TMXLoader() = default;

// m_Path is not reset: Parse calls Clear again after Open has set the path, and its messages still
// need it.
void TMXLoader::Clear() {
    m_Width = m_Height = m_NotEmptyTiles = 0;
    m_Properties = TiledProperties();
    m_TileSets.clear();
    m_Layers.clear();
    m_Fault.clear();
}

void TMXLoader::Fault(const std::string& message) {
    Core::LogFault("%s\n", message.c_str());
    if (m_Fault.empty()) m_Fault = message;
}

bool TMXLoader::Open(const std::string& path) {
    Clear();
    m_Path = path;
    std::string text;
    // Only a regular file of a text file's size (a folder or a device is not read).
    if (Os::ReadRegularFile(path, Os::kMaxTextFileBytes, text) != Os::ReadStatus::Ok) {
        Fault("Failed to open TMX(Tiled map) file <" + path + ">");
        return false;
    }
    text.push_back('\0');
    // The parser writes into `text` and the nodes point into it, so `text` must outlive `doc`;
    // declared first, it is destroyed last.
    rapidxml::xml_document<char> doc;
    try {
        Core::ParseXml(doc, text.data());
    } catch (const rapidxml::parse_error& e) {
        // The parser names no file; the next line does, as the other readers do.
        Core::LogFault("%s\n", e.what());
        Fault("Could not read " + path);
        // Clear emptied m_Fault, so it now holds exactly the message above and the parser's reason
        // can be appended for GetFault.
        m_Fault += std::string(": ") + e.what();
        return false;
    }
    return Parse(doc);
}

bool TMXLoader::Parse(rapidxml::xml_document<char>& doc) {
    // A document without a "map" element still returns true and leaves the loader empty.
    Clear();
    if (const XmlNode* map = doc.first_node("map")) {
        const int width = Core::ParseLeadingInt(Core::XmlAttr(map, "width"));
        const int height = Core::ParseLeadingInt(Core::XmlAttr(map, "height"));
        std::int64_t layerCount = 0;
        for (const XmlNode* l = map->first_node("layer"); l; l = l->next_sibling("layer")) ++layerCount;
        // The sides are tested first, so the product is only formed from values between 0 and
        // 4096. Both limits matter: one layer of 4000x4000 is exactly 16,000,000 tiles and passes,
        // while one of 4096x4096 is 16,777,216 and is refused.
        if (width < 0 || height < 0 || width > kMaxMapSide || height > kMaxMapSide ||
            layerCount * width * height > kMaxMapTiles) {
            Fault("TMXLoader: map " + m_Path + " of " + std::to_string(width) + "x" + std::to_string(height) +
                  " tiles in " + std::to_string(layerCount) + " layers is refused");
            return false;
        }
        m_Width = width;
        m_Height = height;
        ReadProperties(map, m_Properties);

        for (const XmlNode* ts = map->first_node("tileset"); ts; ts = ts->next_sibling("tileset")) {
            if (Core::XmlHasAttr(ts, "source")) {
                Core::LogPrint("TMXLoader: external tileset %s in %s is skipped\n", Core::XmlAttr(ts, "source").c_str(),
                               m_Path.c_str());
                // A gid that only the skipped tileset covers gets the first loaded tileset from
                // GetTileSetForGid, or null if there is none.
                continue;
            }
            m_TileSets.push_back(MakeTileSetData(ts, m_Path));
        }

        m_Layers.reserve(static_cast<size_t>(layerCount));
        for (const XmlNode* l = map->first_node("layer"); l; l = l->next_sibling("layer")) {
            TileLayerData layer;
            layer.name = Core::XmlAttr(l, "name");
            const std::vector<std::string> parts = Core::SplitString(layer.name, "-", -1);
            int subIndex = 0;
            // "Ground-3" gives name "Ground" and index 3, "Ground-HiddenArea" gives -2. A name
            // that does not split into exactly two parts keeps index 0.
            if (parts.size() == 2) subIndex = parts[1] == "HiddenArea" ? -2 : Core::ParseLeadingInt(parts[1]);
            layer.properties.Set("LayerName", parts.front());
            layer.properties.Set("LayerSubIndex", std::to_string(subIndex));
            // Must follow the two Set calls, so that a layer's own "LayerName" or "LayerSubIndex"
            // replaces the derived one.
            ReadProperties(l, layer.properties);
            // Problems are only recorded through Fault; the layer is kept either way, so m_Layers
            // matches the file's layers in number and order.
            DecodeLayerData(layer, l->first_node("data"));
            m_Layers.push_back(std::move(layer));
        }
    }
    Core::LogPrint("TMXLoader: layers-%d, tilesets-%d, not-empty tiles-%d\n", static_cast<int>(m_Layers.size()),
                   static_cast<int>(m_TileSets.size()), m_NotEmptyTiles);
    return true;
}

// Needs a non-zero m_Width, rows already sized to the map and `count` no larger than the map's
// tile count, as no index is checked here. With width 10, id 23 goes to row 2, column 3.
void TMXLoader::StoreIds(TileLayerData& layer, const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* b = bytes + i * 4;
        // Built byte by byte, so the result does not depend on the machine's byte order: 05 00 00
        // 80 becomes 0x80000005, tile 5 with its top flip flag kept.
        const std::uint32_t id = std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) |
                                 (std::uint32_t(b[3]) << 24);
        layer.rows[i / m_Width][i % m_Width] = id;
        if (id != 0) ++m_NotEmptyTiles;
    }
}

void TMXLoader::DecodeLayerData(TileLayerData& layer, const XmlNode* data) {
    // Sized and zeroed before anything can fail, so callers may index the full map even in a layer
    // whose data was rejected.
    layer.rows.assign(m_Height, std::vector<std::uint32_t>(m_Width, 0));
    const std::size_t tiles = std::size_t(m_Width) * std::size_t(m_Height);
    // The zero test also protects the divisions by m_Width further down.
    if (!data || tiles == 0) return;
    const std::string encoding = Core::XmlAttr(data, "encoding");
    const std::string compression = Core::XmlAttr(data, "compression");
    const std::string_view text(data->value(), data->value_size());
    const auto reportShort = [&](std::size_t got) {
        Fault("TMXLoader: layer " + layer.name + " in " + m_Path + " holds " + std::to_string(got) + " of " +
              std::to_string(tiles) + " tiles");
    };

    if (encoding == "csv") {
        // Numbers between commas; blanks and line breaks are ignored, and reading a number
        // stops at its first other character.
        std::size_t count = 0;
        std::uint64_t value = 0;
        bool started = false, stopped = false;
        const auto push = [&] {
            if (count < tiles) {
                const auto id = static_cast<std::uint32_t>(std::min<std::uint64_t>(value, UINT32_MAX));
                layer.rows[count / m_Width][count % m_Width] = id;
                if (id != 0) ++m_NotEmptyTiles;
            }
            // Counted even past the map's end, where values are dropped without a message; only a
            // count that is too small is reported.
            ++count;
            value = 0;
            started = stopped = false;
        };
        for (const char c : text) {
            if (c == ',') {
                push();
            } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                continue;
            } else {
                started = true;
                // The value sticks at UINT32_MAX + 1, so a long run of digits cannot overflow 64
                // bits, and push lowers it to UINT32_MAX. "12a4" reads as 12, "-5" as 0, and "1 2"
                // as 12 because blanks do not end a number.
                if (c >= '0' && c <= '9' && !stopped)
                    value = std::min<std::uint64_t>(value * 10 + std::uint64_t(c - '0'), std::uint64_t(UINT32_MAX) + 1);
                else
                    stopped = true;
            }
        }
        // Stores a last number that has no comma after it. With a trailing comma nothing has
        // started, so "1,2," counts as two cells, while the gap in "1,,2" counts as a 0.
        if (started) push();
        if (count < tiles) reportShort(count);
        return;
    }
    if (encoding != "base64") {
        Fault("TMXLoader: layer " + layer.name + " in " + m_Path + " uses unsupported encoding " +
              (encoding.empty() ? std::string("xml") : encoding));
        return;
    }
    const std::vector<std::uint8_t> bytes = Base64Decode(text);
    if (compression.empty()) {
        // Raw data must match the map exactly; otherwise, longer or shorter, none of it is stored.
        if (bytes.size() != tiles * 4) {
            reportShort(bytes.size() / 4);
            return;
        }
        StoreIds(layer, bytes.data(), tiles);
        return;
    }
    if (compression != "zlib" && compression != "gzip") {
        Fault("TMXLoader: layer " + layer.name + " in " + m_Path + " uses unsupported compression " + compression);
        return;
    }
    std::size_t produced = 0;
    const std::unique_ptr<std::uint8_t[]> buffer = Decompress::Inflate(bytes, tiles * 4, &produced);
    if (!buffer) {
        Fault("TMXLoader: layer " + layer.name + " in " + m_Path + " cannot be decompressed");
        return;
    }
    // Unlike raw data, a short result is used as far as it goes: whole ids are stored, a trailing
    // partial one is dropped and the other cells stay 0.
    StoreIds(layer, buffer.get(), produced / 4);
    if (produced < tiles * 4) reportShort(produced / 4);
}

TileLayerData* TMXLoader::FindLayerByName(const std::string& name) {
    // Layers "Ground-1" and "Ground-2" share the name "Ground", so the earlier one in the file is
    // returned. The pointer leads into m_Layers and is valid until the next load clears it.
    for (TileLayerData& layer : m_Layers)
        if (layer.properties.getPropertyValue("LayerName") == name) return &layer;
    return nullptr;
}

// Callers have to mask the flip flags off first, or a flipped tile falls through to the first
// tileset. The loader's shared pointers keep the result alive.
TileSetData* TMXLoader::GetTileSetForGid(std::uint32_t gid) const {
    for (const auto& tileset : m_TileSets)
        if (tileset->ContainsGid(gid)) return tileset.get();
    return m_TileSets.empty() ? nullptr : m_TileSets.front().get();
}
