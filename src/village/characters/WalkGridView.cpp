/*
 * Shows the walk grid as coloured cells over a dark backdrop, runs a villager field on it, and
 * draws the route between two clicked cells. Nothing is built until the first Show; hiding keeps
 * it all, but the villagers then stand still and clicks are not taken. Build works out scale_ and
 * offset_, which turn scene points into control points, and CellAt applies them backwards to a
 * click. Pick takes that cell, searches the route and redraws it, while Update advances the field
 * and refreshes the villager line.
 */
#include "village/characters/WalkGridView.h"

#include <algorithm>
#include <cmath>

#include "app/Globals.h"
#include "core/FontList.h"
#include "core/Geometry.h"
#include "core/TextureRegistry.h"
#include "ui/FramedAnim.h"
#include "ui/Text.h"
#include "village/characters/Grid.h"
#include "village/characters/Pers.h"
#include "village/characters/PersGridField.h"
#include "village/characters/PersStates.h"

namespace {

// A geometry draws at most 1000 quads (the render batch holds 6000 indices).
constexpr size_t kQuadsPerChunk = 900;

uint32_t ValueColor(int32_t value) {
    switch (value) {
        case kGridOpen:
            return Core::MakeColor(112, 160, 96);
        case kGridWaypoint:
            return Core::MakeColor(224, 208, 112);
        case kGridOccupied:
            return Core::MakeColor(192, 80, 80);
        case kGridExit:
            return Core::MakeColor(80, 160, 224);
        case kGridWanderSpot:
            return Core::MakeColor(150, 230, 150);
        case kGridBenchSpot:
            return Core::MakeColor(160, 112, 192);
        default:
            return Core::MakeColor(90, 74, 58);
    }
}

// Quads collected into child nodes of at most kQuadsPerChunk quads each.
class QuadSink {
public:
    explicit QuadSink(const std::shared_ptr<Core::CNode>& parent) : parent_(parent) {}
    // The last, partly filled chunk goes out here, so the quads are complete only once the sink
    // has gone out of scope.
    ~QuadSink() { Flush(); }

    // A diamond (or, with flat, an axis-aligned square) of half sizes (hx, hy) around c.
    void Add(const glm::vec2& c, float hx, float hy, uint32_t color, bool diamond = true) {
        // A full chunk goes out before the new quad, so base starts again from 0 and reaches 3596
        // at most, well within 16 bits. 900 quads make 5400 indices, below the 6000 of the batch.
        if (vertices_.size() / 4 >= kQuadsPerChunk) Flush();
        const uint16_t base = static_cast<uint16_t>(vertices_.size());
        if (diamond) {
            // All corners share one texture coordinate, so the quad has a single even tone and its
            // colour comes from the quad colours.
            vertices_.push_back({{c.x, c.y - hy}, {0.5f, 0.5f}});
            vertices_.push_back({{c.x + hx, c.y}, {0.5f, 0.5f}});
            vertices_.push_back({{c.x, c.y + hy}, {0.5f, 0.5f}});
            vertices_.push_back({{c.x - hx, c.y}, {0.5f, 0.5f}});
        } else {
            vertices_.push_back({{c.x - hx, c.y - hy}, {0.5f, 0.5f}});
            vertices_.push_back({{c.x + hx, c.y - hy}, {0.5f, 0.5f}});
            vertices_.push_back({{c.x + hx, c.y + hy}, {0.5f, 0.5f}});
            vertices_.push_back({{c.x - hx, c.y + hy}, {0.5f, 0.5f}});
        }
        // Two triangles share the diagonal from corner 0 to corner 2; the second quad, with base
        // 4, gives 4, 5, 6 and 4, 6, 7.
        for (const uint16_t k : {0, 1, 2, 0, 2, 3}) indices_.push_back(static_cast<uint16_t>(base + k));
        // One colour per quad, not per corner: this list must stay a quarter as long as the
        // vertices.
        colors_.push_back(color);
    }

    void Flush() {
        if (vertices_.empty()) return;
        auto node = Core::CreateNode();
        Core::Geometry* g = node->GetGeometry();
        g->set_texture(Core::GetSurface("white_hole").texture);
        g->va() = std::move(vertices_);
        g->ia() = std::move(indices_);
        g->SetQuadColors(std::move(colors_));
        g->set_htt(Core::HTT::None);
        g->SetDirty(true);
        parent_->attach_node(node);
        // The vectors were moved from, which leaves their contents unspecified; clearing makes
        // them empty for the next chunk.
        vertices_.clear();
        indices_.clear();
        colors_.clear();
    }

private:
    std::shared_ptr<Core::CNode> parent_;
    std::vector<Core::Vertex> vertices_;
    std::vector<uint16_t> indices_;
    std::vector<uint32_t> colors_;
};

// Holds the villagers' shadow and animation nodes, so they take the map's transform, and
// draws them itself: shadows and figures villager by villager, from the back (smaller scene
// y) to the front.
class VillagerLayer : public Core::CNode {
public:
    explicit VillagerLayer(CPersGridField* field) : field_(field) {}

    void Render() override {
        // This override replaces the node's own drawing, so it has to test visibility itself.
        if (!visible_) return;
        order_.assign(field_->GetCharacters().begin(), field_->GetCharacters().end());
        // A stable sort keeps villagers of equal y in list order, so they do not swap places from
        // one frame to the next.
        std::stable_sort(order_.begin(), order_.end(),
                         [](const std::shared_ptr<CPers>& a, const std::shared_ptr<CPers>& b) {
                             return a->GetPosition().y < b->GetPosition().y;
                         });
        for (const auto& pers : order_) pers->Render();
        // This lets go of the villagers, so a removed one is not kept alive here, while the vector
        // keeps its storage.
        order_.clear();
    }

private:
    // Not owned: the field has to exist whenever this layer renders.
    CPersGridField* field_;
    std::vector<std::shared_ptr<CPers>> order_;  // kept to draw without allocating each frame
};

const wchar_t* StateName(int id) {
    switch (id) {
        case CPersIdleState::kId:
            return L"idling";
        case CPersYardState::kId:
            return L"walking the yard";
        case CPersExitState::kId:
            return L"leaving";
        case CPersBroneMoveState::kId:
            return L"wandering";
        case CPersBenchState::kId:
            return L"on a bench";
        case CPersGroundState::kId:
            return L"lying on the lawn";
        case CPersRandomState::kId:
            return L"busy";
        default:
            return L"standing";
    }
}

}  // namespace

CWalkGridView::CWalkGridView(const std::string& name, Core::XmlNode* xml) : Core::CControl(name, xml) {
    SetVisible(false);
}

CWalkGridView::~CWalkGridView() = default;

void CWalkGridView::ReceiveMessage(const Message& message) {
    if (message.command == "ToggleWalkGrid") {
        if (IsVisible())
            Hide();
        else
            Show();
    } else if (message.command == "HideWalkGrid") {
        Hide();
    } else if (message.command == "PersLeave" || message.command == "PersToYard") {
        if (!IsVisible()) return;
        const std::shared_ptr<CPers> pers = PersNearest(glm::vec2(GetMousePosition()));
        if (!pers) return;
        if (message.command == "PersLeave") {
            // The villager does not set off at once. The idling state reads this mark only after
            // its looks and waits are over, and then chooses the exit instead of the yard.
            pers->SetLeaving(true);
            pers->SetState(new CPersIdleState());
        } else {
            pers->SetState(new CPersYardState());
        }
    } else if (field_ && field_->ReceiveMessage(message)) {
    } else {
        // Before the first Show there is no field, so the field's own commands end up here too.
        Core::CControl::ReceiveMessage(message);
    }
}

void CWalkGridView::Show() {
    if (!grid_) Build();
    SetVisible(true);
}

void CWalkGridView::Hide() { SetVisible(false); }

void CWalkGridView::Build() {
    field_ = std::make_shared<CPersGridField>();
    // Only the grid is loaded at this point. The villagers are added further down, when their
    // scene node exists, so that AddPers attaches each one as it is made.
    field_->LoadGrid(kMapPath);
    grid_ = field_->GetGrid();
    // Fit the grid's diamond (scene x from -560 to 2448, y 0 to 1504) below the label.
    const glm::vec2 layout = GetLayoutSize();
    const glm::vec2 sceneMin(-560.0f, 0.0f), sceneMax(2448.0f, 1504.0f);
    // The smaller ratio lets both directions fit, with 20 free at each side, 90 above and 20
    // below. A layout of 1920 by 1080 gives 1880 / 3008 = 0.625 against 970 / 1504 = 0.645, so
    // 0.625 is used and the offset is (370, 90); the scene's left edge at -560 then lands on 20.
    scale_ = std::min((layout.x - 40.0f) / (sceneMax.x - sceneMin.x), (layout.y - 110.0f) / (sceneMax.y - sceneMin.y));
    offset_ = glm::vec2((layout.x - (sceneMax.x - sceneMin.x) * scale_) / 2.0f, 90.0f) - sceneMin * scale_;

    auto backdrop = Core::CreateNode();
    // Attached before the map, so that it lies behind the cells.
    attach_node(backdrop);
    QuadSink(backdrop).Add(layout / 2.0f, layout.x / 2.0f, layout.y / 2.0f, Core::MakeColor(24, 24, 32), false);
    backdrop->SetOpacity(0.94f);

    map_ = Core::CreateNode();
    attach_node(map_);
    map_->SetPosition(offset_);
    map_->SetScale({scale_, scale_});
    BuildCells();
    // The villagers come after the cells (drawn over them), before any route.
    villagers_ = std::make_shared<VillagerLayer>(field_.get());
    map_->attach_node(villagers_);
    field_->SetSceneNode(villagers_);
    field_->AddMissingPers();

    villager_label_ = std::make_shared<Core::CText>();
    villager_label_->SetFont(get_font("sans_20"));
    villager_label_->SetAlign(Core::AlignLeft, Core::AlignCenter);
    villager_label_->SetPosition({40.0f, 70.0f});
    attach_node(villager_label_);

    label_ = std::make_shared<Core::CText>();
    label_->SetFont(get_font("sans_20"));
    label_->SetAlign(Core::AlignLeft, Core::AlignCenter);
    label_->SetPosition({40.0f, 40.0f});
    attach_node(label_);
    label_->SetText(GetStatus());
}

void CWalkGridView::BuildCells() {
    QuadSink sink(map_);
    const float hx = grid_->GetCellWidth(), hy = grid_->GetCellHeight();
    for (int y = 0; y < CGrid::kHeight; ++y) {
        for (int x = 0; x < CGrid::kWidth; ++x) {
            const int32_t value = grid_->GetValue({x, y});
            // Cells that cannot be walked are left out and the backdrop shows through. Bench spots
            // are drawn whatever IsPassable answers.
            if (!grid_->IsPassable(0, value) && value != kGridBenchSpot) continue;
            const glm::vec2 c = grid_->CellToScene({x, y});
            // The sizes count from the centre, and taking a little off them leaves room between
            // neighbours.
            sink.Add(c, hx - 1.0f, hy - 0.5f, ValueColor(value));
            // The depth band as dots: one per step, drawn where a character would stand.
            const int band = grid_->GetLayer({x, y});
            // At most four dots fit, 3 apart and centred as a group of four: band 2 draws them at
            // -4.5 and -1.5 from the centre, band 4 goes on to 1.5 and 4.5.
            for (int k = 0; k < band && k < 4; ++k)
                sink.Add({c.x - 4.5f + 3.0f * static_cast<float>(k), c.y}, 1.0f, 1.0f, Core::MakeColor(30, 30, 30),
                         false);
        }
    }
}

void CWalkGridView::BuildRoute() {
    // The old route goes as a whole; the new node is attached last and so lies over cells and
    // villagers.
    if (route_node_) map_->RemoveChild(route_node_);
    route_node_ = Core::CreateNode();
    map_->attach_node(route_node_);
    QuadSink sink(route_node_);
    const float hx = grid_->GetCellWidth(), hy = grid_->GetCellHeight();
    if (picks_ >= 2) {
        glm::ivec2 cell = start_;
        // The route holds step codes, not cells, so the cells are found by stepping on from the
        // start. The start itself is not among them.
        for (const int code : route_) {
            CGrid::StepCell(code, cell);
            sink.Add(grid_->CellToScene(cell), hx * 0.6f, hy * 0.6f, Core::MakeColor(255, 255, 255));
        }
    }
    // The end markers come after the steps, so they cover the route's last diamond instead of
    // lying under it.
    sink.Add(grid_->CellToScene(start_), hx, hy, Core::MakeColor(40, 240, 240));
    if (picks_ >= 2)
        sink.Add(grid_->CellToScene(target_), hx, hy,
                 found_ ? Core::MakeColor(240, 60, 240) : Core::MakeColor(255, 40, 40));
}

glm::ivec2 CWalkGridView::CellAt(const glm::ivec2& position) const {
    // Undoes the map's transform: the offset comes off first, then the scale.
    const glm::vec2 scene = (glm::vec2(position) - offset_) / scale_;
    const glm::vec2 origin = grid_ ? grid_->CellToScene({0, 0}) : glm::vec2(1040.0f, 8.0f);
    // One cell along x moves the centre by (16, 8) and one along y by (-16, 8), so d is x - y and
    // s is x + y. A point 16 right of and 24 below the origin gives d = 1 and s = 3, hence cell
    // (2, 1). Rounding picks the diamond around the point.
    const float d = (scene.x - origin.x) / 16.0f, s = (scene.y - origin.y) / 8.0f;
    return {static_cast<int>(std::lround((d + s) / 2.0f)), static_cast<int>(std::lround((s - d) / 2.0f))};
}

glm::vec2 CWalkGridView::CellCentre(const glm::ivec2& cell) const {
    return grid_ ? grid_->CellToScene(cell) * scale_ + offset_ : glm::vec2(0.0f);
}

void CWalkGridView::Pick(const glm::ivec2& cell) {
    if (!grid_) return;
    // Clicks alternate: the first sets the start, the second the target, and a third drops that
    // route and begins a new one.
    if (picks_ != 1) {
        picks_ = 1;
        start_ = cell;
        route_.clear();
        found_ = false;
    } else {
        picks_ = 2;
        target_ = cell;
        // The search uses a square footprint of kFootprint cells, so the route shown is for that
        // size and not for a particular villager.
        found_ = grid_->FindRoute(start_, target_, 0, kFootprint, kFootprint, route_);
    }
    BuildRoute();
    if (label_) label_->SetText(GetStatus());
}

std::wstring CWalkGridView::GetStatus() const {
    auto name = [](const glm::ivec2& c) { return L"(" + std::to_wstring(c.x) + L", " + std::to_wstring(c.y) + L")"; };
    std::wstring text = L"Walk grid (F9 hides it): ";
    if (picks_ == 0) return text + L"click a start cell";
    // The target is named only from the second pick on, because until then target_ does not belong
    // to the current start.
    if (picks_ == 1) return text + L"start " + name(start_) + L", click a target cell";
    text += L"start " + name(start_) + L", target " + name(target_) + L": ";
    if (!found_) return text + L"no route found";
    return text + L"route of " + std::to_wstring(route_.size()) + L" steps";
}

bool CWalkGridView::MouseDown(const glm::ivec2& position, int button) {
    // False leaves the click to others while the view is hidden or not yet built. When shown, it
    // takes the click with whichever button was pressed.
    if (!IsVisible() || !grid_) return false;
    Pick(CellAt(position));
    return true;
}

void CWalkGridView::Update(float dt) {
    // The base update runs even while hidden; only the villagers and their label wait for the view
    // to be shown.
    Core::CControl::Update(dt);
    if (!IsVisible() || !field_) return;
    field_->Update(dt);
    const std::wstring status = GetVillagerStatus();
    // The label is given text only when the line differs, not on every frame.
    if (status != villager_status_) {
        villager_status_ = status;
        if (villager_label_) villager_label_->SetText(status);
    }
}

glm::vec2 CWalkGridView::PersPosition(const CPers& pers) const {
    // The shift of 16 is in scene units, so it is added before scaling: at a scale of 0.625 it
    // moves the point by 10.
    return (pers.GetPosition() + glm::vec2(16.0f, 0.0f)) * scale_ + offset_;
}

std::shared_ptr<CPers> CWalkGridView::PersNearest(const glm::vec2& position) const {
    if (!field_) return nullptr;
    std::shared_ptr<CPers> best;
    float bestDistance = 0.0f;
    for (const auto& pers : field_->GetCharacters()) {
        const glm::vec2 d = PersPosition(*pers) - position;
        // Squared distances order the villagers just as true ones would, so no root is needed.
        const float distance = d.x * d.x + d.y * d.y;
        // The first villager is taken unconditionally, which makes the starting distance of 0
        // harmless. On a tie the earlier one in the list stays, and an empty list gives null.
        if (!best || distance < bestDistance) {
            best = pers;
            bestDistance = distance;
        }
    }
    return best;
}

std::wstring CWalkGridView::GetVillagerStatus() const {
    if (!field_ || field_->GetCharacters().empty()) return L"";
    std::wstring text = L"Villagers (L: leave, Y: yard, for the one nearest the pointer):";
    bool first = true;
    for (const auto& pers : field_->GetCharacters()) {
        text += first ? L" " : L", ";
        first = false;
        // Each char is widened on its own, which suits plain ASCII names such as "d". Two
        // villagers read like "d wandering, p busy".
        text += std::wstring(pers->GetName().begin(), pers->GetName().end()) + L" " + StateName(pers->GetStateId());
    }
    return text;
}
