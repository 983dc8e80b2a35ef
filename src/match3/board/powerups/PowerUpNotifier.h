#pragma once
// CPowerUpNotifier ("PowerUpNotifier" of "match3_ui", layer type "PowerUpNotifier"): one icon
// per running timed power-up, stacked downward in the order they started. An icon is the
// object template "PowerUpTimer" with the power-up's picture in its child "Icon" and the
// count-down, which the power-up writes, in its child "Timer". Icons slide in from 100 px to
// the right while they fade in (0.2 s) and leave the same way, the icons below moving up
// into the gap. Every appearance and leaving is queued behind the others with a 0.21 s wait,
// so power-ups starting or ending together animate in turn.
//
// Callers: CPowerUpsBase::StartTimer (AddIcon), CPowerUpsBase::Finish (RemoveIcon), the
// board's teardown (Clear).

#include <memory>
#include <string>

#include "core/Action.h"
#include "match3/panels/MatchPanels.h"
#include "ui/Control.h"

class CPowerUpNotifier : public Core::CControl, public IPowerUpNotifier {
public:
    CPowerUpNotifier(const std::string& name, Core::XmlNode* xml);
    ~CPowerUpNotifier() override;

    // The controls, then the queued and running steps.
    void Update(float dt) override;

    // A new icon for the power-up of that type, returned at once (its "Timer" may be written
    // before it shows) and shown when its turn comes. Empty, with nothing queued, when the
    // type has no power-up record or the template "PowerUpTimer" is missing.
    std::shared_ptr<Core::CNode> AddIcon(int powerUpType) override;
    // Queues the icon's leaving (after its showing, when that is still queued).
    void RemoveIcon(const std::shared_ptr<Core::CNode>& icon) override;
    // Drops every queued step and every icon at once.
    void Clear() override;

    // The queued steps.
    // Attaches the icon below the others (y = the sum of their heights) and slides it in.
    void ShowIcon(const std::shared_ptr<Core::CNode>& icon);
    // Slides the icon out and the icons below it up by its height; detached at the end.
    void HideIcon(const std::shared_ptr<Core::CNode>& icon);
    void DetachIcon(const std::shared_ptr<Core::CNode>& icon);

    CActionWorker& GetWorker() { return m_Worker; }

private:
    CActionWorker m_Worker;
};
