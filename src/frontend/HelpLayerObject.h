#pragma once
// HelpLayerObject (layer XML type "HelpLayerObject"): the book of help pages in the layer
// "help_layer" of the group "help_group". Seven pages, the direct children "p0" .. "p6" of its
// "Objects" (any control type), show one at a time; the arrows "LeftBtn" and "RightBtn" (child
// elements built as buttons, the left one mirrored) turn them in a 0.25 s cross-fade, and the
// help closes back to the group it was opened from. Whoever opens it (a layer script) sends:
//   "SetParentGroup" group   the group to return to ("main_menu_group" when none was given)
//   "SetParentLayer" layer   kept, nothing more
//   "ShowPage" n             places "help_layer" with its top-left corner at (410, 150) and
//                            shows page n at once (the text read as atoi reads it)
// and it answers the clicks "LeftBtn", "RightBtn" and "HelpLayerCloseBtn" (their commands).
//
// Rules a careless version gets wrong:
// - "maxpages" is the last page the arrows reach (the arrows wrap by it); it and "ShowPage"
//   are kept within the seven pages (a line in the log says so), so "ShowPage" can still
//   show a page beyond the arrows' range;
// - a second arrow press during the 0.25 s turn is ignored;
// - while enabled, every press is taken (nothing reaches a layer below); a press that hits
//   none of the help's children closes the help;
// - the help updates its children (the pages, shown or not, and so the demonstrations on
//   them) only while it is enabled;
// - a page, arrow or "HelpTimerPanel" (on "p5", disabled so that it never counts) missing
//   from the file is reported by name and left out: that page stays empty.

#include <array>
#include <memory>
#include <string>

#include "core/Action.h"
#include "ui/Control.h"

namespace Core {
class CButton;
}

class HelpLayerObject : public Core::CControl {
public:
    static constexpr int kPageCount = 7;
    static constexpr float kTurnTime = 0.25f;
    static constexpr const char* kGroupName = "help_group";
    static constexpr const char* kDefaultParentGroup = "main_menu_group";

    HelpLayerObject(const std::string& name, Core::XmlNode* xml);
    ~HelpLayerObject() override;

    // Children, no own geometry, "maxpages", the arrows, the pages (hidden and disabled), the
    // timer panel disabled, page 0 shown.
    void InitFromXml(const std::shared_ptr<HelpLayerObject>& self, Core::XmlNode* xml);

    void Update(float dt) override;
    bool MouseDown(const glm::ivec2& position, int button) override;
    bool MouseMove(const glm::ivec2& position) override;
    void MouseUp(const glm::ivec2& position, int button) override;
    void ReceiveMessage(const Message& message) override;

    // The transition from "help_group" back to the parent group, popping the help.
    virtual void Close();

    // Jumps to page n (kept within the seven pages) without a fade.
    void ShowPage(int n);
    void NextPage();
    void PreviousPage();

    // ---- inspection ----
    int GetCurrentPage() const { return m_CurrentPage; }
    int GetLastPage() const { return m_LastPage; }
    bool IsBusy() const { return m_Busy; }
    const std::string& GetParentGroup() const { return m_ParentGroup; }
    const std::string& GetParentLayer() const { return m_ParentLayer; }
    const std::shared_ptr<Core::CControl>& GetPage(int n) const { return m_Pages[static_cast<size_t>(n)]; }
    const std::shared_ptr<Core::CButton>& GetLeftButton() const { return m_LeftButton; }
    const std::shared_ptr<Core::CButton>& GetRightButton() const { return m_RightButton; }

private:
    std::shared_ptr<Core::CButton> BuildArrow(Core::XmlNode* xml, const char* element);
    void TurnPage(int oldPage, int newPage);
    void HideOtherPages();
    static void SetPageShown(const std::shared_ptr<Core::CControl>& page, bool shown);
    // n kept within 0 .. 6, with a line naming `what` when it was not.
    static int ClampPage(int n, const char* what);

    CActionWorker m_Worker;
    std::shared_ptr<Core::CButton> m_LeftButton;
    std::shared_ptr<Core::CButton> m_RightButton;
    int m_CurrentPage = -1;
    int m_LastPage = 0;
    bool m_Busy = false;
    std::string m_ParentGroup;
    std::string m_ParentLayer;
    std::array<std::shared_ptr<Core::CControl>, kPageCount> m_Pages;
};
