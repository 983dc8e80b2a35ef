/*
 * Runs a paged help screen: pages are looked up once by name, then shown one at a time, either by
 * a jump or by a timed cross-fade. Text commands arrive in ReceiveMessage and lead to ShowPage, to
 * the two arrow turns or to Close. The arrow turns change the current page first and queue fades
 * on the action worker, which Update drives; the last queued step hides the other pages and lifts
 * the busy flag. InitFromXml has to run first, since it fills the page table and the arrows.
 */
#include "frontend/HelpLayerObject.h"

#include "app/Constants.h"
#include "core/Interpolation.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/Log.h"
#include "core/ResourceXml.h"
#include "core/Tween.h"
#include "ui/Button.h"
#include "ui/ControlFactory.h"

namespace {

const glm::vec2 kLayerCorner{410.0f, 150.0f};
constexpr const char* kTimerPanelPage = "p5";
constexpr const char* kTimerPanelName = "HelpTimerPanel";

// The number at the start of the text as atoi reads it (0 when there is none); values beyond
// the int range come back as the nearest int.
int ReadPageNumber(const std::string& text) { return Core::ParseLeadingInt(text); }

}  // namespace

HelpLayerObject::HelpLayerObject(const std::string& name, Core::XmlNode* xml) : CControl(name, xml) {}

HelpLayerObject::~HelpLayerObject() = default;

// The result indexes m_Pages directly, so numbers from the XML or from messages must pass through
// here first. With seven pages, 9 becomes 6 and -2 becomes 0.
int HelpLayerObject::ClampPage(int n, const char* what) {
    if (n >= 0 && n < kPageCount) return n;
    const int kept = n < 0 ? 0 : kPageCount - 1;
    Core::LogPrint("Help: %s %d is not one of the pages 0 to %d; %d is used\n", what, n, kPageCount - 1, kept);
    return kept;
}

// Returns null when the element is missing or does not yield a button, so every use of an arrow
// checks it first.
std::shared_ptr<Core::CButton> HelpLayerObject::BuildArrow(Core::XmlNode* xml, const char* element) {
    Core::XmlNode* arrowXml = xml ? xml->first_node(element) : nullptr;
    if (!arrowXml) {
        Core::LogPrint("Help: no arrow %s\n", element);
        return {};
    }
    auto arrow = std::dynamic_pointer_cast<Core::CButton>(Core::CreateWithChildren<Core::CButton>(arrowXml));
    if (arrow) attach_node(arrow);
    return arrow;
}

void HelpLayerObject::InitFromXml(const std::shared_ptr<HelpLayerObject>& self, Core::XmlNode* xml) {
    // Children are loaded first because the page lookup by name below depends on them.
    Core::LoadControlObjects(self, xml);
    SetGeometry(nullptr);
    m_LastPage = ClampPage(ReadPageNumber(Core::XmlAttr(xml, "maxpages")), "maxpages");
    m_LeftButton = BuildArrow(xml, "LeftBtn");
    if (m_LeftButton) m_LeftButton->SetScale({-1.0f, 1.0f});
    m_RightButton = BuildArrow(xml, "RightBtn");
    for (int i = 0; i < kPageCount; ++i) {
        const std::string name = "p" + std::to_string(i);
        auto& page = m_Pages[static_cast<size_t>(i)];
        page = GetControl(name);
        if (!page) {
            Core::LogPrint("Help: no page %s\n", name.c_str());
            continue;
        }
        SetPageShown(page, false);
    }
    // The index 5 must stay in step with kTimerPanelPage, which only supplies the name for the log
    // line.
    const auto& timerPage = m_Pages[5];
    std::shared_ptr<Core::CControl> timer = timerPage ? timerPage->GetControl(kTimerPanelName) : nullptr;
    if (timer)
        timer->SetEnable(false);
    else
        Core::LogPrint("Help: no %s on page %s\n", kTimerPanelName, kTimerPanelPage);
    // m_CurrentPage is still -1 on first use, so ShowPage has no old page to hide.
    ShowPage(0);
}

void HelpLayerObject::SetPageShown(const std::shared_ptr<Core::CControl>& page, bool shown) {
    if (!page) return;
    page->SetVisible(shown);
    page->SetEnable(shown);
}

void HelpLayerObject::ShowPage(int n) {
    n = ClampPage(n, "page");
    // A turn still running would fade the page shown here (for one, after the help was closed
    // in the middle of a turn and opened again): it is stopped.
    m_Worker.ClearActions();
    // The old page is put away before the new one is shown, so jumping to the page already open
    // still ends with it visible at full opacity.
    if (m_CurrentPage >= 0) {
        const auto& old = m_Pages[static_cast<size_t>(m_CurrentPage)];
        SetPageShown(old, false);
        if (old) old->SetOpacity(0.0f);
    }
    m_CurrentPage = n;
    const auto& page = m_Pages[static_cast<size_t>(n)];
    SetPageShown(page, true);
    if (page) page->SetOpacity(1.0f);
    // Clearing the worker also dropped the queued step that ends a turn, so it is called here
    // directly; otherwise m_Busy would stay true and the arrows would stop answering.
    HideOtherPages();
}

void HelpLayerObject::NextPage() {
    if (m_Busy) return;
    const int old = m_CurrentPage;
    // With a last page of 3, page 3 wraps to 0, and so does a page 5 reached through ShowPage.
    m_CurrentPage = old + 1 > m_LastPage ? 0 : old + 1;
    TurnPage(old, m_CurrentPage);
}

void HelpLayerObject::PreviousPage() {
    if (m_Busy) return;
    const int old = m_CurrentPage;
    // Only page 0 wraps here: from page 5 with a last page of 3, this steps to 4, then 3.
    m_CurrentPage = old - 1 < 0 ? m_LastPage : old - 1;
    TurnPage(old, m_CurrentPage);
}

// Expects m_CurrentPage to hold newPage already, because the closing HideOtherPages keeps only
// that page. Both pages stay visible during the fade.
void HelpLayerObject::TurnPage(int oldPage, int newPage) {
    m_Busy = true;
    const auto& from = m_Pages[static_cast<size_t>(oldPage)];
    const auto& to = m_Pages[static_cast<size_t>(newPage)];
    if (to) {
        // Set to transparent before it is shown, and the fade below reads this 0 as its starting
        // value.
        to->SetOpacity(0.0f);
        SetPageShown(to, true);
    }
    if (from) m_Worker.AddParallelAction(DoOpacity(from, kTurnTime, DoLine(from->GetOpacity(), 0.0f), false));
    // An empty page still takes the turn's time before the arrows answer again.
    const ActionPtr fadeIn =
        to ? DoOpacity(to, kTurnTime, DoLine(to->GetOpacity(), 1.0f), false) : MakeWaitAction(kTurnTime);
    m_Worker.AddParallelAction(fadeIn)->AddNext(DoExecute([this] { HideOtherPages(); }));
}

// Ends both a turn and a jump, and is the only place that clears m_Busy.
void HelpLayerObject::HideOtherPages() {
    for (int i = 0; i < kPageCount; ++i)
        if (i != m_CurrentPage) SetPageShown(m_Pages[static_cast<size_t>(i)], false);
    m_Busy = false;
}

void HelpLayerObject::Close() {
    // m_ParentGroup is not reset here, so a later opening that sends no group returns to the same
    // one.
    make_transition(kGroupName, m_ParentGroup.empty() ? std::string(kDefaultParentGroup) : m_ParentGroup, true, true);
}

void HelpLayerObject::ReceiveMessage(const Message& message) {
    const std::string& command = message.command;
    if (command == "ShowPage") {
        if (const std::shared_ptr<Core::CLayer> layer = Core::GetLayer(kHelpLayerName))
            layer->SetPositionCenter(kLayerCorner);
        ShowPage(ReadPageNumber(message.message));
    } else if (command == "HelpLayerCloseBtn") {
        Close();
    } else if (command == "LeftBtn") {
        PreviousPage();
    } else if (command == "RightBtn") {
        NextPage();
    } else if (command == "SetParentLayer") {
        m_ParentLayer = message.message;
    } else if (command == "SetParentGroup") {
        m_ParentGroup = message.message;
    }
}

bool HelpLayerObject::MouseDown(const glm::ivec2& position, int button) {
    if (!m_Enabled) return false;
    if (m_LeftButton) m_LeftButton->MouseDown(position, button);
    if (m_RightButton) m_RightButton->MouseDown(position, button);
    // Without geometry of its own, the help is hit only through its children.
    if (!HitTest(position.x, position.y)) Close();
    return true;
}

bool HelpLayerObject::MouseMove(const glm::ivec2& position) {
    if (m_LeftButton) m_LeftButton->MouseMove(position);
    if (m_RightButton) m_RightButton->MouseMove(position);
    return true;
}

void HelpLayerObject::MouseUp(const glm::ivec2& position, int button) {
    if (!m_Enabled) return;
    if (m_LeftButton) m_LeftButton->MouseUp(position, button);
    if (m_RightButton) m_RightButton->MouseUp(position, button);
}

void HelpLayerObject::Update(float dt) {
    if (!m_Enabled) return;
    CControl::Update(dt);
    // Fades advance only here, so disabling the help in mid-turn freezes the turn, with m_Busy
    // still set, until it is enabled again or ShowPage cancels it.
    m_Worker.UpdateActions(dt);
}
