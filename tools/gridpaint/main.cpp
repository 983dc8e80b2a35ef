// gridpaint: paints the village walk grid from a shape list and writes the map source
// (content/data/persGrid/persgrid.tmx) as the Tiled editor writes it: an isometric map of
// 88 by 100 cells of 32 by 16 pixels, so the editor shows each cell where the game puts it
// in the village scene, one tileset, and three layers in CSV.
//
// Usage: gridpaint <shapes.txt> <out.tmx>
//
// The shape list holds one command per line ('#' starts a comment), applied in order, each
// later one painting over the earlier ones. Places are scene pixels of the village; a cell
// belongs to a shape when its scene point ((x - y) * 16 + 1040, (x + y) * 8 + 8) lies inside.
//
//   fill LAYER VALUE                       every cell of the layer
//   poly LAYER VALUE X1 Y1 X2 Y2 X3 Y3 ... the cells inside the polygon (even-odd rule)
//   spot LAYER VALUE X Y [W H]             the cell nearest the point (and the W by H cells
//                                          from it toward +x and +y)
//   clear LAYER VALUE                      cells of LAYER lose their tile wherever
//                                          "tilesLayer" holds VALUE (bands only where one walks)
//
// LAYER is "tilesLayer" (VALUE: the cell value, 0 open ground .. 6 bench spot, written as
// that tile id), "persLayers" or "persAttr" (VALUE: the byte, written as tile id 12 + VALUE;
// "none" leaves the cell without a tile). Mistakes name the file and line; exit 1, no file.

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 88;
constexpr int kHeight = 100;
constexpr int kTileCount = 20;  // ids 1-6 cell values, 7-12 unused, 13-20 bytes 1-8
const char* const kLayers[] = {"tilesLayer", "persLayers", "persAttr"};

struct Point {
    double x = 0, y = 0;
};

Point Scene(int x, int y) { return {(x - y) * 16.0 + 1040.0, (x + y) * 8.0 + 8.0}; }

bool Inside(const std::vector<Point>& poly, const Point& p) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Point& a = poly[i];
        const Point& b = poly[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

int Fail(const std::string& where, const std::string& message) {
    std::fprintf(stderr, "gridpaint: %s: %s\n", where.c_str(), message.c_str());
    return 1;
}

std::string Csv(const std::vector<unsigned>& ids) {
    std::string text;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            text += std::to_string(ids[static_cast<size_t>(y * kWidth + x)]);
            if (x + 1 < kWidth || y + 1 < kHeight) text += ",";
        }
        text += "\n";
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gridpaint <shapes.txt> <out.tmx>\n");
        return 1;
    }
    std::ifstream in(argv[1]);
    if (!in) return Fail(argv[1], "cannot be read");
    std::map<std::string, std::vector<unsigned>> layers;
    for (const char* name : kLayers) layers[name].assign(kWidth * kHeight, 0u);

    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string where = std::string(argv[1]) + ":" + std::to_string(number);
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string command, layer, valueText;
        if (!(words >> command)) continue;
        if (!(words >> layer >> valueText)) return Fail(where, "needs a layer and a value");
        auto found = layers.find(layer);
        if (found == layers.end()) return Fail(where, "unknown layer " + layer);
        unsigned id = 0;
        if (valueText != "none") {
            char* end = nullptr;
            const long value = std::strtol(valueText.c_str(), &end, 10);
            const bool cells = layer == "tilesLayer";
            if (*end || value < 0 || value > (cells ? 6 : kTileCount - 12))
                return Fail(where, "bad value " + valueText);
            id = cells ? static_cast<unsigned>(value) : static_cast<unsigned>(value + 12);
        }
        std::vector<double> numbers;
        for (double v; words >> v;) numbers.push_back(v);
        if (!words.eof()) return Fail(where, "numbers expected");
        std::vector<unsigned>& ids = found->second;

        if (command == "clear") {
            if (!numbers.empty() || layer == "tilesLayer" || valueText == "none")
                return Fail(where, "clear takes a byte layer and a cell value");
            const std::vector<unsigned>& cells = layers["tilesLayer"];
            const unsigned cellId = id - 12;
            for (size_t i = 0; i < ids.size(); ++i)
                if (cells[i] == cellId) ids[i] = 0;
            continue;
        }
        if (command == "fill") {
            if (!numbers.empty()) return Fail(where, "fill takes no numbers");
            ids.assign(ids.size(), id);
        } else if (command == "poly") {
            if (numbers.size() < 6 || numbers.size() % 2) return Fail(where, "a polygon needs three points or more");
            std::vector<Point> poly;
            for (size_t i = 0; i < numbers.size(); i += 2) poly.push_back({numbers[i], numbers[i + 1]});
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    if (Inside(poly, Scene(x, y))) ids[static_cast<size_t>(y * kWidth + x)] = id;
        } else if (command == "spot") {
            if (numbers.size() != 2 && numbers.size() != 4) return Fail(where, "a spot needs X Y [W H]");
            const double d = (numbers[0] - 1040.0) / 16.0, s = (numbers[1] - 8.0) / 8.0;
            const int cx = static_cast<int>(std::lround((d + s) / 2)), cy = static_cast<int>(std::lround((s - d) / 2));
            const int w = numbers.size() == 4 ? static_cast<int>(numbers[2]) : 1;
            const int h = numbers.size() == 4 ? static_cast<int>(numbers[3]) : 1;
            if (cx < 0 || cy < 0 || cx + w > kWidth || cy + h > kHeight || w < 1 || h < 1)
                return Fail(where, "the spot lies outside the grid");
            for (int y = cy; y < cy + h; ++y)
                for (int x = cx; x < cx + w; ++x) ids[static_cast<size_t>(y * kWidth + x)] = id;
        } else {
            return Fail(where, "unknown command " + command);
        }
    }

    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<map version=\"1.8\" tiledversion=\"1.8.2\" orientation=\"isometric\" renderorder=\"right-down\" width=\""
        << kWidth << "\" height=\"" << kHeight
        << "\" tilewidth=\"32\" tileheight=\"16\" infinite=\"0\" nextlayerid=\"4\" nextobjectid=\"1\">\n"
           " <tileset firstgid=\"1\" name=\"walkgrid_tiles\" tilewidth=\"32\" tileheight=\"16\" tilecount=\""
        << kTileCount << "\" columns=\"10\">\n"
        << "  <image source=\"../../art/tiles/walkgrid_tiles.png\" width=\"320\" height=\"32\"/>\n"
           " </tileset>\n";
    int id = 1;
    for (const char* name : kLayers) {
        out << " <layer id=\"" << id++ << "\" name=\"" << name << "\" width=\"" << kWidth << "\" height=\"" << kHeight
            << "\">\n  <data encoding=\"csv\">\n"
            << Csv(layers[name]) << "</data>\n </layer>\n";
    }
    out << "</map>\n";
    std::ofstream file(argv[2], std::ios::binary);
    if (!file || !(file << out.str())) return Fail(argv[2], "cannot be written");
    return 0;
}
