// levelgen: writes a level's Tiled map from a readable character grid.
//
// Usage: levelgen <level.txt> <level.tmx>
//        levelgen --bench <side> <level.tmx>    a side x side map for the benchmarks
//
// A level source holds, line by line ('#' starts a comment line):
//   property NAME VALUE      a map property ("StartingPoint" "x,y", "Timer" "m:ss")
//   layer NAME               starts a tile layer ("Main-0", "Decor-0"); the grid rows follow,
//                            one character per cell, every row of every layer equally long
//   layerproperty NAME VALUE a property of the layer begun last ("LayerName" "Obstacle",
//                            "PutItem_1" "OB_Axe", "PutItem_Charge1" "Insta_Charge 10,5");
//                            the value is the rest of the line
//   place TYPE X Y [mirrored] puts the tiles of an obstacle (forest, lians, cave, rockpile,
//                            gate, tower, cavern, watermill, river, ravine) into the layer
//                            begun last with its top left cell at (X, Y);
//                            "mirrored" flips it left to right (the tiles in reverse order,
//                            each with Tiled's horizontal flip). A layer may hold placements
//                            only: its grid is then empty, the size of the first layer.
//   vein KIND X Y [mirrored]  puts a resource vein (gold, wood, rock; 6 by 4 tiles) into the
//                            layer begun last with its top left cell at (X, Y); its top left
//                            tile (top right when mirrored) carries "VeinType" ("RT_Gold",
//                            "RT_Wood", "RT_Rock"). The layer needs "LayerName" "Resource veins".
//   chest TYPE X Y [mirrored] puts a treasure chest (Item or Puzzle; 5 by 3 tiles) there; its
//                            centre tile carries "ChestType" TYPE. The layer's name begins with
//                            "TreasureChests". Vein and chest tiles are of the game's kind
//                            "vein" and "chest".
// The loader splits a layer's name at "-" into "LayerName" and "LayerSubIndex": "Main-0" is
// the first area, "New-1" the area behind obstacle 1 (hidden until it opens), "Obstacle-1"
// obstacle 1 (see docs/content.md).
// Characters (the tile ids are those of the level tileset, the top left 8 by 7 tiles of the
// board's sheet art/match3/board/board_sheet.png):
//   -  nothing                          .  open cell, random gem (1)
//   D G S  open cell on dirt, grass, sand (2, 3, 4)
//   1-5  a set gem (6-10)                a-e  a glowing gem 1-5 (11-15)
//   =  border, lip down (37)            _  border, lip up (37, flipped vertically)
//   [  border, lip right (37, rotated: diagonal and vertical flip)
//   ]  border, lip left (37, rotated: diagonal and horizontal flip)
//   r q L J  outer corners top-left, top-right, bottom-left, bottom-right (48 and its flips)
//   x  inner corner (54, all three flips)
//   R  a rune stone (16), sealed by a ring on its eight neighbours: keep them open cells
//   *  decoration (47)                  ~  decoration mirrored (47, horizontal flip)
//   +  crate (5): a closed cell that a match or a power-up strike beside it breaks
// The map is written as the editor writes it: an orthogonal map of 76-pixel tiles, the
// tileset embedded with its per-tile properties ("chip_type", and the game's own "kind",
// "ground", "glowing") and its image named relative to the map, layers as base64 of
// zlib-compressed ids. A map with placements also embeds the two obstacle tilesets
// (art/match3/board/obstacles_sheet_{1,2}.png, 8 by 8 and 8 by 9 tiles, first ids 57 and 121), whose
// tiles carry "kind" "obstacle" and "ObstacleType", the tiles of a block's rim "OpenOnRepair" too
// (its inner tiles stay empty once it opens). Fails (exit 1, naming the
// file and line) on an unknown character, rows of unequal length, an unknown obstacle type, a
// placement outside the map or a file without layers. A map with veins or chests embeds their
// tilesets too: art/match3/board/veins_sheet.png (12 by 12 tiles from id 1001: per resource
// four rows, the vein's six columns and then its exhausted six, so the exhausted tile is six
// ids on) and art/match3/board/chests_sheet.png (10 by 3 tiles from id 1201: the key chest in
// columns 0-4, the puzzle chest in 5-9).

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "media/Base64.h"

namespace {

constexpr std::uint32_t kH = 0x80000000u;
constexpr std::uint32_t kV = 0x40000000u;
constexpr std::uint32_t kD = 0x20000000u;
constexpr int kColumns = 8;
constexpr int kRows = 7;
constexpr int kTile = 76;

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "levelgen: %s\n", message.c_str());
    std::exit(1);
}

const std::map<char, std::uint32_t>& Legend() {
    static const std::map<char, std::uint32_t> legend = {{'-', 0},
                                                         {'.', 1},
                                                         {'D', 2},
                                                         {'G', 3},
                                                         {'S', 4},
                                                         {'1', 6},
                                                         {'2', 7},
                                                         {'3', 8},
                                                         {'4', 9},
                                                         {'5', 10},
                                                         {'a', 11},
                                                         {'b', 12},
                                                         {'c', 13},
                                                         {'d', 14},
                                                         {'e', 15},
                                                         {'=', 37},
                                                         {'_', 37 | kV},
                                                         {'[', 37 | kD | kV},
                                                         {']', 37 | kD | kH},
                                                         {'r', 48},
                                                         {'q', 48 | kH},
                                                         {'L', 48 | kV},
                                                         {'J', 48 | kH | kV},
                                                         {'x', 54 | kD | kH | kV},
                                                         {'*', 47},
                                                         {'~', 47 | kH},
                                                         {'R', 16},
                                                         {'+', 5}};
    return legend;
}

// An obstacle's block of tiles on its sheet.
struct ObstacleBlock {
    const char* type;
    int sheet;  // 1 or 2
    int column, row, width, height;
};
constexpr ObstacleBlock kObstacles[] = {
    {"forest", 1, 0, 0, 4, 3}, {"lians", 1, 4, 0, 4, 3}, {"cave", 1, 0, 3, 4, 3},   {"rockpile", 1, 4, 3, 4, 3},
    {"gate", 2, 0, 0, 3, 3},   {"tower", 2, 3, 0, 3, 3}, {"cavern", 2, 0, 3, 3, 3}, {"watermill", 2, 3, 3, 3, 3},
    {"river", 2, 0, 6, 3, 3},  {"ravine", 2, 3, 6, 3, 3}};
constexpr int kSheetColumns = 8;
constexpr int kSheetRows[] = {0, 8, 9};
constexpr std::uint32_t kSheetFirstGid[] = {0, 57, 121};

struct Placement {
    const ObstacleBlock* block;
    int x, y;
    bool mirrored;
    std::string where;
};

// A resource vein or a treasure chest placed on a layer.
struct PictureBlock {
    const char* kind;   // "vein" or "chest"
    const char* name;   // as written in the level source
    const char* value;  // the "VeinType" or "ChestType" value
    int column, row, width, height;
    int markColumn, markRow;  // the tile that carries the value, inside the block
};
constexpr PictureBlock kPictureBlocks[] = {{"vein", "gold", "RT_Gold", 0, 0, 6, 4, 0, 0},
                                           {"vein", "wood", "RT_Wood", 0, 4, 6, 4, 0, 0},
                                           {"vein", "rock", "RT_Rock", 0, 8, 6, 4, 0, 0},
                                           {"chest", "Item", "Item", 0, 0, 5, 3, 2, 1},
                                           {"chest", "Puzzle", "Puzzle", 5, 0, 5, 3, 2, 1}};
struct PictureSheet {
    const char* kind;
    const char* image;
    std::uint32_t firstGid;
    int columns, rows;
};
constexpr PictureSheet kPictureSheets[] = {{"vein", "veins_sheet.png", 1001, 12, 12},
                                           {"chest", "chests_sheet.png", 1201, 10, 3}};

const PictureSheet& SheetOf(const PictureBlock& block) {
    return std::string(block.kind) == "vein" ? kPictureSheets[0] : kPictureSheets[1];
}

struct PicturePlacement {
    const PictureBlock* block;
    int x, y;
    bool mirrored;
    std::string where;
};

struct Layer {
    std::string name;
    std::vector<std::vector<std::uint32_t>> rows;
    std::vector<std::pair<std::string, std::string>> properties;
    std::vector<Placement> placements;
    std::vector<PicturePlacement> pictures;
};

struct Level {
    std::vector<std::pair<std::string, std::string>> properties;
    std::vector<Layer> layers;
    bool obstacles = false;  // the obstacle tilesets are written
    bool pictures = false;   // the vein and chest tilesets are written
};

const ObstacleBlock* FindObstacleBlock(const std::string& type) {
    for (const ObstacleBlock& block : kObstacles)
        if (type == block.type) return &block;
    return nullptr;
}

// Tile properties by tile id (gid - 1).
std::map<int, std::vector<std::pair<std::string, std::string>>> TileProperties() {
    std::map<int, std::vector<std::pair<std::string, std::string>>> tiles;
    tiles[0] = {{"chip_type", "random_chip"}, {"kind", "play"}};
    const char* grounds[] = {"dirt", "grass", "sand"};
    for (int i = 0; i < 3; ++i) tiles[1 + i] = {{"chip_type", "random_chip"}, {"ground", grounds[i]}, {"kind", "play"}};
    for (int gem = 1; gem <= 5; ++gem) {
        tiles[4 + gem] = {{"chip_type", std::to_string(gem)}, {"kind", "play"}};
        tiles[9 + gem] = {{"chip_type", std::to_string(gem)}, {"glowing", "5"}, {"kind", "play"}};
    }
    for (int gid : {37, 38, 39, 40, 41, 48, 54, 56}) tiles[gid - 1] = {{"kind", "border"}};
    for (int gid : {47, 49, 50, 51, 52, 53, 55}) tiles[gid - 1] = {{"kind", "decoration"}};
    tiles[15] = {{"kind", "rune"}};
    tiles[4] = {{"kind", "crate"}};
    return tiles;
}

Level ReadLevel(const std::string& path) {
    std::ifstream in(path);
    if (!in) Fail("cannot read " + path);
    Level level;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string where = path + ":" + std::to_string(number);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "property") {
            std::string name, value;
            words >> name >> value;
            if (name.empty() || value.empty()) Fail(where + ": a property needs a name and a value");
            level.properties.emplace_back(name, value);
        } else if (word == "layer") {
            std::string name;
            words >> name;
            if (name.empty()) Fail(where + ": a layer needs a name");
            level.layers.push_back({name, {}, {}, {}, {}});
        } else if (word == "layerproperty") {
            std::string name, value;
            words >> name;
            std::getline(words >> std::ws, value);
            if (name.empty() || value.empty()) Fail(where + ": a layer property needs a name and a value");
            if (level.layers.empty()) Fail(where + ": layer property before any layer");
            level.layers.back().properties.emplace_back(name, value);
        } else if (word == "place") {
            std::string type, mode;
            int x = -1, y = -1;
            words >> type >> x >> y >> mode;
            if (level.layers.empty()) Fail(where + ": placement before any layer");
            const ObstacleBlock* block = FindObstacleBlock(type);
            if (!block) Fail(where + ": unknown obstacle type '" + type + "'");
            if (!mode.empty() && mode != "mirrored") Fail(where + ": a placement ends with \"mirrored\" or nothing");
            level.layers.back().placements.push_back({block, x, y, mode == "mirrored", where});
            level.obstacles = true;
        } else if (word == "vein" || word == "chest") {
            std::string type, mode;
            int x = -1, y = -1;
            words >> type >> x >> y >> mode;
            if (level.layers.empty()) Fail(where + ": placement before any layer");
            const PictureBlock* block = nullptr;
            for (const PictureBlock& b : kPictureBlocks)
                if (word == b.kind && type == b.name) block = &b;
            if (!block) Fail(where + ": unknown " + word + " '" + type + "'");
            if (!mode.empty() && mode != "mirrored") Fail(where + ": a placement ends with \"mirrored\" or nothing");
            level.layers.back().pictures.push_back({block, x, y, mode == "mirrored", where});
            level.pictures = true;
        } else {
            if (level.layers.empty()) Fail(where + ": grid row before any layer");
            std::vector<std::uint32_t> row;
            for (char c : line) {
                auto found = Legend().find(c);
                if (found == Legend().end()) Fail(where + ": unknown cell character '" + std::string(1, c) + "'");
                row.push_back(found->second);
            }
            level.layers.back().rows.push_back(std::move(row));
        }
    }
    if (level.layers.empty()) Fail(path + ": no layers");
    const std::size_t height = level.layers[0].rows.size();
    const std::size_t width = height ? level.layers[0].rows[0].size() : 0;
    if (width == 0) Fail(path + ": the first layer is empty");
    for (Layer& layer : level.layers) {
        if (layer.rows.empty() && (!layer.placements.empty() || !layer.pictures.empty()))
            layer.rows.assign(height, std::vector<std::uint32_t>(width, 0));
        if (layer.rows.size() != height) Fail(path + ": layer " + layer.name + " has another number of rows");
        for (const auto& row : layer.rows)
            if (row.size() != width) Fail(path + ": layer " + layer.name + " has rows of unequal length");
        for (const Placement& p : layer.placements) {
            const ObstacleBlock& b = *p.block;
            if (p.x < 0 || p.y < 0 || p.x + b.width > int(width) || p.y + b.height > int(height))
                Fail(p.where + ": the " + b.type + " does not fit into the map there");
            for (int j = 0; j < b.height; ++j)
                for (int i = 0; i < b.width; ++i) {
                    const int column = b.column + (p.mirrored ? b.width - 1 - i : i);
                    const std::uint32_t gid = kSheetFirstGid[b.sheet] + (b.row + j) * kSheetColumns + column;
                    layer.rows[p.y + j][p.x + i] = gid | (p.mirrored ? kH : 0);
                }
        }
        for (const PicturePlacement& p : layer.pictures) {
            const PictureBlock& b = *p.block;
            const PictureSheet& sheet = SheetOf(b);
            if (p.x < 0 || p.y < 0 || p.x + b.width > int(width) || p.y + b.height > int(height))
                Fail(p.where + ": the " + b.kind + " does not fit into the map there");
            for (int j = 0; j < b.height; ++j)
                for (int i = 0; i < b.width; ++i) {
                    const int column = b.column + (p.mirrored ? b.width - 1 - i : i);
                    const std::uint32_t gid = sheet.firstGid + (b.row + j) * sheet.columns + column;
                    layer.rows[p.y + j][p.x + i] = gid | (p.mirrored ? kH : 0);
                }
        }
    }
    return level;
}

// A side x side map: open cells on the three grounds and plain, with set gems and glowing
// gems here and there, a border around it and decorations on every border stone.
Level BenchLevel(int side) {
    if (side < 4) Fail("a benchmark map needs a side of 4 or more");
    Level level;
    level.properties = {{"StartingPoint", "12,7"}, {"Timer", "10:00"}};
    Layer main{"Main-0", {}, {}, {}, {}}, decor{"Decor-0", {}, {}, {}, {}};
    const std::uint32_t open[] = {1, 2, 3, 4, 1, 2, 3, 4, 6, 11};
    for (int y = 0; y < side; ++y) {
        std::vector<std::uint32_t> row, deco;
        for (int x = 0; x < side; ++x) {
            const bool edge = x == 0 || y == 0 || x == side - 1 || y == side - 1;
            std::uint32_t id = open[(x * 7 + y * 3) % 10];
            if (y == 0) id = 37;
            if (y == side - 1) id = 37 | kV;
            if (x == 0 && !(y == 0 || y == side - 1)) id = 37 | kD | kV;
            if (x == side - 1 && !(y == 0 || y == side - 1)) id = 37 | kD | kH;
            row.push_back(id);
            deco.push_back(edge ? ((x + y) % 2 ? 47 : 47 | kH) : 0);
        }
        main.rows.push_back(std::move(row));
        decor.rows.push_back(std::move(deco));
    }
    level.layers = {std::move(main), std::move(decor)};
    return level;
}

std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

std::string PackLayer(const Layer& layer, const std::string& target) {
    std::vector<std::uint8_t> bytes;
    for (const auto& row : layer.rows)
        for (std::uint32_t id : row)
            for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(id >> (8 * i)));
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<std::uint8_t> packed(size);
    if (compress2(packed.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), 9) != Z_OK)
        Fail(target + ": layer " + layer.name + " could not be compressed");
    return Base64Encode(packed.data(), size);
}

void WriteMap(const Level& level, const std::string& target) {
    const std::size_t height = level.layers[0].rows.size();
    const std::size_t width = level.layers[0].rows[0].size();
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out << "<map version=\"1.8\" tiledversion=\"1.8.2\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\""
        << width << "\" height=\"" << height << "\" tilewidth=\"" << kTile << "\" tileheight=\"" << kTile
        << "\" infinite=\"0\" nextlayerid=\"" << level.layers.size() + 1 << "\" nextobjectid=\"1\">\n";
    if (!level.properties.empty()) {
        out << " <properties>\n";
        for (const auto& [name, value] : level.properties)
            out << "  <property name=\"" << Escape(name) << "\" value=\"" << Escape(value) << "\"/>\n";
        out << " </properties>\n";
    }
    out << " <tileset firstgid=\"1\" name=\"board\" tilewidth=\"" << kTile << "\" tileheight=\"" << kTile
        << "\" tilecount=\"" << kColumns * kRows << "\" columns=\"" << kColumns << "\">\n";
    // The tiles are the top left 8 by 7 of the board's sheet, whose other sprites lie below
    // them: the declared size is the tiles' part, so that the ids after them stay the
    // obstacle tilesets'.
    out << "  <image source=\"../../art/match3/board/board_sheet.png\" width=\"" << kColumns * kTile << "\" height=\""
        << kRows * kTile << "\"/>\n";
    for (const auto& [id, properties] : TileProperties()) {
        out << "  <tile id=\"" << id << "\">\n   <properties>\n";
        for (const auto& [name, value] : properties)
            out << "    <property name=\"" << name << "\" value=\"" << value << "\"/>\n";
        out << "   </properties>\n  </tile>\n";
    }
    out << " </tileset>\n";
    for (int sheet = 1; level.obstacles && sheet <= 2; ++sheet) {
        out << " <tileset firstgid=\"" << kSheetFirstGid[sheet] << "\" name=\"obstacles_" << sheet << "\" tilewidth=\""
            << kTile << "\" tileheight=\"" << kTile << "\" tilecount=\"" << kSheetColumns * kSheetRows[sheet]
            << "\" columns=\"" << kSheetColumns << "\">\n";
        out << "  <image source=\"../../art/match3/board/obstacles_sheet_" << sheet << ".png\" width=\""
            << kSheetColumns * kTile << "\" height=\"" << kSheetRows[sheet] * kTile << "\"/>\n";
        for (const ObstacleBlock& b : kObstacles) {
            if (b.sheet != sheet) continue;
            for (int j = 0; j < b.height; ++j)
                for (int i = 0; i < b.width; ++i) {
                    // The block's rim takes gems once the obstacle opens; its inner tiles keep
                    // the cleared picture, where the eye button shows over an opened obstacle.
                    const bool rim = i == 0 || j == 0 || i == b.width - 1 || j == b.height - 1;
                    out << "  <tile id=\"" << (b.row + j) * kSheetColumns + b.column + i << "\">\n   <properties>\n"
                        << "    <property name=\"ObstacleType\" value=\"" << b.type << "\"/>\n"
                        << (rim ? "    <property name=\"OpenOnRepair\" value=\"1\"/>\n" : "")
                        << "    <property name=\"kind\" value=\"obstacle\"/>\n"
                        << "   </properties>\n  </tile>\n";
                }
        }
        out << " </tileset>\n";
    }
    for (const PictureSheet& sheet : kPictureSheets) {
        if (!level.pictures) break;
        out << " <tileset firstgid=\"" << sheet.firstGid << "\" name=\"" << sheet.kind << "s\" tilewidth=\"" << kTile
            << "\" tileheight=\"" << kTile << "\" tilecount=\"" << sheet.columns * sheet.rows << "\" columns=\""
            << sheet.columns << "\">\n";
        out << "  <image source=\"../../art/match3/board/" << sheet.image << "\" width=\"" << sheet.columns * kTile
            << "\" height=\"" << sheet.rows * kTile << "\"/>\n";
        for (int tile = 0; tile < sheet.columns * sheet.rows; ++tile) {
            const int column = tile % sheet.columns, row = tile / sheet.columns;
            std::string mark;
            for (const PictureBlock& b : kPictureBlocks)
                if (&SheetOf(b) == &sheet && column == b.column + b.markColumn && row == b.row + b.markRow)
                    mark = std::string("    <property name=\"") +
                           (std::string(b.kind) == "vein" ? "VeinType" : "ChestType") + "\" value=\"" + b.value +
                           "\"/>\n";
            out << "  <tile id=\"" << tile << "\">\n   <properties>\n"
                << mark << "    <property name=\"kind\" value=\"" << sheet.kind
                << "\"/>\n   </properties>\n  </tile>\n";
        }
        out << " </tileset>\n";
    }
    int id = 1;
    for (const Layer& layer : level.layers) {
        out << " <layer id=\"" << id++ << "\" name=\"" << Escape(layer.name) << "\" width=\"" << width << "\" height=\""
            << height << "\">\n";
        if (!layer.properties.empty()) {
            out << "  <properties>\n";
            for (const auto& [name, value] : layer.properties)
                out << "   <property name=\"" << Escape(name) << "\" value=\"" << Escape(value) << "\"/>\n";
            out << "  </properties>\n";
        }
        out << "  <data encoding=\"base64\" compression=\"zlib\">\n   " << PackLayer(layer, target) << "\n  </data>\n";
        out << " </layer>\n";
    }
    out << "</map>\n";
    std::ofstream file(target, std::ios::binary);
    file << out.str();
    if (!file) Fail("cannot write " + target);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--bench") {
        WriteMap(BenchLevel(std::atoi(argv[2])), argv[3]);
        return 0;
    }
    if (argc != 3) Fail("usage: levelgen <level.txt> <level.tmx> | levelgen --bench <side> <level.tmx>");
    WriteMap(ReadLevel(argv[1]), argv[2]);
    return 0;
}
