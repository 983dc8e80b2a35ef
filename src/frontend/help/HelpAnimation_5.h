#pragma once
// CHelpAnimation_5 (layer XML type "HelpAnimation_5"): the sequence demonstration. Five slots
// of the template "SequenceSlot", each showing a chip, light up one by one (their "BackGlow"
// fades in); when the fifth is lit a further led (template "SequenceSlotLed", its "On" child)
// turns on, the slots fly off upwards from the last to the first and come back, first to
// last, with a second set of chips. Cycle: 8.5 s, then the cover's restart (HelpAnimation.h).
//
// Built at set-up: slot i at (i x 0.95 x its width, 0), led i ("Led-" + i) at
// (i x 1.27 x its width, 20); each slot gets two chips of the board's chip atlas, "A" (shown
// first) and "B" (shown after the refill), of kinds 1 to 5 drawn once from the game's
// generator, so every cycle shows the same chips. The layer file gives no child.
//
// Each called step is bound to its own slot and index; the slots' opacity is left to the
// fly-off and the return, Play does not touch it.

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "core/Action.h"
#include "ui/Control.h"

class CHelpAnimation_5 : public Core::CControl {
public:
    static constexpr float kCycle = 8.5f;
    static constexpr int kSlotCount = 5;
    static constexpr float kSlotSpacing = 0.95f;
    static constexpr float kLedSpacing = 1.27f;
    static constexpr float kLedTop = 20.0f;
    static constexpr float kFlyHeight = 78.0f;

    CHelpAnimation_5(const std::string& name, Core::XmlNode* xml);
    ~CHelpAnimation_5() override;

    void InitFromXml(const std::shared_ptr<CHelpAnimation_5>& self, Core::XmlNode* xml);
    void Update(float dt) override;

    virtual void SetUp();
    virtual void Play();
    void CreateCover();
    void Restart();
    void LightSlot(int index);
    void CompleteSequence();
    void HideSlot(const std::shared_ptr<Core::CNode>& slot, int index);
    void RefillSlots();
    void ShowSlot(const std::shared_ptr<Core::CNode>& slot, int index);

    bool IsReady() const { return m_Ready; }
    const std::shared_ptr<Core::CNode>& GetCover() const { return m_Cover; }
    const std::vector<std::shared_ptr<Core::CNode>>& GetSlots() const { return m_Slots; }
    const std::vector<std::shared_ptr<Core::CNode>>& GetLeds() const { return m_Leds; }
    const std::vector<glm::vec2>& GetStartPositions() const { return m_StartPositions; }

private:
    // A chip of the board's atlas in a slot, at (5, 2), scale 0.7.
    void AddChip(const std::shared_ptr<Core::CNode>& slot, const std::string& name, float opacity);

    std::vector<std::shared_ptr<Core::CNode>> m_Slots;
    std::vector<glm::vec2> m_StartPositions;
    std::vector<std::shared_ptr<Core::CNode>> m_Leds;
    std::shared_ptr<Core::CNode> m_Cover;
    bool m_Ready = false;
    CActionWorker m_Worker;
};
