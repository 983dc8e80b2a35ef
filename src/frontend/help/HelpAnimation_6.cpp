/*
 * Builds a small board of tiles and chips once, then loops a drag of the bomb onto it. SetUp looks
 * up the layer's nodes, fills the board and starts Play, which resets cursor and bomb and queues
 * three separate chains on m_Worker. The chains share only the moment from which their waits
 * count, so their times must be kept in step by hand. The third ends in Restart, which leads back
 * to Play.
 */
#include "frontend/help/HelpAnimation_6.h"

#include "app/Constants.h"
#include "core/Interpolation.h"
#include "core/MinigameComponent.h"
#include "core/Random.h"
#include "core/Tween.h"
#include "frontend/help/HField.h"
#include "frontend/help/HelpAnimation.h"

namespace {
constexpr glm::vec2 kHelpAnimation6CursorStart{100.0f, 20.0f};
constexpr glm::vec2 kHelpAnimation6Grip{30.0f, 30.0f};
constexpr glm::vec2 kDrag{200.0f, -150.0f};
constexpr float kDragAt = 1.15f;
constexpr float kDragTime = 1.0f;
}  // namespace

CHelpAnimation_6::CHelpAnimation_6(const std::string& name, Core::XmlNode* xml) : CControl(name, xml) {}

CHelpAnimation_6::~CHelpAnimation_6() = default;

void CHelpAnimation_6::InitFromXml(const std::shared_ptr<CHelpAnimation_6>& self, Core::XmlNode* xml) {
    HelpDemo::InitHelpAnimation(self, xml);
}

void CHelpAnimation_6::Update(float dt) { HelpDemo::UpdateHelpAnimation(*this, m_Worker, dt); }

void CHelpAnimation_6::SetUp() {
    HelpDemo::HelpChildFinder find(*this);
    m_Field = find.Child("helpfield");
    m_Cursor = find.Child("cursor");
    m_Bomb = find.Child("bomb");
    m_Ready = find.IsComplete();
    if (!m_Ready) return;
    // Taken before the first Play, since each cycle moves the bomb away from here.
    m_BombStart = m_Bomb->GetPosition();

    m_Size = kCellSize;
    m_Columns = kColumns;
    m_Rows = kRows;
    m_Tiles.assign(static_cast<size_t>(m_Columns), {});
    m_Chips.assign(static_cast<size_t>(m_Columns), {});
    m_Kinds.assign(static_cast<size_t>(m_Columns), {});
    // Integer division: 77 / 2 gives 38, not 38.5, so the tile of column 1, row 2 lies at (115,
    // 192).
    const float half = static_cast<float>(m_Size / 2);
    for (int c = 0; c < m_Columns; ++c) {
        for (int r = 0; r < m_Rows; ++r) {
            auto tile = std::make_shared<CMinigameComponent>();
            tile->SetAtlasImage(kCellsSheetPath, HelpTileFrame(c, r), Core::HTT::Geometry);
            m_Field->attach_node(tile);
            tile->SetPosition({static_cast<float>(m_Size * c) + half, static_cast<float>(m_Size * r) + half});
            m_Tiles[static_cast<size_t>(c)].push_back(tile);
        }
    }
    // A second pass, so that all tiles are attached to the field before the first chip.
    for (int c = 0; c < m_Columns; ++c) {
        for (int r = 0; r < m_Rows; ++r) {
            const int kind = Core::Rand() % 5;
            auto chip = std::make_shared<CMinigameComponent>();
            chip->SetImage(HelpChipPath(kind));
            m_Field->attach_node(chip);
            chip->SetPosition({static_cast<float>(m_Size * c), static_cast<float>(m_Size * r)});
            m_Chips[static_cast<size_t>(c)].push_back(chip);
            m_Kinds[static_cast<size_t>(c)].push_back(kind);
        }
    }
    CreateCover();
    Play();
}

void CHelpAnimation_6::CreateCover() {
    m_Cover = HelpDemo::CreateHelpCover(shared_from_this(), {4.95f, 6.09f}, {-3.0f, -3.0f});
}

void CHelpAnimation_6::Play() {
    m_Bomb->SetPosition(m_BombStart);
    m_Cursor->SetScale({1.0f, 1.0f});
    m_Cursor->SetPosition(kHelpAnimation6CursorStart);

    const glm::vec2 grip = m_BombStart + kHelpAnimation6Grip;
    m_Worker.AddParallelAction(MakeWaitAction(0.5f))
        ->AddNext(HelpDemo::MakeCursorMove(m_Cursor, 0.5f, kHelpAnimation6CursorStart, grip))
        ->AddNext(HelpDemo::MakePressGesture(m_Cursor))
        ->AddNext(HelpDemo::MakeCursorMove(m_Cursor, kDragTime, grip, grip + kDrag));
    // The bomb travels by the same kDrag in the same time as the cursor, which keeps the grip at
    // one spot on it.
    m_Worker.AddParallelAction(MakeWaitAction(kDragAt))
        ->AddNext(DoMove(m_Bomb, kDragTime, DoLineVec(m_BombStart, m_BombStart + kDrag), true));
    // The drag ends at 1.15 + 1 = 2.15 s, so the scene then stands still for 1.85 s.
    m_Worker.AddParallelAction(MakeWaitAction(kCycle))->AddNext(DoExecute([this] { Restart(); }));
}

void CHelpAnimation_6::Restart() {
    HelpDemo::RestartHelpDemo(m_Worker, m_Cover, [this] { Play(); });
}
