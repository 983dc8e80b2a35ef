#pragma once
// CUpgradePopup ("UpgradePopup"): the tooltip of one upgrade button in the village's upgrades
// strip. Its content node ("tip" of Core::CToolTip) holds the texts "LabelName",
// "LabelDescription", "BonusName", "BonusDesc" and, per resource kind (the game database's
// first three), "<kind>Label" (the cost) and "<kind>Icon". SetUpgrade adds the upgrade's icon
// (right edge at x = -100, or -56 for icons 130 wide or more; bottom at y = -298) and the
// bonus icon at half size centred on (39, -202), and hides the texts and icons of zero costs.
// Every placement recolours the costs ("^^eF0000" while the player cannot pay, "^^FFFFFF"
// while they can), puts the tooltip at y = 985 and keeps it 250 units clear of the upgrade's
// place (PlaceExtent) on the side the pointer is on; the right side only while the place ends
// below x = 1900. SetPurchased swaps the costs for the template "UpgradePurchased" for good.

#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "app/Constants.h"
#include "ui/ToolTip.h"

namespace Core {
class CNode;
}

class CUpgradePopup : public Core::CToolTip {
public:
    CUpgradePopup(const std::string& name, Core::XmlNode* xml);
    ~CUpgradePopup() override;

    void Update(float dt) override;
    void SetToolTipPos(const glm::vec2& position, bool silent) override;

    void SetUpgrade(const std::string& name);
    void SetPurchased();
    // Nothing once purchased or without a record; zero-cost labels get white text but stay hidden.
    void UpdateCostLabels();
    // Where SetToolTipPos puts a pointer at x (y is always 985).
    float PlacedX(float x) const;

    const std::string& GetUpgradeName() const { return upgradeName_; }
    bool IsPurchased() const { return purchased_; }

    static constexpr float kTipY = 985.0f;
    static constexpr float kPlaceClearance = 250.0f;
    static constexpr float kRightLimit = 1900.0f;

private:
    std::string upgradeName_;
    bool purchased_ = false;
};

inline constexpr const char* kUpgradeIconsAtlas = kUpgradeIconsAtlasPath;
inline constexpr const char* kBonusIconsAtlas = kBonusIconsAtlasPath;

// A new node showing the part `part` + ".png" of the atlas, its quad from its origin. With a
// max height above 1 it is scaled so that its longer side fills 0.9 of the box; otherwise it
// keeps its atlas size. A missing atlas or part leaves the node without a picture.
std::shared_ptr<Core::CNode> MakeAtlasIcon(const std::string& part, float maxWidth, float maxHeight,
                                           const std::string& atlasPath);
// The size of a node's world bounds ((0, 0) without a picture); measured before it is placed.
glm::vec2 AtlasIconSize(Core::CNode& icon);
// "BonusUpgradeJump" -> "Jump"; with a level above 0 the icon name gets "-" + level.
std::wstring BonusKey(const std::string& bonusId);
std::string BonusIconName(const std::string& bonusId, int bonusLevel);
