// artgen: draws the game's placeholder art from a readable description file.
//
// Usage: artgen <description.art> <output folder>
//
// A description holds one command per line ('#' starts a comment). "image NAME W H [dither]"
// starts a new picture written to <output folder>/NAME as PNG (folders are created); the shape
// commands that follow draw into it, back to front:
//
//   fill PAINT
//   rect X Y W H PAINT
//   roundrect X Y W H R PAINT
//   circle CX CY R PAINT
//   ellipse CX CY RX RY PAINT
//   ring CX CY R WIDTH PAINT
//   ngon CX CY R SIDES ROTATION PAINT          (rotation in degrees)
//   star CX CY R_OUTER R_INNER POINTS ROTATION PAINT
//   poly PAINT X1 Y1 X2 Y2 X3 Y3 ...
//   line X1 Y1 X2 Y2 WIDTH PAINT              (round caps)
//   hill BASE_Y AMP1 PERIOD1 PHASE1 AMP2 PERIOD2 PHASE2 PAINT   (fills below the curve)
//   scatter SEED COUNT X Y W H RMIN RMAX PAINT (round dots at seeded places)
//   path WIDTH PAINT X1 Y1 X2 Y2 ...          (a smooth curve through the points, round ends;
//                                              "taper=W" narrows it to W at the last point)
//   strew SEED COUNT SPREAD RMIN RMAX PAINT X1 Y1 X2 Y2 ...
//                                             (flat pebbles at seeded places along the curve
//                                              "path" draws through the points, up to SPREAD
//                                              to either side of it)
//   tufts SEED COUNT X Y W H SIZE PAINT       (tufts of five blades of grass SIZE high)
//   noise SEED CELL LOW HIGH X Y W H PAINT    (the paint in soft patches: smooth noise with
//                                              features about CELL wide, from 0 to 1, covers
//                                              nothing below LOW and fully above HIGH; the
//                                              patches fade out over about CELL towards the
//                                              rectangle's sides)
//
// PAINT is a colour "#RRGGBB" or "#RRGGBBAA", or a gradient over the shape's bounding box:
// "vgrad:#c1:#c2[:#c3...]" (top to bottom), "hgrad:..." (left to right), "rgrad:..." (centre
// to edge). Options may follow any shape: "stroke=#colour" with "width=N" draws a border inside
// the shape's edge; "soft=N" blurs the edge over N pixels (shadows, glows); "opacity=F";
// "clip=X0:Y0:X1:Y1" draws only inside that rectangle; "erase=1" cuts the shape out of what
// is drawn already (the paint is then ignored).
// A NAME ending in ".jpg" is written as JPEG (quality 90, alpha dropped) instead of PNG: its
// colour planes at half the resolution each way (4:2:0), half the samples to decode at 4:4:4.
// "cut PREFIX COLUMNS ROWS" (anywhere in a picture's commands) writes the picture as a grid
// of COLUMNS x ROWS equal parts instead of whole: PNGs named PREFIX + column + "_" + row +
// ".png" (numbers from 0, plain decimal), for pictures drawn in one piece and shown in parts;
// the picture's size must divide evenly.
// "crop X Y W H" (anywhere in a picture's commands) writes only that rectangle of the picture,
// drawn in the whole picture's units: a picture placed on a larger scene can be described
// in the scene's units and ship only the rows it shows. It does not combine with "cut".
// "atlas PATH" lines are read by the build, not by this program.
//
// A frame loop keeps an animation cycle to a few lines:
//
//   repeat COUNT [FIRST]
//   image walk_{i}.png 48 88
//   line 24 50 18|24|30|24 70 5 #4A3424
//   end
//
// runs the lines between "repeat" and "end" COUNT times (at most 256; blocks do not nest).
// In pass k, "{i}" stands for FIRST + k (FIRST is 0 when left out) and a value written as
// "a|b|c" takes its k-th entry, counted round when the list is shorter than the loop (also
// after "key=" in an option). The build reads the image names with "{i}" expanded the same
// way (content/CMakeLists.txt).
//
// Every shape is drawn from its signed distance, so edges are anti-aliased. Output depends
// only on the description: two runs give identical bytes.

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

struct Box {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct Paint {
    enum Kind { Solid, Vertical, Horizontal, Radial } kind = Solid;
    std::vector<Rgba> stops;

    Rgba At(float px, float py, const Box& box) const {
        if (kind == Solid || stops.size() == 1) return stops.front();
        float t = 0;
        if (kind == Vertical)
            t = (py - box.y0) / std::max(1.0f, box.y1 - box.y0);
        else if (kind == Horizontal)
            t = (px - box.x0) / std::max(1.0f, box.x1 - box.x0);
        else {
            float cx = (box.x0 + box.x1) * 0.5f, cy = (box.y0 + box.y1) * 0.5f;
            float rx = std::max(1.0f, (box.x1 - box.x0) * 0.5f), ry = std::max(1.0f, (box.y1 - box.y0) * 0.5f);
            float dx = (px - cx) / rx, dy = (py - cy) / ry;
            t = std::sqrt(dx * dx + dy * dy);
        }
        t = std::clamp(t, 0.0f, 1.0f) * float(stops.size() - 1);
        size_t i = std::min(size_t(t), stops.size() - 2);
        float f = t - float(i);
        const Rgba& a = stops[i];
        const Rgba& b = stops[i + 1];
        return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f};
    }
};

[[noreturn]] void Fail(const std::string& message) { throw std::runtime_error(message); }

Rgba ParseColour(const std::string& text) {
    if (text.size() != 7 && text.size() != 9) Fail("bad colour '" + text + "'");
    if (text[0] != '#') Fail("bad colour '" + text + "'");
    auto byte = [&](size_t at) {
        char* end = nullptr;
        std::string part = text.substr(at, 2);
        long v = std::strtol(part.c_str(), &end, 16);
        if (*end != 0) Fail("bad colour '" + text + "'");
        return float(v) / 255.0f;
    };
    Rgba c{byte(1), byte(3), byte(5), text.size() == 9 ? byte(7) : 1.0f};
    return c;
}

Paint ParsePaint(const std::string& text) {
    Paint p;
    if (!text.empty() && text[0] == '#') {
        p.stops.push_back(ParseColour(text));
        return p;
    }
    std::vector<std::string> parts;
    std::stringstream ss(text);
    std::string item;
    while (std::getline(ss, item, ':')) parts.push_back(item);
    if (parts.size() < 3) Fail("bad paint '" + text + "'");
    if (parts[0] == "vgrad")
        p.kind = Paint::Vertical;
    else if (parts[0] == "hgrad")
        p.kind = Paint::Horizontal;
    else if (parts[0] == "rgrad")
        p.kind = Paint::Radial;
    else
        Fail("bad paint '" + text + "'");
    for (size_t i = 1; i < parts.size(); ++i) p.stops.push_back(ParseColour(parts[i]));
    return p;
}

struct Options {
    bool hasStroke = false;
    Rgba stroke;
    float width = 2.0f;
    float soft = 1.0f;
    float opacity = 1.0f;
    bool erase = false;
    float taper = -1.0f;  // a path's width at its last point (none: its width throughout)
    bool clip = false;
    float cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
};

// A canvas of premultiplied colours.
class Canvas {
public:
    Canvas(int w, int h) : w_(w), h_(h), px_(size_t(w) * size_t(h)) {}

    int Width() const { return w_; }
    int Height() const { return h_; }

    // Draws a shape given by its signed distance (negative inside) over the pixels of box.
    void Draw(const Box& shapeBox, const std::function<float(float, float)>& sdf, const Paint& paint,
              const Options& opt) {
        float margin = opt.soft + 2.0f;
        int x0 = std::max(0, int(std::floor(shapeBox.x0 - margin)));
        int y0 = std::max(0, int(std::floor(shapeBox.y0 - margin)));
        int x1 = std::min(w_, int(std::ceil(shapeBox.x1 + margin)));
        int y1 = std::min(h_, int(std::ceil(shapeBox.y1 + margin)));
        if (opt.clip) {
            x0 = std::max(x0, int(std::floor(opt.cx0)));
            y0 = std::max(y0, int(std::floor(opt.cy0)));
            x1 = std::min(x1, int(std::ceil(opt.cx1)));
            y1 = std::min(y1, int(std::ceil(opt.cy1)));
        }
        auto coverage = [&](float d) { return std::clamp(0.5f - d / opt.soft, 0.0f, 1.0f); };
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                float px = float(x) + 0.5f, py = float(y) + 0.5f;
                float d = sdf(px, py);
                float outer = coverage(d);
                if (outer <= 0.0f) continue;
                if (opt.erase) {  // cut the shape out of what is already drawn
                    Rgba& dst = px_[size_t(y) * size_t(w_) + size_t(x)];
                    float keep = 1.0f - outer * opt.opacity;
                    dst.r *= keep;
                    dst.g *= keep;
                    dst.b *= keep;
                    dst.a *= keep;
                    continue;
                }
                Rgba fill = paint.At(px, py, shapeBox);
                float sr, sg, sb, sa;  // premultiplied source
                if (opt.hasStroke) {
                    float inner = coverage(d + opt.width);
                    float ring = outer - inner;
                    sa = fill.a * inner + opt.stroke.a * ring;
                    sr = fill.r * fill.a * inner + opt.stroke.r * opt.stroke.a * ring;
                    sg = fill.g * fill.a * inner + opt.stroke.g * opt.stroke.a * ring;
                    sb = fill.b * fill.a * inner + opt.stroke.b * opt.stroke.a * ring;
                } else {
                    sa = fill.a * outer;
                    sr = fill.r * sa;
                    sg = fill.g * sa;
                    sb = fill.b * sa;
                }
                sa *= opt.opacity;
                sr *= opt.opacity;
                sg *= opt.opacity;
                sb *= opt.opacity;
                Rgba& dst = px_[size_t(y) * size_t(w_) + size_t(x)];
                float keep = 1.0f - sa;
                dst.r = sr + dst.r * keep;
                dst.g = sg + dst.g * keep;
                dst.b = sb + dst.b * keep;
                dst.a = sa + dst.a * keep;
            }
        }
    }

    // Straight-alpha 8-bit pixels; with dither, a 4x4 ordered pattern hides gradient bands.
    std::vector<unsigned char> ToBytes(bool dither) const {
        static const float bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
        std::vector<unsigned char> out(px_.size() * 4);
        for (int y = 0; y < h_; ++y) {
            for (int x = 0; x < w_; ++x) {
                const Rgba& p = px_[size_t(y) * size_t(w_) + size_t(x)];
                float a = std::clamp(p.a, 0.0f, 1.0f);
                float off = dither ? (bayer[y & 3][x & 3] + 0.5f) / 16.0f : 0.5f;
                auto to8 = [&](float v) {
                    return (unsigned char)std::clamp(int(std::floor(v * 255.0f + off)), 0, 255);
                };
                size_t i = (size_t(y) * size_t(w_) + size_t(x)) * 4;
                if (a <= 0.0f) {
                    out[i] = out[i + 1] = out[i + 2] = out[i + 3] = 0;
                    continue;
                }
                out[i] = to8(p.r / a);
                out[i + 1] = to8(p.g / a);
                out[i + 2] = to8(p.b / a);
                out[i + 3] = (unsigned char)std::clamp(int(std::floor(a * 255.0f + 0.5f)), 0, 255);
            }
        }
        BleedColour(out, w_, h_);
        WhitenClearInk(out);
        return out;
    }

    // A picture of white ink (every texel that shows is white) gets white clear texels too, so
    // that the game stores it one byte a texel (its alpha). No filtered pixel changes: the
    // clear texels a visible one's neighbourhood reads are white from the bleed already.
    static void WhitenClearInk(std::vector<unsigned char>& px) {
        for (size_t i = 0; i < px.size(); i += 4)
            if (px[i + 3] != 0 && (px[i] != 255 || px[i + 1] != 255 || px[i + 2] != 255)) return;
        for (size_t i = 0; i < px.size(); i += 4) px[i] = px[i + 1] = px[i + 2] = 255;
    }

    // Clear pixels take the colour of their visible neighbours (alpha stays 0), so that a
    // scaled, filtered sprite fades out in its own colour instead of growing a dark rim.
    static void BleedColour(std::vector<unsigned char>& px, int w, int h) {
        std::vector<unsigned char> known(size_t(w) * size_t(h));
        bool anyClear = false;
        for (size_t i = 0; i < known.size(); ++i) {
            known[i] = px[i * 4 + 3] != 0;
            anyClear = anyClear || !known[i];
        }
        if (!anyClear) return;
        for (int pass = 0; pass < 6; ++pass) {
            std::vector<unsigned char> next = known;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    size_t i = size_t(y) * size_t(w) + size_t(x);
                    if (known[i]) continue;
                    int sum[3] = {0, 0, 0}, n = 0;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            int nx = x + dx, ny = y + dy;
                            if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                            size_t j = size_t(ny) * size_t(w) + size_t(nx);
                            if (!known[j]) continue;
                            for (int c = 0; c < 3; ++c) sum[c] += px[j * 4 + size_t(c)];
                            ++n;
                        }
                    if (n == 0) continue;
                    for (int c = 0; c < 3; ++c) px[i * 4 + size_t(c)] = (unsigned char)((sum[c] + n / 2) / n);
                    next[i] = 1;
                }
            known.swap(next);
        }
    }

private:
    int w_, h_;
    std::vector<Rgba> px_;
};

float SdBox(float px, float py, float cx, float cy, float hw, float hh, float r) {
    float qx = std::fabs(px - cx) - hw + r;
    float qy = std::fabs(py - cy) - hh + r;
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

float SdSegment(float px, float py, float ax, float ay, float bx, float by) {
    float pax = px - ax, pay = py - ay, bax = bx - ax, bay = by - ay;
    float len2 = bax * bax + bay * bay;
    float h = len2 > 0 ? std::clamp((pax * bax + pay * bay) / len2, 0.0f, 1.0f) : 0.0f;
    float dx = pax - bax * h, dy = pay - bay * h;
    return std::sqrt(dx * dx + dy * dy);
}

struct Point {
    float x, y;
};

float SdPolygon(float px, float py, const std::vector<Point>& pts) {
    float best = 1e30f;
    bool inside = false;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        const Point& a = pts[j];
        const Point& b = pts[i];
        best = std::min(best, SdSegment(px, py, a.x, a.y, b.x, b.y));
        if ((b.y > py) != (a.y > py) && px < (a.x - b.x) * (py - b.y) / (a.y - b.y) + b.x) inside = !inside;
    }
    return inside ? -best : best;
}

// Signed distance estimate to an ellipse's edge: k0 (k0 - 1) / k1 stays close to the true
// distance around the whole edge, so soft edges fade evenly on flat ellipses too. `centre`
// is what the centre itself reads (where the estimate has no direction).
float SdEllipse(float px, float py, float cx, float cy, float rx, float ry, float centre) {
    float x = px - cx, y = py - cy;
    float k0 = std::hypot(x / rx, y / ry);
    float k1 = std::hypot(x / (rx * rx), y / (ry * ry));
    return k1 > 0 ? k0 * (k0 - 1.0f) / k1 : centre;
}

Box BoxOf(const std::vector<Point>& pts) {
    Box b{1e30f, 1e30f, -1e30f, -1e30f};
    for (const Point& p : pts) {
        b.x0 = std::min(b.x0, p.x);
        b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x);
        b.y1 = std::max(b.y1, p.y);
    }
    return b;
}

constexpr float kPi = 3.14159265358979f;

// Small deterministic generator for "scatter" (independent of any library's rand).
struct Lcg {
    uint32_t state;
    float Next() {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / 16777216.0f;
    }
};

// Smooth value noise from 0 to 1: three octaves of lattice values, the first CELL apart.
struct ValueNoise {
    uint32_t seed;
    float cell;

    float Lattice(int x, int y, uint32_t octave) const {
        uint32_t h =
            seed * 0x9E3779B9u ^ (uint32_t(x) * 0x85EBCA6Bu) ^ (uint32_t(y) * 0xC2B2AE35u) ^ (octave * 0x27D4EB2Fu);
        h ^= h >> 15;
        h *= 0x2C1B3C6Du;
        h ^= h >> 12;
        h *= 0x297A2D39u;
        h ^= h >> 15;
        return float(h >> 8) / 16777216.0f;
    }

    float Octave(float px, float py, float size, uint32_t octave) const {
        float fx = px / size, fy = py / size;
        int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
        float tx = fx - float(x0), ty = fy - float(y0);
        tx = tx * tx * (3 - 2 * tx);
        ty = ty * ty * (3 - 2 * ty);
        float a = Lattice(x0, y0, octave), b = Lattice(x0 + 1, y0, octave);
        float c = Lattice(x0, y0 + 1, octave), d = Lattice(x0 + 1, y0 + 1, octave);
        return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
    }

    float At(float px, float py) const {
        return 0.55f * Octave(px, py, cell, 0) + 0.3f * Octave(px, py, cell * 0.5f, 1) +
               0.15f * Octave(px, py, cell * 0.25f, 2);
    }
};

// The points of a Catmull-Rom curve through the given points, about STEP pixels apart.
std::vector<Point> SmoothCurve(const std::vector<Point>& pts, float step) {
    if (pts.size() < 3) return pts;
    std::vector<Point> out;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        const Point& p0 = pts[i == 0 ? 0 : i - 1];
        const Point& p1 = pts[i];
        const Point& p2 = pts[i + 1];
        const Point& p3 = pts[std::min(i + 2, pts.size() - 1)];
        float len = std::hypot(p2.x - p1.x, p2.y - p1.y);
        int n = std::max(1, int(std::ceil(len / step)));
        for (int k = 0; k < n; ++k) {
            float t = float(k) / float(n), t2 = t * t, t3 = t2 * t;
            auto blend = [&](float a, float b, float c, float d) {
                return 0.5f * (2 * b + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (-a + 3 * b - 3 * c + d) * t3);
            };
            out.push_back({blend(p0.x, p1.x, p2.x, p3.x), blend(p0.y, p1.y, p2.y, p3.y)});
        }
    }
    out.push_back(pts.back());
    return out;
}

// Lengths along a polyline: entry i is the distance from the first point to point i.
std::vector<float> RunningLengths(const std::vector<Point>& line) {
    std::vector<float> at(line.size(), 0.0f);
    for (size_t i = 1; i < line.size(); ++i)
        at[i] = at[i - 1] + std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
    return at;
}

class Generator {
public:
    explicit Generator(std::filesystem::path outDir) : outDir_(std::move(outDir)) {}

    void Run(std::istream& in, const std::string& sourceName) {
        std::string line;
        int lineNo = 0;
        // A repeat block is collected whole, then run once per frame.
        struct Pending {
            std::vector<std::string> tokens;
            int lineNo;
        };
        std::vector<Pending> block;
        int repeatCount = 0, repeatFirst = 0, repeatLine = 0;
        bool inBlock = false;
        auto run = [&](const std::vector<std::string>& tokens, int at) {
            try {
                Execute(tokens);
            } catch (const std::exception& e) {
                Fail(sourceName + ":" + std::to_string(at) + ": " + e.what());
            }
        };
        while (std::getline(in, line)) {
            ++lineNo;
            StripComment(line);
            std::vector<std::string> tokens;
            std::istringstream ls(line);
            std::string t;
            while (ls >> t) tokens.push_back(t);
            if (tokens.empty()) continue;
            if (tokens[0] == "repeat") {
                if (inBlock) Fail(sourceName + ":" + std::to_string(lineNo) + ": repeat blocks do not nest");
                if (tokens.size() != 2 && tokens.size() != 3)
                    Fail(sourceName + ":" + std::to_string(lineNo) + ": repeat takes COUNT [FIRST]");
                try {
                    repeatCount = int(Num(tokens[1]));
                    repeatFirst = tokens.size() == 3 ? int(Num(tokens[2])) : 0;
                } catch (const std::exception& e) {
                    Fail(sourceName + ":" + std::to_string(lineNo) + ": " + e.what());
                }
                if (repeatCount < 1 || repeatCount > 256)
                    Fail(sourceName + ":" + std::to_string(lineNo) + ": repeat counts run from 1 to 256");
                inBlock = true;
                repeatLine = lineNo;
                block.clear();
                continue;
            }
            if (tokens[0] == "end" && tokens.size() == 1) {
                if (!inBlock) Fail(sourceName + ":" + std::to_string(lineNo) + ": end without repeat");
                inBlock = false;
                for (int k = 0; k < repeatCount; ++k)
                    for (const Pending& p : block) {
                        std::vector<std::string> expanded;
                        for (const std::string& token : p.tokens) expanded.push_back(Expand(token, k, repeatFirst));
                        run(expanded, p.lineNo);
                    }
                continue;
            }
            if (inBlock) {
                block.push_back({tokens, lineNo});
                continue;
            }
            run(tokens, lineNo);
        }
        if (inBlock) Fail(sourceName + ":" + std::to_string(repeatLine) + ": repeat without end");
        Flush();
    }

    // A token inside a repeat block, for frame k: "{i}" becomes FIRST + k (names of the frame
    // images), and a token made of values joined by "|" becomes its value k (modulo their
    // count); in an option ("width=2|3") the choice is made after the "=".
    static std::string Expand(const std::string& token, int k, int first) {
        std::string out = token;
        for (size_t at = out.find("{i}"); at != std::string::npos; at = out.find("{i}"))
            out.replace(at, 3, std::to_string(first + k));
        if (out.find('|') == std::string::npos) return out;
        // The choice applies to the part after "key=" or after the last ":" of a gradient.
        size_t start = out.find('=');
        start = start == std::string::npos ? 0 : start + 1;
        std::vector<std::string> values;
        std::string rest = out.substr(start), item;
        std::stringstream ss(rest);
        while (std::getline(ss, item, '|')) values.push_back(item);
        if (values.empty()) return out;
        return out.substr(0, start) + values[size_t(k) % values.size()];
    }

private:
    // A comment starts at a '#' that begins the line or stands alone as a word ("# note");
    // colours ("#RRGGBB") are never comments.
    static void StripComment(std::string& line) {
        size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line[first] == '#') {
            line.clear();
            return;
        }
        for (size_t i = 1; i < line.size(); ++i) {
            bool before = std::isspace((unsigned char)line[i - 1]);
            bool after = i + 1 >= line.size() || std::isspace((unsigned char)line[i + 1]);
            if (line[i] == '#' && before && after) {
                line.erase(i);
                return;
            }
        }
    }

    void Flush() {
        if (!canvas_) return;
        if (cutColumns_ > 0) {
            FlushParts();
            return;
        }
        std::filesystem::path path = outDir_ / name_;
        std::filesystem::create_directories(path.parent_path());
        std::vector<unsigned char> bytes = canvas_->ToBytes(dither_);
        int w = canvas_->Width(), h = canvas_->Height();
        if (cropW_ > 0) {
            // The kept rectangle's rows, taken from the whole picture's bytes (a dither pattern
            // stays where the whole picture has it).
            std::vector<unsigned char> kept(size_t(cropW_) * size_t(cropH_) * 4);
            for (int y = 0; y < cropH_; ++y)
                std::copy_n(bytes.begin() + std::ptrdiff_t((size_t(cropY_ + y) * size_t(w) + size_t(cropX_)) * 4),
                            size_t(cropW_) * 4, kept.begin() + std::ptrdiff_t(size_t(y) * size_t(cropW_) * 4));
            bytes = std::move(kept);
            w = cropW_;
            h = cropH_;
            cropW_ = cropH_ = 0;
        }
        const std::string ext = path.extension().string();
        const bool jpeg = ext == ".jpg" || ext == ".jpeg";
        // The writer halves the colour planes at quality 90 and below.
        const int ok = jpeg ? stbi_write_jpg(path.string().c_str(), w, h, 4, bytes.data(), 90)
                            : stbi_write_png(path.string().c_str(), w, h, 4, bytes.data(), w * 4);
        if (!ok) Fail("cannot write " + path.string());
        canvas_.reset();
    }

    // The picture as cutColumns_ x cutRows_ PNG parts.
    void FlushParts() {
        const int w = canvas_->Width() / cutColumns_, h = canvas_->Height() / cutRows_;
        const std::vector<unsigned char> bytes = canvas_->ToBytes(dither_);
        for (int c = 0; c < cutColumns_; ++c) {
            for (int r = 0; r < cutRows_; ++r) {
                std::vector<unsigned char> part(size_t(w) * size_t(h) * 4);
                for (int y = 0; y < h; ++y) {
                    const size_t from = (size_t(r * h + y) * size_t(canvas_->Width()) + size_t(c * w)) * 4;
                    std::copy_n(bytes.begin() + std::ptrdiff_t(from), size_t(w) * 4,
                                part.begin() + std::ptrdiff_t(size_t(y) * size_t(w) * 4));
                }
                std::filesystem::path path =
                    outDir_ / (cutPrefix_ + std::to_string(c) + "_" + std::to_string(r) + ".png");
                std::filesystem::create_directories(path.parent_path());
                if (!stbi_write_png(path.string().c_str(), w, h, 4, part.data(), w * 4))
                    Fail("cannot write " + path.string());
            }
        }
        canvas_.reset();
        cutColumns_ = cutRows_ = 0;
    }

    static float Num(const std::string& s) {
        char* end = nullptr;
        float v = std::strtof(s.c_str(), &end);
        if (end == s.c_str() || *end != 0) Fail("bad number '" + s + "'");
        return v;
    }

    // Splits the tokens after the command into positional values and key=value options.
    static void Split(const std::vector<std::string>& tokens, std::vector<std::string>& args, Options& opt) {
        for (size_t i = 1; i < tokens.size(); ++i) {
            const std::string& t = tokens[i];
            size_t eq = t.find('=');
            if (eq == std::string::npos) {
                args.push_back(t);
                continue;
            }
            std::string key = t.substr(0, eq), value = t.substr(eq + 1);
            if (key == "stroke") {
                opt.hasStroke = true;
                opt.stroke = ParseColour(value);
            } else if (key == "width")
                opt.width = Num(value);
            else if (key == "soft")
                opt.soft = std::max(0.01f, Num(value));
            else if (key == "opacity")
                opt.opacity = Num(value);
            else if (key == "erase")
                opt.erase = Num(value) != 0;
            else if (key == "taper")
                opt.taper = Num(value);
            else if (key == "clip") {
                std::vector<float> v;
                std::stringstream ss(value);
                std::string item;
                while (std::getline(ss, item, ':')) v.push_back(Num(item));
                if (v.size() != 4) Fail("clip takes X0:Y0:X1:Y1");
                opt.clip = true;
                opt.cx0 = v[0];
                opt.cy0 = v[1];
                opt.cx1 = v[2];
                opt.cy1 = v[3];
            } else
                Fail("unknown option '" + key + "'");
        }
    }

    static void Need(const std::vector<std::string>& args, size_t n, const std::string& cmd) {
        if (args.size() != n) Fail(cmd + " takes " + std::to_string(n) + " values");
    }

    void Execute(const std::vector<std::string>& tokens) {
        const std::string& cmd = tokens[0];
        std::vector<std::string> a;
        Options opt;
        Split(tokens, a, opt);
        if (cmd == "atlas") return;
        if (cmd == "image") {
            Flush();
            if (a.size() != 3 && !(a.size() == 4 && a[3] == "dither")) Fail("image takes NAME W H [dither]");
            int w = int(Num(a[1])), h = int(Num(a[2]));
            if (w <= 0 || h <= 0 || w > 8192 || h > 8192) Fail("bad image size");
            if (a[0].find("..") != std::string::npos || a[0][0] == '/')
                Fail("image name must stay inside the output folder");
            name_ = a[0];
            dither_ = a.size() == 4;
            canvas_ = std::make_unique<Canvas>(w, h);
            return;
        }
        if (!canvas_) Fail("'" + cmd + "' before any image");
        Canvas& c = *canvas_;
        if (cmd == "crop") {
            Need(a, 4, cmd);
            const int x = int(Num(a[0])), y = int(Num(a[1])), w = int(Num(a[2])), h = int(Num(a[3]));
            if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > c.Width() || y + h > c.Height())
                Fail("crop must keep a rectangle inside the picture");
            if (cutColumns_ > 0) Fail("crop and cut do not combine");
            cropX_ = x;
            cropY_ = y;
            cropW_ = w;
            cropH_ = h;
        } else if (cmd == "cut") {
            Need(a, 3, cmd);
            if (cropW_ > 0) Fail("crop and cut do not combine");
            const int columns = int(Num(a[1])), rows = int(Num(a[2]));
            if (columns <= 0 || rows <= 0 || c.Width() % columns != 0 || c.Height() % rows != 0)
                Fail("cut needs a grid that divides the picture evenly");
            if (a[0].find("..") != std::string::npos || a[0][0] == '/')
                Fail("cut names must stay inside the output folder");
            cutPrefix_ = a[0];
            cutColumns_ = columns;
            cutRows_ = rows;
        } else if (cmd == "fill") {
            Need(a, 1, cmd);
            float W = float(c.Width()), H = float(c.Height());
            c.Draw(
                {0, 0, W, H}, [](float, float) { return -1e6f; }, ParsePaint(a[0]), opt);
        } else if (cmd == "rect" || cmd == "roundrect") {
            bool round = cmd == "roundrect";
            Need(a, round ? 6 : 5, cmd);
            float x = Num(a[0]), y = Num(a[1]), w = Num(a[2]), h = Num(a[3]);
            float r = round ? std::min(Num(a[4]), std::min(w, h) * 0.5f) : 0.0f;
            float cx = x + w * 0.5f, cy = y + h * 0.5f;
            c.Draw(
                {x, y, x + w, y + h}, [=](float px, float py) { return SdBox(px, py, cx, cy, w * 0.5f, h * 0.5f, r); },
                ParsePaint(a[round ? 5 : 4]), opt);
        } else if (cmd == "circle") {
            Need(a, 4, cmd);
            float cx = Num(a[0]), cy = Num(a[1]), r = Num(a[2]);
            c.Draw(
                {cx - r, cy - r, cx + r, cy + r}, [=](float px, float py) { return std::hypot(px - cx, py - cy) - r; },
                ParsePaint(a[3]), opt);
        } else if (cmd == "ellipse") {
            Need(a, 5, cmd);
            float cx = Num(a[0]), cy = Num(a[1]), rx = Num(a[2]), ry = Num(a[3]);
            c.Draw(
                {cx - rx, cy - ry, cx + rx, cy + ry},
                [=](float px, float py) { return SdEllipse(px, py, cx, cy, rx, ry, -std::min(rx, ry)); },
                ParsePaint(a[4]), opt);
        } else if (cmd == "ring") {
            Need(a, 5, cmd);
            float cx = Num(a[0]), cy = Num(a[1]), r = Num(a[2]), w = Num(a[3]);
            float R = r + w * 0.5f;
            c.Draw(
                {cx - R, cy - R, cx + R, cy + R},
                [=](float px, float py) { return std::fabs(std::hypot(px - cx, py - cy) - r) - w * 0.5f; },
                ParsePaint(a[4]), opt);
        } else if (cmd == "ngon" || cmd == "star") {
            bool star = cmd == "star";
            Need(a, star ? 7 : 6, cmd);
            float cx = Num(a[0]), cy = Num(a[1]), r1 = Num(a[2]);
            float r2 = star ? Num(a[3]) : r1;
            int n = int(Num(a[star ? 4 : 3]));
            float rot = Num(a[star ? 5 : 4]) * kPi / 180.0f;
            if (n < 3 || n > 64) Fail("bad number of corners");
            std::vector<Point> pts;
            int corners = star ? n * 2 : n;
            for (int i = 0; i < corners; ++i) {
                float ang = rot - kPi / 2 + 2 * kPi * float(i) / float(corners);
                float r = (star && (i % 2)) ? r2 : r1;
                pts.push_back({cx + r * std::cos(ang), cy + r * std::sin(ang)});
            }
            DrawPolygon(pts, ParsePaint(a[star ? 6 : 5]), opt);
        } else if (cmd == "poly") {
            if (a.size() < 7 || a.size() % 2 == 0) Fail("poly takes PAINT and at least three points");
            std::vector<Point> pts;
            for (size_t i = 1; i + 1 < a.size(); i += 2) pts.push_back({Num(a[i]), Num(a[i + 1])});
            DrawPolygon(pts, ParsePaint(a[0]), opt);
        } else if (cmd == "line") {
            Need(a, 6, cmd);
            float x1 = Num(a[0]), y1 = Num(a[1]), x2 = Num(a[2]), y2 = Num(a[3]), w = Num(a[4]) * 0.5f;
            c.Draw(
                {std::min(x1, x2) - w, std::min(y1, y2) - w, std::max(x1, x2) + w, std::max(y1, y2) + w},
                [=](float px, float py) { return SdSegment(px, py, x1, y1, x2, y2) - w; }, ParsePaint(a[5]), opt);
        } else if (cmd == "hill") {
            Need(a, 8, cmd);
            float base = Num(a[0]), a1 = Num(a[1]), p1 = Num(a[2]), f1 = Num(a[3]);
            float a2 = Num(a[4]), p2 = Num(a[5]), f2 = Num(a[6]);
            if (p1 == 0 || p2 == 0) Fail("hill periods must not be 0");
            auto curve = [=](float x) {
                return base + a1 * std::sin(2 * kPi * x / p1 + f1) + a2 * std::sin(2 * kPi * x / p2 + f2);
            };
            float top = base - std::fabs(a1) - std::fabs(a2);
            c.Draw(
                {0, top, float(c.Width()), float(c.Height())},
                [=](float px, float py) {
                    // Distance measured across the slope keeps steep edges as smooth as flat ones.
                    float slope = (curve(px + 0.5f) - curve(px - 0.5f));
                    return (curve(px) - py) / std::sqrt(1.0f + slope * slope);
                },
                ParsePaint(a[7]), opt);
        } else if (cmd == "scatter") {
            Need(a, 9, cmd);
            Lcg rng{uint32_t(Num(a[0]))};
            int count = int(Num(a[1]));
            float x = Num(a[2]), y = Num(a[3]), w = Num(a[4]), h = Num(a[5]), rmin = Num(a[6]), rmax = Num(a[7]);
            Paint paint = ParsePaint(a[8]);
            for (int i = 0; i < count; ++i) {
                float cx = x + rng.Next() * w, cy = y + rng.Next() * h;
                float r = rmin + rng.Next() * (rmax - rmin);
                c.Draw(
                    {cx - r, cy - r, cx + r, cy + r},
                    [=](float px, float py) { return std::hypot(px - cx, py - cy) - r; }, paint, opt);
            }
        } else if (cmd == "path") {
            if (a.size() < 6 || a.size() % 2 != 0) Fail("path takes WIDTH, PAINT and at least two points");
            float w0 = Num(a[0]);
            float w1 = opt.taper >= 0 ? opt.taper : w0;
            std::vector<Point> pts;
            for (size_t i = 2; i + 1 < a.size(); i += 2) pts.push_back({Num(a[i]), Num(a[i + 1])});
            std::vector<Point> line = SmoothCurve(pts, 8.0f);
            std::vector<float> at = RunningLengths(line);
            float total = std::max(1.0f, at.back());
            Box box = BoxOf(line);
            float half = std::max(w0, w1) * 0.5f;
            box = {box.x0 - half, box.y0 - half, box.x1 + half, box.y1 + half};
            c.Draw(
                box,
                [&](float px, float py) {
                    float best = 1e30f;
                    for (size_t i = 0; i + 1 < line.size(); ++i) {
                        const Point& p = line[i];
                        const Point& q = line[i + 1];
                        float segLen = at[i + 1] - at[i];
                        float ex = q.x - p.x, ey = q.y - p.y;
                        float h = segLen > 0
                                      ? std::clamp(((px - p.x) * ex + (py - p.y) * ey) / (segLen * segLen), 0.0f, 1.0f)
                                      : 0.0f;
                        float d = std::hypot(px - p.x - ex * h, py - p.y - ey * h);
                        float f = (at[i] + segLen * h) / total;
                        best = std::min(best, d - (w0 + (w1 - w0) * f) * 0.5f);
                    }
                    return best;
                },
                ParsePaint(a[1]), opt);
        } else if (cmd == "strew") {
            if (a.size() < 10 || a.size() % 2 != 0)
                Fail("strew takes SEED COUNT SPREAD RMIN RMAX PAINT and at least two points");
            Lcg rng{uint32_t(Num(a[0]))};
            int count = int(Num(a[1]));
            float spread = Num(a[2]), rmin = Num(a[3]), rmax = Num(a[4]);
            Paint paint = ParsePaint(a[5]);
            std::vector<Point> pts;
            for (size_t i = 6; i + 1 < a.size(); i += 2) pts.push_back({Num(a[i]), Num(a[i + 1])});
            std::vector<Point> line = SmoothCurve(pts, 8.0f);
            std::vector<float> at = RunningLengths(line);
            for (int n = 0; n < count; ++n) {
                float s = rng.Next() * at.back();
                size_t i = size_t(std::upper_bound(at.begin(), at.end(), s) - at.begin());
                i = std::clamp<size_t>(i, 1, line.size() - 1);
                const Point& p = line[i - 1];
                const Point& q = line[i];
                float segLen = std::max(1e-3f, at[i] - at[i - 1]);
                float f = (s - at[i - 1]) / segLen;
                float nx = -(q.y - p.y) / segLen, ny = (q.x - p.x) / segLen;
                float across = (rng.Next() * 2 - 1) * spread;
                float cx = p.x + (q.x - p.x) * f + nx * across, cy = p.y + (q.y - p.y) * f + ny * across;
                float rx = rmin + rng.Next() * (rmax - rmin), ry = rx * (0.55f + 0.2f * rng.Next());
                c.Draw(
                    {cx - rx, cy - ry, cx + rx, cy + ry},
                    [=](float px, float py) { return SdEllipse(px, py, cx, cy, rx, ry, -ry); }, paint, opt);
            }
        } else if (cmd == "tufts") {
            Need(a, 8, cmd);
            Lcg rng{uint32_t(Num(a[0]))};
            int count = int(Num(a[1]));
            float x = Num(a[2]), y = Num(a[3]), w = Num(a[4]), h = Num(a[5]), size = Num(a[6]);
            Paint paint = ParsePaint(a[7]);
            for (int n = 0; n < count; ++n) {
                float cx = x + rng.Next() * w, cy = y + rng.Next() * h;
                float s = size * (0.7f + 0.6f * rng.Next());
                // Five blades fanning out from the tuft's foot, each narrowing to its tip.
                std::vector<Point> tips;
                for (int k = 0; k < 5; ++k) {
                    float lean = float(k - 2) * 0.32f + (rng.Next() - 0.5f) * 0.25f;
                    float len = s * (0.65f + 0.35f * rng.Next()) * (k == 2 ? 1.0f : 0.85f);
                    tips.push_back({cx + std::sin(lean) * len, cy - std::cos(lean) * len});
                }
                float foot = std::max(1.0f, s * 0.09f);
                c.Draw(
                    {cx - s, cy - s, cx + s, cy + foot},
                    [=](float px, float py) {
                        float best = 1e30f;
                        for (int k = 0; k < 5; ++k) {
                            float fx = cx + float(k - 2) * foot * 0.6f;
                            float ex = tips[size_t(k)].x - fx, ey = tips[size_t(k)].y - cy;
                            float len2 = ex * ex + ey * ey;
                            float t = std::clamp(((px - fx) * ex + (py - cy) * ey) / len2, 0.0f, 1.0f);
                            float d = std::hypot(px - fx - ex * t, py - cy - ey * t);
                            best = std::min(best, d - foot * (1.0f - 0.85f * t));
                        }
                        return best;
                    },
                    paint, opt);
            }
        } else if (cmd == "noise") {
            Need(a, 9, cmd);
            ValueNoise noise{uint32_t(Num(a[0])), std::max(1.0f, Num(a[1]))};
            float lo = Num(a[2]), hi = Num(a[3]);
            if (hi <= lo) Fail("noise needs LOW below HIGH");
            float x = Num(a[4]), y = Num(a[5]), w = Num(a[6]), h = Num(a[7]);
            float fade = std::max(1.0f, std::min({noise.cell, w * 0.25f, h * 0.25f}));
            // The coverage is the noise's step from LOW to HIGH, handed over as a distance that
            // an edge of softness 1 turns back into that coverage.
            opt.soft = 1.0f;
            c.Draw(
                {x, y, x + w, y + h},
                [=](float px, float py) {
                    // The patches fade out towards the rectangle's sides instead of ending in a line.
                    float edge = std::min({px - x, x + w - px, py - y, y + h - py});
                    if (edge <= 0) return 1.0f;
                    float t = std::clamp((noise.At(px, py) - lo) / (hi - lo), 0.0f, 1.0f);
                    return 0.5f - t * t * (3 - 2 * t) * std::min(1.0f, edge / fade);
                },
                ParsePaint(a[8]), opt);
        } else {
            Fail("unknown command '" + cmd + "'");
        }
    }

    void DrawPolygon(const std::vector<Point>& pts, const Paint& paint, const Options& opt) {
        canvas_->Draw(
            BoxOf(pts), [&pts](float px, float py) { return SdPolygon(px, py, pts); }, paint, opt);
    }

    std::filesystem::path outDir_;
    std::unique_ptr<Canvas> canvas_;
    std::string name_;
    bool dither_ = false;
    std::string cutPrefix_;
    int cutColumns_ = 0;
    int cutRows_ = 0;
    // The rectangle "crop" keeps (none when cropW_ is 0).
    int cropX_ = 0, cropY_ = 0, cropW_ = 0, cropH_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: artgen <description.art> <output folder>\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "artgen: cannot open %s\n", argv[1]);
        return 1;
    }
    try {
        Generator gen(argv[2]);
        gen.Run(in, argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "artgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
