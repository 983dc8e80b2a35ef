/*
 * Puts the upgrade looks of the village scene into the state the profile holds, and previews or
 * buys them on command. A command goes from the board to its strategies; the strategy looks up the
 * controller by upgrade name and asks the profile for the state, and the controller changes the
 * opacity, pulse and effects of its looks. The upgrade list in the profile is the shared truth,
 * while a controller's own state tells just what is drawn now. Init needs a loaded scene under the
 * current layer, and has to run before commands can find a controller.
 */
#include "village/scene/UpgradesBoard.h"

#include <algorithm>

#include "app/GameDatabase.h"
#include "app/Setting.h"
#include "core/Geometry.h"
#include "core/Node.h"
#include "core/Random.h"
#include "core/Texture.h"
#include "core/TextureRegistry.h"
#include "media/Emitter.h"
#include "village/scene/VillageScene.h"

namespace {

// Cuts at each "_" and returns at least one piece, since a name without "_" comes back whole;
// callers rely on this when they take front() unchecked. "Upgrade_Well#1" gives "Upgrade" and
// "Well#1".
std::vector<std::string> Pieces(const std::string& name) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        const size_t cut = name.find('_', start);
        out.push_back(name.substr(start, cut == std::string::npos ? std::string::npos : cut - start));
        if (cut == std::string::npos) break;
        start = cut + 1;
    }
    return out;
}

// The node's geometry transformed with its current world matrix (a look that was never drawn
// has no transformed vertices yet).
void Transform(Core::CNode& node) { node.UpdateTransform(node.GetParentWorldMatrix()); }

// The centre of the node's world bounds in the node's own coordinates.
glm::vec2 LocalCentre(Core::CNode& node) {
    Transform(node);
    const Core::BoundsRect r = node.GetBounds();
    // Bounds turned inside out mean there is nothing to measure, so the node's origin stands in
    // for the centre.
    if (r.maxX < r.minX || r.maxY < r.minY) return {0.0f, 0.0f};
    // The bounds are in world space, but an effect attached to the node is placed in the node's
    // own space, hence the inverse matrix.
    const glm::vec4 c =
        node.GetInverseWorldMatrix() * glm::vec4((r.minX + r.maxX) * 0.5f, (r.minY + r.maxY) * 0.5f, 0.0f, 1.0f);
    return {c.x, c.y};
}

void SetChipLook(int number, int level) {
    // The position in this table is the entry that gets written: number 24 stands second, so its
    // level goes to entry 1. A number not in the table changes nothing.
    static const int numbers[] = {20, 24, 23, 22, 21};
    for (int entry = 0; entry < 5; ++entry)
        if (numbers[entry] == number) g_Setting().User().SetListEntry(IdList::UpgradeValues, entry, level);
}

}  // namespace

// The pointer leads into the database's own list, so the caller must not delete it, and it holds
// good just as long as that list is not rebuilt.
const UpgradeRecord* FindUpgradeRecord(const std::string& name) {
    for (const UpgradeRecord& r : g_GameDatabase().Upgrades)
        if (r.Name == name) return &r;
    return nullptr;
}

int UpgradeState(const UpgradeRecord& record) {
    const auto& lists = g_Setting().User().Lists;
    const auto it = lists.find(IdList::Upgrades);
    // An upgrade the profile has no entry for gives -1. Callers test for "== 1" or "< 1", so it
    // counts as not bought.
    if (it == lists.end() || record.Index < 0 || record.Index >= static_cast<int>(it->second.size())) return -1;
    return it->second[static_cast<size_t>(record.Index)];
}

// ---------------------------------------------------------------- CUpgradesBoard

void CUpgradesBoard::Init() {
    // The result of each Init is not looked at, so a strategy that returns false still receives
    // commands and updates.
    for (size_t i = 0; i < strategies_.size(); ++i) strategies_[i]->Init(*this);
}

void CUpgradesBoard::Command(int code, int value, float amount, const std::string& text,
                             const UpgradeCommandExtra* extra) {
    for (size_t i = 0; i < strategies_.size(); ++i) strategies_[i]->Command(code, value, amount, text, extra);
}

void CUpgradesBoard::Update(float dt) {
    for (size_t i = 0; i < strategies_.size(); ++i) strategies_[i]->Update(*this, dt);
    worker_.UpdateActions(dt);
}

// ---------------------------------------------------------------- CUpgradeObject

std::string CUpgradeObject::UpgradeNameOf(const std::string& nodeName) {
    const std::vector<std::string> pieces = Pieces(nodeName);
    std::string used = pieces.front();
    // Other prefixes keep their first piece: "Upgrade_Well#2" becomes "Well", but "place_Well"
    // becomes "place".
    if (pieces.size() >= 2 && (pieces[0] == "Default" || pieces[0] == "Upgrade")) used = pieces[1];
    return used.substr(0, used.find('#'));
}

CUpgradeObject::CUpgradeObject(const std::shared_ptr<Core::CNode>& node)
    : node_(node), upgradeName_(UpgradeNameOf(node->GetName())) {
    // The full node name is used, "#" part included, so two looks of one upgrade can have
    // different meshes.
    animated_ = mesh_.Load("art/village/animations/" + node->GetName() + ".bin");
    if (animated_) {
        // The transform has to come before the measuring. Texture rectangle and size are taken
        // once here, because Update hands the same geometry to the mesh to be rebuilt and needs
        // the original values each time.
        Transform(*node);
        if (Core::Geometry* g = node->GetGeometry()) {
            g->GetUvRect(uvMin_, uvMax_, uvRotated_);
            Core::BoundsRect r{10000.0f, 10000.0f, -10000.0f, -10000.0f};
            g->GetBounds(r);
            width_ = r.maxX - r.minX;
            height_ = r.maxY - r.minY;
        }
        // Trees get a random first leg so that they do not sway in step: a remainder of 25 gives
        // 1.0 + 2.5 = 3.5 seconds, and 4.9 is the longest. Other looks begin with the default of 5
        // seconds.
        if (upgradeName_.find("Trees") != std::string::npos)
            legLength_ = 1.0f + static_cast<float>(Core::Rand() % 40) / 10.0f;
    }
    auto effect = CEmitter::Create(node->GetName());
    effect->SetPosition(LocalCentre(*node));
    node->attach_node(effect);
}

// Later legs last at most 7.9 seconds; a remainder of 35 gives 2.0 + 3.5 = 5.5.
float CUpgradeObject::NewLegLength() { return 2.0f + static_cast<float>(Core::Rand() % 60) / 10.0f; }

void CUpgradeObject::Update(float dt) {
    if (animated_) {
        time_ += backward_ ? -dt : dt;
        // At the far end the new leg length is drawn first and the time then set to it, so time /
        // length stays 1 and the mesh does not jump. With a leg of 5.0, a time of 5.02 and a new
        // leg of 3.2, the time becomes 3.2.
        if (time_ > legLength_) {
            backward_ = true;
            legLength_ = NewLegLength();
            time_ = legLength_;
        }
        // At the near end the time is 0, which is phase 0 for whatever length is drawn, so the
        // order of these lines does not matter here.
        if (time_ < 0.0f) {
            backward_ = false;
            time_ = 0.0f;
            legLength_ = NewLegLength();
        }
        if (Core::Geometry* g = node_->GetGeometry())
            mesh_.BuildGeometry(g, time_ / legLength_, width_, height_, uvMin_.x, uvMin_.y, uvMax_.x, uvMax_.y,
                                uvRotated_);
    }
    if (pulsing_) {
        // The glow moves by one unit a second between 0.8 and 1.5, so one sweep takes 0.7 seconds.
        // Divided by the top it gives an opacity from about 0.53 to 1. It starts at 0, and the
        // lower clamp lifts it to 0.8 on the first step.
        glow_ += static_cast<float>(glowDirection_) * dt;
        if (glow_ > glowTop_) {
            glowDirection_ = -1;
            glow_ = glowTop_;
        }
        if (glow_ < kGlowBottom) {
            glow_ = kGlowBottom;
            glowDirection_ = 1;
        }
        node_->SetOpacity(glow_ / glowTop_);
    }
}

void CUpgradeObject::SetPulse(bool on) {
    pulsing_ = on;
    // Ending the pulse leaves the look fully opaque, so a caller that wants it hidden must set the
    // opacity afterwards.
    if (!on) node_->SetOpacity(1.0f);
}

// ---------------------------------------------------------------- CUpgradeObjectControll

const UpgradeRecord* CUpgradeObjectControll::GetRecord() const {
    return upgradeLooks_.empty() ? nullptr : upgradeLooks_.front()->GetRecord();
}

void CUpgradeObjectControll::SetState(int state) {
    // The state starts at -1, so the first call with 0 or 1 goes through. Later calls with the
    // same state leave the opacity alone, which keeps them from disturbing a running pulse.
    if (state == state_) return;
    state_ = state;
    for (const auto& look : upgradeLooks_) look->GetNode()->SetOpacity(static_cast<float>(state));
    // The two groups are opposites: state 1 shows the upgrade looks and hides the default ones,
    // state 0 the reverse. Only 0 and 1 make sense here.
    for (const auto& look : defaultLooks_) look->GetNode()->SetOpacity(static_cast<float>(1 - state));
}

void CUpgradeObjectControll::ShowPreview() {
    // State 1 covers both a bought upgrade and a running preview, so a repeated preview does not
    // attach a second effect.
    if (state_ == 1) return;
    SetState(1);
    for (const auto& look : upgradeLooks_) {
        const std::shared_ptr<Core::CNode>& node = look->GetNode();
        auto effect = CEmitter::Create("MapUpgrades");
        // HidePreview and Buy find the effect again by this name.
        effect->SetName("Particle");
        if (Core::Geometry* g = node->GetGeometry()) effect->ChangeImageFromTexture(g->texture(), 1, kOutlineThreshold);
        effect->SetLooped(true);
        effect->SetPosition(LocalCentre(*node));
        node->attach_node(effect);
        look->SetPulse(true);
    }
}

void CUpgradeObjectControll::HidePreview() {
    if (state_ == 0) return;
    for (const auto& look : upgradeLooks_) {
        const std::shared_ptr<Core::CNode>& node = look->GetNode();
        if (auto particle = node->GetChild("Particle")) node->RemoveChild(particle);
        look->SetPulse(false);
    }
    // This must follow SetPulse(false), which sets the opacity to 1; the other way round the looks
    // would stay visible.
    SetState(0);
}

void CUpgradeObjectControll::Buy() {
    const UpgradeRecord* record = GetRecord();
    if (record == nullptr) return;
    // The profile is written in two places under different keys: the bought flag by the record's
    // number, the list entry by its index.
    g_Setting().SetUpgradeBought(record->Number, true);
    g_Setting().User().SetListEntry(IdList::Upgrades, record->Index, 1);
    // After a preview this changes nothing, as the state is already 1; a purchase without a
    // preview is revealed here.
    SetState(1);
    SetChipLook(record->Number, record->BonusLevel);
    std::shared_ptr<CActionWorker> village = getVillageWorker();
    // Without a village runner the controller's own one is used, which the strategy's Update
    // drives. The local pointer keeps the village runner alive while the reference is in use.
    CActionWorker& worker = village ? *village : worker_;
    for (const auto& look : upgradeLooks_) {
        look->SetPulse(false);
        const std::shared_ptr<Core::CNode> node = look->GetNode();
        const std::shared_ptr<Core::CNode> particle = node->GetChild("Particle");
        if (!particle) continue;
        if (auto effect = std::dynamic_pointer_cast<CEmitter>(particle)) effect->SetLooped(false);
        // The scene may be gone before the wait ends. Weak pointers keep the pending action from
        // holding its nodes alive, and it then does nothing.
        std::weak_ptr<Core::CNode> weakNode = node, weakParticle = particle;
        auto wait = MakeWaitAction(kEffectLinger);
        wait->AddNext(MakeExecuteAction([weakNode, weakParticle] {
            auto n = weakNode.lock();
            auto p = weakParticle.lock();
            if (n && p) n->RemoveChild(p);
        }));
        worker.AddParallelAction(wait);
    }
}

// ---------------------------------------------------------------- UpgradesControlStrategy

bool UpgradesControlStrategy::IsUpgradeNode(const std::string& nodeName) {
    const std::vector<std::string> pieces = Pieces(nodeName);
    const std::string& q = pieces.size() >= 2 ? pieces[1] : nodeName;
    for (const UpgradeRecord& r : g_GameDatabase().Upgrades) {
        // Every string starts with the empty string, so a nameless record would claim all nodes.
        if (r.Name.empty()) continue;
        if (q.starts_with(r.Name) || nodeName.starts_with("place_" + r.Name)) return true;
    }
    return false;
}

bool UpgradesControlStrategy::Init(CUpgradesBoard&) {
    std::shared_ptr<Core::CNode> scene = get_scene();
    if (scene) {
        for (const auto& child : std::vector<std::shared_ptr<Core::CNode>>(scene->GetChildren())) {
            if (!IsUpgradeNode(child->GetName())) continue;
            auto object = MakeUpgradeObject(child);
            objects_.push_back(object);
            // The index operator makes an empty entry for a new name, so the first node of an
            // upgrade creates the controller and later ones join it.
            auto& controller = controllers_[object->GetUpgradeName()];
            if (!controller) controller = MakeUpgradeObjectControll();
            // A node with neither prefix, such as a "place_" one, joins no look list but stays in
            // objects_ and is still updated.
            if (child->GetName().starts_with("Upgrade_"))
                controller->UpgradeLooks().push_back(object);
            else if (child->GetName().starts_with("Default_"))
                controller->DefaultLooks().push_back(object);
        }
    }
    // This waits until the groups are complete, because SetState skips an unchanged state and
    // would miss a look added later.
    RefreshAll();
    return true;
}

std::shared_ptr<CUpgradeObjectControll> UpgradesControlStrategy::FindController(const std::string& name) const {
    const auto it = controllers_.find(name);
    return it == controllers_.end() ? nullptr : it->second;
}

void UpgradesControlStrategy::RefreshAll() {
    for (const auto& [name, controller] : controllers_) {
        const UpgradeRecord* record = controller->GetRecord();
        if (record == nullptr) continue;
        controller->SetState(UpgradeState(*record) == 1 ? 1 : 0);
    }
}

void UpgradesControlStrategy::Command(int code, int value, float, std::string text, const UpgradeCommandExtra*) {
    if (code >= 1 && code <= 3) {
        const std::shared_ptr<CUpgradeObjectControll> controller = FindController(text);
        const UpgradeRecord* record = controller ? controller->GetRecord() : nullptr;
        if (record == nullptr) return;
        // The profile decides, not the controller's state: a previewed upgrade has controller
        // state 1 but is still below 1 here, so it can be hidden or bought, while a bought one
        // ignores all three commands.
        const int state = UpgradeState(*record);
        if (code == 1 && state < 1) controller->ShowPreview();
        if (code == 2 && state < 1) controller->HidePreview();
        if (code == 3 && state < 1) {
            controller->Buy();
            ++g_Setting().User().GetUpgradesBuy();
        }
    } else if (code == 5) {
        RefreshAll();
    } else if (code == 6) {
        FreeSceneTextures(value);
    } else if (code == 7) {
        RefreshSceneTextures();
    }
}

void UpgradesControlStrategy::Update(CUpgradesBoard&, const float& dt) {
    for (const auto& [name, controller] : controllers_) controller->GetWorker().UpdateActions(dt);
    for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->Update(dt);
}

void UpgradesControlStrategy::FreeSceneTextures(int widthLimit) {
    std::shared_ptr<Core::CNode> scene = get_scene();
    if (!scene) return;
    for (const auto& child : scene->GetChildren()) {
        if (child->GetName().starts_with("place_")) continue;
        Core::Geometry* g = child->GetGeometry();
        if (g == nullptr || g->texture() == nullptr || g->texture()->texture == nullptr) continue;
        const Texture* texture = g->texture()->texture;
        // The limit itself is kept: with 900, a texture 900 wide stays and one 901 wide is freed.
        if (texture->levelWidth > widthLimit) {
            free_texture(texture->name);
            // The empty slot stops the geometry from using the freed texture, and is also the mark
            // by which RefreshSceneTextures knows what to load again.
            g->set_texture(nullptr);
        }
    }
}

void UpgradesControlStrategy::RefreshSceneTextures() {
    std::shared_ptr<Core::CNode> scene = get_scene();
    if (!scene) return;
    for (const auto& child : scene->GetChildren()) {
        const std::vector<std::string> pieces = Pieces(child->GetName());
        if (pieces.front() == "place") continue;
        Core::Geometry* g = child->GetGeometry();
        if (g == nullptr) continue;
        // A slot emptied elsewhere (a shared texture freed by another holder) is reloaded too.
        if (g->texture() != nullptr && g->texture()->texture != nullptr) continue;
        // The default look of a bought upgrade is invisible, so its picture is left out. Upgrade
        // looks are loaded even when not bought, since a preview may show them.
        if (pieces.size() >= 2 && pieces[0] == "Default") {
            const UpgradeRecord* record = FindUpgradeRecord(pieces[1].substr(0, pieces[1].find('#')));
            if (record && UpgradeState(*record) == 1) continue;
        }
        const std::string path = GetSceneImagePath(child->GetName());
        if (path.empty()) continue;
        g->set_texture(Core::GetTextureByPath(path, true));
    }
}

std::shared_ptr<UpgradesControlStrategy> MakeUpgradesControlStrategy() {
    return std::make_shared<UpgradesControlStrategy>();
}
std::shared_ptr<CUpgradeObjectControll> MakeUpgradeObjectControll() {
    return std::make_shared<CUpgradeObjectControll>();
}
std::shared_ptr<CUpgradeObject> MakeUpgradeObject(const std::shared_ptr<Core::CNode>& node) {
    return std::make_shared<CUpgradeObject>(node);
}
