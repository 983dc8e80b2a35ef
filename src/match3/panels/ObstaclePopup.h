#pragma once
// The obstacle card (control "ObstaclePopup" of the layer "ObstaclePopupLayer", layer type
// "ObstaclePopup"): what opens the obstacle the player clicked. The obstacles strategy gives
// it the obstacle's record (SetData), places it and switches from "match3" to its layer;
// CloseObstaclePopup takes it away. The card answers no button itself: the layer's script
// reads the record through the script type "ObstaclePopup" and decides what "UnlockBtn" does.
//
// SetData rebuilds the whole content from the record's `required` ("Item", "Minigame",
// "Resource", "Item+Resource", exact words): the background "ob_pop_<type>.jpg" (the type in
// lower case), the caption "Obstacle.<type>" (the type as written), the requirement slots
// (template "ObstacleReqSlot", 150 apart in "RequiresNode"), the button's caption, and for a
// puzzle gate the gatekeeper ("Gatekeeper", voice "VO/OB_gate_dialogue"), for a river that
// asks only resources the ferryman ("Ferryman", voice "VO/OB_river_dialogue").
//
// Pointer events over "Frame" belong to the card; the others go on to the board beneath.
// Missing children or templates are skipped.

#include <memory>
#include <string>

#include "match3/board/ObstacleUnlockingData.h"
#include "match3/panels/MatchPanels.h"
#include "media/SoundNames.h"
#include "script/AngelScript.h"
#include "ui/Control.h"

class CObstaclePopup : public Core::CControl, public IObstaclePopup {
public:
    static constexpr const char* kGateVoice = Sounds::kGateVoice;
    static constexpr const char* kRiverVoice = Sounds::kRiverVoice;
    static constexpr float kSlotStep = 150.0f;
    static constexpr float kVoiceFade = 0.1f;

    CObstaclePopup(const std::string& name, Core::XmlNode* xml);
    ~CObstaclePopup() override;

    void SetData(const ObstacleUnlockingData& data) override;
    // When "ObstaclePopupLayer" is on the stack: the river's voice stops (else the gate's)
    // and the layer gives way to "match3".
    void Close() override;
    ObstacleUnlockingData& GetData() { return m_Data; }

    bool MouseDown(const glm::ivec2& position, int button) override;
    bool MouseMove(const glm::ivec2& position) override;
    void MouseWheel(float dx, float dy) override {}

    // The resource kind's text key: starting from the kind's name, every kind (in order)
    // whose name equals the key replaces it with its second name. Empty without a kind.
    static std::string ResourceTextKey(int resourceType);

private:
    void AddRequirementSlot(const std::shared_ptr<Core::CNode>& picture, const std::wstring& text);
    void AddItemSlot();
    void AddResourceSlot();
    void SetButtonCaption(const std::wstring& caption);

    ObstacleUnlockingData m_Data;
};

// The script type "ObstaclePopup" (a handle, cast from Control): get_data, get_control,
// position, anchor.
void RegisterObstaclePopupScriptType(asIScriptEngine* engine);
