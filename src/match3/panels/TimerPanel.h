#pragma once
// The level timer (control "TimerPanel" of "match3_ui", layer type "TimerPanel"): the bar
// "TimerProgress" (range 0..1, showing 1 - elapsed / limit) empties as the level's time runs;
// the glow "TimePotionGlow" rides the end of its "filler". The control's enabled flag is the
// running flag; the count runs only after Start, outside relaxed mode.
//
// In the last 90 seconds "timer_running_out" loops; at the limit the board hears
// BVT_TimerRunOut (34) once, "timer_run_out" plays and the ticking stops. A restore winds the
// time back to one minute before the limit over one second, during which time stands still.
// At half time, on level 2, the "Tutorial_31" confirm dialog opens once; "Tutorial_7" is asked
// of "tutorials_layer" until it is recorded as shown. "Shadow" takes hovering while running.
//
// Missing children, layers or board are skipped (each reported once).

#include <memory>

#include "core/Action.h"
#include "match3/panels/MatchPanels.h"
#include "ui/Control.h"

class CEmitter;
namespace Core {
class CProgressBar;
}

class CTimerPanel : public Core::CControl, public CActionWorker, public ITimerPanel {
public:
    static constexpr float kRunningOutSeconds = 90.0f;
    static constexpr float kTutorialShare = 0.5f;
    static constexpr float kRestoreLeft = 60.0f;
    static constexpr float kRestoreTime = 1.0f;
    static constexpr float kAlmostExpiredLeft = 1.0f;
    static constexpr int kConfirmLevel = 2;
    static constexpr float kConfirmTransition = 0.3f;

    CTimerPanel(const std::string& name, Core::XmlNode* xml);
    ~CTimerPanel() override;

    // The "Objects" children, the bar's range, the glow at the filler's end, one refresh.
    void InitFromXml(const std::shared_ptr<CTimerPanel>& self, Core::XmlNode* xml);

    // elapsed 0, limit from the level map's "Timer", running unless relaxed; the tutorial
    // flags from the profile. The argument is not read.
    void Start(float unused) override;
    void RestoreLastMinute() override;
    void SetEffectPaused(bool paused) override;
    void SetAlmostExpired() override;

    void Update(float dt) override;
    bool MouseMove(const glm::ivec2& position) override;
    void MouseWheel(float dx, float dy) override {}

    // The bar's value and the half-time tutorials.
    void Refresh();

    float GetElapsed() const { return m_Elapsed; }
    float GetLimit() const { return m_Limit; }
    bool IsStarted() const { return m_Started; }
    const std::shared_ptr<CEmitter>& GetGlow() const { return m_Glow; }

private:
    std::shared_ptr<Core::CProgressBar> Bar();
    void PlaceGlow();

    float m_Elapsed = 0.0f;
    float m_Limit = 10.0f;
    std::shared_ptr<CEmitter> m_Glow;
    bool m_HalfTimeTutorialDone = true;
    bool m_ConfirmTutorialDone = true;
    bool m_Started = false;
};
