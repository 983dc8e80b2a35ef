#pragma once
// Core::Font: the font behind every text on screen. Either a bitmap font, whose glyphs lie
// at fixed places in a page image described by a small XML file, or a TrueType font opened
// through SDL_ttf whose glyphs are rendered one by one into a 512 x 512 glyph texture the
// first time they are asked for. Both give the glyph record of a character, the metrics,
// the texture holding the glyphs, an automatic kerning value per pair of characters
// (computed from each glyph's inked columns, read from the texture once, then cached) and
// the pixel width of a text.
//
// Fonts are created by the font registry (core/FontList.h); InstallFontBackend plugs this
// class into it.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

typedef struct _TTF_Font TTF_Font;
struct Texture;

namespace Core {

struct TextureSlot;

// Where a glyph lies in the font's texture (top-left corner, texels) and its width. Every
// glyph is as tall as the font's fontHeight.
struct FontGlyph {
    float x = 0.0f;
    float y = 0.0f;
    int width = 0;
};

struct FontMetrics {
    int spaceSize = 0;
    int fontHeight = 0;
    int charSpacing = 0;
    int lineSpacing = 0;
    bool useAutokerning = false;
    bool useCustomOverlay = false;
    int leftOverlay = 0;
    int rightOverlay = 0;
    int minSpacing = 0;
};

class Font : public std::enable_shared_from_this<Font> {
public:
    // Side of the square TrueType glyph texture.
    static constexpr int kGlyphTextureSize = 512;

    Font(const std::string& name, const std::string& file);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Opens the file through SDL_ttf at `size` points (SDL_ttf must be initialised; a size
    // above the glyph texture's side is capped to it) and registers an empty glyph texture
    // of its own under "<file without extension>_<size>_<style>.ttf", or, while another
    // live font holds that name, under the name + "#2", "#3", ... The texture is destroyed
    // with the font (or by the next load). False (the font stays unloaded) when the file
    // is not a regular file or cannot be opened.
    bool LoadTrueType(int size, int lineSpacing, int style, int charSpacing);

    // Reads the bitmap-font XML named by the file and loads its page images. Sizes (metrics,
    // glyph places and widths) beyond kMaxImageSide are capped to it, with a message; a page
    // whose name leaves the game folder is not loaded. Throws std::runtime_error when the
    // file cannot be read, does not parse or has no "FontData".
    void LoadBitmapFont();

    bool IsLoaded() const { return loaded_; }

    // The glyph of a character code; a TrueType glyph is rendered into the texture the first
    // time. Null for a character the font does not provide.
    const FontGlyph* GetGlyph(unsigned code);

    // Kerning of the pair (left, right): 0 when not loaded or a code is 0; 1 when either
    // character is in the ignore list; otherwise the automatic kerning, cached per pair.
    int GetKerning(unsigned left, unsigned right);

    // Pixel width of the widest line of the text (lines cut at line feeds), glyphs placed
    // centre to centre with kerning and character spacing.
    float GetTextWidth(const std::wstring& text);

    FontMetrics GetMetrics() const { return metrics_; }
    TextureSlot* GetTexture() const { return texture_; }
    const std::string& GetName() const { return name_; }
    const std::string& GetFile() const { return file_; }
    bool IsTrueType() const { return ttf_ != nullptr; }

    // Script handles (Font@) count: while a script holds one, the font stays alive even
    // after the registry dropped it (a second load_fonts). The font must be owned by a
    // std::shared_ptr (the registry's fonts are).
    void AddScriptRef();
    void ReleaseScriptRef();

    // Number of glyphs known so far (rendered or read).
    size_t GetGlyphCount() const { return glyphs_.size(); }

    // The registry name of a TrueType glyph texture: the path without its last extension
    // (the whole path when there is none) + "_" + size + "_" + style + ".ttf".
    static std::string GlyphTextureName(const std::string& file, int size, int style);

private:
    void RenderGlyph(unsigned code);
    void ReleaseGlyphTexture();
    int ComputeAutoKerning(unsigned left, unsigned right);

    // What the automatic kerning reads of a glyph: per row of its rectangle (as tall as the
    // font), its leftmost and rightmost inked columns, -1 where the row holds no ink.
    // Rows before `firstRow` and past the end hold none.
    struct GlyphInk {
        int firstRow = 0;
        std::vector<std::int16_t> left;
        std::vector<std::int16_t> right;
    };
    // The ink of a glyph, read from the texture with every other glyph not read yet.
    const GlyphInk& InkOf(unsigned code);

    std::unordered_map<unsigned, FontGlyph> glyphs_;
    std::unordered_map<std::wstring, int> kerningCache_;
    std::unordered_map<unsigned, GlyphInk> ink_;
    const Texture* inkTexture_ = nullptr;  // the texture `ink_` was read from
    std::uint64_t inkVersion_ = 0;         // and the version of its pixels
    std::wstring kerningIgnore_;
    TextureSlot* texture_ = nullptr;
    FontMetrics metrics_;
    std::string name_;
    std::string file_;
    bool loaded_ = false;
    TTF_Font* ttf_ = nullptr;
    int cursorX_ = 0;
    int cursorY_ = 0;
    int glyphTextureSize_ = kGlyphTextureSize;
    bool textureFull_ = false;         // a glyph no longer fitted: later glyphs are stored empty
    Texture* glyphTexture_ = nullptr;  // the TrueType glyph texture this font made and owns
    int scriptRefs_ = 0;
    std::shared_ptr<Font> scriptHold_;  // set while scriptRefs_ > 0
    std::string glyphTextureName_;
};

// Plugs Core::Font into the font registry (load_fonts / get_font). Start-up calls it once,
// before the font list is read.
void InstallFontBackend();

}  // namespace Core
