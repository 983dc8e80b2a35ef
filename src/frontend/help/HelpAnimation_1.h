#pragma once
// CHelpAnimation_1 (layer XML type "HelpAnimation_1"): the swap demonstration of the help's
// first page. On a small board picture the hand cursor drags "pipe1_1" up onto "pipe0_1"; the
// two pieces swap, the row "pipe0_0", "pipe1_1", "pipe0_2" fades, and "pipeNewA" .. "pipeNewC"
// grow in through their top edge where the layer file placed them. Cycle: 4 s, then the
// cover's restart (HelpAnimation.h). The pieces stand on a grid of 78 units.

#include <memory>
#include <string>

#include "core/Action.h"
#include "ui/Control.h"

class CHelpAnimation_1 : public Core::CControl {
public:
    static constexpr float kCycle = 4.0f;

    CHelpAnimation_1(const std::string& name, Core::XmlNode* xml);
    ~CHelpAnimation_1() override;

    void InitFromXml(const std::shared_ptr<CHelpAnimation_1>& self, Core::XmlNode* xml);
    void Update(float dt) override;

    virtual void SetUp();
    virtual void Play();
    void CreateCover();
    void Restart();

    // False when the layer file lacked a child: then nothing moves.
    bool IsReady() const { return m_Ready; }
    const std::shared_ptr<Core::CNode>& GetCover() const { return m_Cover; }

private:
    std::shared_ptr<Core::CNode> m_Pipe0_0;
    std::shared_ptr<Core::CNode> m_Pipe0_1;
    std::shared_ptr<Core::CNode> m_Pipe0_2;
    std::shared_ptr<Core::CNode> m_Pipe1_1;
    std::shared_ptr<Core::CNode> m_New[3];
    std::shared_ptr<Core::CNode> m_Cursor;
    std::shared_ptr<Core::CNode> m_Cover;
    bool m_Ready = false;
    CActionWorker m_Worker;
};
