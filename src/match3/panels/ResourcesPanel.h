#pragma once
// CResourcesPanel: the gold, wood and rock counters (control "Resources" of "match3_ui",
// layer type "ResourcePanel"; "village_ui" has one too). The counts live in the profile only;
// the counter texts, one per resource kind of the game database and named as the kind, are a
// view of it rewritten by AddResource and UpdateCounters (also message "UpdateCounters" and
// the script's "initCounters").
//
// Arrival effects: a resource-pack picture in "TopEffectsNode" waits 1.3 s, shrinks in 0.2 s
// and leaves (VanishPackPicture), and a coloured ribbon flies from a point to what a gem kind
// feeds (FlyChipToCounter). The panel owns its ribbons, steps them in its update (a finished
// one goes in the update it finishes) and draws them after its children with its own opacity,
// whether or not the panel is visible.
//
// Its XML provides the counter texts and "Back" (its background); on the match screen also
// "Sequences". A press on "Back" sends "ui_clicked" to the board and is taken even while the
// panel is disabled; hovering "Back" is taken only while it is enabled.

#include <list>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "core/Action.h"
#include "match3/panels/MatchPanels.h"
#include "ui/Control.h"

class CDeformLoft;

class CResourcesPanel : public Core::CControl, public CActionWorker, public IResourcesPanel {
public:
    static constexpr int kRibbonSegments = 20;
    static constexpr float kRibbonDuration = 1.0f;
    static constexpr float kRibbonWidth = 30.0f;
    static constexpr float kRibbonTail = 0.8f;
    static constexpr const char* kRibbonTexture = "art/particles_11.png";

    CResourcesPanel(const std::string& name, Core::XmlNode* xml);
    ~CResourcesPanel() override;

    // Adds (negative: takes) to the profile's count of the kind, then shows the new total on
    // this panel's counter when it has one. A kind outside the profile changes nothing.
    void AddResource(KX::ResourceType type, int amount) override;
    // Every counter text from the profile, in database order; missing texts are skipped.
    void UpdateCounters();
    // Only reports BVT_AddResource (id: type, value: amount) on the match board.
    void ReportResourceGain(int resourceType, int amount) override;
    // A pack picture (named as a kind's pack item) waits 1.3 s, shrinks to nothing in 0.2 s
    // and leaves "TopEffectsNode"; any other node is left where it is.
    void VanishPackPicture(const std::shared_ptr<Core::CNode>& node);
    // The board's name for VanishPackPicture; the amount is not used.
    void FlyResourceToCounter(const std::shared_ptr<Core::CNode>& item, int amount) override;
    // A ribbon from the point to the kind's target (1 to 3 the counters, 4 a random power-up
    // button that can charge, 5 the jump meter), along its own "chip_get_1".."_4". Kind 4
    // without a chargeable button, and kinds outside 1..5, make none.
    void FlyChipToCounter(const glm::vec2& start, int chipKind) override;
    // Draws a ribbon of kind 1 on its way once, as FlyChipToCounter makes one (not kept), for
    // drawing states made ahead; needs no panel.
    static void DrawRibbonStatesAhead();
    // Takes the node out of "TopEffectsNode" of "match3_ui".
    void RemoveEffectNode(const std::shared_ptr<Core::CNode>& node);
    void ClearRibbons();

    void Render() override;
    void Update(float dt) override;
    bool MouseDown(const glm::ivec2& position, int button) override;
    bool MouseMove(const glm::ivec2& position) override;
    void MouseWheel(float dx, float dy) override {}
    void ReceiveMessage(const Message& message) override;

    const std::list<std::unique_ptr<CDeformLoft>>& GetRibbons() const { return m_Ribbons; }

private:
    bool HitsBack(const glm::ivec2& position);

    std::list<std::unique_ptr<CDeformLoft>> m_Ribbons;
};
