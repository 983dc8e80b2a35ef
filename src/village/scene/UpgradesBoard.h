#pragma once
// The upgrade places of the village scene. The scene layer (VillageScene.h) makes a new
// CUpgradesBoard at every scene load with one UpgradesControlStrategy, which finds the scene
// nodes of every upgrade and groups them under one controller per upgrade name:
//
// - a node belongs to an upgrade when its second "_" piece (else its whole name) begins with
//   an upgrade's name, or the whole name begins with "place_" + an upgrade's name;
// - its upgrade name is the second piece of a "Default_"/"Upgrade_" name, else the first,
//   cut at the first "#" (Upgrade_Well#1 and Upgrade_Well#2 both belong to Well);
// - "Upgrade_" nodes are the looks of the bought upgrade, "Default_" nodes what stands
//   there before (ruins, bare plots).
//
// Commands (code, value, text): 1 preview (looks shown pulsing, each with a "Particle" effect
// made of its own outline), 2 end the preview, 3 buy (profile, chip looks for numbers 20..24,
// the effects fade out 5.5 s later on the village action runner), 5 every upgrade from the
// profile, 6 free the scene textures wider than the value, 7 load them again. A controller
// without an "Upgrade_" look (so without a record) is left alone by 1..3 and 5.
//
// A look with a mesh file "art/village/animations/" + node name + ".bin" sways back and forth
// in legs of random length; a look with an effect of its own name carries it.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "core/Action.h"
#include "core/MeshAnimation.h"

struct UpgradeRecord;
namespace Core {
class CNode;
}

// The upgrade of that exact name (first in database order); null when none.
const UpgradeRecord* FindUpgradeRecord(const std::string& name);

// The extra record of a board command (two numbers nobody reads yet).
struct UpgradeCommandExtra {
    int first = 0;
    int second = 0;
};

class CUpgradesBoard;

class UCBoardStrategy {
public:
    virtual ~UCBoardStrategy() = default;
    virtual void Update(CUpgradesBoard& board, const float& dt) = 0;
    virtual bool Init(CUpgradesBoard& board) = 0;
    virtual void Command(int code, int value, float amount, std::string text, const UpgradeCommandExtra* extra) = 0;
};

class CUpgradesBoard {
public:
    void AddStrategy(const std::shared_ptr<UCBoardStrategy>& strategy) { strategies_.push_back(strategy); }
    void Init();
    void Command(int code, int value, float amount, const std::string& text, const UpgradeCommandExtra* extra);
    void Update(float dt);

    CActionWorker& GetWorker() { return worker_; }
    const std::vector<std::shared_ptr<UCBoardStrategy>>& GetStrategies() const { return strategies_; }

private:
    CActionWorker worker_;
    std::vector<std::shared_ptr<UCBoardStrategy>> strategies_;
};

class CUpgradeObject {
public:
    explicit CUpgradeObject(const std::shared_ptr<Core::CNode>& node);

    void Update(float dt);
    void SetPulse(bool on);
    const UpgradeRecord* GetRecord() const { return FindUpgradeRecord(upgradeName_); }

    // "Default_X#n" / "Upgrade_X#n" -> X; any other name -> its first piece up to "#".
    static std::string UpgradeNameOf(const std::string& nodeName);

    const std::shared_ptr<Core::CNode>& GetNode() const { return node_; }
    const std::string& GetUpgradeName() const { return upgradeName_; }
    float GetTime() const { return time_; }
    float GetLegLength() const { return legLength_; }
    bool IsAnimated() const { return animated_; }
    bool IsBackward() const { return backward_; }
    bool IsPulsing() const { return pulsing_; }
    float GetGlow() const { return glow_; }

    static constexpr float kGlowTop = 1.5f;
    static constexpr float kGlowBottom = 0.8f;

private:
    float NewLegLength();

    std::shared_ptr<Core::CNode> node_;
    std::string upgradeName_;
    float time_ = 0.0f;
    float legLength_ = 5.0f;
    Core::MeshAnimation mesh_;
    bool animated_ = false;
    bool backward_ = false;
    bool uvRotated_ = false;
    float width_ = 0.0f;
    float height_ = 0.0f;
    glm::vec2 uvMin_{0.0f, 0.0f};
    glm::vec2 uvMax_{1.0f, 1.0f};
    float glow_ = 0.0f;
    float glowTop_ = kGlowTop;
    bool pulsing_ = false;
    int glowDirection_ = 1;
};

class CUpgradeObjectControll {
public:
    void SetState(int state);
    void ShowPreview();
    void HidePreview();
    void Buy();
    // The record of the first upgrade look; null without one.
    const UpgradeRecord* GetRecord() const;

    int GetState() const { return state_; }
    CActionWorker& GetWorker() { return worker_; }
    std::vector<std::shared_ptr<CUpgradeObject>>& UpgradeLooks() { return upgradeLooks_; }
    std::vector<std::shared_ptr<CUpgradeObject>>& DefaultLooks() { return defaultLooks_; }

    static constexpr float kEffectLinger = 5.5f;
    static constexpr int kOutlineThreshold = 60;

private:
    CActionWorker worker_;
    std::vector<std::shared_ptr<CUpgradeObject>> upgradeLooks_;
    std::vector<std::shared_ptr<CUpgradeObject>> defaultLooks_;
    int state_ = -1;
};

class UpgradesControlStrategy : public UCBoardStrategy {
public:
    void Update(CUpgradesBoard& board, const float& dt) override;
    bool Init(CUpgradesBoard& board) override;
    void Command(int code, int value, float amount, std::string text, const UpgradeCommandExtra* extra) override;

    static bool IsUpgradeNode(const std::string& nodeName);
    void RefreshAll();
    void FreeSceneTextures(int widthLimit);
    void RefreshSceneTextures();

    const std::vector<std::shared_ptr<CUpgradeObject>>& GetObjects() const { return objects_; }
    std::shared_ptr<CUpgradeObjectControll> FindController(const std::string& name) const;
    const std::unordered_map<std::string, std::shared_ptr<CUpgradeObjectControll>>& GetControllers() const {
        return controllers_;
    }

private:
    std::vector<std::shared_ptr<CUpgradeObject>> objects_;
    std::unordered_map<std::string, std::shared_ptr<CUpgradeObjectControll>> controllers_;
};

std::shared_ptr<UpgradesControlStrategy> MakeUpgradesControlStrategy();
std::shared_ptr<CUpgradeObjectControll> MakeUpgradeObjectControll();
std::shared_ptr<CUpgradeObject> MakeUpgradeObject(const std::shared_ptr<Core::CNode>& node);

// The profile's state of an upgrade record (its entry of the upgrade table; -1 when absent).
int UpgradeState(const UpgradeRecord& record);
