#pragma once
// A dialog portrait: the picture of one speaker, a node named after the speaker key that
// holds one image per pose (surface "DLG_<key>_<pose>"), of which one is shown at a time.
// The dialog viewer places it in a speaker slot, mirrors it on the left side and fades it.

#include <memory>
#include <string>
#include <vector>

#include "core/MinigameComponent.h"

class CCharacter : public CMinigameComponent {
public:
    CCharacter();
    ~CCharacter() override;

    // Names the portrait after the key and adds the pose "Main", fully opaque.
    void Init(const std::string& speakerKey);
    // A new transparent pose from the surface "DLG_<node name>_<pose>", its point (255, 670)
    // on the portrait's origin, attached as a child named after the pose.
    void AddPose(const std::string& pose);
    // The first pose of that name; empty when none has it.
    std::shared_ptr<CMinigameComponent> FindPose(const std::string& pose) const;
    std::shared_ptr<CMinigameComponent> FindPose(const std::wstring& pose) const;
    // The first pose that is not wholly transparent; the first pose when all are (a portrait
    // made through Init always has one).
    std::shared_ptr<CMinigameComponent> GetVisiblePose() const;
    // Negates every pose's horizontal scale: twice gives the former orientation back.
    void Mirror();

    const std::vector<std::shared_ptr<CMinigameComponent>>& GetPoses() const { return poses_; }

private:
    std::vector<std::shared_ptr<CMinigameComponent>> poses_;
};

// The pivot of every pose picture, in picture pixels from its top-left corner.
inline constexpr int kPortraitPivotX = 255;
inline constexpr int kPortraitPivotY = 670;
