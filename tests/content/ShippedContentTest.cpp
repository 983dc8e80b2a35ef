// The staged game folder read as a player meets it: every shipped level map walked for what
// play can reach (rune stones, hidden items, chests, the obstacles and what opens them), and
// the pictures, sounds and puzzle levels that the levels, the profile and the scripts name.
// Every failure names the file or the level, the cell and the reason.

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include "app/DataStream.h"
#include "app/GameDatabase.h"
#include "app/Globals.h"
#include "app/Setting.h"
#include "app/UserSetting.h"
#include "autoplay/RoadPacing.h"
#include "core/Random.h"
#include "match3/strategies/BoardMoveStrategy.h"
#include "media/TMXLoader.h"

namespace fs = std::filesystem;

namespace {

const fs::path kGame = STONEROW_GAME_DIR;
constexpr int kFlowLevels = 7;      // the levels the road from the village plays, 1..7
constexpr int kPuzzleLevelCap = 8;  // the glyph and lockpicking counters stop at 8
constexpr int kMatchSounds = 8;     // the board's match series "match_create_1".."_8"
const std::string kGlyphLevels = "Data/MinigameLevels/Glyphs_";
const std::string kLockLevels = "Data/MinigameLevels/Lockpicking_";
// How far from the starting point a first move must lie to be inside the resting view
// (the view less the two cells on each side that the move search leaves out).
constexpr int kViewColumns = 6, kViewRows = 4;

bool Ships(const std::string& rel) { return fs::is_regular_file(kGame / rel); }

// What opens an obstacle, as the obstacle popup's script decides it by the obstacle's kind
// and the map's "UnlockAction".
struct Requirement {
    std::string item;      // an item the level hides in front of the obstacle
    std::string resource;  // "gold", "wood" or "rock" (paid from matches)
    std::string puzzle;    // the prefix of the puzzle's level files
};

Requirement RequirementOf(const std::string& type, const std::string& action) {
    if (type == "forest") return {"OB_Axe", "", ""};
    if (type == "lians") return {"OB_Blade", "", ""};
    if (type == "cave") return {"OB_Torch", "", ""};
    if (type == "gate") return {"", "", "Data/MinigameLevels/Glyphs_"};
    if (type == "tower") return {"", "", "Data/MinigameLevels/Castle_"};
    if (type == "cavern") return {"", "", "Data/MinigameLevels/LightCave_"};
    if (type == "watermill") return {"", "", "Data/MinigameLevels/MoveWater_"};
    if (type == "river") return {"", "", "Data/MinigameLevels/RaftBuilder_"};
    if (type == "ravine") return {"", "", "Data/MinigameLevels/BridgeBuilder_"};
    if (type == "rockpile")
        return action == "Resource" ? Requirement{"", "wood", ""} : Requirement{"OB_Pickaxe", "gold", ""};
    return {};
}

enum class Kind { None, Play, Crate, Rune, Obstacle, Vein, Chest, Border };

struct MapCell {
    Kind kind = Kind::None;
    int area = 0;         // the area of the ground (for obstacles, veins and chests: under it)
    int obstacle = -1;    // the obstacle whose tile covers it
    int gem = 0;          // a set gem 1..5 (glowing ones count as their gem)
    bool ground = false;  // an open cell on dirt, grass or sand: an item may hide under it
};

struct Obstacle {
    std::string type, action;
    std::vector<std::pair<int, int>> cells;
};

struct Chest {
    std::string type;
    int x = 0, y = 0;
};

// A level map as the board builds it: later layers overwrite earlier ones cell by cell.
struct LevelMap {
    std::string name;
    int width = 0, height = 0, startX = 0, startY = 0;
    std::vector<MapCell> cells;
    std::vector<std::pair<int, int>> runes;
    std::map<int, Obstacle> obstacles;
    std::vector<Chest> chests;
    // Items named by each area's layer ("PutItem..."), by area.
    std::map<int, std::vector<std::string>> hiddenItems;
    // The items a layer names with their cell ("<item> <x>,<y>").
    struct PlacedItem {
        std::string name;
        int area = 0, x = -1, y = -1;
    };
    std::vector<PlacedItem> placedItems;
    std::set<int> areaLayers;  // the areas that have an item layer ("Main", "New-<n>")

    MapCell& At(int x, int y) { return cells[static_cast<size_t>(y * width + x)]; }
    const MapCell* Find(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return nullptr;
        return &cells[static_cast<size_t>(y * width + x)];
    }
};

std::string Where(const LevelMap& map, int x, int y) {
    return map.name + ", cell (" + std::to_string(x) + ", " + std::to_string(y) + "): ";
}

int AreaOfLayer(const TiledProperties& properties) {
    const std::string* name = properties.Find("LayerName");
    const std::string* sub = properties.Find("LayerSubIndex");
    if (!name || *name != "New" || !sub) return 0;
    return std::atoi(sub->c_str());
}

bool ReadLevel(const fs::path& path, LevelMap& map) {
    TMXLoader loader;
    testing::internal::CaptureStdout();
    const bool opened = loader.Open(path.string());
    testing::internal::GetCapturedStdout();
    if (!opened) return false;
    map.name = path.stem().string();
    map.width = loader.GetWidth();
    map.height = loader.GetHeight();
    map.cells.assign(static_cast<size_t>(map.width * map.height), MapCell{});
    if (const std::string* start = loader.GetProperties().Find("StartingPoint"))
        std::sscanf(start->c_str(), "%d,%d", &map.startX, &map.startY);
    for (TileLayerData& layer : loader.GetLayers()) {
        const std::string* layerName = layer.properties.Find("LayerName");
        const bool obstacleLayer = layerName && *layerName == "Obstacle";
        const std::string* sub = layer.properties.Find("LayerSubIndex");
        const int area = AreaOfLayer(layer.properties);
        const int obstacleId = obstacleLayer && sub ? std::atoi(sub->c_str()) : -1;
        if (layerName && (*layerName == "Main" || *layerName == "New")) {
            map.areaLayers.insert(area);
            for (const std::string& property : layer.properties.Names()) {
                if (property.rfind("PutItem", 0) != 0) continue;
                const std::string& value = *layer.properties.Find(property);
                const size_t space = value.find(' ');
                map.hiddenItems[area].push_back(value.substr(0, space));
                if (space == std::string::npos) continue;
                LevelMap::PlacedItem placed{value.substr(0, space), area};
                std::sscanf(value.c_str() + space + 1, "%d,%d", &placed.x, &placed.y);
                map.placedItems.push_back(placed);
            }
        }
        if (obstacleLayer) {
            map.obstacles[obstacleId].action =
                layer.properties.Find("UnlockAction") ? *layer.properties.Find("UnlockAction") : "";
        }
        for (int y = 0; y < std::min<int>(map.height, static_cast<int>(layer.rows.size())); ++y) {
            for (int x = 0; x < std::min<int>(map.width, static_cast<int>(layer.rows[y].size())); ++x) {
                const std::uint32_t gid = layer.rows[y][x] & kTileIdMask;
                if (gid == 0) continue;
                TileSetData* tileset = loader.GetTileSetForGid(gid);
                if (!tileset) continue;
                auto found = tileset->tileProperties.find(gid);
                if (found == tileset->tileProperties.end()) continue;
                const TiledProperties& tile = found->second;
                const std::string* kind = tile.Find("kind");
                if (!kind) continue;
                MapCell& cell = map.At(x, y);
                if (*kind == "play" || *kind == "crate") {
                    cell = MapCell{*kind == "play" ? Kind::Play : Kind::Crate, area, -1, 0};
                    const std::string* chip = tile.Find("chip_type");
                    if (chip && *chip != "random_chip") cell.gem = std::atoi(chip->c_str());
                    cell.ground = *kind == "play" && tile.Find("ground") != nullptr;
                } else if (*kind == "rune") {
                    cell = MapCell{Kind::Rune, area, -1, 0};
                    map.runes.emplace_back(x, y);
                } else if (*kind == "obstacle") {
                    cell.kind = Kind::Obstacle;
                    cell.obstacle = obstacleId;
                    cell.gem = 0;
                    if (const std::string* type = tile.Find("ObstacleType")) {
                        std::string lower = *type;
                        std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
                        map.obstacles[obstacleId].type = lower;
                    }
                    map.obstacles[obstacleId].cells.emplace_back(x, y);
                } else if (*kind == "vein" || *kind == "chest") {
                    cell.kind = *kind == "vein" ? Kind::Vein : Kind::Chest;
                    cell.gem = 0;
                    if (const std::string* chest = tile.Find("ChestType")) map.chests.push_back({*chest, x, y});
                } else if (*kind == "border") {
                    cell.kind = Kind::Border;
                    cell.gem = 0;
                }
            }
        }
    }
    return true;
}

const GameDatabase& Database() {
    static std::unique_ptr<GameDatabase> database = [] {
        auto db = std::make_unique<GameDatabase>();
        Core::CDataInputStream in;
        Setting::ProfileMap profiles;
        std::wstring current;
        if (in.Open((kGame / "gamedata.bin").string())) db->Load(in, profiles, current);
        return db;
    }();
    return *database;
}

bool PlayableIn(const LevelMap& map, int area) {
    for (const MapCell& cell : map.cells)
        if (cell.kind == Kind::Play && cell.area == area) return true;
    return false;
}

// Whether a layer of an open area hides the item.
bool HiddenIn(const LevelMap& map, const std::set<int>& open, const std::string& item) {
    for (const auto& [area, items] : map.hiddenItems)
        if (open.count(area) && PlayableIn(map, area) && std::count(items.begin(), items.end(), item)) return true;
    return false;
}

// Opens, as play can, every area whose obstacle the player can reach and pay for, and lists
// what stops the others.
std::set<int> OpenAreas(const LevelMap& map, std::vector<std::string>& failures) {
    std::set<int> open = {0, -2};
    std::map<int, std::string> why;
    bool changed = true;
    while (changed) {
        changed = false;
        for (const auto& [id, obstacle] : map.obstacles) {
            if (open.count(id)) continue;
            bool reached = false;
            for (const auto& [x, y] : obstacle.cells) {
                for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    const MapCell* n = map.Find(x + dx, y + dy);
                    if (n && n->kind == Kind::Play && open.count(n->area)) reached = true;
                }
            }
            const Requirement need = RequirementOf(obstacle.type, obstacle.action);
            const int front = id <= 1 ? 0 : id - 1;  // where the level hides its item
            std::string reason;
            if (obstacle.type.empty() || (need.item.empty() && need.resource.empty() && need.puzzle.empty()))
                reason = "an obstacle of unknown kind \"" + obstacle.type + "\"";
            else if (!reached)
                reason = "no open cell of an area play can open touches it";
            else if (!need.item.empty() && Database().GetItemNumber(need.item) < 0)
                reason = "it needs the item " + need.item + ", which the game database does not hold";
            else if (!need.item.empty() && obstacle.action.empty() &&
                     (!map.areaLayers.count(front) || !PlayableIn(map, front)))
                reason = "its item " + need.item + " has no cell in area " + std::to_string(front) + " in front of it";
            else if (!need.item.empty() && obstacle.action.empty() && !open.count(front))
                reason = "its item " + need.item + " lies in area " + std::to_string(front) +
                         ", which play cannot open first";
            else if (!need.item.empty() && !obstacle.action.empty() && !HiddenIn(map, open, need.item))
                reason = "the map's \"UnlockAction\" leaves its item " + need.item +
                         " to the map, which hides it nowhere play reaches";
            if (reason.empty()) {
                open.insert(id);
                changed = true;
            } else {
                why[id] = reason;
            }
        }
    }
    for (const auto& [id, obstacle] : map.obstacles) {
        if (open.count(id) || obstacle.cells.empty()) continue;
        failures.push_back(Where(map, obstacle.cells.front().first, obstacle.cells.front().second) + "obstacle " +
                           std::to_string(id) + " (" + obstacle.type + ") cannot be opened: " + why[id]);
    }
    return open;
}

// A swap of two open cells of the first area near the starting point that lines up three
// set gems: a move the first deal holds whatever the random gems are.
bool HoldsFirstMove(const LevelMap& map) {
    auto gemAt = [&](int x, int y, std::pair<int, int> a, std::pair<int, int> b) {
        std::pair<int, int> p{x, y};
        if (p == a)
            p = b;
        else if (p == b)
            p = a;
        const MapCell* cell = map.Find(p.first, p.second);
        return cell && cell->kind == Kind::Play && cell->area == 0 ? cell->gem : 0;
    };
    auto near = [&](int x, int y) {
        return std::abs(x - map.startX) <= kViewColumns && std::abs(y - map.startY) <= kViewRows;
    };
    for (int y = 0; y < map.height; ++y)
        for (int x = 0; x < map.width; ++x)
            for (const auto& [dx, dy] : {std::pair{1, 0}, {0, 1}}) {
                const std::pair<int, int> a{x, y}, b{x + dx, y + dy};
                const MapCell* ca = map.Find(a.first, a.second);
                const MapCell* cb = map.Find(b.first, b.second);
                if (!ca || !cb || ca->kind != Kind::Play || cb->kind != Kind::Play || ca->area != 0 || cb->area != 0)
                    continue;
                if (!near(a.first, a.second) || !near(b.first, b.second)) continue;
                for (const auto& [cx, cy] : {a, b})
                    for (const auto& [lx, ly] : {std::pair{1, 0}, {0, 1}})
                        for (int s = -2; s <= 0; ++s) {
                            const int g = gemAt(cx + s * lx, cy + s * ly, a, b);
                            if (g > 0 && gemAt(cx + (s + 1) * lx, cy + (s + 1) * ly, a, b) == g &&
                                gemAt(cx + (s + 2) * lx, cy + (s + 2) * ly, a, b) == g)
                                return true;
                        }
            }
    return false;
}

std::vector<fs::path> LevelMaps() {
    std::vector<fs::path> maps;
    for (const auto& entry : fs::directory_iterator(kGame / "data/levels")) {
        const std::string stem = entry.path().stem().string();
        const bool numbered = stem.size() > 6 && stem.rfind("level_", 0) == 0 &&
                              stem.find_first_not_of("0123456789", 6) == std::string::npos;
        // Level 90 is the designer's sample of the level-design check, broken on purpose and
        // reached only through the debug start argument.
        if (entry.path().extension() == ".tmx" && numbered && stem != "level_90") maps.push_back(entry.path());
    }
    std::sort(maps.begin(), maps.end());
    return maps;
}

// The text after every `marker` (which ends with the opening quote) up to the closing quote.
std::vector<std::string> QuotedAfter(const std::string& body, const std::string& marker) {
    std::vector<std::string> found;
    for (size_t at = body.find(marker); at != std::string::npos; at = body.find(marker, at + 1)) {
        const size_t begin = at + marker.size();
        const size_t end = body.find('"', begin);
        if (end != std::string::npos) found.push_back(body.substr(begin, end - begin));
    }
    return found;
}

std::string Report(const std::vector<std::string>& failures) {
    std::string text;
    for (const std::string& f : failures) text += f + "\n";
    return text;
}

// Every level of the road ships, and every shipped level can be won: its rune stones lie
// where play reaches them, its hidden items and chests too, and its obstacles ask only for
// what the game can give.
TEST(ShippedContent, EveryLevelShipsAndPlayReachesWhatItHides) {
    std::vector<std::string> failures;
    for (int n = 1; n <= kFlowLevels; ++n)
        if (!Ships("data/levels/level_" + std::to_string(n) + ".tmx"))
            failures.push_back("level_" + std::to_string(n) + ": the road plays it, but data/levels/level_" +
                               std::to_string(n) + ".tmx does not ship");
    const std::vector<fs::path> maps = LevelMaps();
    ASSERT_GE(maps.size(), static_cast<size_t>(1));
    for (const fs::path& path : maps) {
        LevelMap map;
        if (!ReadLevel(path, map)) {
            failures.push_back(path.stem().string() + ": the map does not load");
            continue;
        }
        const std::set<int> open = OpenAreas(map, failures);
        if (map.runes.empty()) failures.push_back(map.name + ": no rune stone, so the level never ends");
        for (const auto& [x, y] : map.runes) {
            const MapCell& cell = map.At(x, y);
            if (cell.kind != Kind::Rune) {
                failures.push_back(Where(map, x, y) + "the rune stone lies under " +
                                   (cell.kind == Kind::Obstacle ? "obstacle " + std::to_string(cell.obstacle)
                                                                : std::string("another tile")));
                continue;
            }
            if (!open.count(cell.area)) {
                failures.push_back(Where(map, x, y) + "the rune stone lies in area " + std::to_string(cell.area) +
                                   ", which play cannot open");
                continue;
            }
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const MapCell* ring = map.Find(x + dx, y + dy);
                    // Only open cells carry the ring; one in an area that never opens seals it for good.
                    if ((dx || dy) && ring && ring->kind == Kind::Play && !open.count(ring->area))
                        failures.push_back(Where(map, x + dx, y + dy) + "the ring of the rune stone at (" +
                                           std::to_string(x) + ", " + std::to_string(y) +
                                           ") lies in an area play cannot open");
                }
        }
        for (const auto& [area, items] : map.hiddenItems) {
            for (const std::string& item : items) {
                if (Database().GetItemNumber(item) < 0)
                    failures.push_back(map.name + ": the hidden item " + item + " is not in the game database");
                if (!open.count(area) || !PlayableIn(map, area))
                    failures.push_back(map.name + ": the hidden item " + item + " lies in area " +
                                       std::to_string(area) + ", which has no cell play can open");
            }
        }
        for (const Chest& chest : map.chests) {
            const MapCell& cell = map.At(chest.x, chest.y);
            bool touched = false;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -3; dx <= 3; ++dx) {
                    const MapCell* n = map.Find(chest.x + dx, chest.y + dy);
                    if (n && n->kind == Kind::Play && open.count(n->area)) touched = true;
                }
            if (cell.kind != Kind::Chest || !open.count(cell.area) || !touched)
                failures.push_back(Where(map, chest.x, chest.y) + "the " + chest.type +
                                   " chest lies where play cannot reach it");
            if (chest.type == "Item") {
                bool key = false;
                for (const auto& [area, items] : map.hiddenItems)
                    if (open.count(area) && std::count(items.begin(), items.end(), "treasure_chest_key")) key = true;
                if (!key && !HiddenIn(map, open, "treasure_chest_key"))
                    failures.push_back(Where(map, chest.x, chest.y) +
                                       "the key chest's key is hidden nowhere play reaches");
            }
        }
        if (!HoldsFirstMove(map))
            failures.push_back(map.name + ": no move of set gems within " + std::to_string(kViewColumns) +
                               " columns and " + std::to_string(kViewRows) + " rows of the starting point (" +
                               std::to_string(map.startX) + ", " + std::to_string(map.startY) +
                               "), so the first deal may hold none");
    }
    EXPECT_TRUE(failures.empty()) << Report(failures);
}

// Every picture, sound and puzzle level that the levels' obstacles and chests, the board's
// match series and the new profile's backgrounds name ships.
TEST(ShippedContent, WhatTheLevelsAndTheBoardNameShips) {
    std::vector<std::string> failures;
    auto need = [&](const std::string& rel, const std::string& who) {
        if (!Ships(rel)) failures.push_back(who + ": " + rel + " does not ship");
    };
    // A puzzle's counter grows with every one solved, up to the cap: any of its levels can come.
    auto needPuzzles = [&](const std::string& prefix, const std::string& who) {
        for (int level = 0; level <= kPuzzleLevelCap; ++level)
            need(prefix + std::to_string(level), who + " (its puzzle at level " + std::to_string(level) + ")");
    };
    for (const fs::path& path : LevelMaps()) {
        LevelMap map;
        if (!ReadLevel(path, map)) continue;
        for (const auto& [id, obstacle] : map.obstacles) {
            if (obstacle.cells.empty()) continue;
            const std::string who =
                Where(map, obstacle.cells.front().first, obstacle.cells.front().second) + obstacle.type;
            need("audio/ob_unlock_" + obstacle.type + ".ogg", who + " (its unlock sound)");
            need("art/match3/ui/ob_backgrounds/ob_pop_" + obstacle.type + ".jpg", who + " (its card's picture)");
            // The glyph levels run to the counter's cap; the levels the other puzzles ask for on
            // the road are checked by the road's own walk (below).
            const Requirement req = RequirementOf(obstacle.type, obstacle.action);
            if (req.puzzle == kGlyphLevels) needPuzzles(req.puzzle, who);
        }
        for (const Chest& chest : map.chests)
            if (chest.type == "Puzzle") needPuzzles(kLockLevels, Where(map, chest.x, chest.y) + "puzzle chest");
    }
    for (int n = 1; n <= kMatchSounds; ++n)
        need("audio/match_create_" + std::to_string(n) + ".ogg", "the board's match sound");

    // The new profile's background of every level of the road, drawn ones with many seeds.
    Setting& setting = g_Setting();
    setting.ResetUser(L"");
    for (int seed = 0; seed < 20; ++seed) {
        Core::SeedRand(static_cast<unsigned>(seed));
        setting.ResetUser(L"");
        for (int level = 1; level <= kFlowLevels; ++level) {
            setting.User().CurrentLevel = level;
            need("art/backgrounds/back_" + std::to_string(setting.GetLevelBackground()) + ".jpg",
                 "level_" + std::to_string(level) + "'s background");
        }
    }
    std::sort(failures.begin(), failures.end());
    failures.erase(std::unique(failures.begin(), failures.end()), failures.end());
    EXPECT_TRUE(failures.empty()) << Report(failures);
}

// The road from the village (levels 1 to 7 in turn) meets every kind of puzzle, each behind
// an obstacle or in a puzzle chest; a kind met again asks its next level (the profile counts
// each kind's solved puzzles), and every level it asks for ships: also when the last level is
// played again after the end (the quarry stays open), as often as the counters can climb. A
// level lost or left gives its puzzles back, so its replay asks what it asked before.
TEST(ShippedContent, TheRoadMeetsEveryPuzzleKindAndEachLevelItAsksShips) {
    const std::vector<std::string> kinds = {kGlyphLevels,
                                            kLockLevels,
                                            "Data/MinigameLevels/Castle_",
                                            "Data/MinigameLevels/LightCave_",
                                            "Data/MinigameLevels/MoveWater_",
                                            "Data/MinigameLevels/RaftBuilder_",
                                            "Data/MinigameLevels/BridgeBuilder_"};
    std::map<std::string, int> met;
    std::vector<std::string> failures;
    auto ask = [&](const std::string& prefix, int level, const std::string& who) {
        const std::string file = prefix + std::to_string(std::min(level, kPuzzleLevelCap));
        if (!Ships(file)) failures.push_back(who + ": asks for " + file + ", which does not ship");
    };
    std::vector<int> road;
    for (int n = 1; n <= kFlowLevels; ++n) road.push_back(n);
    for (int replay = 0; replay <= kPuzzleLevelCap; ++replay) road.push_back(kFlowLevels);
    for (const int n : road) {
        LevelMap map;
        if (!ReadLevel(kGame / ("data/levels/level_" + std::to_string(n) + ".tmx"), map)) continue;
        // An obstacle's puzzle level is read as the board is built: the obstacles of one kind
        // in one level ask the same level, the next level of the road the one after.
        std::map<std::string, int> solvedHere;
        for (const auto& [id, obstacle] : map.obstacles) {
            const Requirement req = RequirementOf(obstacle.type, obstacle.action);
            if (req.puzzle.empty() || obstacle.cells.empty()) continue;
            ask(req.puzzle, met[req.puzzle],
                Where(map, obstacle.cells.front().first, obstacle.cells.front().second) + obstacle.type);
            ++solvedHere[req.puzzle];
        }
        for (const auto& [prefix, count] : solvedHere) met[prefix] += count;
        // A chest's lock is dealt at the level the profile holds when its popup opens it.
        for (const Chest& chest : map.chests)
            if (chest.type == "Puzzle")
                ask(kLockLevels, met[kLockLevels]++, Where(map, chest.x, chest.y) + "puzzle chest");
    }
    for (const std::string& kind : kinds)
        if (!met.count(kind)) failures.push_back("no level of the road opens a puzzle of " + kind + "*");
    EXPECT_TRUE(failures.empty()) << Report(failures);
}

// Every sound a script plays and every picture a layer or template names ships.
TEST(ShippedContent, WhatTheScriptsAndLayersNameShips) {
    std::vector<std::string> failures;
    for (const auto& entry : fs::recursive_directory_iterator(kGame / "data")) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".script" && ext != ".xml") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string body = text.str();
        const std::string file = fs::relative(entry.path(), kGame).string();
        if (ext == ".script") {
            for (const char* call : {"PlaySound(\""})
                for (const std::string& name : QuotedAfter(body, call))
                    if (!Ships("audio/" + name + ".ogg"))
                        failures.push_back(file + ": the sound " + name + " does not ship");
        } else {
            for (const std::string& path : QuotedAfter(body, "path=\"")) {
                const bool image = path.size() > 4 && (path.ends_with(".png") || path.ends_with(".jpg"));
                if (image && !Ships(path)) failures.push_back(file + ": the picture " + path + " does not ship");
            }
        }
    }
    EXPECT_TRUE(failures.empty()) << Report(failures);
}

// ---- what plays on a rune stone, what the code names, how the sounds sound, where items hide

// A rune stone is sealed by ring tiles on its open neighbours and freed when the last breaks:
// a stone with no open neighbour that play reaches has no ring, and the first ring tile broken
// anywhere on the map frees it for nothing.
TEST(ShippedContent, EveryRuneStoneHasARingCellThatPlayReaches) {
    std::vector<std::string> failures;
    for (const fs::path& path : LevelMaps()) {
        LevelMap map;
        if (!ReadLevel(path, map)) continue;
        std::vector<std::string> obstacles;  // reported by the level test
        const std::set<int> open = OpenAreas(map, obstacles);
        for (const auto& [x, y] : map.runes) {
            int ring = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const MapCell* n = map.Find(x + dx, y + dy);
                    if ((dx || dy) && n && n->kind == Kind::Play && open.count(n->area)) ++ring;
                }
            if (ring == 0)
                failures.push_back(Where(map, x, y) +
                                   "the rune stone has no ring cell that play reaches, so it is freed for nothing");
        }
    }
    EXPECT_TRUE(failures.empty()) << Report(failures);
}

// The jump map's hint waits for its cell to come into view on its level: the cell must lie
// in that level's map.
TEST(ShippedContent, TheJumpHintsCellLiesInItsLevelsMap) {
    const int level = Match::CBoardMoveStrategy::kJumpHintLevel;
    const int x = Match::CBoardMoveStrategy::kJumpHintColumn, y = Match::CBoardMoveStrategy::kJumpHintRow;
    LevelMap map;
    ASSERT_TRUE(ReadLevel(kGame / ("data/levels/level_" + std::to_string(level) + ".tmx"), map));
    const MapCell* cell = map.Find(x, y);
    ASSERT_NE(cell, nullptr) << Where(map, x, y) << "outside the " << map.width << " by " << map.height << " map";
    EXPECT_NE(cell->kind, Kind::None) << Where(map, x, y) << "no cell of the level";
}

// The game's sources, read as text.
std::vector<std::pair<std::string, std::string>> SourceFiles() {
    const fs::path src = fs::path(STONEROW_TEST_DATA).parent_path().parent_path() / "src";
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream in(entry.path());
        std::string body, line;
        // Comments name example paths ("art/N/N.xml"): only code is read, and of it only the
        // lines with a literal.
        while (std::getline(in, line)) {
            const size_t first = line.find_first_not_of(" \t");
            if (first != std::string::npos && line.compare(first, 2, "//") != 0 && line.find('"') != std::string::npos)
                body += line + "\n";
        }
        files.emplace_back(fs::relative(entry.path(), src).string(), body);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Every picture, atlas, effect and sound that the C++ code names ships: a path literal under
// art/, audio/ or effects/, a sound the code plays and a particle effect it makes by name (a
// literal, or a constant of the same file or its header).
TEST(ShippedContent, WhatTheCodeNamesShips) {
    const auto files = SourceFiles();
    ASSERT_FALSE(files.empty());
    const std::regex path(R"re("((?:art|audio|effects)/[^"{}*%]+\.(?:png|jpg|xml|ogg|ptc|txt))")re");
    const std::regex played(R"re((?:PlaySound|PlaySoundByName|StopSound|IsSoundPlaying)\(\s*"([^"{}]+)"\s*[,)])re");
    const std::regex playedConstant(R"re((?:PlaySound|PlaySoundByName|StopSound|IsSoundPlaying)\(\s*(k\w+)\s*[,)])re");
    const std::regex constant(R"re(\b(k\w+)(?:\[\])?\s*=\s*"([^"]*)")re");
    const std::regex effect(R"re(CEmitter::Create\(\s*"([^"{}]+)"\s*[,)])re");
    const std::regex effectConstant(R"re(CEmitter::Create\(\s*(k\w+)\s*[,)])re");
    std::map<std::string, std::map<std::string, std::string>> constants;  // file stem -> name -> text
    for (const auto& [file, body] : files) {
        const std::string stem = fs::path(file).replace_extension().string();
        for (auto it = std::sregex_iterator(body.begin(), body.end(), constant); it != std::sregex_iterator(); ++it)
            constants[stem][(*it)[1]] = (*it)[2];
    }
    std::vector<std::string> failures;
    size_t named = 0;
    auto need = [&](const std::string& rel, const std::string& file) {
        ++named;
        if (!Ships(rel)) failures.push_back("src/" + file + ": " + rel + " does not ship");
    };
    for (const auto& [file, body] : files) {
        for (auto it = std::sregex_iterator(body.begin(), body.end(), path); it != std::sregex_iterator(); ++it)
            need((*it)[1], file);
        for (auto it = std::sregex_iterator(body.begin(), body.end(), played); it != std::sregex_iterator(); ++it)
            need("audio/" + std::string((*it)[1]) + ".ogg", file);
        const auto& mine = constants[fs::path(file).replace_extension().string()];
        for (auto it = std::sregex_iterator(body.begin(), body.end(), playedConstant); it != std::sregex_iterator();
             ++it) {
            const auto found = mine.find((*it)[1]);
            if (found != mine.end()) need("audio/" + found->second + ".ogg", file);
        }
        for (auto it = std::sregex_iterator(body.begin(), body.end(), effect); it != std::sregex_iterator(); ++it)
            need("effects/" + std::string((*it)[1]) + ".ptc", file);
        for (auto it = std::sregex_iterator(body.begin(), body.end(), effectConstant); it != std::sregex_iterator();
             ++it) {
            const auto found = mine.find((*it)[1]);
            if (found != mine.end()) need("effects/" + found->second + ".ptc", file);
        }
    }
    EXPECT_GT(named, 40u) << "the scan found almost nothing: the sources moved?";
    std::sort(failures.begin(), failures.end());
    failures.erase(std::unique(failures.begin(), failures.end()), failures.end());
    EXPECT_TRUE(failures.empty()) << Report(failures);
}

// Every shipped sound is heard as made: not silent (a peak under 2 % of full scale) and not
// clipped (more than 1 in 2000 samples beyond full scale, which the mixer cuts off).
TEST(ShippedContent, EveryShippedSoundIsNeitherSilentNorClipped) {
    constexpr float kSilentPeak = 0.02f;
    constexpr double kClippedShare = 1.0 / 2000.0;
    std::vector<std::string> failures;
    size_t sounds = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kGame / "audio")) {
        if (entry.path().extension() != ".ogg") continue;
        ++sounds;
        const std::string rel = fs::relative(entry.path(), kGame).string();
        OggVorbis_File file;
        if (ov_fopen(entry.path().c_str(), &file) != 0) {
            failures.push_back(rel + ": does not decode");
            continue;
        }
        float peak = 0.0f;
        size_t samples = 0, beyond = 0;
        int section = 0;
        for (;;) {
            float** pcm = nullptr;
            const long frames = ov_read_float(&file, &pcm, 4096, &section);
            if (frames <= 0) break;
            const int channels = ov_info(&file, -1)->channels;
            for (int c = 0; c < channels; ++c)
                for (long i = 0; i < frames; ++i) {
                    const float v = std::abs(pcm[c][i]);
                    peak = std::max(peak, v);
                    if (v > 1.0f) ++beyond;
                    ++samples;
                }
        }
        ov_clear(&file);
        if (samples == 0 || peak < kSilentPeak)
            failures.push_back(rel + ": silent (peak " + std::to_string(peak) + ")");
        else if (static_cast<double>(beyond) > kClippedShare * static_cast<double>(samples))
            failures.push_back(rel + ": clipped (" + std::to_string(beyond) + " of " + std::to_string(samples) +
                               " samples beyond full scale)");
    }
    EXPECT_GT(sounds, 50u);
    EXPECT_TRUE(failures.empty()) << Report(failures);
}

// Every item the level hides (the map's item layers, a chest's key among them, and the item
// an obstacle asks for, which goes to the area in front of it) needs ground of its area to
// hide under: an open cell on dirt, grass or sand outside the rune stones' rings. Each item
// placed takes the cells around it from the rest, so the area holds room for all of them
// whatever the draw: 9 cells per item but the last. The items named with their cell lie
// there first (checked below) and take their cells' blocks from the others.
TEST(ShippedContent, EveryHiddenItemHasGroundToHideUnder) {
    std::vector<std::string> failures;
    for (const fs::path& path : LevelMaps()) {
        LevelMap map;
        if (!ReadLevel(path, map)) continue;
        std::map<int, std::vector<std::string>> items = map.hiddenItems;
        for (const LevelMap::PlacedItem& placed : map.placedItems) {
            std::vector<std::string>& names = items[placed.area];
            const auto it = std::find(names.begin(), names.end(), placed.name);
            if (it != names.end()) names.erase(it);
        }
        for (const auto& [id, obstacle] : map.obstacles) {
            const Requirement need = RequirementOf(obstacle.type, obstacle.action);
            if (!need.item.empty() && obstacle.action.empty()) items[id <= 1 ? 0 : id - 1].push_back(need.item);
        }
        for (const auto& [area, names] : items) {
            if (names.empty()) continue;
            int ground = 0;
            for (int y = 0; y < map.height; ++y)
                for (int x = 0; x < map.width; ++x) {
                    const MapCell& cell = map.At(x, y);
                    if (cell.kind != Kind::Play || !cell.ground || cell.area != area) continue;
                    const auto near = [&](int cx, int cy) { return std::abs(cx - x) <= 1 && std::abs(cy - y) <= 1; };
                    const bool onRing = std::any_of(map.runes.begin(), map.runes.end(),
                                                    [&](const auto& rune) { return near(rune.first, rune.second); });
                    const bool byPlaced = std::any_of(map.placedItems.begin(), map.placedItems.end(),
                                                      [&](const auto& placed) { return near(placed.x, placed.y); });
                    if (!onRing && !byPlaced) ++ground;
                }
            const int needed = 9 * (static_cast<int>(names.size()) - 1) + 1;
            if (ground < needed) {
                std::string list;
                for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
                failures.push_back(map.name + ": area " + std::to_string(area) + " hides " + list + " under " +
                                   std::to_string(ground) + " ground cells; " + std::to_string(needed) +
                                   " are needed for every item to find one");
            }
        }
    }
    EXPECT_TRUE(failures.empty()) << Report(failures);
}

// Every level of the road unlocks a power-up (level n its own, or one a shrine unlocked in
// the village before it), and hides instant charges where the player's first matches uncover
// them: each one named with its cell lies on ground of an area play opens, in the first
// area's resting view around the starting point or beside a rune stone's ring (two cells
// from the stone, where the matches that free it go), off every ring, on a line of three
// open cells of its area (so a match can take it), and not beside another placed item (the
// board would refuse it).
TEST(ShippedContent, EachRoadLevelHidesInstantChargesWhereTheFirstMatchesReach) {
    std::vector<std::string> failures;
    for (int level = 1; level <= kFlowLevels; ++level) {
        LevelMap map;
        if (!ReadLevel(kGame / ("data/levels/level_" + std::to_string(level) + ".tmx"), map)) continue;
        std::vector<std::string> obstacles;  // reported by the level test
        const std::set<int> open = OpenAreas(map, obstacles);
        int charges = 0;
        for (const LevelMap::PlacedItem& item : map.placedItems) {
            std::string why;
            const MapCell* cell = map.Find(item.x, item.y);
            const bool onRing = std::any_of(map.runes.begin(), map.runes.end(), [&](const auto& rune) {
                return std::abs(rune.first - item.x) <= 1 && std::abs(rune.second - item.y) <= 1;
            });
            // Two cells from a rune stone: the matches that break its ring reach it.
            const bool byRune = std::any_of(map.runes.begin(), map.runes.end(), [&](const auto& rune) {
                return std::max(std::abs(rune.first - item.x), std::abs(rune.second - item.y)) == 2;
            });
            const auto openCell = [&](int x, int y) {
                const MapCell* c = map.Find(x, y);
                return c && c->kind == Kind::Play && c->area == item.area;
            };
            bool inLine = false;
            for (const auto& [dx, dy] : {std::pair{1, 0}, {0, 1}})
                for (int s = -2; s <= 0; ++s)
                    inLine = inLine || (openCell(item.x + s * dx, item.y + s * dy) &&
                                        openCell(item.x + (s + 1) * dx, item.y + (s + 1) * dy) &&
                                        openCell(item.x + (s + 2) * dx, item.y + (s + 2) * dy));
            const bool crowded = std::any_of(map.placedItems.begin(), map.placedItems.end(), [&](const auto& other) {
                return &other != &item && std::abs(other.x - item.x) <= 1 && std::abs(other.y - item.y) <= 1;
            });
            if (!cell || cell->kind != Kind::Play || !cell->ground || cell->area != item.area)
                why = "it is no ground of its layer's area " + std::to_string(item.area);
            else if (crowded)
                why = "another placed item lies beside it";
            else if (item.name.rfind("Insta_", 0) != 0)
                continue;
            else if (!open.count(item.area))
                why = "its area is one play cannot open";
            else if (!byRune && (item.area != 0 || std::abs(item.x - map.startX) > kViewColumns ||
                                 std::abs(item.y - map.startY) > kViewRows))
                why =
                    "it lies neither in the first area's resting view around the starting point nor beside a "
                    "rune stone's ring";
            else if (onRing)
                why = "it lies on a rune stone's ring";
            else if (!inLine)
                why = "no line of three open cells passes it, so no match takes it";
            if (why.empty())
                ++charges;
            else
                failures.push_back(Where(map, item.x, item.y) + item.name + ": " + why);
        }
        if (charges == 0)
            failures.push_back(map.name +
                               ": the level unlocks a power-up but hides no instant charge in its "
                               "opening ground");
    }
    EXPECT_TRUE(failures.empty()) << Report(failures);
}

}  // namespace

namespace {

// What the road gathers by the end of each level, the lesser of the auto-player's two roads
// (tests/data/road/, see tests/app/RoadTest.cpp), per resource; empty when they do not read.
std::vector<road::Price> GatheredByTheEndOf() {
    std::vector<road::Price> least;
    for (int seed : {1, 2}) {
        const std::vector<road::Visit> visits =
            road::ReadVisits(std::string(STONEROW_TEST_DATA) + "/road/visits_seed_" + std::to_string(seed) + ".txt");
        std::vector<road::Price> gathered = road::GatheredByLevel(visits);
        for (size_t i = 1; i < gathered.size(); ++i)
            for (size_t k = 0; k < 3; ++k) gathered[i][k] += gathered[i - 1][k];
        if (least.empty()) {
            least = gathered;
            continue;
        }
        least.resize(std::min(least.size(), gathered.size()));
        for (size_t i = 0; i < least.size(); ++i)
            for (size_t k = 0; k < 3; ++k) least[i][k] = std::min(least[i][k], gathered[i][k]);
    }
    return least;
}

// The value of `const int NAME = <value>;` in a shipped script; -1 when it is not there.
int ScriptConstant(const std::string& script, const std::string& name) {
    std::ifstream in(kGame / script);
    const std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = body.find("const int " + name + " = ");
    return at == std::string::npos ? -1 : std::atoi(body.c_str() + at + name.size() + 13);
}

}  // namespace

// Every village upgrade can be had without debug keys: offered to a new player or unlocked by
// a tribute of the road (each unlocking its own), and paid from what the road gathers; every
// resource the tributes and upgrades ask together and every obstacle's price lie within what
// the road gathers (by the end of the obstacle's level, for an obstacle).
TEST(ShippedContent, EveryUpgradeIsReachedAndPaidAndNoPriceOutrunsTheRoad) {
    std::vector<std::string> failures;
    const GameDatabase& db = Database();
    ASSERT_FALSE(db.Upgrades.empty());
    Setting& setting = g_Setting();
    setting.ResetUser(L"");
    const UserSetting& fresh = setting.User();
    std::map<int, std::string> unlockedBy;
    for (const UpgradeRecord& u : db.Upgrades)
        if (fresh.ListEntry(IdList::Upgrades, u.Index, -1) == 0) unlockedBy[u.Index] = "the new player's offer";
    const int last = static_cast<int>(db.Tributes.size()) - 1;
    for (int i = fresh.TributesCount; i < last; ++i) {
        const int n = db.Tributes[static_cast<size_t>(i)].Number;
        const std::string who = "tribute " + std::to_string(i);
        if (unlockedBy.count(n))
            failures.push_back(who + " unlocks upgrade " + std::to_string(n) + ", which " + unlockedBy[n] +
                               " already gives");
        else
            unlockedBy[n] = who;
    }
    const std::vector<road::Price> gathered = GatheredByTheEndOf();
    ASSERT_EQ(gathered.size(), static_cast<size_t>(kFlowLevels))
        << "the road's figures in tests/data/road/ do not read";
    const road::Price road = gathered.back();
    static const char* const kKinds[] = {"gold", "wood", "rock"};
    road::Price asked{};
    for (const UpgradeRecord& u : db.Upgrades) {
        if (!unlockedBy.count(u.Index))
            failures.push_back("upgrade " + u.Name + " is neither offered to a new player nor unlocked by a tribute");
        for (size_t k = 0; k < 3; ++k) {
            asked[k] += u.Costs[k];
            if (u.Costs[k] > road[k])
                failures.push_back("upgrade " + u.Name + " asks " + std::to_string(u.Costs[k]) + " " + kKinds[k] +
                                   "; the road gathers " + std::to_string(road[k]));
        }
    }
    for (int i = fresh.TributesCount; i <= last; ++i)
        for (const TributeRequiredItem& r : db.Tributes[static_cast<size_t>(i)].RequiredItems)
            for (size_t k = 0; k < 3; ++k)
                if (r.ItemId.find(std::array{"RP_gold", "RP_wood", "RP_stone"}[k]) != std::string::npos)
                    asked[k] += r.Count;
    for (size_t k = 0; k < 3; ++k)
        if (asked[k] > road[k])
            failures.push_back("the tributes and upgrades ask " + std::to_string(asked[k]) + " " + kKinds[k] +
                               " together; the road gathers " + std::to_string(road[k]));
    // The rock piles' prices, as the obstacle popup's script sets them.
    const std::map<std::string, int> price = {
        {"gold", ScriptConstant("data/scripts/obstaclepopup.script", "ROCKPILE_GOLD")},
        {"wood", ScriptConstant("data/scripts/obstaclepopup.script", "ROCKPILE_WOOD")}};
    for (const auto& [kind, count] : price)
        EXPECT_GT(count, 0) << "the rock pile's price in " << kind << " does not read";
    for (const fs::path& path : LevelMaps()) {
        LevelMap map;
        const int level = std::atoi(path.stem().string().c_str() + 6);
        if (level < 1 || level > kFlowLevels || !ReadLevel(path, map)) continue;
        for (const auto& [id, obstacle] : map.obstacles) {
            const Requirement need = RequirementOf(obstacle.type, obstacle.action);
            if (need.resource.empty() || obstacle.cells.empty()) continue;
            const size_t k = need.resource == "gold" ? 0 : need.resource == "wood" ? 1 : 2;
            const int by = gathered[static_cast<size_t>(level - 1)][k];
            const int asks = price.count(need.resource) ? price.at(need.resource) : 0;
            if (asks > by)
                failures.push_back(Where(map, obstacle.cells.front().first, obstacle.cells.front().second) +
                                   obstacle.type + " asks " + std::to_string(asks) + " " + need.resource +
                                   "; the road gathers " + std::to_string(by) + " by the end of the level");
        }
    }
    EXPECT_TRUE(failures.empty()) << Report(failures);
}
