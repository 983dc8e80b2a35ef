// atlaspack: packs PNG images into one atlas image and writes the atlas XML the game reads.
//
// Usage: atlaspack --png OUT.png [--padding N] [--max N] [--trim] [--base BASE.png]
//                  --xml OUT.xml IN.png... [--xml OUT2.xml IN.png...]...
//
// Each input becomes one part named after its file name ("MenuBtnNormal.png"), listed in the
// XML named by the last --xml before it: several atlas files may share one picture, so that
// sprites of different sheets draw from one texture. The XML is
//   <TextureAtlas imagePath="OUT.png" width="W" height="H">
//     <sprite n="NAME" x=".." y=".." w=".." h=".."/>            (one per input, input order)
//   </TextureAtlas>
// imagePath is relative to the XML's folder. With --trim, fully transparent borders are cut
// away and the part records oX, oY (where the kept rectangle starts in the original) and
// oW, oH (the original size). The game's quad builder spans a part over oW x oH and does not
// use oX, oY, so the build packs untrimmed; --trim is for atlases read by code that places
// trimmed parts itself. Parts are never rotated. Parts are padded by clear pixels (carrying
// the colour of the part's edge) so that filtering never mixes neighbours. Parts are packed
// tallest first on a skyline (each where its bottom comes highest); the atlas is a multiple
// of 4 wide and as tall as the parts reach (rounded up to a multiple of 4), the width chosen
// for the smallest area: every texel of an atlas is memory while its screen is shown. The
// output depends only on the inputs (identical bytes per run).
//
// With --base, BASE.png (a picture read by position, such as a Tiled tileset) is laid
// unpadded at the top left and the atlas takes its width; its last row is repeated once
// below it, so that linear filtering at its lower edge reads what a texture of the base
// alone reads there (the edge clamped), and the parts are packed below that row.

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Image {
    std::string name;
    std::size_t atlasFile = 0;  // which XML lists it
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    // Kept rectangle inside the original (the whole image unless trimmed).
    int kx = 0, ky = 0, kw = 0, kh = 0;
    // Place of the kept rectangle in the atlas.
    int ax = 0, ay = 0;
};

[[noreturn]] void Fail(const std::string& message) { throw std::runtime_error(message); }

void Trim(Image& img) {
    int x0 = img.w, y0 = img.h, x1 = -1, y1 = -1;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x)
            if (img.rgba[(size_t(y) * size_t(img.w) + size_t(x)) * 4 + 3] != 0) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) {  // fully transparent: keep one pixel so the part still exists
        img.kx = img.ky = 0;
        img.kw = img.kh = 1;
        return;
    }
    img.kx = x0;
    img.ky = y0;
    img.kw = x1 - x0 + 1;
    img.kh = y1 - y0 + 1;
}

// Skyline packing at a fixed width: the atlas's filled outline is kept as runs of columns
// with the row where each run's free space begins, and each part (in the given order) goes
// where its bottom comes highest, the leftmost such place on ties, so a short part fills the
// space beside a tall one instead of opening a shelf as tall as its neighbour. Returns the
// used height, or -1 when something is too wide. The parts begin at row `top`.
int PackSkyline(std::vector<Image*>& order, int width, int padding, int top, bool place) {
    struct Run {
        int x, w, y;  // columns x .. x + w - 1 are filled down to row y
    };
    std::vector<Run> sky{{0, width, top}};
    int used = top;
    for (Image* img : order) {
        const int bw = img->kw + 2 * padding, bh = img->kh + 2 * padding;
        if (bw > width) return -1;
        int bestBottom = 0, bestX = -1, bestY = 0;
        for (std::size_t i = 0; i < sky.size() && sky[i].x + bw <= width; ++i) {
            int y = 0;
            for (std::size_t j = i; j < sky.size() && sky[j].x < sky[i].x + bw; ++j) y = std::max(y, sky[j].y);
            if (bestX < 0 || y + bh < bestBottom) {
                bestBottom = y + bh;
                bestX = sky[i].x;
                bestY = y;
            }
        }
        if (place) {
            img->ax = bestX + padding;
            img->ay = bestY + padding;
        }
        used = std::max(used, bestBottom);
        // The part's columns now end at its bottom; the runs it covers are cut around it.
        std::vector<Run> next;
        for (const Run& r : sky) {
            if (r.x + r.w <= bestX || r.x >= bestX + bw) {
                next.push_back(r);
                continue;
            }
            if (r.x < bestX) next.push_back({r.x, bestX - r.x, r.y});
            if (r.x + r.w > bestX + bw) next.push_back({bestX + bw, r.x + r.w - bestX - bw, r.y});
        }
        next.push_back({bestX, bw, bestBottom});
        std::sort(next.begin(), next.end(), [](const Run& a, const Run& b) { return a.x < b.x; });
        sky.clear();
        for (const Run& r : next) {
            if (!sky.empty() && sky.back().y == r.y && sky.back().x + sky.back().w == r.x)
                sky.back().w += r.w;
            else
                sky.push_back(r);
        }
    }
    return used;
}

int RoundUp4(int v) { return (v + 3) / 4 * 4; }

std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Reads a PNG as R, G, B, A rows.
std::vector<unsigned char> ReadPng(const std::string& path, int& w, int& h) {
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data) Fail("cannot read " + path);
    std::vector<unsigned char> rgba(data, data + size_t(w) * size_t(h) * 4);
    stbi_image_free(data);
    return rgba;
}

int Run(int argc, char** argv) {
    std::vector<std::string> xmlPaths;
    std::string pngPath, basePath;
    int padding = 2, maxSize = 4096;
    bool trim = false;
    std::vector<std::pair<std::string, std::size_t>> inputs;  // path, atlas file
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) Fail(a + " needs a value");
            return argv[++i];
        };
        if (a == "--xml")
            xmlPaths.push_back(value());
        else if (a == "--png")
            pngPath = value();
        else if (a == "--base")
            basePath = value();
        else if (a == "--padding")
            padding = std::atoi(value().c_str());
        else if (a == "--max")
            maxSize = std::atoi(value().c_str());
        else if (a == "--trim")
            trim = true;
        else if (a.rfind("--", 0) == 0)
            Fail("unknown option " + a);
        else if (xmlPaths.empty())
            Fail(a + " comes before any --xml");
        else
            inputs.emplace_back(a, xmlPaths.size() - 1);
    }
    if (xmlPaths.empty() || pngPath.empty() || inputs.empty())
        Fail(
            "usage: atlaspack --png OUT.png [--padding N] [--max N] [--trim] [--base BASE.png] --xml OUT.xml "
            "IN.png...");
    if (padding < 0 || maxSize < 1) Fail("bad --padding or --max");
    for (std::size_t k = 0; k < xmlPaths.size(); ++k) {
        const bool listed = std::any_of(inputs.begin(), inputs.end(), [&](const auto& in) { return in.second == k; });
        if (!listed) Fail(xmlPaths[k] + " lists no input");
    }

    std::vector<Image> images;
    std::set<std::string> names;
    for (const auto& [in, atlasFile] : inputs) {
        Image img;
        img.name = std::filesystem::path(in).filename().string();
        img.atlasFile = atlasFile;
        if (!names.insert(img.name).second) Fail("two inputs named " + img.name);
        img.rgba = ReadPng(in, img.w, img.h);
        img.kw = img.w;
        img.kh = img.h;
        if (trim) Trim(img);
        images.push_back(std::move(img));
    }

    int baseW = 0, baseH = 0;
    std::vector<unsigned char> base;
    if (!basePath.empty()) {
        base = ReadPng(basePath, baseW, baseH);
        if (baseW > maxSize || baseH + 1 > maxSize) Fail(basePath + " does not fit into " + std::to_string(maxSize));
    }
    // Parts start below the base and the copy of its last row.
    const int top = base.empty() ? 0 : baseH + 1;

    // Tallest first, then widest, then by name: a fixed order gives a fixed layout.
    std::vector<Image*> order;
    for (Image& img : images) order.push_back(&img);
    std::sort(order.begin(), order.end(), [](const Image* a, const Image* b) {
        if (a->kh != b->kh) return a->kh > b->kh;
        if (a->kw != b->kw) return a->kw > b->kw;
        return a->name < b->name;
    });

    int bestW = 0, bestH = 0;
    auto consider = [&](int w) {
        int used = PackSkyline(order, w, padding, top, false);
        if (used < 0) return;
        // The height is what the shelves use (rounded up to a multiple of 4): the device takes
        // any size, and every row past the parts would be memory the game never reads.
        int h = RoundUp4(std::max(used, 1));
        if (h > maxSize) return;
        long area = long(w) * h, bestArea = long(bestW) * bestH;
        if (bestW == 0 || area < bestArea || (area == bestArea && std::max(w, h) < std::max(bestW, bestH))) {
            bestW = w;
            bestH = h;
        }
    };
    if (base.empty()) {
        // Any width in steps of 4 from the widest part's: the device takes any size.
        int widest = 4;
        for (const Image* img : order) widest = std::max(widest, img->kw + 2 * padding);
        for (int w = RoundUp4(widest); w <= maxSize; w += 4) consider(w);
    } else {
        consider(baseW);
    }
    if (bestW == 0) Fail("the images do not fit into " + std::to_string(maxSize) + " x " + std::to_string(maxSize));
    PackSkyline(order, bestW, padding, top, true);

    std::vector<unsigned char> atlas(size_t(bestW) * size_t(bestH) * 4, 0);
    for (int y = 0; y < top; ++y)
        std::memcpy(&atlas[size_t(y) * size_t(bestW) * 4], &base[size_t(std::min(y, baseH - 1)) * size_t(baseW) * 4],
                    size_t(baseW) * 4);
    for (const Image& img : images)
        for (int y = 0; y < img.kh; ++y)
            std::memcpy(&atlas[(size_t(img.ay + y) * size_t(bestW) + size_t(img.ax)) * 4],
                        &img.rgba[(size_t(img.ky + y) * size_t(img.w) + size_t(img.kx)) * 4], size_t(img.kw) * 4);

    // The padding around each part repeats the colour of the part's edge with alpha 0, so that
    // filtering at a part's border fades in the part's own colour, not in black.
    for (const Image& img : images)
        for (int y = img.ay - padding; y < img.ay + img.kh + padding; ++y)
            for (int x = img.ax - padding; x < img.ax + img.kw + padding; ++x) {
                if (x < 0 || y < top || x >= bestW || y >= bestH) continue;
                if (x >= img.ax && x < img.ax + img.kw && y >= img.ay && y < img.ay + img.kh) continue;
                int sx = std::clamp(x, img.ax, img.ax + img.kw - 1), sy = std::clamp(y, img.ay, img.ay + img.kh - 1);
                unsigned char* dst = &atlas[(size_t(y) * size_t(bestW) + size_t(x)) * 4];
                const unsigned char* src = &atlas[(size_t(sy) * size_t(bestW) + size_t(sx)) * 4];
                dst[0] = src[0];
                dst[1] = src[1];
                dst[2] = src[2];
                dst[3] = 0;
            }

    std::filesystem::path pngFile(pngPath);
    if (pngFile.has_parent_path()) std::filesystem::create_directories(pngFile.parent_path());
    if (!stbi_write_png(pngPath.c_str(), bestW, bestH, 4, atlas.data(), bestW * 4)) Fail("cannot write " + pngPath);

    for (std::size_t k = 0; k < xmlPaths.size(); ++k) {
        std::filesystem::path xmlFile(xmlPaths[k]);
        if (xmlFile.has_parent_path()) std::filesystem::create_directories(xmlFile.parent_path());
        std::filesystem::path xmlDir = std::filesystem::absolute(xmlFile).parent_path();
        std::string imagePath = std::filesystem::absolute(pngFile).lexically_relative(xmlDir).generic_string();
        std::ofstream out(xmlPaths[k], std::ios::binary);
        out << "<TextureAtlas imagePath=\"" << Escape(imagePath) << "\" width=\"" << bestW << "\" height=\"" << bestH
            << "\">\n";
        for (const Image& img : images) {
            if (img.atlasFile != k) continue;
            out << "    <sprite n=\"" << Escape(img.name) << "\" x=\"" << img.ax << "\" y=\"" << img.ay << "\" w=\""
                << img.kw << "\" h=\"" << img.kh << "\"";
            if (img.kw != img.w || img.kh != img.h)
                out << " oX=\"" << img.kx << "\" oY=\"" << img.ky << "\" oW=\"" << img.w << "\" oH=\"" << img.h << "\"";
            out << "/>\n";
        }
        out << "</TextureAtlas>\n";
        out.close();
        if (!out) Fail("cannot write " + xmlPaths[k]);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "atlaspack: %s\n", e.what());
        return 1;
    }
}
