/*
 * Plays flip-book animations by turning elapsed time into an atlas frame and writing that frame as
 * a quad into a target geometry. AddPart collects frames through FindFrame, PlayPart selects a
 * part, and Update moves the clock, asks FrameAt for the frame and hands it to ShowFrame. Atlases
 * must be added before the parts, since frames are looked up at the moment a part is added. The
 * control at the end sets all this up from an XML element and then leaves the animation paused.
 */
#include "ui/FramedAnim.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include <rapidxml.hpp>

#include "app/AtlasParts.h"
#include "core/Atlas.h"
#include "core/Geometry.h"
#include "core/Log.h"
#include "core/RenderDevice.h"
#include "core/ResourceXml.h"
#include "core/StringUtils.h"
#include "core/Texture.h"

namespace Core {

// ---------------------------------------------------------------- FrameAnimation

FrameAnimation::FrameAnimation() = default;
FrameAnimation::~FrameAnimation() = default;

void FrameAnimation::AddAtlas(Atlas* atlas) {
    if (atlas) atlases_.push_back(atlas);
}

TexturePart* FrameAnimation::FindFrame(const std::string& prefix, int n) const {
    const std::string image = Parts::Named(prefix + ToString<int>(n, -1));
    for (Atlas* atlas : atlases_) {
        if (TexturePart* part = atlas->get_part(image)) return part;
    }
    return nullptr;
}

void FrameAnimation::AddPart(const std::string& name, const std::string& prefix, float framesPerSecond, int first,
                             int end) {
    // Entries of a std::map keep their address when others are added, so current_ stays valid
    // while parts are added.
    FramePart& part = parts_[name];
    int added = 0;
    // With first at 0 and end at -1 only a missing image stops the loop. A gap in the numbering
    // cuts the part short: images 0, 1 and 3 give two frames.
    for (int n = first; n != end; ++n) {
        TexturePart* frame = FindFrame(prefix, n);
        if (!frame) break;
        part.frames.push_back(frame);
        ++added;
    }
    // 12 frames at 8 per second last 1.5 seconds. A rate of 0 makes the duration infinite once
    // frames were found, so the fraction in Update stays 0 and the part stands still.
    part.duration = static_cast<float>(added) / framesPerSecond;
}

const FramePart* FrameAnimation::FindPart(const std::string& name) const {
    const auto it = parts_.find(name);
    return it == parts_.end() ? nullptr : &it->second;
}

TexturePart* FrameAnimation::FrameAt(float f) const {
    // The range test is negated so that NaN, which a part of no duration gives at time 0, is
    // rejected too.
    if (!current_ || !(f >= 0.0f && f <= 1.0f) || current_->frames.empty()) return nullptr;
    const int n = static_cast<int>(current_->frames.size());
    // With 4 frames, f = 0.5 gives trunc(1.5) = 1, or frame 2 when counted from the end. Reverse
    // and a returning ping-pong do not cancel each other out.
    int i = static_cast<int>(static_cast<float>(n - 1) * f);
    if (reverse_ || direction_ == -1) i = n - 1 - i;
    return current_->frames[static_cast<size_t>(i)];
}

void FrameAnimation::Update(float dt) {
    if (!active_ || !playing_ || !current_ || !target_) return;
    time_ += speed_ * dt;
    const float duration = current_->duration;
    // A long step (a villager placed with a second's update) covers several cycles, each a
    // wrap of its own; an endless part drops whole pairs of them at once, which keeps the
    // direction of a ping-pong. A part of no time wraps once per update.
    if (duration > 0.0f && loops_ == -1 && time_ > 2.0f * duration) time_ = std::fmod(time_, 2.0f * duration);
    // For an endless part of 1 second a time of 5.5 arrives here as 1.5, so one wrap is left and
    // the time becomes 0.5. Five separate wraps would leave the same time and direction.
    if (time_ > duration) {
        do {
            time_ -= duration;
            if (direction_ != 0) direction_ = -direction_;
            // The direction has just flipped, so a ping-pong loop is a run forward and back: the
            // first wrap gives -1 and counts nothing, the second gives 1 and counts.
            if (loops_ > 0 && direction_ != -1) --loops_;
            playing_ = loops_ > 0 || loops_ == -1;
            if (!playing_) return;
        } while (duration > 0.0f && time_ > duration);
    }
    TexturePart* frame = FrameAt(time_ / current_->duration);
    if (!frame) {
        LogSdl("framed anim no part");
        return;
    }
    ShowFrame(*frame);
}

void FrameAnimation::ShowFrame(const TexturePart& frame) {
    TextureSlot* slot = frame.atlas ? frame.atlas->texture : nullptr;
    const Texture* texture = slot ? slot->texture : nullptr;
    if (!texture || texture->levelWidth <= 0 || texture->levelHeight <= 0) {
        target_->set_texture(slot);
        target_->va().clear();
        target_->SetDirty(true);
        shown_ = &frame;
        return;
    }
    const float W = static_cast<float>(texture->levelWidth);
    const float H = static_cast<float>(texture->levelHeight);
    const float x = static_cast<float>(frame.x), y = static_cast<float>(frame.y);
    float w = static_cast<float>(frame.w), h = static_cast<float>(frame.h);
    target_->set_texture(slot);
    // A rotated frame lies on its side in the atlas. The UVs need the packed width and height, so
    // the two are swapped only afterwards, for the upright quad.
    if (frame.rotated) {
        target_->SetUvRect({(x + w) / W, y / H}, {x / W, (y + h) / H}, true);
        std::swap(w, h);
    } else {
        target_->SetUvRect({x / W, y / H}, {(x + w) / W, (y + h) / H}, false);
    }
    const float oX = static_cast<float>(frame.oX), oY = static_cast<float>(frame.oY);
    const float oW = static_cast<float>(frame.oW), oH = static_cast<float>(frame.oH);
    // A 60 by 150 image trimmed from 100 by 200 at offset (10, 20) spans x from -40 to 20 and y
    // from -180 to -30.
    const float left = oX - oW / 2.0f, right = oX + w - oW / 2.0f;
    const float top = oY - oH, bottom = oY + h - oH;
    target_->SetPrimitiveType(PrimTriangleList);
    target_->va() = {
        {{left, top}, {0.0f, 0.0f}}, {{right, top}, {1.0f, 0.0f}},    {{right, bottom}, {1.0f, 1.0f}},
        {{left, top}, {0.0f, 0.0f}}, {{right, bottom}, {1.0f, 1.0f}}, {{left, bottom}, {0.0f, 1.0f}},
    };
    target_->SetDirty(true);
    shown_ = &frame;
}

// ---------------------------------------------------------------- CFramedAnim

CFramedAnim::CFramedAnim() : CControl() {}

CFramedAnim::CFramedAnim(const std::string& name, XmlNode* xml) : CControl(name, xml) {
    if (!xml) return;
    if (XmlNode* atlas = xml->first_node("atlas")) {
        // get_atlas reports a miss itself; the frames are then looked up in the others.
        AddAtlas(get_atlas(XmlAttr(atlas, "name")));
    }
    if (XmlHasAttr(xml, "mask") && XmlHasAttr(xml, "framerate")) {
        const std::string mask = XmlAttr(xml, "mask");
        const float framerate = static_cast<float>(std::strtod(XmlAttr(xml, "framerate").c_str(), nullptr));
        AddPart(mask, mask, framerate, 0, -1);
        // Further parts that commands may switch to ("PlayPart"); the first one plays.
        for (XmlNode* part = xml->first_node("part"); part; part = part->next_sibling("part")) {
            const std::string prefix = XmlAttr(part, "mask");
            // Adding the main mask again would append its frames to the same part a second time.
            if (prefix.empty() || prefix == mask) continue;
            AddPart(prefix, prefix, static_cast<float>(std::strtod(XmlAttr(part, "framerate").c_str(), nullptr)), 0,
                    -1);
        }
        // No target is set yet, so the update inside PlayPart draws nothing; the explicit one
        // below draws the first frame. That one must come before SetActive(false), because an
        // inactive animation ignores updates.
        PlayPart(mask, -1);
        FrameAnimation::SetGeometry(GetGeometry());
        FrameAnimation::Update(0.0f);
        SetActive(false);
    }
    // Read after the first frame was drawn, so the reversal shows from the next update on.
    if (XmlAttr(xml, "reverse") == "true") SetReverse(true);
}

CFramedAnim::~CFramedAnim() = default;

void CFramedAnim::PlayPart(const std::string& name, int loops, int startFrame) {
    current_ = &parts_[name];
    loops_ = loops;
    playing_ = true;
    active_ = true;
    if (startFrame >= 0) {
        const int n = static_cast<int>(current_->frames.size());
        const float duration = current_->duration;
        time_ = 0.0f;
        if (n > 1 && duration > 0.0f) {
            // With 5 frames over 1 second, frame 2 starts at 1 * 2 / 4 = 0.5. A number past the
            // end is taken as the last frame, which puts the time at the full duration.
            const int k = startFrame < n ? startFrame : n - 1;
            // Frame k shows from the fraction k / (n - 1) on; the time is nudged up past
            // any rounding that would leave it a hair before that.
            time_ = duration * static_cast<float>(k) / static_cast<float>(n - 1);
            while (static_cast<int>(static_cast<float>(n - 1) * (time_ / duration)) < k)
                time_ = std::nextafter(time_, std::numeric_limits<float>::infinity());
        }
    }
    FrameAnimation::Update(0.0f);
}

void CFramedAnim::SetBaseScale(float x, float y) { baseScale_ = {x, y}; }

void CFramedAnim::SetScale(const glm::vec2& scale) { CNode::SetScale(scale * baseScale_); }

// "SetActive" only lifts the pause: a part whose loops have run out stays stopped until PlayPart
// sets it playing again.
void CFramedAnim::ReceiveMessage(const Message& message) {
    CControl::ReceiveMessage(message);
    if (message.command == "PlayPart")
        PlayPart(message.message, -1);
    else if (message.command == "SetActive")
        SetActive(true);
    else if (message.command == "SetInactive")
        SetActive(false);
}

}  // namespace Core
