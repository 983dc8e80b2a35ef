// Tiled maps: the input is a TMX file opened by the map loader (and built into tile quads
// by the level map control), from a scratch folder that is also the working folder, so
// tileset image paths stay inside it.

#include <unistd.h>

#include <string>

#include "media/TiledMap.h"
#include "ResourceFuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietStdout();
    if (::chdir(fuzz::ScratchDir().c_str()) != 0) return 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::WriteFile("map.tmx", data, size)) return 0;
    TMXLoader loader;
    loader.Open("map.tmx");
    loader.FindLayerByName("Main");
    TiledMap map("map.tmx");
    map.CreateTileGeometry(1);
    return 0;
}
