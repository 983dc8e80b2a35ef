#pragma once
// Flip-book animations made of atlas parts.
//
// Core::FrameAnimation keeps named parts (each a list of atlas frames with a duration) and,
// each time its owner calls Update, writes the current frame into a target geometry as one
// textured quad whose origin is the bottom centre of the frame's untrimmed size. It only
// advances when its owner updates it: the village updates its walkers from its own frame.
//
// Core::CFramedAnim is the control that carries one and draws it in its own geometry. The
// layer-object factory builds it from a "FramedAnim" element (no "Objects" children):
//
//   <FramedAnim name="walker" mask="walk_" framerate="8" reverse="false">
//     <atlas name="art/figures/walker_atlas.xml"/>
//     <position x="700" y="600"/>
//     <scale x="-1" y="1"/>          (a scale x of -1 mirrors the figure about its origin)
//   </FramedAnim>
//
// "mask" names the part built from the element and the prefix of its images
// ("walk_0.png", "walk_1.png", ... up to the first missing one). Optional "part" children
// (<part mask="wave_" framerate="6"/>) add further parts that "PlayPart" can switch to; the
// "mask" part is the one shown. Such a control shows the
// first frame of its part and stands still (inactive) until something activates and
// updates it. Commands: the control base's four, then "PlayPart" (text: a part name,
// played endlessly), "SetActive", "SetInactive".

#include <map>
#include <string>
#include <vector>

#include "ui/Control.h"

class Atlas;
struct TexturePart;

namespace Core {

class Geometry;

// One named part: its frames in playing order (not owned; the atlas registry keeps them for
// the whole run) and its length in seconds (frame count / frames per second).
struct FramePart {
    std::vector<TexturePart*> frames;
    float duration = 0.0f;
};

class FrameAnimation {
public:
    FrameAnimation();
    virtual ~FrameAnimation();

    // An atlas searched for frame images, after those added before it. Null is ignored.
    void AddAtlas(Atlas* atlas);
    // Finds or creates the part `name` and appends the frames prefix + n + ".png" for n from
    // `first` on, stopping at `end` (not included; -1: no end) or at the first image no atlas
    // has. The part's duration becomes the number of frames appended by this call divided by
    // the frames per second.
    void AddPart(const std::string& name, const std::string& prefix, float framesPerSecond, int first, int end);
    // The image prefix + n (plain decimal) + ".png" from the first atlas that has it.
    TexturePart* FindFrame(const std::string& prefix, int n) const;

    // Advances the time by speed x dt and shows the frame for it. Nothing unless active,
    // playing, with a part and a target. The part wraps when the time strictly exceeds its
    // duration, as often as one step covers (a part of no time once per update); a
    // ping-pong direction flips at each wrap and the loop count only runs down while the
    // direction is not -1. When the loops run out the last frame shown stays.
    void Update(float dt);
    // The frame at the fraction f of the part: none outside 0..1 (or NaN) or without
    // frames; else index trunc((n - 1) x f), counted from the end when reversed or while
    // the ping-pong direction is -1. The last frame thus shows only at f = 1 exactly.
    TexturePart* FrameAt(float f) const;

    bool IsStopped() const { return !playing_; }
    void SetActive(bool active) { active_ = active; }
    void SetReverse(bool reverse) { reverse_ = reverse; }
    void SetSpeed(float speed) { speed_ = speed; }
    // Ping-pong on (direction 1: forward first) or off (direction 0).
    void SetPingPong(bool on) { direction_ = on ? 1 : 0; }
    // The geometry that receives the frames (not owned).
    void SetGeometry(Geometry* geometry) { target_ = geometry; }

    // ---- inspection ----
    bool IsActive() const { return active_; }
    bool IsReverse() const { return reverse_; }
    float GetTime() const { return time_; }
    int GetDirection() const { return direction_; }
    int GetLoops() const { return loops_; }
    const FramePart* GetCurrentPart() const { return current_; }
    const FramePart* FindPart(const std::string& name) const;
    // The frame the last successful update wrote into the target (none before).
    const TexturePart* GetShownFrame() const { return shown_; }

protected:
    // Writes the frame into the target: texture, UV rectangle (rotated frames swap their
    // width and height) and six non-indexed vertices. A frame whose atlas has no loaded
    // texture empties the target instead (there is no size to map its pixels by).
    void ShowFrame(const TexturePart& frame);

    std::map<std::string, FramePart> parts_;
    std::vector<Atlas*> atlases_;
    FramePart* current_ = nullptr;
    Geometry* target_ = nullptr;
    const TexturePart* shown_ = nullptr;
    float time_ = 0.0f;
    float speed_ = 1.0f;
    bool playing_ = false;
    bool active_ = true;
    bool reverse_ = false;
    int direction_ = 0;
    int loops_ = 0;
};

class CFramedAnim : public CControl, public FrameAnimation {
public:
    // For animations built in code: no atlas, part or target.
    CFramedAnim();
    // The common control attributes, then the "atlas" child (an atlas the registry does not
    // know is left out), the part named by "mask" at "framerate" (both needed), shown at its
    // first frame in the node's own geometry and made inactive; last "reverse" ("true").
    CFramedAnim(const std::string& name, XmlNode* xml);
    ~CFramedAnim() override;

    // Update is the control's (children only); the owner advances the animation with
    // FrameAnimation::Update. SetGeometry likewise needs its class named.
    using CControl::Update;

    // The part of that name (an unknown name makes an empty part, which logs "framed anim no
    // part" at each update) with the loop count (-1 endless); playing and active are set and
    // the frame for the current time is shown at once. The time and the ping-pong direction
    // are kept, so a part switch carries on at the same time, unless a start frame is given:
    // then the time becomes the start of that frame (0: the first frame).
    void PlayPart(const std::string& name, int loops, int startFrame = -1);
    // The running part stops when its current cycle ends.
    void StopAtLoopEnd() { loops_ = 1; }

    // Stored only: it is multiplied into every scale set on the node from now on.
    void SetBaseScale(float x, float y);
    const glm::vec2& GetBaseScale() const { return baseScale_; }
    // The node's scale becomes (s.x x base x, s.y x base y); a negative x mirrors.
    void SetScale(const glm::vec2& scale) override;

    // The base commands, then "PlayPart" (text: the part, endless), "SetActive",
    // "SetInactive".
    void ReceiveMessage(const Message& message) override;

private:
    glm::vec2 baseScale_{1.0f, 1.0f};
};

}  // namespace Core
