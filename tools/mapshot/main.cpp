// mapshot: draws a level map the way the board will place it, for the docs. Every tile of
// every layer, in layer order, is drawn with the map's own tile quad at the map's start
// point plus its cell times the cell size (Tiled's flip flags turn the quad), over the
// 1920 by 1080 layout, and the frame is written as PNG.
//
// Usage: mapshot <game folder> <map path inside it> <out.png>
// Needs a display (scripts/mapshot.sh runs it under a virtual X server).

#include <stb/stb_image_write.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "app/Constants.h"
#include "app/Globals.h"
#include "core/RenderDevice.h"
#include "media/TiledMap.h"

namespace {

// Tiled turns a tile by its flags: first the diagonal flag swaps x and y, then the
// horizontal and the vertical flag mirror it, all about the tile's centre.
glm::mat4 FlipMatrix(std::uint32_t id, const glm::vec2& size) {
    glm::mat4 m(1.0f);
    const glm::vec3 half(size * 0.5f, 0.0f);
    m = glm::translate(m, half);
    m = glm::scale(m, glm::vec3((id & 0x80000000u) ? -1.0f : 1.0f, (id & 0x40000000u) ? -1.0f : 1.0f, 1.0f));
    if (id & 0x20000000u) {
        glm::mat4 swap(0.0f);
        swap[0][1] = 1.0f;
        swap[1][0] = 1.0f;
        swap[2][2] = 1.0f;
        swap[3][3] = 1.0f;
        m = m * swap;
    }
    return glm::translate(m, -half);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: mapshot <game folder> <map path> <out.png>\n");
        return 2;
    }
    const std::string out = std::filesystem::absolute(argv[3]).string();
    if (::chdir(argv[1]) != 0) {
        std::fprintf(stderr, "mapshot: cannot enter %s\n", argv[1]);
        return 1;
    }
    const glm::ivec2 layout = GetLayoutSize();
    Core::RenderDeviceParams params;
    params.title = "mapshot";
    params.width = layout.x;
    params.height = layout.y;
    params.vsync = false;
    if (!Core::InitRenderDevice(params)) return 1;
    int status = 0;
    {
        TiledMap map(argv[2]);
        const std::shared_ptr<TMXLoader> loader = map.GetLoader();
        if (loader->GetLayers().empty()) {
            std::fprintf(stderr, "mapshot: %s has no layers\n", argv[2]);
            status = 1;
        }
        Core::BeginRender(nullptr);
        Core::ClearRender(28, 32, 40, 255);
        Core::SetProjectionTransform(glm::ortho(0.0f, float(layout.x), float(layout.y), 0.0f, -100.0f, 100.0f) *
                                     glm::translate(glm::mat4(1.0f), glm::vec3(-0.5f, -0.5f, 0.0f)));
        const glm::vec2 cell(kCellWidth, kCellHeight);
        for (const TileLayerData& layer : loader->GetLayers()) {
            for (size_t y = 0; y < layer.rows.size(); ++y) {
                for (size_t x = 0; x < layer.rows[y].size(); ++x) {
                    const std::uint32_t id = layer.rows[y][x];
                    Core::Geometry* quad = map.GetTileGeometry(id & kTileIdMask);
                    if (!quad) continue;
                    const glm::vec2 at = map.GetStartingPoint() + glm::vec2(float(x), float(y)) * cell;
                    quad->Transform(glm::translate(glm::mat4(1.0f), glm::vec3(at, 0.0f)) * FlipMatrix(id, cell), 1.0f);
                    quad->render();
                }
            }
        }
        Core::FlushBatch();
        std::vector<std::uint8_t> rgba;
        if (!Core::ReadRenderPixels(0, 0, layout.x, layout.y, rgba) ||
            !stbi_write_png(out.c_str(), layout.x, layout.y, 4, rgba.data(), layout.x * 4)) {
            std::fprintf(stderr, "mapshot: cannot write %s\n", out.c_str());
            status = 1;
        }
        Core::EndRender();
    }
    Core::ShutdownRenderDevice();
    return status;
}
