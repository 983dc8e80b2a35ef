#pragma once
// Core::CListBox: a list of wide texts shown in a fixed number of rows (layer XML type
// "ListBox"), scrolled by an optional slider and the wheel (one row per step, only with the
// pointer over the list); a press on a row selects its item. The rows are Core::CListBoxItem
// controls: a glow that fades in while the pointer is over the row and a label, bright when
// the row shows the selected item and dimmed otherwise. The release that ends a press on a
// row (a click) posts {list name, prefix + row name} to every layer. The player-profile screen fills it with
// the profile names.

#include <memory>
#include <string>
#include <vector>

#include "core/Action.h"
#include "ui/Control.h"

namespace Core {

class CSlider;
class CText;

class CListBoxItem : public CControl, public CActionWorker {
public:
    enum PointerState : int { Normal = 0, Over = 1, Pressed = 2 };
    static constexpr float kGlowFadeTime = 0.2f;

    CListBoxItem(const std::string& name, XmlNode* xml);
    ~CListBoxItem() override;

    // The glow ("glow": texture-list id, or a part of the atlas that child "atlas" names) and
    // the required child "Label". A row without glow is never hit.
    void LoadFromXml(const std::shared_ptr<CListBoxItem>& self, XmlNode* xml);

    // Enabled only: the glow fades and the label.
    void Update(float dt) override;
    // Enabled only: over the row, a press makes it pressed and is consumed.
    bool MouseDown(const glm::ivec2& position, int button) override;
    // Enabled only: entering and leaving fade the glow. Never consumed.
    bool MouseMove(const glm::ivec2& position) override;
    // Over: the glow fades as on leaving (see CControl::EndHover).
    void EndHover() override;
    // Enabled only: a pressed row is selected (no hit test).
    void MouseUp(const glm::ivec2& position, int button) override;
    // "Hide", "Show".
    void ReceiveMessage(const Message& message) override;

    virtual void Select();
    virtual void Deselect();
    virtual void OnLeave();
    virtual void OnEnter();
    virtual void OnPress();

    void SetText(const std::wstring& text);
    void SetSelected(bool selected) { selected ? Select() : Deselect(); }
    bool IsSelected() const { return m_Selected; }
    int GetPointerState() const { return m_State; }
    const std::shared_ptr<CNode>& GetGlow() const { return m_Glow; }
    const std::shared_ptr<CText>& GetLabel() const { return m_Label; }

private:
    void FadeGlow(float to);

    std::shared_ptr<CNode> m_Glow;
    std::shared_ptr<CText> m_Label;
    float m_GlowFadeTime = kGlowFadeTime;
    bool m_Selected = false;
    int m_State = Normal;
};

class CListBox : public CControl {
public:
    CListBox(const std::string& name, XmlNode* xml);
    ~CListBox() override;

    // Child "Slider" (optional scroll slider), child "Items" with its "Item" rows, in document
    // order; the empty list's rows are disabled and transparent.
    void LoadFromXml(const std::shared_ptr<CListBox>& self, XmlNode* xml);

    // Enabled only: every row.
    void Update(float dt) override;
    // Enabled only: the slider, then the rows; a row that takes the press selects its item.
    bool MouseDown(const glm::ivec2& position, int button) override;
    // Enabled only: the slider (a drag scrolls the list), then every row. Never consumed.
    bool MouseMove(const glm::ivec2& position) override;
    // Enabled only: the slider and the rows; the row the press went to posts the selection.
    void MouseUp(const glm::ivec2& position, int button) override;
    // One row per step while the pointer is over the list: down for a negative dy, else up.
    void MouseWheel(float dx, float dy) override;
    void SetEnable(bool enable) override;
    // "Disable", "Enable", "SetCustomMessage".
    void ReceiveMessage(const Message& message) override;

    // ---- items ----
    int AddItem(const std::wstring& text);
    int AddItemTemp(const std::string& utf8);
    // Before item n (the selection moves with its item); an invalid n appends.
    int InsertItem(int n, const std::wstring& text);
    // The selection moves down with the items after n (a selected item 0 stays selected).
    void RemoveItem(int n);
    void RemoveSelectedItem();
    void ClearItems();
    std::wstring GetItem(int n) const;
    int GetItemCount() const { return static_cast<int>(m_Items.size()); }
    std::wstring GetSelectedItem() const { return GetItem(m_Selected); }
    // Exact comparison.
    bool ContainsItem(const std::wstring& text) const;
    // The first item equal to the text without regard to case, else -1.
    int FindItem(const std::wstring& text) const;
    void SetSelectedIndex(int n);
    int GetSelectedIndex() const { return m_Selected; }
    void SelectItem(const std::wstring& text);
    void SetSelectedTemp(const std::string& utf8);

    // While suspended, item changes leave the rows showing their old texts.
    void SuspendLayout() { m_Suspended = true; }
    void ResumeLayout(bool relayout);
    void RefreshLayout();
    bool IsLayoutSuspended() const { return m_Suspended; }

    void SetSlider(const std::shared_ptr<CSlider>& slider);
    const std::shared_ptr<CSlider>& GetSlider() const { return m_Slider; }
    void SyncScrollFromSlider();
    int GetFirstVisible() const { return m_FirstVisible; }

    // The row controls; their count is the number of rows shown at once.
    const std::vector<std::shared_ptr<CListBoxItem>>& GetRowControls() const { return m_Rows; }
    int GetListBoxItemsSize() const { return static_cast<int>(m_Rows.size()); }
    const std::string& GetMessagePrefix() const { return m_MessagePrefix; }

private:
    bool IsValid(int n) const { return n >= 0 && n < GetItemCount(); }
    void Relayout();
    void RelayoutUnlessSuspended();
    void FillRows(int first);
    void UpdateSelection();
    int FirstVisibleFromSlider() const;
    float SliderValueForScroll() const;
    void SelectRow(int n);

    std::string m_MessagePrefix;
    std::vector<std::wstring> m_Items;
    std::vector<std::shared_ptr<CListBoxItem>> m_Rows;
    std::shared_ptr<CSlider> m_Slider;
    int m_FirstVisible = 0;
    int m_Selected = -1;
    bool m_Suspended = false;
};

}  // namespace Core
