/*
 * Runs the mirror puzzle: it deals the mirrors' turns, turns one by a quarter per click and traces
 * the beam again after each click. A trace is computed as plain data, turned into sprites by
 * ShowTrace and, if it lights the crystal, passed on to LightUpCrystal, which sets the win. The
 * hidden start symbol and the end symbol supply the beam's start and the crystal's position, so
 * both must exist before any trace. m_shapes and m_trace are shared buffers: dealing uses them for
 * silent trials, and TraceRay refills them from the real mirrors.
 */
#include "minigames/lightcave/LightCaveCore.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "app/Globals.h"
#include "core/Geometry.h"
#include "core/Random.h"
#include "core/Tween.h"
#include "media/Emitter.h"
#include "media/GameSound.h"
#include "minigames/MinigameType.h"

namespace {

constexpr const char* kLightCaveCoreBackground = "art/minigames/LightCaveBack.jpg";
constexpr const char* kShadeImage = "art/ui/white_hole.png";
constexpr const char* kLensFlare = "LensFlareMiniGame";
constexpr float kTurnSeconds = 0.2f;
constexpr float kWinFadeSeconds = 1.0f;
// The beam picture counts as this many units long.
constexpr float kRayImageLength = 3.0f;
constexpr float kRadToDeg = 180.0f / float(M_PI);

float RandomQuarterTurn() { return float(Core::Rand() % 4) * CLightPuzzleMirror::kQuarterTurn; }

// Whether `clicks` or fewer clicks (each a quarter turn on of one mirror, from mirror `from`
// on) turn the mirrors into a lit crystal; `shapes` holds the turns tried so far.
bool LitWithinClicks(const glm::vec2& start, const glm::vec2& direction, const glm::vec2& crystal,
                     const std::vector<glm::vec2>& centres, std::vector<float>& angles,
                     std::vector<LightMirrorShape>& shapes, size_t from, int clicks, LightBeamTrace& trace) {
    // The turns as they stand are tested before any click is tried, so with clicks = 0 the call
    // only tells whether they are lit already.
    TraceLightBeam(start, direction, shapes, crystal, kPuzzleBeamRule, trace);
    if (trace.litCrystal) return true;
    // The order of clicks on different mirrors does not matter, so the recursion goes on from i +
    // 1 and meets each combination of turns once. Three mirrors and two clicks take at most 10
    // traces: 1 without a click, 3 with one, 3 with two on the same mirror and 3 with one on each
    // of a pair.
    for (size_t i = from; i < centres.size(); ++i) {
        const float dealt = angles[i];
        // Stops at three turns, because a fourth brings the mirror back to its dealt angle, which
        // is already covered.
        for (int turns = 1; turns <= clicks && turns < 4; ++turns) {
            angles[i] = dealt + float(turns) * CLightPuzzleMirror::kQuarterTurn;
            shapes[i] = CLightPuzzleMirror::ShapeAt(centres[i].x, centres[i].y, angles[i]);
            const bool lit =
                LitWithinClicks(start, direction, crystal, centres, angles, shapes, i + 1, clicks - turns, trace);
            // Put back before the result is returned, on success too: the next trial starts from
            // the dealt turns, and CreateMirrors builds the mirrors from these same angles.
            angles[i] = dealt;
            shapes[i] = CLightPuzzleMirror::ShapeAt(centres[i].x, centres[i].y, dealt);
            if (lit) return true;
        }
    }
    return false;
}

}  // namespace

CLightCaveCore::CLightCaveCore(int level) : CMiniGameCore(level) {}

CLightCaveCore::~CLightCaveCore() {
    m_hoveredMirror.reset();
    m_lensFlare.reset();
    m_raySegments.clear();
    m_blinks.clear();
    m_mirrors.clear();
    m_startAnim.reset();
    m_endAnim.reset();
    m_sunLight.reset();
    m_shade.reset();
    m_levelData.reset();
}

int CLightCaveCore::GetType() const { return MGT_LightCave; }

void CLightCaveCore::PlayEffect(const std::string& name) { g_GameSound().PlaySound(name, false); }

std::shared_ptr<CMinigameComponent> CLightCaveCore::MakeBackdrop() {
    auto backdrop = std::make_shared<CMinigameComponent>();
    backdrop->SetImage(kLightCaveCoreBackground);
    if (Core::Geometry* g = backdrop->GetGeometry()) g->set_htt(Core::HTT::Geometry);
    return backdrop;
}

std::shared_ptr<CMinigameComponent> CLightCaveCore::MakeSymbol(const std::string& name, const glm::vec2& position) {
    auto symbol = std::make_shared<CMinigameComponent>();
    symbol->SetAtlasImageWithPivot(kLightCaveAtlasPath, "LC_SunSymbol.png", ScalePointI(88, 88), Core::HTT::Texture);
    symbol->SetName(name);
    symbol->SetPosition(position);
    return symbol;
}

std::shared_ptr<CMinigameComponent> CLightCaveCore::MakeSunLight(const glm::vec2& crystal, float degrees) {
    auto sunLight = std::make_shared<CMinigameComponent>();
    sunLight->SetAtlasImageWithPivot(kLightCaveAtlasPath, "LC_SunLight.png", ScalePointI(53, 40), Core::HTT::Texture);
    sunLight->SetPosition(crystal);
    sunLight->SetRotationDegrees(degrees);
    sunLight->SetOpacity(0.0f);
    return sunLight;
}

// Replaces the whole set of sprites rather than moving the old ones. The two vectors must hold
// what the previous call attached to this same parent, since they are the means by which those
// children are found and removed.
void CLightCaveCore::ShowTrace(const LightBeamTrace& trace, Core::CNode& parent,
                               std::vector<std::shared_ptr<CMinigameComponent>>& segments,
                               std::vector<std::shared_ptr<CMinigameComponent>>& blinks) {
    for (auto it = segments.rbegin(); it != segments.rend(); ++it) parent.RemoveChild(*it);
    segments.clear();
    for (auto it = blinks.rbegin(); it != blinks.rend(); ++it) parent.RemoveChild(*it);
    blinks.clear();
    // Sparkles come after the pieces, in the order the beam met them.
    for (size_t i = 0; i < trace.from.size(); ++i) {
        const glm::vec2 from = trace.from[i], to = trace.to[i];
        auto piece = std::make_shared<CMinigameComponent>();
        piece->SetAtlasImageWithPivot(kLightCaveAtlasPath, "LC_Ray.png", ScalePointI(0, 11), Core::HTT::None);
        piece->SetName("raySegment");
        // The pivot's x is 0, so the picture stretches away from `from` and its near end stays
        // put. A piece from (100, 100) to (100, 400) is 300 units long, giving an x scale of 100
        // and a rotation of 90 degrees.
        piece->SetScale({glm::length(to - from) / kRayImageLength, 1.0f});
        piece->SetPosition(from);
        piece->SetRotationDegrees(std::atan2(to.y - from.y, to.x - from.x) * kRadToDeg);
        parent.attach_node(piece);
        segments.push_back(piece);
    }
    for (const glm::vec2& point : trace.blinks) {
        auto blink = std::make_shared<CMinigameComponent>();
        blink->SetAtlasImageWithPivot(kLightCaveAtlasPath, "LC_Blink.png", ScalePointI(16, 17), Core::HTT::None);
        blink->SetPosition(point);
        parent.attach_node(blink);
        blinks.push_back(blink);
    }
}

void CLightCaveCore::Init() {
    m_levelData = std::make_shared<CLightCaveData>(m_level);

    m_background = MakeBackdrop();
    attach_node(m_background);

    m_startAnim = MakeSymbol("m_startAnim", ScalePoint(m_levelData->startPoint));
    // Hidden, but still needed: the beam starts at this node's position.
    m_startAnim->SetVisible(false);
    attach_node(m_startAnim);
    m_startDirection = m_levelData->startDirection;

    m_endDirection = m_levelData->endDirection;
    m_endAnim = MakeSymbol("m_endAnim", ScalePoint(m_levelData->endPoint));
    m_endAnim->SetRotationDegrees(m_endDirection);
    attach_node(m_endAnim);

    m_shade = std::make_shared<CMinigameComponent>();
    m_shade->SetImageWithPivot(kShadeImage, {0.0f, 0.0f});
    if (Core::Geometry* g = m_shade->GetGeometry()) {
        g->set_htt(Core::HTT::None);
        g->SetColor(0xFF000000u);
    }
    m_shade->SetPosition(ScalePointI(2, 2));
    m_shade->SetScale({21.34f, 11.97f});
    m_shade->SetOpacity(0.6f);
    attach_node(m_shade);

    m_sunLight = MakeSunLight(ScalePoint(m_levelData->endPoint), m_endDirection);
    attach_node(m_sunLight);

    // Must follow the nodes above: dealing reads the positions of both symbols, and TraceRay
    // changes m_sunLight and, when the crystal is lit, m_shade as well.
    CreateMirrors();
    TraceRay();
    m_finished = false;
}

void CLightCaveCore::CreateMirrors() {
    const auto& items = m_levelData->items;
    std::vector<glm::vec2> centres;
    for (const LightCaveItemDataPtr& item : items) centres.push_back(ScalePointI(item->posX, item->posY));
    std::vector<float> angles(items.size());
    // Turns that already light the crystal, or do within a few clicks, are drawn again,
    // traced silently; a level lit whatever the turns keeps the last draw and is won when the
    // beam is traced below.
    // A level too small to stand that far from lit (one mirror) is only kept from opening
    // lit, by kRedraws draws more.
    const int nearClicks = items.size() <= kNearClicksMirrors ? kNearClicks : 0;
    // Deals numbered below kRedraws must be more than nearClicks clicks from lit; from kRedraws
    // on, a deal need only be unlit. Deal 2 * kRedraws is kept whatever it gives, so the loop ends
    // after at most 2 * kRedraws + 1 deals. If kRedraws were 5, deals 0 to 4 would face the strict
    // test, 5 to 9 the mild one, and 10 would be final. m_redraws is left at the number of the
    // deal kept.
    for (m_redraws = 0;; ++m_redraws) {
        m_shapes.clear();
        for (size_t i = 0; i < items.size(); ++i) {
            angles[i] = RandomQuarterTurn();
            m_shapes.push_back(CLightPuzzleMirror::ShapeAt(centres[i].x, centres[i].y, angles[i]));
        }
        if (!LitWithinClicks(m_startAnim->GetPosition(), m_startDirection, m_endAnim->GetPosition(), centres, angles,
                             m_shapes, 0, m_redraws < kRedraws ? nearClicks : 0, m_trace) ||
            m_redraws == 2 * kRedraws)
            break;
    }
    // Nodes are made only for the deal that was kept; the rejected ones existed as angles and
    // shapes alone.
    for (size_t i = 0; i < items.size(); ++i) {
        auto mirror = std::make_shared<CLightPuzzleMirror>();
        mirror->Setup(centres[i].x, centres[i].y, angles[i]);
        m_mirrors.push_back(mirror);
        attach_node(mirror);
        mirror->SetRotationRadians(angles[i]);
    }
}

// Where mirrors overlap, the one earlier in the level's list wins. The point is cut to whole units
// before the test, so 10.9 is tested as 10.
LightPuzzleMirrorPtr CLightCaveCore::MirrorAt(float x, float y) const {
    for (const LightPuzzleMirrorPtr& mirror : m_mirrors)
        if (mirror->HitTest(int(x), int(y))) return mirror;
    return {};
}

bool CLightCaveCore::MouseDown(const glm::vec2& point) {
    const LightPuzzleMirrorPtr mirror = MirrorAt(point.x, point.y);
    if (!mirror) return false;
    // Read before RotateQuarter, so that the animation starts from the angle held before this
    // click.
    const float from = mirror->GetRotationRadians();
    const float to = mirror->RotateQuarter();
    PlayEffect("light_cave_mirror_rotate");
    AddParallelAction(MakeRotateAction(mirror, kTurnSeconds, from, to));
    // The beam follows the new orientation while the picture still turns.
    TraceRay();
    return false;
}

bool CLightCaveCore::MouseUp(const glm::vec2&) { return false; }

// True only while the pointer stays on the mirror already hovered; entering, changing or leaving a
// mirror returns false.
bool CLightCaveCore::MouseMove(const glm::vec2& point) {
    const LightPuzzleMirrorPtr mirror = MirrorAt(point.x, point.y);
    if (mirror && mirror == m_hoveredMirror) return true;
    if (mirror) {
        // The old mirror's hover goes first, because the pointer can pass straight from one mirror
        // to another without a move over empty ground between them.
        if (m_hoveredMirror) m_hoveredMirror->HideHover();
        m_hoveredMirror = mirror;
        mirror->ShowHover();
        return false;
    }
    if (m_hoveredMirror) {
        m_hoveredMirror->HideHover();
        m_hoveredMirror.reset();
    }
    return false;
}

void CLightCaveCore::TraceRay() {
    // The glow is set to 0 before the result is known. m_shade is not reset here, so it keeps the
    // opacity an earlier win gave it.
    m_sunLight->SetOpacity(0.0f);
    for (const LightPuzzleMirrorPtr& mirror : m_mirrors) mirror->SetOpacity(1.0f);
    // Filled in the order of m_mirrors, because the trace hands back an index into m_shapes that
    // the distance callback uses on m_mirrors. Leaving out or reordering a mirror here would
    // measure the wrong one.
    m_shapes.clear();
    for (const LightPuzzleMirrorPtr& mirror : m_mirrors) m_shapes.push_back(mirror->GetShape());
    // Each leg orders the mirrors by the distance each mirror keeps of itself to the leg's start.
    const LightMirrorDistance distanceOf = [this](size_t index, const glm::vec2& point) {
        CLightPuzzleMirror& mirror = *m_mirrors[index];
        // Overwrites the mirror's kept distance on each leg, so after a trace it refers to the
        // start of the last leg examined.
        mirror.UpdateDistance(point.x, point.y);
        return mirror.GetDistance();
    };
    TraceLightBeam(m_startAnim->GetPosition(), m_startDirection, m_shapes, m_endAnim->GetPosition(), kPuzzleBeamRule,
                   m_trace, distanceOf);
    ShowTrace(m_trace, *this, m_raySegments, m_blinks);
    // The last sprite is the free leg, as ShowTrace keeps the order of the trace and a free leg
    // ends it.
    if (m_trace.leftFreely && !m_raySegments.empty()) m_raySegments.back()->SetOpacity(1.0f);
    if (m_trace.litCrystal) LightUpCrystal();
}

void CLightCaveCore::LightUpCrystal() {
    PlayEffect("light_cave_crystal_light_up");
    AddParallelAction(MakeOpacityAction(m_sunLight, kWinFadeSeconds, 0.0f, 1.0f));
    // Starts from the present opacity: 0.6 at a first win, but about 0.1 when the crystal is lit
    // again after that fade has ended, so the scene does not darken again first.
    AddParallelAction(MakeOpacityAction(m_shade, kWinFadeSeconds, m_shade->GetOpacity(), 0.1f));
    // One flare at a time: a lit crystal lit again starts a new one.
    if (m_lensFlare) m_sunLight->RemoveChild(m_lensFlare);
    m_lensFlare = CEmitter::Create(kLensFlare);
    m_lensFlare->SetLooped(false);
    m_lensFlare->SetRandomMode(false);
    m_sunLight->attach_node(m_lensFlare);
    m_lensFlare->SetOpacity(0.45f);
    // Relative to m_sunLight, its parent, not to the screen; the flare therefore follows the
    // glow's position and rotation.
    m_lensFlare->SetPosition(ScalePointI(55, 40));
    m_finished = true;
    m_outcomeState = Won;
}

// The order sets what the shade darkens: backdrop, symbols, mirrors and beam lie under it and
// brighten as it fades, while the sun light is drawn over it and is not dimmed. Sparkles come
// after the beam pieces, so they cover the joints at the mirrors.
void CLightCaveCore::Draw() {
    if (m_background) m_background->DrawIfVisible();
    if (m_startAnim && m_startAnim->IsVisible()) m_startAnim->Render();
    if (m_endAnim) m_endAnim->Render();
    for (const LightPuzzleMirrorPtr& mirror : m_mirrors) mirror->DrawIfVisible();
    for (const auto& piece : m_raySegments) piece->DrawIfVisible();
    for (const auto& blink : m_blinks) blink->DrawIfVisible();
    if (m_shade) m_shade->DrawIfVisible();
    if (m_sunLight) m_sunLight->DrawIfVisible();
}
