#pragma once
// CHelpAnimation_2 (layer XML type "HelpAnimation_2"): the swap-and-pan demonstration. The
// hand cursor drags "pipeD" onto "pipeB"; the two swap, "pipeA", "pipeC" and "pipeD" (now in
// one line) fade, and meanwhile the whole board pans 150 units left: every piece moves and the
// board strip "back" slides its texture window by 0.24 of its width. Cycle: 5 s, then the
// cover's restart (HelpAnimation.h).
//
// Rules a careless version gets wrong: "back" is cropped to 0.76 of its width once, at set-up
// (its window then ends at the picture's right edge after the pan), and its window is put back
// to the whole picture at every Play; the four start positions are read once, at set-up, as
// the layer file placed the pieces.

#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "core/Action.h"
#include "ui/Control.h"

class CHelpAnimation_2 : public Core::CControl {
public:
    static constexpr float kCycle = 5.0f;
    static constexpr float kBackCrop = 0.76f;
    static constexpr float kPan = 150.0f;

    CHelpAnimation_2(const std::string& name, Core::XmlNode* xml);
    ~CHelpAnimation_2() override;

    void InitFromXml(const std::shared_ptr<CHelpAnimation_2>& self, Core::XmlNode* xml);
    void Update(float dt) override;

    virtual void SetUp();
    virtual void Play();
    void CreateCover();
    void Restart();

    bool IsReady() const { return m_Ready; }
    const std::shared_ptr<Core::CNode>& GetCover() const { return m_Cover; }

private:
    std::shared_ptr<Core::CNode> m_PipeA;
    std::shared_ptr<Core::CNode> m_PipeB;
    std::shared_ptr<Core::CNode> m_PipeC;
    std::shared_ptr<Core::CNode> m_PipeD;
    std::shared_ptr<Core::CNode> m_Cursor;
    std::shared_ptr<Core::CNode> m_Back;
    std::shared_ptr<Core::CNode> m_Cover;
    glm::vec2 m_A0{0.0f};
    glm::vec2 m_B0{0.0f};
    glm::vec2 m_C0{0.0f};
    glm::vec2 m_D0{0.0f};
    bool m_Ready = false;
    CActionWorker m_Worker;
};
