#pragma once
// Texture atlases: one image holding many named parts, described by an atlas XML file
// (root with width, height, imagePath; one child per part with n, x, y, w, h, and
// optionally oX, oY, oW, oH and r for a part stored rotated). Atlases are registered by
// the path of their XML file and live for the whole run.

#include <memory>
#include <string>
#include <vector>

namespace Core {
struct TextureSlot;
}

class Atlas;

// One named rectangle of an atlas image.
struct TexturePart {
    Atlas* atlas = nullptr;          // owning atlas
    std::string name;                // attribute n
    int x = 0, y = 0, w = 0, h = 0;  // rectangle in the atlas image
    int oX = 0, oY = 0;              // placement offsets (default 0)
    int oW = 0, oH = 0;              // full size (default w, h; swapped for a rotated part)
    bool rotated = false;            // attribute r present, whatever its value
};

class Atlas {
public:
    // Binds the atlas texture: the path-keyed slot of the image path, registering a new
    // slot and loading the image when there is none; an existing slot is taken as it is.
    void load();

    // First part of that exact name, in file order; null when absent (no message).
    TexturePart* get_part(const std::string& name);

    std::string imagePath;                            // folder of the XML file + imagePath attribute
    Core::TextureSlot* texture = nullptr;             // none until load()
    std::vector<std::unique_ptr<TexturePart>> parts;  // file order; addresses are stable
    int width = 0;
    int height = 0;
};

// Parses an atlas XML file and registers it under `path` (the texture is not loaded).
// Already registered: "WARNING: Atlas already loaded: <path> \n", the first one stays.
// Parse error: "Error parsing xml : <message> \n". A file that cannot be read:
// "cannot open file <path>\n". In both error cases nothing is registered.
void load_atlas(const std::string& path);

// The atlas loaded from that path; on a miss prints "Can't find atlas : <path> \n" and
// returns null.
Atlas* get_atlas(const std::string& path);

namespace Core {

bool IsAtlasLoaded(const std::string& path);

// The part `name` of `atlas`, the atlas registered under `path`, for code that draws it: a
// part the atlas does not hold is a fault line "Atlas part <name> is not in <path>" and null;
// so is a null atlas ("... is asked of <path>, which is not loaded").
TexturePart* NeedPart(Atlas* atlas, const std::string& path, const std::string& name);

// Parses an atlas XML held in memory (zero-terminated, parsed in place) without
// registering it; `path` is the file's path, whose folder prefixes the image path. Null
// after printing "Error parsing xml : <message> \n" when it does not parse or has no root
// element.
std::unique_ptr<Atlas> ParseAtlas(const std::string& path, std::vector<char>& buffer);

}  // namespace Core
