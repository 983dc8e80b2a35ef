#pragma once
// Core::CText: the text label. Holds a wide text and a Core::Font and turns the text into
// one textured quad per glyph in its node's geometry, drawn with the font's glyph texture.
//
// Without a box (box width or height 0 or less) every line feed starts a row and nothing
// wraps. With a box the text wraps word by word into the box width and is shrunk by a
// scale divisor until the wrapped text fits the box height. Inline colour codes "^^RRGGBB"
// colour the glyphs that follow. Lines are aligned around the node's origin.
//
// The layout (and with it the font's kerning, which reads the glyph page's alpha) runs when it
// is first needed, not when the text is set: see SetText.
//
// Built by the layer-object factory for the XML types "Label" and "LabelTTF".

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/Control.h"

namespace Core {

class Font;

// Horizontal and vertical alignment codes of a label.
enum TextAlign : int {
    AlignLeft = 0,
    AlignRight = 1,
    AlignCenter = 2,
    AlignTop = 3,
    AlignBottom = 4,
};

// One laid-out glyph. Positions are in the label's local units (x right, y down) before
// the scale divisor is applied.
struct TextGlyph {
    wchar_t character = 0;
    float textureX = 0.0f;  // top-left corner in the glyph texture, texels
    float textureY = 0.0f;
    float width = 0.0f;   // texel width and advance
    float height = 0.0f;  // the font height
    float x = 0.0f;
    float y = 0.0f;                // top edge
    uint32_t color = 0xFFFFFFFFu;  // bytes R, G, B, A (unboxed layout only)
};

// The colour of the first six characters read as RRGGBB (alpha 255), red in the lowest
// byte. Missing characters count as 0.
uint32_t ParseHexColor(const std::wstring& text);
// Value of one hexadecimal digit (either case); 0 for any other character.
int HexDigitValue(wchar_t c);

class CText : public CControl {
public:
    // Empty text, no font, no box, centred both ways.
    CText();
    // Reads the common control attributes, then "text", "font", "width", "height",
    // "color" and "align", and lays the text out when the font resolved.
    CText(const std::string& name, XmlNode* xml);
    ~CText() override;

    // Stores a new text. With a font set it counts as laid out at once (the layout flag stays
    // clear), but the layout itself, and with it the reading of the font's glyph page for the
    // kerning, waits until something needs it: the label's first update while it is shown, its
    // first draw, or any reader of its layout (glyphs, scale, geometry, bounds, hit test). No
    // reader ever sees the text before. The same text again does nothing.
    void SetText(const std::wstring& text);
    // UTF-8 text or text identifier ("UI.WinMinigame"), resolved by the text database.
    void SetTextById(const std::string& id);
    const std::wstring& GetText() const { return text_; }

    // A different font marks the layout dirty (laid out at the next update).
    void SetFont(const std::shared_ptr<Font>& font);
    std::shared_ptr<Font> GetFont() const { return font_; }

    void SetAlign(int horizontal, int vertical);
    int GetHorizontalAlign() const { return hAlign_; }
    int GetVerticalAlign() const { return vAlign_; }
    void SetWidth(int width);
    void SetHeight(int height);
    int GetWidth() const { return boxWidth_; }
    int GetHeight() const { return boxHeight_; }

    // Lays out a dirty or waiting text (when a font is set) and rebuilds the quads; while the
    // label is not shown (it or a parent hidden, or transparent) the layout waits for its first
    // reader instead. Children get no update.
    void Update(float dt) override;
    // A label answers no command.
    void ReceiveMessage(const Message& message) override;
    // Draws the quads in runs that fit the render batch (a long text takes several draws),
    // then the children.
    void Render() override;

    // Lays a dirty or waiting text out now (when a font is set), shown or not, and rebuilds
    // the quads; nothing for a text laid out already. For a hidden label whose first frame
    // must only draw: Update leaves a hidden label's layout to its first reader, which would
    // be that frame.
    void LayOutNow();

    // The node's geometry, with a waiting text laid out first: whoever reads or recolours the
    // quads finds them as an immediate layout would have left them.
    Geometry* GetGeometry();

    // ---- inspection (each lays out a waiting text first) ----
    float GetLayoutScale();
    bool IsLayoutDirty() const { return layoutDirty_; }
    // Whether a layout that already counts as done has not run yet (nothing has needed it).
    bool IsLayoutWaiting() const { return layoutWaiting_; }
    const std::vector<TextGlyph>& GetGlyphs();

protected:
    void PrepareGeometry() override;

private:
    bool UseBox() const { return boxWidth_ > 0 && boxHeight_ > 0; }
    // Visible up to the root and not below the opacity at which nodes are drawn.
    bool IsShown() const;
    void Relayout();
    // Marks the text laid out (layout flag clear) and leaves the layout to its first reader.
    void WaitForLayout();
    void LayoutInBox();
    void LayoutLines();
    void BuildQuads();

    float scale_ = 1.0f;
    bool layoutDirty_ = true;
    bool layoutWaiting_ = false;  // the text counts as laid out; the layout runs when needed
    std::wstring text_;
    int boxWidth_ = 0;
    int boxHeight_ = 0;
    std::shared_ptr<Font> font_;
    int hAlign_ = AlignCenter;
    int vAlign_ = AlignCenter;
    std::vector<TextGlyph> glyphs_;
    std::vector<uint16_t> drawIndices_;  // scratch: one run's indices rebased for the batch
};

}  // namespace Core
