#include "core/Font.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>
#include <rapidxml.hpp>

#include "app/AtlasParts.h"
#include "core/FontList.h"
#include "core/Log.h"
#include "core/ResourceXml.h"
#include "core/Resources.h"
#include "core/Texture.h"
#include "core/TextureRegistry.h"
#include "core/WideString.h"
#include "platform/os/Path.h"

namespace Core {

namespace {

// Alpha above this counts as ink for the automatic kerning.
constexpr int kInkAlpha = 60;

// The path without its last extension; a dot inside a folder name is not an extension.
std::string WithoutExtension(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
    return path.substr(0, dot);
}

// One pixel of an SDL surface as R, G, B, A, whatever its format.
void SurfacePixel(const SDL_Surface* s, int x, int y, Uint8& r, Uint8& g, Uint8& b, Uint8& a) {
    const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    Uint32 value = 0;
    switch (s->format->BytesPerPixel) {
        case 1:
            value = *p;
            break;
        case 2:
            value = *reinterpret_cast<const Uint16*>(p);
            break;
        case 3:
            value = SDL_BYTEORDER == SDL_BIG_ENDIAN ? (Uint32(p[0]) << 16 | Uint32(p[1]) << 8 | p[2])
                                                    : (Uint32(p[0]) | Uint32(p[1]) << 8 | Uint32(p[2]) << 16);
            break;
        default:
            value = *reinterpret_cast<const Uint32*>(p);
            break;
    }
    SDL_GetRGBA(value, s->format, &r, &g, &b, &a);
}

// Which live font owns the glyph texture registered under a name. Never destroyed: fonts
// may die during static destruction.
std::unordered_map<std::string, const Font*>& GlyphTextureOwners() {
    static auto* owners = new std::unordered_map<std::string, const Font*>;
    return *owners;
}

// Sizes read from a font description are capped to what a texture can hold, so a hostile
// "FontHeight" or glyph width cannot make the kerning scan allocate or loop without bound.
int CapSize(int value, bool& capped) {
    const int limit = kMaxImageSide;
    if (value > limit || value < -limit) {
        capped = true;
        return value > 0 ? limit : -limit;
    }
    return value;
}

std::string CharText(unsigned code) {
    try {
        return WideToUtf8(std::wstring(1, static_cast<wchar_t>(code)));
    } catch (const std::exception&) {
        return "U+" + std::to_string(code);
    }
}

}  // namespace

Font::Font(const std::string& name, const std::string& file) : name_(name), file_(file) {}

Font::~Font() {
    // After TTF_Quit the library has already released every face it opened.
    if (ttf_ && TTF_WasInit()) TTF_CloseFont(ttf_);
    ReleaseGlyphTexture();
}

void Font::AddScriptRef() {
    if (scriptRefs_++ == 0) scriptHold_ = shared_from_this();
}

void Font::ReleaseScriptRef() {
    if (--scriptRefs_ > 0) return;
    // Moved out first: dropping the last owner destroys this font.
    std::shared_ptr<Font> last = std::move(scriptHold_);
}

void Font::ReleaseGlyphTexture() {
    if (!glyphTexture_) return;
    // The slot stays (texts' geometries may hold it) but no longer shows this font's glyphs.
    if (texture_ && texture_->texture == glyphTexture_) texture_->texture = nullptr;
    DestroyTexture(glyphTexture_);
    glyphTexture_ = nullptr;
    auto& owners = GlyphTextureOwners();
    auto it = owners.find(glyphTextureName_);
    if (it != owners.end() && it->second == this) owners.erase(it);
    glyphTextureName_.clear();
}

std::string Font::GlyphTextureName(const std::string& file, int size, int style) {
    return WithoutExtension(file) + "_" + std::to_string(size) + "_" + std::to_string(style) + ".ttf";
}

bool Font::LoadTrueType(int size, int lineSpacing, int style, int charSpacing) {
    // A glyph must fit the glyph texture, so a larger size only costs memory.
    if (size > kGlyphTextureSize) {
        LogPrint("Font %s : size %d capped to %d\n", file_.c_str(), size, kGlyphTextureSize);
        size = kGlyphTextureSize;
    }
    // Only a regular file: a device or a pipe could be read forever.
    TTF_Font* font = Os::IsRegularFile(file_) ? TTF_OpenFont(Os::ResolvePath(file_).c_str(), size) : nullptr;
    if (!font) return false;
    if (ttf_ && TTF_WasInit()) TTF_CloseFont(ttf_);
    ttf_ = font;

    TTF_SetFontStyle(font, style);
    TTF_SetFontOutline(font, 0);
    TTF_SetFontKerning(font, 0);
    TTF_SetFontHinting(font, TTF_HINTING_NONE);

    metrics_ = FontMetrics{};
    metrics_.spaceSize = static_cast<int>(size * 0.3);
    metrics_.charSpacing = charSpacing;
    metrics_.lineSpacing = lineSpacing;
    metrics_.useAutokerning = true;
    metrics_.useCustomOverlay = true;
    metrics_.leftOverlay = metrics_.rightOverlay = static_cast<int>(size * 0.5);
    metrics_.minSpacing = static_cast<int>(size / 10.0);
    const Uint16 w[2] = {u'W', 0};
    int textW = 0, textH = 0;
    TTF_SizeUNICODE(font, w, &textW, &textH);
    metrics_.fontHeight = textH;
    kerningIgnore_.clear();
    glyphs_.clear();
    kerningCache_.clear();
    ink_.clear();

    glyphTextureSize_ = kGlyphTextureSize;
    cursorX_ = 2;
    cursorY_ = 2;
    textureFull_ = false;
    // Each font draws into a texture of its own: a second font of the same file, size and
    // style (another name, or a font still held by a text after the list was read again)
    // gets the next free name, so neither overwrites the other's glyphs.
    ReleaseGlyphTexture();
    const std::string baseName = GlyphTextureName(file_, size, style);
    auto& owners = GlyphTextureOwners();
    std::string name = baseName;
    for (int n = 2; owners.count(name); ++n) name = baseName + "#" + std::to_string(n);
    texture_ = GetTextureByPath(name, true);
    glyphTexture_ = CreateTexture(glyphTextureSize_, glyphTextureSize_);
    texture_->texture = glyphTexture_;
    glyphTextureName_ = name;
    owners[name] = this;
    loaded_ = true;
    return true;
}

void Font::LoadBitmapFont() {
    std::vector<char> buffer;
    if (!ReadFileToBuffer(buffer, file_)) throw std::runtime_error("cannot open file " + file_);
    rapidxml::xml_document<> doc;
    try {
        ParseXml(doc, buffer.data());
    } catch (const rapidxml::parse_error& e) {
        throw std::runtime_error(e.what());
    }
    const rapidxml::xml_node<>* data = doc.first_node("FontData");
    if (!data) throw std::runtime_error("no FontData element in " + file_);

    auto attr = [&](const rapidxml::xml_node<>* node, const char* name) {
        return ParseLeadingInt(XmlAttr(node, name));
    };
    bool capped = false;
    auto size = [&](const rapidxml::xml_node<>* node, const char* name) { return CapSize(attr(node, name), capped); };
    metrics_ = FontMetrics{};
    ink_.clear();
    metrics_.spaceSize = size(data, "SpaceSize");
    metrics_.fontHeight = size(data, "FontHeight");
    metrics_.charSpacing = size(data, "CharSpacing");
    metrics_.lineSpacing = size(data, "LineSpacing");
    metrics_.useAutokerning = attr(data, "UseAutokerning") == 1;
    metrics_.useCustomOverlay = attr(data, "UseCustomOverlay") == 1;
    metrics_.leftOverlay = size(data, "LeftOverlay");
    metrics_.rightOverlay = size(data, "RightOverlay");
    metrics_.minSpacing = size(data, "MinSpacing");
    kerningIgnore_.assign(1, static_cast<wchar_t>(attr(data, "KernIgnoreChars")));

    auto firstElement = [](const rapidxml::xml_node<>* node) -> const rapidxml::xml_node<>* {
        for (auto* n = node ? node->first_node() : nullptr; n; n = n->next_sibling())
            if (n->type() == rapidxml::node_element) return n;
        return nullptr;
    };
    auto nextElement = [](const rapidxml::xml_node<>* node) -> const rapidxml::xml_node<>* {
        for (auto* n = node->next_sibling(); n; n = n->next_sibling())
            if (n->type() == rapidxml::node_element) return n;
        return nullptr;
    };

    const std::string base = WithoutExtension(file_) + "_";
    const rapidxml::xml_node<>* pages = firstElement(data);
    for (auto* page = firstElement(pages); page; page = nextElement(page)) {
        const std::string key = Parts::Named(XmlAttr(page, "Key"));
        if (CheckContentPath(base, key, file_)) texture_ = GetTextureByPath(base + key, true);
        for (auto* row = firstElement(page); row; row = nextElement(row)) {
            const float y = static_cast<float>(size(row, "Y"));
            for (auto* g = firstElement(firstElement(row)); g; g = nextElement(g)) {
                const unsigned code = static_cast<unsigned>(attr(g, "C"));
                glyphs_[code] = FontGlyph{static_cast<float>(size(g, "X")), y, size(g, "W")};
            }
        }
    }
    if (capped) LogPrint("Font %s : sizes beyond %d capped\n", file_.c_str(), kMaxImageSide);
    loaded_ = true;
}

const FontGlyph* Font::GetGlyph(unsigned code) {
    auto it = glyphs_.find(code);
    if (it != glyphs_.end()) return &it->second;
    if (!ttf_ || !loaded_ || code > 0x10FFFF || !TTF_GlyphIsProvided32(ttf_, code)) return nullptr;
    // A new glyph takes texels of its own: what was read of the others still holds.
    Texture* texture = texture_ ? texture_->texture : nullptr;
    const bool inkHolds = texture == inkTexture_ && GetTextureVersion(texture) == inkVersion_;
    RenderGlyph(code);
    if (inkHolds) inkVersion_ = GetTextureVersion(texture);
    it = glyphs_.find(code);
    return it == glyphs_.end() ? nullptr : &it->second;
}

void Font::RenderGlyph(unsigned code) {
    Texture* tex = texture_ ? texture_->texture : nullptr;
    if (tex) LockTexture(tex, false);

    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* surface = TTF_RenderGlyph32_Blended(ttf_, code, white);
    if (!surface) {
        LogSdl("\tTTF error : %s", SDL_GetError());
        surface = TTF_RenderGlyph32_Shaded(ttf_, code, white, SDL_Color{255, 0, 0, 0});
    }
    if (!surface) {
        glyphs_[code] = FontGlyph{static_cast<float>(cursorX_), static_cast<float>(cursorY_), 0};
        LogSdl(" !!!! TTF !!!! char [ %s ] not generated", CharText(code).c_str());
        if (tex) UnlockTexture(tex);
        cursorX_ += 1;
        return;
    }

    const int w = surface->w;
    const int h = surface->h;
    const int size = glyphTextureSize_;
    if (cursorX_ + w >= size) {
        cursorX_ = 0;
        cursorY_ += h + 2;
    }
    // A glyph that would reach past the bottom (or is wider than the texture) is not
    // written: it and every later glyph are kept as empty glyphs, drawn as nothing.
    if (!textureFull_ && (w > size || cursorY_ + h > size)) {
        textureFull_ = true;
        LogPrint("Glyph texture of font %s is full\n", name_.c_str());
    }
    if (textureFull_) {
        glyphs_[code] = FontGlyph{0.0f, 0.0f, 0};
        SDL_FreeSurface(surface);
        if (tex) UnlockTexture(tex);
        return;
    }

    if (tex && tex->lockBits) {
        const int texW = std::min(tex->levelWidth, tex->lockPitch / 4);
        const int texH = tex->levelHeight;
        const bool mustLock = SDL_MUSTLOCK(surface);
        if (mustLock) SDL_LockSurface(surface);
        for (int row = 0; row < h; ++row) {
            const int ty = cursorY_ + row;
            if (ty < 0 || ty >= texH) continue;
            for (int col = 0; col < w; ++col) {
                const int tx = cursorX_ + col;
                if (tx < 0 || tx >= texW) continue;
                Uint8 r, g, b, a;
                SurfacePixel(surface, col, row, r, g, b, a);
                std::uint8_t* texel = tex->lockBits + static_cast<size_t>(ty) * tex->lockPitch + tx * 4;
                texel[0] = b;  // the texture keeps B, G, R, A
                texel[1] = g;
                texel[2] = r;
                texel[3] = a;
            }
        }
        if (mustLock) SDL_UnlockSurface(surface);
    }
    glyphs_[code] = FontGlyph{static_cast<float>(cursorX_), static_cast<float>(cursorY_), w};
    SDL_FreeSurface(surface);
    if (tex) UnlockTexture(tex);
    cursorX_ += w + 1;
}

int Font::GetKerning(unsigned left, unsigned right) {
    if (!loaded_ || left == 0 || right == 0) return 0;
    const std::wstring pair{static_cast<wchar_t>(left), static_cast<wchar_t>(right)};
    auto it = kerningCache_.find(pair);
    if (it != kerningCache_.end()) return it->second;
    if (!kerningIgnore_.empty() &&
        (kerningIgnore_.find(pair[0]) != std::wstring::npos || kerningIgnore_.find(pair[1]) != std::wstring::npos))
        return 1;
    const int value = ComputeAutoKerning(left, right);
    kerningCache_.emplace(pair, value);
    return value;
}

const Font::GlyphInk& Font::InkOf(unsigned code) {
    Texture* texture = texture_ ? texture_->texture : nullptr;
    if (texture != inkTexture_ || GetTextureVersion(texture) != inkVersion_) {
        ink_.clear();
        inkTexture_ = texture;
    }
    auto found = ink_.find(code);
    if (found != ink_.end()) return found->second;
    // Every glyph not read yet is read in one look at the texture's alphas (which leaves the
    // texture without an alpha plane): the rectangle around their parts inside the image.
    const long width = texture ? texture->levelWidth : 0;
    const long height = texture ? texture->levelHeight : 0;
    const long rows = std::max(metrics_.fontHeight, 0);
    struct Span {
        GlyphInk* ink;
        long x, y, begin, end, endRow;
    };
    std::vector<Span> spans;
    long x0 = width, y0 = height, x1 = 0, y1 = 0;
    for (const auto& [glyphCode, glyph] : glyphs_) {
        if (ink_.count(glyphCode)) continue;
        const long gx = static_cast<long>(glyph.x), gy = static_cast<long>(glyph.y);
        // Only texels inside the texture can hold ink, so each scan is held to the texture:
        // a glyph record far larger than its page costs no more than the page itself.
        Span span{&ink_[glyphCode],           gx, gy, std::max(0L, -gx), std::min<long>(glyph.width, width - gx),
                  std::min(rows, height - gy)};
        if (span.begin >= span.end || std::max(0L, -gy) >= span.endRow) continue;
        x0 = std::min(x0, gx + span.begin), x1 = std::max(x1, gx + span.end);
        y0 = std::min(y0, std::max(0L, gy)), y1 = std::max(y1, gy + span.endRow);
        spans.push_back(span);
    }
    // A band of rows at a time through one small buffer: the glyphs' rectangle is about the
    // whole page, whose size in fresh memory cost its frame a page fault a page.
    constexpr long kBandRows = 32;
    std::vector<std::uint8_t> alpha;
    const long pitch = x1 - x0;
    for (long by = y0; !spans.empty() && by < y1; by += kBandRows) {
        const long bandRows = std::min(kBandRows, y1 - by);
        if (!ReadTextureAlphas(texture, int(x0), int(by), int(pitch), int(bandRows), alpha)) break;
        for (const Span& s : spans) {
            GlyphInk& ink = *s.ink;
            // The glyph's rows inside the band, in order.
            const long from = std::max({0L, -s.y, by - s.y}), to = std::min(s.endRow, by + bandRows - s.y);
            for (long r = from; r < to; ++r) {
                const std::uint8_t* row = alpha.data() + (s.y + r - by) * pitch;
                auto inked = [&](long c) { return row[s.x + c - x0] > kInkAlpha; };
                long leftmost = s.begin;
                while (leftmost < s.end && !inked(leftmost)) ++leftmost;
                if (leftmost == s.end) continue;
                long rightmost = s.end - 1;
                while (!inked(rightmost)) --rightmost;
                if (ink.left.empty()) ink.firstRow = static_cast<int>(r);
                // Rows without ink between the first inked row and this one.
                const std::size_t at = std::size_t(r - ink.firstRow);
                ink.left.resize(at, -1);
                ink.right.resize(at, -1);
                ink.left.push_back(static_cast<std::int16_t>(leftmost));
                ink.right.push_back(static_cast<std::int16_t>(rightmost));
            }
        }
    }
    inkVersion_ = GetTextureVersion(texture);
    return ink_[code];
}

int Font::ComputeAutoKerning(unsigned left, unsigned right) {
    const auto li = glyphs_.find(left);
    const auto ri = glyphs_.find(right);
    if (li == glyphs_.end() || ri == glyphs_.end()) return 0;
    const FontGlyph L = li->second;
    const FontGlyph R = ri->second;
    const int rows = metrics_.fontHeight;
    const GlyphInk& leftInk = InkOf(left);
    const GlyphInk& rightInk = InkOf(right);
    auto at = [](const std::vector<std::int16_t>& columns, int first, int r) {
        const long i = long(r) - first;
        return i >= 0 && i < long(columns.size()) ? int(columns[std::size_t(i)]) : -1;
    };

    // Per row: rightmost ink column of L (0 when none) and leftmost ink column of R
    // (-1 when none).
    std::vector<int> rowRight(rows > 0 ? rows : 0, 0);
    std::vector<int> rowLeft(rows > 0 ? rows : 0, -1);
    int maxRight = 0;
    int minLeft = R.width;
    for (int r = 0; r < rows; ++r) {
        rowRight[r] = std::max(at(leftInk.right, leftInk.firstRow, r), 0);
        rowLeft[r] = at(rightInk.left, rightInk.firstRow, r);
        maxRight = std::max(maxRight, rowRight[r]);
        if (rowLeft[r] >= 0) minLeft = std::min(minLeft, rowLeft[r]);
    }

    if (metrics_.useCustomOverlay) {
        maxRight -= metrics_.leftOverlay;
        minLeft += metrics_.rightOverlay;
    } else {
        maxRight -= static_cast<int>(L.width / 10.0 + 0.5);
        minLeft += static_cast<int>(R.width / 10.0 + 0.5);
    }

    bool any = false;
    int minGap = INT_MAX;
    for (int r = 0; r < rows; ++r) {
        if (rowRight[r] == 0 || rowLeft[r] < 0) continue;
        const int gap = 2 * L.width - std::max(rowRight[r], maxRight) + std::min(rowLeft[r], minLeft);
        minGap = std::min(minGap, gap);
        any = true;
    }
    if (!any) return 0;
    return metrics_.minSpacing + L.width - minGap;
}

float Font::GetTextWidth(const std::wstring& text) {
    int maxWidth = 0, lineWidth = 0, sum = 0, pw = 0;
    unsigned pc = 0;
    for (wchar_t ch : text) {
        const unsigned c = static_cast<unsigned>(ch);
        if (c == 10) {
            maxWidth = std::max(maxWidth, lineWidth);
            sum = 0;
            continue;
        }
        const FontGlyph* g = GetGlyph(c);
        const int w = g ? g->width : 0;
        sum += GetKerning(pc, c) + metrics_.charSpacing + w / 2 + pw / 2;
        lineWidth = w / 2 + sum;
        pw = w;
        pc = c;
    }
    return static_cast<float>(std::max(maxWidth, lineWidth));
}

void InstallFontBackend() {
    FontBackend backend;
    backend.create = [](const std::string& name, const std::string& file) {
        return std::make_shared<Font>(name, file);
    };
    backend.loadBitmap = [](Font& font) { font.LoadBitmapFont(); };
    // A TrueType file that cannot be opened is an error for the registry: reported once
    // with its path, and the font is dropped rather than opened again on every get_font.
    backend.loadTrueType = [](Font& font, int size, int lineSpacing, int style, int charSpacing) {
        if (!font.LoadTrueType(size, lineSpacing, style, charSpacing))
            throw std::runtime_error("cannot open file " + font.GetFile());
    };
    backend.isLoaded = [](const Font& font) { return font.IsLoaded(); };
    SetFontBackend(std::move(backend));
}

}  // namespace Core
