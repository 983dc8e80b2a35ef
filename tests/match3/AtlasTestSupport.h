#pragma once
// Atlases are registered once per path for the whole run, and the tests of one program write
// their own atlases under the same paths ("art/match3/ui/match3_ui_atlas.xml", ...). UseAtlas
// registers the atlas file written at `path`; when an earlier test registered that path
// already, the registered atlas takes the file's size and parts (a part of the same name
// takes the file's rectangle, a new one is added; parts keep their addresses), so every test
// sees the parts it wrote, whichever tests ran before it in the process.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/Atlas.h"

namespace atlastest {

inline void UseAtlas(const std::string& path) {
    if (!Core::IsAtlasLoaded(path)) {
        load_atlas(path);
        if (Atlas* atlas = get_atlas(path)) atlas->load();
        return;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<char> buffer((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    buffer.push_back('\0');
    std::unique_ptr<Atlas> fresh = Core::ParseAtlas(path, buffer);
    Atlas* atlas = get_atlas(path);
    if (!fresh || !atlas) return;
    atlas->width = fresh->width;
    atlas->height = fresh->height;
    for (auto& part : fresh->parts) {
        if (TexturePart* old = atlas->get_part(part->name)) {
            *old = *part;
            old->atlas = atlas;
        } else {
            part->atlas = atlas;
            atlas->parts.push_back(std::move(part));
        }
    }
}

}  // namespace atlastest
