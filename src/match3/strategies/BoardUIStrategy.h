#pragma once
// Match::CBoardUIStrategy: the level's interface on the board, ninth in the strategy list and
// made anew with every level. It stages the start of a level and answers a few board events.
//
// Start: Init hides the board (alpha 0), the background and the interface ("HideUI" to
// "match3_ui"). On the second Update the entry animation runs: state GBS_LevelIntro (input
// paused), the view's chips drop in again from 0.9 s ("swipe"), the background fills the
// layout and shrinks back into place, the board fades in from 0.75 s, and at 1.3 s the level
// starts: above level 2 with the profile's option, the "ModeSelector" layer offers a resource
// reward and the intro waits for its BVT_StartLevelIntroAnim; otherwise the intro follows at
// once. The intro: the "StartLevelText" caption ("Level N" and the bonus goal) slides in, the
// music starts 0.5 s later (from then a press on the board skips), and 4.5 s after it began
// the caption slides out; the board goes to GBS_Normal, or on level 5 the "GlowCursorTutorial"
// layer takes over (it sets GBS_Normal when the player clicks).
//
// Play: a swap's first match passes its primary and secondary chip types to the sequences
// panel; BVT_UnlockPowerUp unlocks (-1 -> -2) or fills (-> 1000) a power-up's charge;
// BVT_NoMoreMoves drops the "NoMoreMove" caption and 2 s later deals new gems.
//
// Every timed step runs on its own action worker, stepped at the start of its Update, so the
// steps stop with the board's strategies and die with the level. Layers, templates and panels
// that are absent are skipped.

#include <memory>
#include <string>

#include "core/Action.h"
#include "match3/board/BoardStrategy.h"

namespace Core {
class CControl;
}

namespace Match {

class CBoardUIStrategy : public IBoardStrategy, public CActionWorker {
public:
    static constexpr float kEntryChipsAt = 0.9f;
    static constexpr float kEntryBoardAt = 0.75f;
    static constexpr float kEntryStartAt = 1.3f;
    static constexpr float kIntroSlide = 0.5f;
    static constexpr float kIntroShown = 4.5f;

    void OnMatch(CMatchBoard& board, int kind, glm::ivec2 pos, const CellList& cells) override;
    void Update(CMatchBoard& board, const float& dt) override;
    // On the window: the intro's caption, opaque and fading, and a gem's ribbon to its counter.
    void DrawStatesAhead(CMatchBoard& board, bool inPicture) override;
    void Init(CMatchBoard& board, const std::shared_ptr<TiledMap>& map) override;
    void OnBoardValue(CMatchBoard& board, int type, int id, float value, const glm::ivec2& pos) override;

    void FadeInBoard(CMatchBoard& board);
    void StartLevel(CMatchBoard& board);
    // Only the first call of a level shows the intro; a later one would orphan the caption.
    void ShowIntro(CMatchBoard& board);
    void StartMusic();
    void FinishIntro(CMatchBoard& board);
    void AfterIntro(CMatchBoard& board);
    void PlaySoundByName(const std::string& name);

    // ---- inspection ----
    bool IsIntroSkippable() const { return m_IntroSkippable; }
    bool IsIntroStarted() const { return m_IntroStarted; }
    const std::shared_ptr<Core::CControl>& GetStartCaption() const { return m_StartCaption; }

private:
    void StartEntryAnimation(CMatchBoard& board);
    void UnlockPowerUp(int id);
    void ShowNoMoreMoves(CMatchBoard& board);

    std::shared_ptr<Core::CControl> m_StartCaption;
    bool m_IntroSkippable = false;
    int m_UpdateCount = 0;
    bool m_IntroStarted = false;
};

std::shared_ptr<CBoardUIStrategy> MakeBoardUIStrategy();

}  // namespace Match
