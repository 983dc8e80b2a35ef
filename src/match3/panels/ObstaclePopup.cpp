/*
 * Fills the obstacle card from one ObstacleUnlockingData record and lets scripts read the card.
 * SetData stores a copy of the record, clears what the previous one left, then picks slots,
 * captions, figure and voice by the text of `required`. The slot builders take their input from
 * that stored copy, so they work only after it is assigned. Close checks that the layer is
 * present, fades a voice and starts the transition back to the board. The registration at the end
 * exposes the same stored record through small wrapper functions.
 */
#include "match3/panels/ObstaclePopup.h"

#include <algorithm>
#include <cctype>
#include <cwctype>

#include "app/Constants.h"
#include "app/GameDatabase.h"
#include "core/Geometry.h"
#include "core/LayersController.h"
#include "core/ObjectTemplates.h"
#include "core/StringUtils.h"
#include "core/Texture.h"
#include "core/TextureRegistry.h"
#include "core/WideString.h"
#include "match3/board/Match3Lookups.h"
#include "media/GameSound.h"
#include "media/TextDatabase.h"
#include "script/ScriptBinding.h"
#include "ui/Button.h"
#include "ui/Text.h"

namespace {

constexpr const char* kBackgroundPath = "art/match3/ui/ob_backgrounds/ob_pop_{0}.jpg";
constexpr const wchar_t* kGroup = L"Obstacle";

std::wstring ObstaclePopupText(const std::wstring& key, const wchar_t* group = kGroup) {
    return Core::GetText(key, group);
}
// The record's own strings are narrow UTF-8 and are widened here, while the fixed keys in this
// file are wide literals and take the overload above.
std::wstring ObstaclePopupText(const std::string& key, const wchar_t* group = kGroup) {
    return Core::GetText(Core::Utf8ToWide(key), group);
}

std::string Lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can give for bytes above 0x7F.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

void SetLabel(Core::CControl& parent, const std::string& name, const std::wstring& text) {
    if (auto label = parent.GetChildAs<Core::CText>(name)) label->SetText(text);
}

void Show(Core::CControl& parent, const std::string& name, bool shown) {
    if (auto child = parent.GetChild(name)) child->SetVisible(shown);
}

void Empty(Core::CControl& parent, const std::string& name) {
    if (auto child = parent.GetChild(name)) child->RemoveAllChildren();
}

}  // namespace

CObstaclePopup::CObstaclePopup(const std::string& name, Core::XmlNode* xml) : Core::CControl(name, xml) {}

CObstaclePopup::~CObstaclePopup() = default;

std::string CObstaclePopup::ResourceTextKey(int resourceType) {
    const ResourceInfo* kind = FindResourceInfo(resourceType);
    if (!kind) return {};
    std::string key = kind->Name;
    // One forward pass in which `key` changes as it goes, so the order of the rows matters.
    // Starting from "a", the rows (a, b), (b, c) end at "c", while (b, c), (a, b) end at "b",
    // because the first row has already been passed.
    for (const ResourceInfo& info : g_GameDatabase().ResourceInfos)
        if (info.Name == key) key = info.Second;
    return key;
}

void CObstaclePopup::SetButtonCaption(const std::wstring& caption) {
    auto button = GetChildAs<Core::CControl>("UnlockBtn");
    if (button) SetLabel(*button, "text", caption);
}

void CObstaclePopup::AddRequirementSlot(const std::shared_ptr<Core::CNode>& picture, const std::wstring& text) {
    auto holder = GetChild("RequiresNode");
    auto slot = CreateXmlAnim("ObstacleReqSlot");
    if (!holder || !slot) return;
    if (auto icon = slot->GetChild("Icon"); icon && picture) icon->attach_node(picture);
    SetLabel(*slot, "Label", text);
    // The offset comes from the number of children before this slot is attached: 0 for the first,
    // 150 for the second. Attaching first would shift every slot one step to the right.
    slot->SetPosition({kSlotStep * static_cast<float>(holder->GetChildren().size()), 0.0f});
    holder->attach_node(slot);
}

void CObstaclePopup::AddItemSlot() {
    AddRequirementSlot(createOBItemIcon(m_Data.item), ObstaclePopupText(m_Data.item, L"Items"));
}

void CObstaclePopup::AddResourceSlot() {
    // A kind the database lacks has no picture and no name: the count stands alone.
    const std::string key = ResourceTextKey(m_Data.resourceType);
    const std::wstring count = ToWString<int>(m_Data.resourceCount, -1);
    if (key.empty()) {
        AddRequirementSlot(nullptr, count);
        return;
    }
    AddRequirementSlot(CreateResourceIcon(m_Data.resourceType),
                       FormatWString<std::wstring, std::wstring>(L"{0} {1}", count, ObstaclePopupText(key, L"Items")));
}

void CObstaclePopup::SetData(const ObstacleUnlockingData& data) {
    // Must come first: everything below, including AddItemSlot and AddResourceSlot, reads m_Data
    // and not the argument.
    m_Data = data;
    if (auto back = GetChild("Back")) {
        Core::TextureSlot* slot =
            Core::GetTextureByPath(FormatString<std::string>(kBackgroundPath, Lower(m_Data.type)), true);
        // Without a texture the node keeps the geometry it already has, and the rest of the card
        // is still filled.
        if (slot && slot->texture) {
            if (!back->GetGeometry()) back->SetGeometry(new Core::Geometry());
            Core::BuildQuadFromTexture(back->GetGeometry(), slot);
            back->SetPosition(back->GetPosition());  // the new quad takes the node's transform
        }
    }
    // The names read in running text ("Needed to clear the old gate"); as the card's title
    // the first letter is a capital.
    std::wstring title = ObstaclePopupText(m_Data.type);
    // The check for an empty title is needed because writing to the first character of an empty
    // string is undefined.
    if (!title.empty()) title[0] = static_cast<wchar_t>(std::towupper(title[0]));
    SetLabel(*this, "CaptionLabel", title);
    SetLabel(*this, "RequiresCaption", ObstaclePopupText(L"Popup_Required"));
    // The same card can be filled again, so figures, slots and visibility go back to a common
    // start before the branches below change them. RequiresNode has to be empty here, since the
    // slot positions are counted from its children.
    Empty(*this, "CharacterPlace");
    Show(*this, "PuzzleIcon", false);
    Show(*this, "RequiresCaption", true);
    Empty(*this, "RequiresNode");
    auto character = [this](const char* templateName) {
        auto place = GetChild("CharacterPlace");
        if (auto figure = CreateXmlAnim(templateName); figure && place) place->attach_node(figure);
    };
    const std::string& required = m_Data.required;
    // The comparison is exact, case included. A value that matches no branch adds no slot and
    // leaves the button's caption untouched.
    if (required == "Item") {
        AddItemSlot();
        SetButtonCaption(ObstaclePopupText(L"Popup_UseBtn"));
    } else if (required == "Minigame") {
        // The puzzle's screen opens from this card: its pictures are made while the card shows.
        LayersController::MakeGroupPicturesAhead("minigame_group");
        std::wstring caption = ObstaclePopupText(L"Popup_PuzzleBtn");
        Show(*this, "PuzzleIcon", true);
        Show(*this, "RequiresCaption", false);
        // The type is compared as written, unlike in the background's path: "Gate" would get the
        // same picture as "gate" but neither the gatekeeper nor his voice.
        if (m_Data.type == "gate") {
            caption = ObstaclePopupText(L"Popup_GateBtn");
            character("Gatekeeper");
            g_GameSound().PlayVoice(kGateVoice, false);
        }
        if (m_Data.type == "watermill") caption = ObstaclePopupText(L"Popup_MillPuzzleBtn");
        SetButtonCaption(caption);
    } else if (required == "Resource") {
        std::wstring caption = ObstaclePopupText(L"Popup_BuildBtn");
        AddResourceSlot();
        if (m_Data.type == "river") {
            character("Ferryman");
            caption = ObstaclePopupText(L"Popup_PayBtn");
            g_GameSound().PlayVoice(kRiverVoice, false);
        }
        SetButtonCaption(caption);
    } else if (required == "Item+Resource") {
        SetButtonCaption(ObstaclePopupText(L"Popup_BuildBtn"));
        // The item goes first and so stands at x = 0, with the resource beside it at x = 150.
        AddItemSlot();
        AddResourceSlot();
    }
}

void CObstaclePopup::Close() {
    // Guards against a call while the card is not up, which would otherwise start a transition
    // away from a layer that is not there.
    if (!LayersController::HasLayer(kObstaclePopupLayerName)) return;
    Core::CGameSound& sound = g_GameSound();
    if (sound.IsSoundPlaying(kRiverVoice))
        sound.StopSound(kRiverVoice, kVoiceFade);
    else if (sound.IsSoundPlaying(kGateVoice))
        sound.StopSound(kGateVoice, kVoiceFade);
    make_transition(kObstaclePopupLayerName, "match3", true, true);
}

bool CObstaclePopup::MouseDown(const glm::ivec2& position, int button) {
    // The base class gets the event first, so the child controls can react to it. Its result is
    // dropped: only a hit on "Frame" decides whether the event is taken, and without that child it
    // never is.
    Core::CControl::MouseDown(position, button);
    auto frame = GetChild("Frame");
    return frame && frame->HitTest(position.x, position.y);
}

bool CObstaclePopup::MouseMove(const glm::ivec2& position) {
    Core::CControl::MouseMove(position);
    auto frame = GetChild("Frame");
    return frame && frame->HitTest(position.x, position.y);
}

namespace {

// Returns a pointer to the card's own record, not a copy, so a script's changes show in GetData
// until the next SetData.
ObstacleUnlockingData* DataOf(CObstaclePopup& popup) { return &popup.GetData(); }
std::shared_ptr<Core::CControl> ControlOf(CObstaclePopup& popup, const std::string& name) {
    return popup.GetControl(name);
}
glm::vec2 PositionOf(CObstaclePopup& popup) { return popup.GetPosition(); }
glm::vec2 AnchorOf(CObstaclePopup& popup) { return popup.GetPivot(); }

}  // namespace

// The type is registered before its methods because they attach to it by name. Each declaration
// must agree with its wrapper's parameters and result, and the script types it names must already
// be known to the engine.
void RegisterObstaclePopupScriptType(asIScriptEngine* engine) {
    constexpr const char* T = "ObstaclePopup";
    Core::RegisterSharedPtrType<CObstaclePopup>(engine, T);
    Core::RegisterGuardedMethod<CObstaclePopup, &DataOf>(engine, T, "ObstacleUnlockingData@ get_data()");
    Core::RegisterGuardedMethod<CObstaclePopup, &ControlOf>(engine, T, "Control get_control(const string &in)");
    Core::RegisterGuardedMethod<CObstaclePopup, &PositionOf>(engine, T, "vec2 position()");
    Core::RegisterGuardedMethod<CObstaclePopup, &AnchorOf>(engine, T, "vec2 anchor()");
    Core::RegisterHandleCast<Core::CControl, CObstaclePopup>(engine, "Control", T);
}
