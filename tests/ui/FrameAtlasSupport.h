#pragma once
// Atlases of flip-book frames for the animation tests: an atlas XML written to a temporary
// folder and registered, its image a CPU-only texture (or none) put into the path-keyed slot
// the atlas binds.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ButtonTestSupport.h"
#include "TempFolder.h"
#include "core/Atlas.h"
#include "core/TextureRegistry.h"

namespace uitest {

// Registers "<tmp>/<name>.xml" with the given sprite lines over a w x h image and binds its
// texture (none when withTexture is false). Returns the atlas path.
inline std::string MakeFrameAtlas(const std::string& name, const std::string& sprites, int w = 256, int h = 256,
                                  bool withTexture = true) {
    const std::filesystem::path folder = TestPaths::MakeTempFolder("frames");
    std::filesystem::create_directories(folder);
    const std::string path = (folder / (name + ".xml")).string();
    if (Core::IsAtlasLoaded(path)) return path;
    if (withTexture) Core::GetTextureByPath((folder / (name + ".png")).string(), false)->texture = MakeCpuTexture(w, h);
    std::ofstream(path) << "<TextureAtlas imagePath=\"" << name << ".png\" width=\"" << w << "\" height=\"" << h
                        << "\">\n"
                        << sprites << "</TextureAtlas>\n";
    load_atlas(path);
    if (withTexture) {
        if (Atlas* atlas = get_atlas(path)) atlas->load();
    }
    std::filesystem::remove(path);
    return path;
}

// Sprite lines "<prefix>0.png" .. "<prefix>(count-1).png", each 16 x 16 in a row.
inline std::string FrameSprites(const std::string& prefix, int count, int y = 0) {
    std::string lines;
    for (int i = 0; i < count; ++i)
        lines += "<sprite n=\"" + prefix + std::to_string(i) + ".png\" x=\"" + std::to_string(i * 16) + "\" y=\"" +
                 std::to_string(y) + "\" w=\"16\" h=\"16\"/>\n";
    return lines;
}

}  // namespace uitest
