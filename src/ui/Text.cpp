/*
 * Lays a string out as glyph rectangles and draws them as textured quads. Changes only raise
 * flags: layoutDirty_ leaves the work to the next Update, while layoutWaiting_ also lets the next
 * reader of the geometry do it. Relayout runs LayoutInBox or LayoutLines to fill glyphs_ and
 * scale_, then BuildQuads turns these into vertices, which Render draws in runs. Hidden texts put
 * the work off until they are shown or something asks for their geometry.
 */
#include "ui/Text.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <rapidxml.hpp>

#include "core/Font.h"
#include "core/FontList.h"
#include "core/Log.h"
#include "core/RenderDevice.h"
#include "core/ResourceXml.h"
#include "core/Texture.h"
#include "core/WideString.h"
#include "media/TextDatabase.h"

namespace Core {

namespace {

// Below this effective opacity a node and its subtree are not drawn (as every node).
constexpr double kTextMinDrawOpacity = 0.01;
// Glyphs per draw call: four vertices and six indices each must fit the render batch.
constexpr size_t kGlyphsPerDraw = std::min(kBatchVertexCapacity / 4, kBatchIndexCapacity / 6);
constexpr uint32_t kTextWhite = MakeColor(255, 255, 255, 255);
constexpr wchar_t kLineFeed = 10;
constexpr wchar_t kCarriageReturn = 13;
constexpr wchar_t kSpace = 32;
constexpr wchar_t kNoBreakSpace = 160;

// Cuts at every delimiter the way a stream's line reading does: a delimiter at the very end
// starts no further piece; two in a row give an empty piece between them.
std::vector<std::wstring> SplitAt(const std::wstring& text, wchar_t delimiter) {
    std::vector<std::wstring> out;
    size_t start = 0;
    // An empty text gives no pieces at all; with a line feed as delimiter, "a", two line feeds,
    // "b" and a last line feed give "a", "" and "b".
    while (start < text.size()) {
        const size_t p = text.find(delimiter, start);
        if (p == std::wstring::npos) {
            out.push_back(text.substr(start));
            break;
        }
        out.push_back(text.substr(start, p - start));
        start = p + 1;
    }
    return out;
}

// A colour code "^^RRGGBB" starts at i when six characters follow the two carets.
bool IsColorCode(const std::wstring& s, size_t i) { return i + 8 <= s.size() && s[i] == L'^' && s[i + 1] == L'^'; }

// The offset is measured from the label's origin: a row 80 wide starts at -40 when centred, at -80
// when aligned right and at 0 otherwise.
float HorizontalOffset(int align, float width) {
    if (align == AlignCenter) return -width / 2.0f;
    if (align == AlignRight) return -width;
    return 0.0f;
}

// Moves the whole block, not single rows: a total of 60 starts at -30 when centred and at -60 when
// it stands on the origin.
float VerticalOffset(int align, long long total) {
    if (align == AlignCenter) return -static_cast<float>(total) / 2.0f;
    if (align == AlignBottom) return -static_cast<float>(total);
    return 0.0f;
}

// N x FH + (N - 1) x LS, signed: a line spacing below minus the font height makes rows
// overlap upwards, never wrap around to billions.
long long TextHeight(size_t lines, const FontMetrics& m) {
    // Without this case no rows would give minus one line spacing. Three rows of height 20 with
    // spacing 4 take 3 * 20 + 2 * 4 = 68.
    if (lines == 0) return 0;
    const long long n = static_cast<long long>(lines);
    return n * m.fontHeight + (n - 1) * m.lineSpacing;
}

// A word that does not belong to the axis, such as "top" for the horizontal one, counts as centre.
int AlignCode(const std::string& value, bool horizontal) {
    if (horizontal) {
        if (value == "left") return AlignLeft;
        if (value == "right") return AlignRight;
        if (value == "center") return AlignCenter;
    } else {
        if (value == "top") return AlignTop;
        if (value == "bottom") return AlignBottom;
        if (value == "center") return AlignCenter;
    }
    return AlignCenter;
}

}  // namespace

// A character that is no hex digit counts as 0, so a malformed colour code still gives a colour
// and never an error.
int HexDigitValue(wchar_t c) {
    if (c >= L'a' && c <= L'f') c = static_cast<wchar_t>(c - L'a' + L'A');
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return 0;
}

// "FF8000" gives red 255, green 128 and blue 0. Digits missing at the end count as 0, so "FF8"
// gives the same colour; alpha is fixed at 255.
uint32_t ParseHexColor(const std::wstring& text) {
    auto digit = [&](size_t i) { return i < text.size() ? HexDigitValue(text[i]) : 0; };
    auto byte = [&](size_t i) { return static_cast<uint8_t>(digit(i) * 16 + digit(i + 1)); };
    return MakeColor(byte(0), byte(2), byte(4), 255);
}

CText::CText() : CControl() {}

CText::CText(const std::string& name, XmlNode* xml) : CControl(name, xml) {
    if (xml) {
        if (XmlNode* text = xml->first_node("text")) {
            if (XmlHasAttr(text, "id")) {
                // An id that is not valid UTF-8 is logged and leaves the text unset; the rest of
                // the construction still runs.
                try {
                    const TextEntry entry = GetTextEntryById(Utf8ToWide(XmlAttr(text, "id")));
                    text_ = entry.text;
                    if (entry.offsetX != 0.0f && entry.offsetY != 0.0f)
                        SetPosition(GetPosition() + glm::vec2(entry.offsetX, entry.offsetY));
                } catch (const std::range_error&) {
                    LogPrint("Label %s: text id is not UTF-8\n", name.c_str());
                }
            } else {
                text_ = L"qwertyuiop[]asdfghjklzxcvbnm";
            }
        }
        // This name serves only a label with no "font" element; where the element exists, its id
        // replaces the name.
        std::string fontName = "BmFontWhite";
        if (XmlNode* font = xml->first_node("font")) fontName = XmlAttr(font, "id");
        font_ = get_font(fontName);
        boxWidth_ = ParseLeadingInt(XmlAttr(xml, "width"));
        boxHeight_ = ParseLeadingInt(XmlAttr(xml, "height"));
        if (XmlNode* color = xml->first_node("color")) {
            if (Geometry* g = geometry_.get())
                g->SetColor(MakeColor(static_cast<uint8_t>(ParseLeadingInt(XmlAttr(color, "r"))),
                                      static_cast<uint8_t>(ParseLeadingInt(XmlAttr(color, "g"))),
                                      static_cast<uint8_t>(ParseLeadingInt(XmlAttr(color, "b")))));
        }
        if (XmlNode* align = xml->first_node("align")) {
            hAlign_ = AlignCode(XmlAttr(align, "h"), true);
            vAlign_ = AlignCode(XmlAttr(align, "v"), false);
        }
    }
    layoutDirty_ = true;
    transformDirty_ = true;
    // With a font at hand the first reader of the geometry can already trigger the layout, with no
    // Update before it. Without one, layoutDirty_ stays up for Update to deal with.
    if (font_) WaitForLayout();
}

CText::~CText() = default;

void CText::SetText(const std::wstring& text) {
    if (text == text_) return;
    text_ = text;
    layoutDirty_ = true;
    if (font_) WaitForLayout();
}

void CText::SetTextById(const std::string& id) {
    std::wstring wide;
    try {
        wide = Utf8ToWide(id);
    } catch (const std::range_error&) {
        LogPrint("Label %s: text is not UTF-8\n", name_.c_str());
        return;
    }
    SetText(GetTextById(wide));
}

void CText::SetFont(const std::shared_ptr<Font>& font) {
    // Compares the font objects, not their contents. A new font only marks the layout, so the old
    // glyphs stay until an Update, LayOutNow or a layout that was already waiting.
    if (font.get() == font_.get()) return;
    font_ = font;
    layoutDirty_ = true;
}

void CText::SetAlign(int horizontal, int vertical) {
    hAlign_ = horizontal;
    vAlign_ = vertical;
    layoutDirty_ = true;
    transformDirty_ = true;
}

void CText::SetWidth(int width) {
    boxWidth_ = width;
    layoutDirty_ = true;
}

void CText::SetHeight(int height) {
    boxHeight_ = height;
    layoutDirty_ = true;
}

// Changes the kind of request: PrepareGeometry looks at layoutWaiting_ alone, so from here on any
// read of the geometry, the scale or the glyphs carries the layout out.
void CText::WaitForLayout() {
    layoutDirty_ = false;
    layoutWaiting_ = true;
}

bool CText::IsShown() const {
    // The negated comparison also counts a NaN opacity as hidden.
    if (!visible_ || !(static_cast<double>(GetInheritedOpacity() * opacity_) >= kTextMinDrawOpacity)) return false;
    for (std::shared_ptr<CNode> p = GetParent(); p; p = p->GetParent())
        if (!p->IsVisible()) return false;
    return true;
}

void CText::Update(float) {
    if (!layoutDirty_ && !layoutWaiting_) return;
    // Nothing can be laid out without a font. Both flags go down so that later updates return at
    // once, until a setter marks the text again.
    if (!font_) {
        layoutDirty_ = false;
        layoutWaiting_ = false;
    } else if (IsShown()) {
        Relayout();
    } else {
        // The request stays alive while the text is hidden: later updates see layoutWaiting_ and
        // lay it out once it is shown.
        WaitForLayout();
    }
}

// Goes further than PrepareGeometry: it also takes a layout that is merely dirty, and it does not
// ask whether the text is shown.
void CText::LayOutNow() {
    if (font_ && (layoutDirty_ || layoutWaiting_)) Relayout();
}

void CText::PrepareGeometry() {
    if (!layoutWaiting_) return;
    // A font, alignment or box changed since the text was set still waits for the update, as
    // the layout flag says; this layout already takes it.
    const bool dirty = layoutDirty_;
    Relayout();
    layoutDirty_ = dirty;
}

Geometry* CText::GetGeometry() {
    // Outside readers come through here so that they see quads of the latest text. The layout code
    // itself uses geometry_ directly.
    PrepareGeometry();
    return geometry_.get();
}

float CText::GetLayoutScale() {
    PrepareGeometry();
    return scale_;
}

const std::vector<TextGlyph>& CText::GetGlyphs() {
    PrepareGeometry();
    return glyphs_;
}

// Replaces the base handler with nothing, so a label does not react to messages.
void CText::ReceiveMessage(const Message&) {}

void CText::Relayout() {
    layoutWaiting_ = false;
    // A waiting text whose font was taken away since keeps the layout it had.
    if (!font_) return;
    // A box needs a positive width and height; anything else lays the text out in rows.
    if (UseBox())
        LayoutInBox();
    else
        LayoutLines();
    layoutDirty_ = false;
    BuildQuads();
    transformDirty_ = true;
}

// Works in three passes: cut the text into measured words, wrap them into rows while widening the
// box until the height fits, then place the glyphs. Widths, heights and positions all stay
// unscaled here; BuildQuads divides them by scale_, which shrinks the text about its origin and so
// keeps the alignment.
void CText::LayoutInBox() {
    glyphs_.clear();
    if (text_.empty()) return;
    Geometry* geometry = geometry_.get();
    const FontMetrics m = font_->GetMetrics();
    const float SP = static_cast<float>(m.spaceSize);

    struct Word {
        std::vector<TextGlyph> glyphs;
        float width = 0.0f;
        bool newLine = false;
    };
    std::vector<Word> words;
    words.reserve(text_.size() / 4 + 1);

    const std::vector<std::wstring> paragraphs = SplitAt(text_, kLineFeed);
    // Declared outside the loops because a colour code stays in force across words and paragraphs
    // until the next one.
    uint32_t color = kTextWhite;
    bool codeSeen = false;
    size_t glyphCount = 0;
    for (size_t p = 0; p < paragraphs.size(); ++p) {
        // Two spaces in a row give an empty word between them. It has no width but still brings
        // its own space into the row, so the wider gap survives.
        std::vector<std::wstring> parts = SplitAt(paragraphs[p], kSpace);
        // A blank paragraph after the first keeps its row through one empty word.
        if (parts.empty() && p > 0) parts.emplace_back();
        for (size_t wi = 0; wi < parts.size(); ++wi) {
            const std::wstring& part = parts[wi];
            Word word;
            // The first paragraph needs no forced break, as wrapping starts with a row already
            // open.
            word.newLine = p > 0 && wi == 0;
            // Zero stands for no left neighbour in the kerning lookup, at the start of a word and
            // after a skipped character.
            unsigned previous = 0;
            for (size_t i = 0; i < part.size(); ++i) {
                if (IsColorCode(part, i)) {
                    codeSeen = true;
                    color = ParseHexColor(part.substr(i + 2, 6));
                    i += 8;
                    if (i >= part.size()) break;
                    // The character after a code is text, whatever it is.
                }
                const wchar_t c = part[i];
                const FontGlyph* g = c == kCarriageReturn ? nullptr : font_->GetGlyph(static_cast<unsigned>(c));
                if (!g) {
                    previous = 0;
                    continue;
                }
                const float gap =
                    static_cast<float>(font_->GetKerning(previous, static_cast<unsigned>(c)) + m.charSpacing);
                TextGlyph tg;
                tg.character = c;
                tg.textureX = g->x;
                tg.textureY = g->y;
                tg.width = static_cast<float>(g->width);
                tg.height = static_cast<float>(m.fontHeight);
                // Holds only the gap before the glyph, not a position, because the word's row is
                // not known yet. The placing pass adds the gaps and widths up.
                tg.x = gap;
                tg.y = 0.0f;
                tg.color = color;  // one colour per glyph that is drawn
                word.glyphs.push_back(tg);
                word.width += tg.width + gap;
                previous = static_cast<unsigned>(c);
            }
            glyphCount += word.glyphs.size();
            words.push_back(std::move(word));
        }
    }
    if (paragraphs.size() > 2) LogSdl("long text");

    // Fit loop: wrap into the box width widened by s until the wrapped height / s fits.
    struct Line {
        size_t first = 0;
        size_t count = 0;
        float width = 0.0f;  // word widths plus a space between words
    };
    std::vector<Line> lines;
    float s = 1.0f;
    long long T = 0;
    const float boxHeight = static_cast<float>(boxHeight_);
    // Widening by s and later dividing by s keeps the drawn width near the box. In a box 50 high,
    // a wrapped height of 68 gives r = 68 / 50 / 3 = 0.45, so s grows by the minimum of 5 percent;
    // a height of 400 gives r = 2.67 and a larger jump. The loop ends because the number of rows
    // is bounded by the words while s keeps growing; it relies on a positive box height.
    for (;;) {
        lines.assign(1, Line{});
        const float A = static_cast<float>(boxWidth_) * s;
        for (size_t w = 0; w < words.size(); ++w) {
            Line& last = lines.back();
            // The space is counted even before a row's first word, and the comparison is strict:
            // with A 100 and a space of 5, a word of 94 fits an empty row and one of 95 does not.
            // A word too wide for any row still gets one of its own.
            if (!words[w].newLine && A > SP + last.width + words[w].width) {
                // Only the row that each round starts with can be empty; the others are created
                // holding a word.
                if (last.count == 0) {
                    last.first = w;
                    last.width = words[w].width;
                } else {
                    last.width += SP + words[w].width;
                }
                ++last.count;
            } else {
                lines.push_back(Line{w, 1, words[w].width});
            }
        }
        T = TextHeight(lines.size(), m);
        if (static_cast<float>(T) / s <= boxHeight) break;
        const float r = static_cast<float>(T) / s / boxHeight / 3.0f;
        s *= std::max(r, 1.05f);
    }
    // A single step of 5 percent is not applied to the drawing. The row breaks found with the
    // wider box stay, so the full-size text may pass the box by up to 5 percent.
    if (s > 1.0f && s <= 1.05f) s = 1.0f;
    scale_ = s;

    glyphs_.reserve(glyphCount);
    // Filled in the same order as glyphs_, so that colour k belongs to quad k.
    std::vector<uint32_t> colors;
    if (codeSeen) colors.reserve(glyphCount);
    float top = VerticalOffset(vAlign_, T);
    const float lineStep = static_cast<float>(m.fontHeight + m.lineSpacing);
    for (const Line& line : lines) {
        const float offset = HorizontalOffset(hAlign_, line.width);
        float cursor = 0.0f;
        for (size_t w = line.first; w < line.first + line.count; ++w) {
            for (const TextGlyph& g : words[w].glyphs) {
                TextGlyph placed = g;
                placed.x = offset + cursor + g.x;
                placed.y = top;
                glyphs_.push_back(placed);
                if (codeSeen) colors.push_back(g.color);
                cursor += g.width + g.x;
            }
            // Added after the last word too, which does no harm because the cursor starts afresh
            // in the next row.
            cursor += SP;
        }
        top += lineStep;
    }
    // Without a code the quads take the label's own colour again.
    if (geometry) geometry->SetQuadColors(std::move(colors));
}

// Makes one row per line feed, without wrapping or scaling. Glyphs are first set from x = 0; each
// row is shifted when its width is known, and the whole block moves vertically at the end.
void CText::LayoutLines() {
    glyphs_.clear();
    if (text_.empty()) return;
    Geometry* geometry = geometry_.get();
    const FontMetrics m = font_->GetMetrics();
    glyphs_.reserve(text_.size());

    const std::vector<std::wstring> lines = SplitAt(text_, kLineFeed);
    uint32_t color = kTextWhite;
    bool codeSeen = false;
    for (size_t li = 0; li < lines.size(); ++li) {
        const std::wstring& line = lines[li];
        // Signed: a negative line step puts later rows above the first.
        const float y =
            static_cast<float>((static_cast<long long>(m.fontHeight) + m.lineSpacing) * static_cast<long long>(li));
        // Marks where this row's glyphs begin, so that the alignment shift below leaves earlier
        // rows alone.
        const size_t lineStart = glyphs_.size();
        float cursor = 0.0f;
        unsigned previous = 0;
        for (size_t i = 0; i < line.size(); ++i) {
            if (IsColorCode(line, i)) {
                codeSeen = true;
                color = ParseHexColor(line.substr(i + 2, 6));
                i += 8;
                if (i >= line.size()) break;
                // The character after a code is text, whatever it is.
            }
            const wchar_t c = line[i];
            // Both kinds of space only move the cursor here. LayoutInBox differs: it cuts words at
            // the ordinary space and looks the no-break space up in the font.
            if (c == kSpace || c == kNoBreakSpace) {
                cursor += static_cast<float>(m.spaceSize);
                previous = 0;
                continue;
            }
            const FontGlyph* g = c == kCarriageReturn ? nullptr : font_->GetGlyph(static_cast<unsigned>(c));
            if (!g) {
                previous = 0;
                continue;
            }
            TextGlyph tg;
            tg.character = c;
            tg.textureX = g->x;
            tg.textureY = g->y;
            tg.width = static_cast<float>(g->width);
            tg.height = static_cast<float>(m.fontHeight);
            // With the cursor at 30, kerning -2 and spacing 1 the glyph stands at 29; a width of
            // 12 then puts the cursor at 41.
            tg.x = cursor + static_cast<float>(font_->GetKerning(previous, static_cast<unsigned>(c)) + m.charSpacing);
            tg.y = y;
            tg.color = color;
            glyphs_.push_back(tg);
            cursor = tg.x + tg.width;
            previous = static_cast<unsigned>(c);
        }
        // The cursor is the full row width, including spaces at the end, so these push a centred
        // row to the left.
        const float offset = HorizontalOffset(hAlign_, cursor);
        for (size_t k = lineStart; k < glyphs_.size(); ++k) glyphs_[k].x += offset;
    }
    const float dy = VerticalOffset(vAlign_, TextHeight(lines.size(), m));
    if (dy != 0.0f)
        for (TextGlyph& g : glyphs_) g.y += dy;
    scale_ = 1.0f;

    // Without a code the quads take the label's own colour again.
    std::vector<uint32_t> colors;
    if (codeSeen) {
        colors.reserve(glyphs_.size());
        for (const TextGlyph& g : glyphs_) colors.push_back(g.color);
    }
    if (geometry) geometry->SetQuadColors(std::move(colors));
}

// Rebuilds the vertex and index arrays from nothing, with four vertices and six indices per glyph
// in the order of glyphs_. Render counts on this fixed pattern when it cuts the text into runs.
void CText::BuildQuads() {
    Geometry* g = geometry_.get();
    if (!g) return;
    std::vector<Vertex>& va = g->va();
    std::vector<uint16_t>& ia = g->ia();
    va.clear();
    ia.clear();
    va.reserve(glyphs_.size() * 4);
    ia.reserve(glyphs_.size() * 6);

    TextureSlot* slot = font_ ? font_->GetTexture() : nullptr;
    g->set_texture(slot);
    // A size of 1 stands in when the texture has no usable one, which avoids a division by zero.
    float W = 1.0f, H = 1.0f;
    if (slot && slot->texture && slot->texture->levelWidth > 0 && slot->texture->levelHeight > 0) {
        W = static_cast<float>(slot->texture->levelWidth);
        H = static_cast<float>(slot->texture->levelHeight);
    }
    const float s = scale_;
    for (const TextGlyph& glyph : glyphs_) {
        // Each edge is divided and cut to a whole unit on its own, so neighbours that share an
        // edge still share it after scaling. With s = 1.5, x 10 and width 15 give edges 6 and 16.
        // The texture coordinates use the unscaled size, so the whole glyph is sampled.
        const float left = std::trunc(glyph.x / s);
        const float right = std::trunc((glyph.x + glyph.width) / s);
        const float top = std::trunc(glyph.y / s);
        const float bottom = std::trunc((glyph.y + glyph.height) / s);
        const float uL = glyph.textureX / W;
        const float uR = (glyph.textureX + glyph.width) / W;
        const float vT = glyph.textureY / H;
        const float vB = (glyph.textureY + glyph.height) / H;
        // Indices count within runs of 65536 vertices; Render rebases each draw's run, so
        // a text of more glyphs than 16-bit indices reach still draws right.
        const uint16_t b = static_cast<uint16_t>(va.size());
        va.push_back({{left, top}, {uL, vT}});
        va.push_back({{right, top}, {uR, vT}});
        va.push_back({{right, bottom}, {uR, vB}});
        va.push_back({{left, bottom}, {uL, vB}});
        // Two triangles that share the diagonal from the top left to the bottom right corner.
        const uint16_t quad[6] = {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3)};
        ia.insert(ia.end(), quad, quad + 6);
    }
    // Makes Render call RefreshGeometry before it reads the batch vertices.
    g->SetDirty(true);
}

void CText::Render() {
    if (!visible_) return;
    const float effective = GetInheritedOpacity() * opacity_;
    if (static_cast<double>(effective) < kTextMinDrawOpacity) return;
    // Has to come before the dirty test below: a layout that waited until now marks the geometry
    // in BuildQuads, and this same call must refresh and draw it.
    PrepareGeometry();
    if (childOrderDirty_) {
        childOrderDirty_ = false;
        // A stable sort keeps children of equal order in the sequence they already had.
        std::stable_sort(children_.begin(), children_.end(), CompareZOrder);
    }
    Geometry* g = geometry_.get();
    if (g && g->IsDirty()) RefreshGeometry();
    GetWorldMatrix();

    if (g && g->GetPrimitiveType() == PrimIndexedTriangleList) {
        // The render batch holds 1000 quads; a longer text is drawn in runs, each with its
        // indices counted from the run's first vertex.
        const std::vector<BatchVertex>& batch = g->GetBatchVertices();
        const std::vector<uint16_t>& ia = g->ia();
        // The smaller of the two counts, so that no run reads past the end of either array.
        const size_t quads = std::min(batch.size() / 4, ia.size() / 6);
        if (quads > 0) {
            SetTexture(g->texture() ? g->texture()->texture : nullptr);
            Core::SetBlendMode(g->GetBlendMode());
            for (size_t q0 = 0; q0 < quads; q0 += kGlyphsPerDraw) {
                const size_t n = std::min(kGlyphsPerDraw, quads - q0);
                const uint16_t base = static_cast<uint16_t>(q0 * 4);
                drawIndices_.resize(n * 6);
                // The stored indices and the base both wrap at 65536, and the cast wraps their
                // difference back. In a run from quad 16000 the base is 64000; quad 16384 was
                // stored with index 0, and 0 - 64000 becomes 1536, which is 384 quads into the
                // run.
                for (size_t k = 0; k < n * 6; ++k) drawIndices_[k] = static_cast<uint16_t>(ia[q0 * 6 + k] - base);
                DrawPrimitives(batch.data() + q0 * 4, static_cast<unsigned>(n * 4), drawIndices_.data(),
                               static_cast<unsigned>(n * 6), PrimIndexedTriangleList);
            }
        }
    } else if (g) {
        g->render();
    }

    for (size_t i = 0; i < children_.size(); ++i) {
        // The copied pointer keeps the child alive during its own Render, and the index loop reads
        // the size anew each time, so children_ may change meanwhile.
        std::shared_ptr<CNode> c = children_[i];
        c->Render();
    }
}

}  // namespace Core
