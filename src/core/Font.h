#pragma once
// Core::Font: the font behind every text on screen. Either a bitmap font, whose glyphs lie
// at fixed places in a page image described by a small XML file, or a TrueType font opened
// through SDL_ttf whose glyphs are rendered one by one into a 512 x 512 glyph texture the
// first time they are asked for. Both give the glyph record of a character, the metrics,
// the texture holding the glyphs, an automatic kerning value per pair of characters
// (computed from the glyph pixels, then cached) and the pixel width of a text.
//
// Fonts are created by the font registry (core/FontList.h); InstallFontBackend plugs this
// class into it.

#include <memory>
#include <string>
#include <unordered_map>

typedef struct _TTF_Font TTF_Font;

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

class Font {
public:
    // Side of the square TrueType glyph texture.
    static constexpr int kGlyphTextureSize = 512;

    Font(const std::string& name, const std::string& file);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Opens the file through SDL_ttf at `size` points (SDL_ttf must be initialised) and
    // registers an empty glyph texture under "<file without extension>_<size>_<style>.ttf".
    // False (the font stays unloaded) when the file cannot be opened.
    bool LoadTrueType(int size, int lineSpacing, int style, int charSpacing);

    // Reads the bitmap-font XML named by the file and loads its page images. Throws
    // std::runtime_error when the file cannot be read, does not parse or has no "FontData".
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

    // Number of glyphs known so far (rendered or read).
    size_t GetGlyphCount() const { return glyphs_.size(); }

    // The registry name of a TrueType glyph texture: the path without its last extension
    // (the whole path when there is none) + "_" + size + "_" + style + ".ttf".
    static std::string GlyphTextureName(const std::string& file, int size, int style);

private:
    void RenderGlyph(unsigned code);
    int ComputeAutoKerning(unsigned left, unsigned right);

    std::unordered_map<unsigned, FontGlyph> glyphs_;
    std::unordered_map<std::wstring, int> kerningCache_;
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
    bool textureFull_ = false;  // a glyph no longer fitted: later glyphs are stored empty
};

// Plugs Core::Font into the font registry (load_fonts / get_font). Start-up calls it once,
// before the font list is read.
void InstallFontBackend();

}  // namespace Core
