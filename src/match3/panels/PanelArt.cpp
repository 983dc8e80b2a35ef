/*
 * Finds a named part of an atlas, loading the atlas when needed, and turns it into a size or a
 * centred quad on a node.
 */
#include "match3/panels/PanelArt.h"

#include <algorithm>

#include "core/Atlas.h"
#include "core/Log.h"
#include "core/Node.h"

namespace {

// Loads the atlas on its first use (the panels' atlases are in no resource list).
const TexturePart* FindPart(const std::string& atlasPath, const std::string& frame) {
    if (!Core::IsAtlasLoaded(atlasPath)) {
        load_atlas(atlasPath);
        if (!Core::IsAtlasLoaded(atlasPath)) return nullptr;
        get_atlas(atlasPath)->load();
    }
    Atlas* atlas = get_atlas(atlasPath);
    return atlas ? atlas->get_part(frame) : nullptr;
}

glm::vec2 PanelArtPartSize(const TexturePart& part) {
    // A rotated part stored as 40 by 100 is shown as 100 by 40, which puts the pivot in
    // SetAtlasFrame at (50, 20).
    return part.rotated ? glm::vec2(static_cast<float>(part.h), static_cast<float>(part.w))
                        : glm::vec2(static_cast<float>(part.w), static_cast<float>(part.h));
}

}  // namespace

glm::vec2 AtlasFrameSize(const std::string& atlasPath, const std::string& frame) {
    const TexturePart* part = FindPart(atlasPath, frame);
    return part ? PanelArtPartSize(*part) : glm::vec2(0.0f);
}

bool SetAtlasFrame(Core::CNode& node, const std::string& atlasPath, const std::string& frame, Core::HTT hitMode) {
    const TexturePart* part = FindPart(atlasPath, frame);
    // Logged only when the atlas is loaded but lacks the part.
    if (!part && Core::IsAtlasLoaded(atlasPath))
        Core::LogFault("Atlas part <%s> is not in %s\n", frame.c_str(), atlasPath.c_str());
    if (!part || !node.GetGeometry()) return false;
    Core::BuildQuadFromTexturePart(node.GetGeometry(), *part);
    node.GetGeometry()->set_htt(hitMode);
    node.SetPivot(PanelArtPartSize(*part) * 0.5f);
    return true;
}

float GetFitScale(const glm::vec2& size, const glm::vec2& box) {
    if (size.x <= 0.0f || size.y <= 0.0f) return 1.0f;
    // The smaller ratio keeps the whole picture inside the box: 200 by 100 in 100 by 100 gives
    // min(0.5, 1) = 0.5, so 100 by 50.
    return std::min(box.x / size.x, box.y / size.y);
}
