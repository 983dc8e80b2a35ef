#pragma once
// Match::CLevelPicture: the node of the level's picture behind the board (see
// CBoardBackStrategy). Where the window's frame is kept (a software renderer), the picture at
// rest (the node and its ancestors only moved, not scaled, turned or faded, as it is after the
// level intro) is drawn from a copy made at the window's scale: a render target of the
// picture's size in window pixels, its texel (0, 0)'s centre half a pixel in from the node's
// origin, put on the window texel for pixel at the whole pixel nearest to where that centre
// lies. Each pixel is then one
// unfiltered read instead of a scaled, filtered one, and the picture moves on whole pixels.
// The copy is made with the level (MakeCopyAhead), again at the first frame that draws the
// node (at rest or not) after the window's scale or the picture changed, and freed with the node (or when frames are no
// longer kept). Drawn itself at rest (on a display whose frames are not kept), the picture is
// moved to the same whole pixel, so that it shows the same pixels either way; anywhere else
// the node draws its geometry as any node does.

#include <cstdint>

#include <glm/vec2.hpp>

#include "core/Node.h"

struct Texture;

namespace Match {

class CLevelPicture : public Core::CNode {
public:
    ~CLevelPicture() override;

    void Render() override;

    // Makes the copy for the window's scale now (with the level, so that no frame of play
    // stores a target of the picture's size); false when there is none to make.
    bool MakeCopyAhead();
    // The copy at the window's scale while one is kept, else null.
    Texture* GetCopy() const { return m_Copy; }
    // Whether the last Render drew the copy.
    bool DrewCopy() const { return m_DrewCopy; }
    // Whether the copy is opaque throughout (the picture covers every texel of it): it is
    // then written with blending off.
    bool CopyIsOpaque() const { return m_Copy && m_CopyOpaque; }

    // A copy larger than this on a side (a window far beyond 4K) is not made: the picture is
    // drawn itself.
    static constexpr int kMaxCopySide = 8192;

private:
    // Draws the copy texel for pixel, its texel (0, 0) on window pixel `at` (rows from the top).
    void DrawPlaced(glm::ivec2 at);
    // At rest (the node and its ancestors only moved, at full opacity, white): the window
    // pixel (rows from the top) where texel (0, 0) of its copy goes, in `at`.
    bool RestingPixel(glm::ivec2& at);
    void ReleaseCopy();
    bool HasCopyFor(const Texture* source, glm::vec2 scale) const;
    bool DrawCopy();
    bool MakeCopy(Core::Geometry& geometry, glm::vec2 scale);
    bool MakeCopyFor(Core::Geometry& geometry, Texture* source, glm::vec2 scale);

    Texture* m_Copy = nullptr;
    glm::vec2 m_CopyScale{0.0f, 0.0f};
    Texture* m_CopySource = nullptr;
    std::uint64_t m_CopyVersion = 0;
    bool m_DrewCopy = false;
    bool m_CopyOpaque = false;  // every texel of the copy is opaque
};

}  // namespace Match
