#pragma once
// CLightCaveCore: the light-cave puzzle. A beam leaves a fixed start point and is reflected
// by one-sided mirrors standing at 45 degrees; a click on a mirror turns it a quarter turn and
// the beam is traced again at once (LightBeam.h holds the rule). When the beam's free leg
// passes through the end crystal, the crystal lights up, the cave brightens and the puzzle
// is won. There is no losing.
//
// The minigame host creates it for "MGT_LightCave" in play (type 4), then SetGameMode and
// Init; it steps it through Update, draws it through Draw and passes the pointer to the vec2
// MouseDown, MouseUp and MouseMove (layout points; the pieces hit-test them through their
// world matrices). Pieces stand in the core's own space, the 1366 x 768 play area.

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "minigames/MinigameCore.h"
#include "minigames/lightcave/LightBeam.h"
#include "minigames/lightcave/LightCaveData.h"
#include "minigames/lightcave/LightPuzzleMirror.h"

class CEmitter;
namespace Core {
class CNode;
}

class CLightCaveCore : public CMiniGameCore {
public:
    // The mirrors' random turns are drawn again when they would solve the level as it opens,
    // or within kNearClicks clicks of that, at most this many times; then, when they still
    // light it, up to this many times more.
    static constexpr int kRedraws = 16;
    static constexpr int kNearClicks = 3;
    // Levels of more mirrors than this are only kept from opening lit: the turns within a few
    // clicks of a deal grow with the cube of the mirrors.
    static constexpr size_t kNearClicksMirrors = 24;

    explicit CLightCaveCore(int level);
    ~CLightCaveCore() override;

    // Reads the level, builds background, start symbol (hidden), end crystal, shade,
    // sunlight and the mirrors at random quarter turns, traces the beam (a level that is lit
    // whatever the turns is won here) and clears the finished flag.
    void Init() override;
    // Turns the mirror under the point (logically at once, on screen over 0.2 s), with its
    // sound, and traces again. Also after the win. Never consumes the press.
    bool MouseDown(const glm::vec2& point) override;
    bool MouseUp(const glm::vec2& point) override;
    // Moves the highlight; true only while the pointer stays on the highlighted mirror.
    bool MouseMove(const glm::vec2& point) override;
    // Background, start symbol, crystal, mirrors (with highlights), beam, sparkles, shade,
    // sunlight (with the lens flare).
    void Draw() override;

    int GetType() const;
    // The win: the sound, the sunlight fading in and the shade fading to 0.1 over 1 s on the
    // core's runner (so the host's caption waits for them), the lens flare, finished and
    // state Won set directly (no Win, no OnWin).
    void LightUpCrystal();

    // The first mirror in list order whose hit test takes the point (truncated to ints).
    LightPuzzleMirrorPtr MirrorAt(float x, float y) const;
    // Rebuilds the beam from nothing: sunlight hidden, old pieces removed, then the rule.
    void TraceRay();

    // ---- shared with the editor: the cave's pieces, made alike ----
    // The backdrop, taking the pointer.
    static std::shared_ptr<CMinigameComponent> MakeBackdrop();
    // The sun symbol of the start and of the crystal, named, at the point.
    static std::shared_ptr<CMinigameComponent> MakeSymbol(const std::string& name, const glm::vec2& position);
    // The sunlight over the crystal, turned with it, hidden (opacity 0).
    static std::shared_ptr<CMinigameComponent> MakeSunLight(const glm::vec2& crystal, float degrees);
    // The trace's pieces in place of the old ones: the old sparkles and pieces leave the
    // parent, then a beam piece per leg and a sparkle per meeting, in the trace's order.
    static void ShowTrace(const LightBeamTrace& trace, Core::CNode& parent,
                          std::vector<std::shared_ptr<CMinigameComponent>>& segments,
                          std::vector<std::shared_ptr<CMinigameComponent>>& blinks);

    // ---- inspection ----
    const std::vector<LightPuzzleMirrorPtr>& GetMirrors() const { return m_mirrors; }
    const std::vector<std::shared_ptr<CMinigameComponent>>& GetRaySegments() const { return m_raySegments; }
    const std::vector<std::shared_ptr<CMinigameComponent>>& GetBlinks() const { return m_blinks; }
    const std::shared_ptr<CMinigameComponent>& GetStartSymbol() const { return m_startAnim; }
    const std::shared_ptr<CMinigameComponent>& GetCrystal() const { return m_endAnim; }
    const std::shared_ptr<CMinigameComponent>& GetSunLight() const { return m_sunLight; }
    const std::shared_ptr<CMinigameComponent>& GetShade() const { return m_shade; }
    const std::shared_ptr<CEmitter>& GetLensFlare() const { return m_lensFlare; }
    const LightCaveDataPtr& GetLevelData() const { return m_levelData; }
    const LightPuzzleMirrorPtr& GetHoveredMirror() const { return m_hoveredMirror; }
    const LightBeamTrace& GetTrace() const { return m_trace; }
    // How many times the turns were drawn again in Init.
    int GetRedrawCount() const { return m_redraws; }

protected:
    // Plays a sound once; tests listen here.
    virtual void PlayEffect(const std::string& name);

private:
    void CreateMirrors();

    std::vector<std::shared_ptr<CMinigameComponent>> m_raySegments;
    std::vector<std::shared_ptr<CMinigameComponent>> m_blinks;
    std::vector<LightPuzzleMirrorPtr> m_mirrors;
    std::shared_ptr<CMinigameComponent> m_startAnim;
    std::shared_ptr<CMinigameComponent> m_endAnim;
    std::shared_ptr<CMinigameComponent> m_sunLight;
    std::shared_ptr<CMinigameComponent> m_shade;
    std::shared_ptr<CEmitter> m_lensFlare;
    glm::vec2 m_startDirection{0.0f, 0.0f};
    float m_endDirection = 0.0f;
    LightCaveDataPtr m_levelData;
    LightPuzzleMirrorPtr m_hoveredMirror;
    LightBeamTrace m_trace;
    std::vector<LightMirrorShape> m_shapes;
    int m_redraws = 0;
};
