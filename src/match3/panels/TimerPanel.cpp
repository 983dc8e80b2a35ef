/*
 * Counts a level's elapsed time up to its limit and shows the share left as a bar with a glow that
 * follows the filler. Start takes the limit from the game field, so the level time must be stored
 * there first. Update then advances the clock, reports the run-out to the board and handles the
 * two sounds before Refresh redraws the bar and triggers the tutorials tied to the share left.
 * Actions that change the elapsed time hold the normal counting while they run.
 */
#include "match3/panels/TimerPanel.h"

#include <set>
#include <string>

#include "app/Constants.h"
#include "app/Setting.h"
#include "app/UserSetting.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/Log.h"
#include "match3/board/BoardValueType.h"
#include "match3/board/GameField.h"
#include "match3/board/Match3Lookups.h"
#include "match3/board/MatchBoard.h"
#include "match3/panels/PowerUpPanel.h"
#include "media/Emitter.h"
#include "media/GameSound.h"
#include "media/SoundNames.h"
#include "ui/Image.h"
#include "ui/ProgressBar.h"

namespace {

constexpr const char* kRunningOut = Sounds::kTimerRunningOut;
constexpr const char* kRunOut = Sounds::kTimerRunOut;
constexpr const char* kHalfTimeTutorial = "Tutorial_7";
constexpr const char* kConfirmTutorial = "Tutorial_31";

void TimerPanelReportMissing(const std::string& what) {
    // Remembers what was reported, as Update and Refresh can meet the same gap in frame after
    // frame; each name is logged once for all timer panels.
    static std::set<std::string> reported;
    if (reported.insert(what).second) Core::LogFault("Timer panel: missing %s\n", what.c_str());
}

}  // namespace

CTimerPanel::CTimerPanel(const std::string& name, Core::XmlNode* xml) : Core::CControl(name, xml) {}

CTimerPanel::~CTimerPanel() = default;

std::shared_ptr<Core::CProgressBar> CTimerPanel::Bar() { return GetChildAs<Core::CProgressBar>("TimerProgress"); }

void CTimerPanel::InitFromXml(const std::shared_ptr<CTimerPanel>& self, Core::XmlNode* xml) {
    Core::LoadControlObjects(self, xml);
    auto bar = Bar();
    // Matches the share from 0 to 1 that Refresh writes.
    if (bar)
        bar->SetRange(0.0f, 1.0f);
    else
        TimerPanelReportMissing("TimerProgress");
    if (!GetChildAs<Core::CImageFromXml>("Shadow")) TimerPanelReportMissing("Shadow");
    m_Glow = CEmitter::Create("TimePotionGlow");
    attach_node(m_Glow);
    if (auto filler = bar ? bar->GetChild("filler") : nullptr)
        m_Glow->SetPivot(glm::vec2(-filler->GetBounds().Width() / 2.0f, 0.0f));
    Refresh();
    PlaceGlow();
}

void CTimerPanel::PlaceGlow() {
    auto bar = Bar();
    auto filler = bar ? bar->GetChild("filler") : nullptr;
    if (m_Glow && filler) m_Glow->SetPosition(filler->GetPosition());
}

void CTimerPanel::Start(float /*unused*/) {
    UserSetting& user = g_Setting().User();
    m_Started = true;
    m_Elapsed = 0.0f;
    SetEnable(!user.GetRelaxedMode());
    m_Limit = Match::GetGameField().levelTime;
    m_HalfTimeTutorialDone = g_Setting().IsTutorialShowed(kHalfTimeTutorial);
    // On levels other than kConfirmLevel the tutorial counts as done from the start, so Refresh
    // skips it there.
    m_ConfirmTutorialDone = g_Setting().IsTutorialShowed(kConfirmTutorial) || user.GetCurrentLevel() != kConfirmLevel;
}

void CTimerPanel::RestoreLastMinute() {
    const float end = m_Limit - kRestoreLeft;
    AddAction(MakeSetValueInterpolateAction(&m_Elapsed, &end, kRestoreTime));
}

void CTimerPanel::SetEffectPaused(bool paused) {
    if (m_Glow) m_Glow->SetPaused(paused);
}

// Changes the clock alone; the bar follows with the next Update that counts.
void CTimerPanel::SetAlmostExpired() { m_Elapsed = m_Limit - kAlmostExpiredLeft; }

void CTimerPanel::Update(float dt) {
    Core::CControl::Update(dt);
    // Runs before the test below, so an action can still lower the elapsed time of a clock that
    // has stopped at its limit.
    UpdateActions(dt);
    // Counting needs a started timer outside relaxed mode; a panel that was only shown or
    // enabled stays still.
    if (!m_Started || !GetEnable() || g_Setting().User().GetRelaxedMode() || !(m_Limit > m_Elapsed)) return;
    // While an action is changing m_Elapsed, frame time is not added on top of it.
    if (!HasActions()) m_Elapsed += dt;
    if (m_Elapsed >= m_Limit) {
        if (auto board = GetMatchBoard())
            board->SetBoardValue(Match::BVT_TimerRunOut, 0, 0.0f, {0, 0});
        else
            TimerPanelReportMissing("match board");
        // Pinned to the limit, so the test at the top ends later calls and the run-out is reported
        // once. With a limit of 60, 59.99 + 0.02 gives 60.01, is set back to 60 and shows an empty
        // bar.
        m_Elapsed = m_Limit;
        g_GameSound().PlaySound(kRunOut, false);
        g_GameSound().StopSound(kRunningOut, 0.0f);
    } else if (m_Elapsed > m_Limit - kRunningOutSeconds && !g_GameSound().IsSoundPlaying(kRunningOut)) {
        g_GameSound().PlaySound(kRunningOut, true);
    }
    Refresh();
    // Comes after Refresh, so the glow goes by the filler as the new bar value leaves it.
    PlaceGlow();
}

void CTimerPanel::Refresh() {
    // 45 s elapsed of 90 show 0.5. A limit of 0 shows an empty bar instead of dividing by zero.
    const float shown = m_Limit > 0.0f ? 1.0f - m_Elapsed / m_Limit : 0.0f;
    if (auto bar = Bar()) bar->SetValue(shown);
    if (!m_ConfirmTutorialDone && shown <= kTutorialShare) {
        // Set before the window is tried, so a missing confirm layer is not tried again until the
        // next Start.
        m_ConfirmTutorialDone = true;
        if (!g_Setting().IsTutorialShowed(kConfirmTutorial)) {
            auto confirm = Core::GetLayer(kConfirmLayerName);
            if (!confirm) {
                TimerPanelReportMissing(kConfirmLayerName);
            } else {
                // The window gets its caption and buttons before the transition below brings it
                // up.
                for (const auto& [command, text] :
                     {std::pair{"SetParentGroup", "match3"}, std::pair{"SetParentLayer", kMatch3LayerName},
                      std::pair{"SetResultCommand", "none"}, std::pair{"SetCaptionById", "Tutorials.Tutorial_31"},
                      std::pair{"ShowDontShowAgain", "false"}, std::pair{"SetSingleButton", "true"}})
                    confirm->PostMessage(Message(command, text));
                make_transition_rubber("match3", "confirm_group", false, kConfirmTransition, true);
                g_Setting().SetTutorialShowed(kConfirmTutorial);
            }
            // Leaves the half-time tutorial to a later Refresh, so the two are not requested in
            // the same call.
            return;
        }
    }
    if (!m_HalfTimeTutorialDone && shown <= kTutorialShare) {
        if (auto tutorials = Core::GetLayer(kTutorialsLayerName))
            tutorials->PostMessage(Message(kShowTutorialMsg, kHalfTimeTutorial));
        else
            TimerPanelReportMissing(kTutorialsLayerName);
        // Read back from the settings instead of simply set: until they record the tutorial as
        // shown, later calls post the request again.
        m_HalfTimeTutorialDone = g_Setting().IsTutorialShowed(kHalfTimeTutorial);
    }
}

bool CTimerPanel::MouseMove(const glm::ivec2& position) {
    Core::CControl::MouseMove(position);
    if (!GetEnable()) return false;
    auto shadow = GetChildAs<Core::CImageFromXml>("Shadow");
    // Hovering is decided by the "Shadow" picture alone; without it the panel takes no hover.
    return shadow && shadow->HitTest(position.x, position.y);
}
