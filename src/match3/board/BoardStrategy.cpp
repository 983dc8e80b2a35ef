/*
 * Renders a node at full, then half opacity, so play finds both drawing states already made.
 */
#include "match3/board/BoardStrategy.h"

#include "core/Node.h"

namespace Match {

void DrawAtRestAndFading(Core::CNode& node) {
    for (const float opacity : {1.0f, 0.5f}) {
        node.SetOpacity(opacity);
        node.Render();
    }
}

}  // namespace Match
