#pragma once
// Pictures of the match screen's panels: nodes that show one part of an atlas with their
// pivot at the part's centre, and the fit of a picture into a box (the icons themselves are
// made by the match-3 lookups).

#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "core/Geometry.h"

namespace Core {
class CNode;
}

// The part's size as it stands on screen (width and height swapped for a rotated part);
// (0, 0) when the atlas or the part is missing.
glm::vec2 AtlasFrameSize(const std::string& atlasPath, const std::string& frame);
// Gives the node a quad of the part, pivot at its centre, with the hit mode. Without the
// part the node keeps its geometry and false is returned.
bool SetAtlasFrame(Core::CNode& node, const std::string& atlasPath, const std::string& frame,
                   Core::HTT hitMode = Core::HTT::None);
// min(box.x / size.x, box.y / size.y); 1 for an empty size.
float GetFitScale(const glm::vec2& size, const glm::vec2& box);
