/*
 * Keeps a list of texts and shows a stretch of it through a fixed set of reused row controls: row
 * i shows item m_FirstVisible + i. FillRows and UpdateSelection apply that mapping, and item
 * changes reach them through Relayout unless the layout is suspended. The scroll position exists
 * twice, as m_FirstVisible and as the slider's value, so the wheel and a slider drag each convert
 * one into the other. A click has two halves: MouseDown selects the item, MouseUp posts the
 * message. LoadFromXml has to run after construction, because it creates the rows.
 */
#include "ui/ListBox.h"

#include <algorithm>
#include <stdexcept>

#include <rapidxml.hpp>

#include "app/Globals.h"
#include "core/Atlas.h"
#include "core/Geometry.h"
#include "core/Interpolation.h"
#include "core/LayersController.h"
#include "core/ResourceXml.h"
#include "core/Texture.h"
#include "core/TextureRegistry.h"
#include "core/Tween.h"
#include "core/WideString.h"
#include "media/TextDatabase.h"
#include "ui/CheckBox.h"
#include "ui/ControlFactory.h"
#include "ui/Slider.h"
#include "ui/Text.h"

namespace Core {

namespace {

// Text that makes the conversion throw becomes an empty string, so AddItemTemp then adds an empty
// item instead of letting the exception out.
std::wstring ListBoxToWide(const std::string& text) {
    try {
        return Utf8ToWide(text);
    } catch (const std::range_error&) {
        return {};
    }
}

}  // namespace

// ---------------------------------------------------------------- rows

CListBoxItem::CListBoxItem(const std::string& name, XmlNode* xml) : CControl(name, xml) {}

CListBoxItem::~CListBoxItem() = default;

// The glow node is created even when no image is found, because FadeGlow uses it without a null
// test. A missing label is tolerated: m_Label stays null and the other methods check for it.
void CListBoxItem::LoadFromXml(const std::shared_ptr<CListBoxItem>&, XmlNode* xml) {
    SetGeometry(nullptr);
    m_Glow = CreateNode();
    m_Glow->SetName("glow");
    if (xml && XmlHasAttr(xml, "glow")) {
        const std::string glow = XmlAttr(xml, "glow");
        XmlNode* atlasNode = xml->first_node("atlas");
        const std::string atlasName = atlasNode ? XmlAttr(atlasNode, "name") : std::string();
        // At most one of these gets set: the texture when no atlas is named, the part otherwise.
        // An unknown atlas leaves both null.
        TextureSlot* texture = nullptr;
        TexturePart* part = nullptr;
        if (atlasName.empty()) {
            texture = GetSurface(glow).texture;
        } else if (Atlas* atlas = get_atlas(atlasName)) {
            part = atlas->get_part(glow);
        }
        // A glow whose image is missing is left out: the row is then never hit.
        if (BuildCentredImage(*m_Glow, texture, part)) {
            m_Glow->GetGeometry()->set_htt(HTT::GeometryMask);
            attach_node(m_Glow);
            m_Glow->SetOpacity(0.0f);
        }
    }
    if (XmlNode* label = xml ? xml->first_node("Label") : nullptr) {
        std::string name;
        if (ReadControlName(label, name)) {
            m_Label = std::make_shared<CText>(name, label);
            LoadControlObjects(m_Label, label);
            attach_node(m_Label);
            // The dimmed value that Deselect also uses, matching m_Selected, which starts false.
            m_Label->SetOpacity(0.5f);
            m_Label->Update(0.1f);
        }
    }
}

void CListBoxItem::SetText(const std::wstring& text) {
    if (m_Label) m_Label->SetText(text);
}

// Changes the look of the row only. Which item is selected is kept by the list, whose
// UpdateSelection sets this state again whenever the rows are refilled.
void CListBoxItem::Select() {
    m_Selected = true;
    if (m_Label) m_Label->SetOpacity(1.0f);
}

void CListBoxItem::Deselect() {
    m_Selected = false;
    if (m_Label) m_Label->SetOpacity(0.5f);
}

// Drops the running fade first so that two fades never drive the same opacity, then starts from
// the opacity reached so far. A pointer that leaves when the glow is at 0.2 on its way to 0.5 thus
// gives a fade from 0.2 to 0, without a jump.
void CListBoxItem::FadeGlow(float to) {
    ClearActions();
    AddParallelAction(DoOpacity(m_Glow, m_GlowFadeTime, DoLine(m_Glow->GetOpacity(), to), false));
}

void CListBoxItem::OnEnter() {
    m_State = Over;
    FadeGlow(0.5f);
}

void CListBoxItem::OnLeave() {
    m_State = Normal;
    FadeGlow(0.0f);
}

// Stops the fade, so the glow holds the opacity it had at the press until the release or the
// leaving starts a new one.
void CListBoxItem::OnPress() {
    m_State = Pressed;
    ClearActions();
}

// Leaving also ends a press: the state falls back to Normal, so a release outside the row is no
// click, and coming back gives Over, not Pressed.
bool CListBoxItem::MouseMove(const glm::ivec2& position) {
    if (!m_Enabled) return false;
    const bool hit = HitTest(position.x, position.y);
    if (m_State == Normal && hit)
        OnEnter();
    else if (m_State != Normal && !hit)
        OnLeave();
    return false;
}

// A pressed row keeps its state here, so its release still counts.
void CListBoxItem::EndHover() {
    if (m_State == Over) OnLeave();
    CControl::EndHover();
}

// Needs an earlier MouseMove that set Over; a press with no move before it is refused. The second
// hit test covers a position that differs from that of the last move.
bool CListBoxItem::MouseDown(const glm::ivec2& position, int) {
    if (!m_Enabled || m_State != Over || !HitTest(position.x, position.y)) return false;
    OnPress();
    return true;
}

// OnEnter takes the row back to Over and fades the glow from where the press froze it.
void CListBoxItem::MouseUp(const glm::ivec2&, int) {
    if (!m_Enabled || m_State != Pressed) return;
    OnEnter();
    Select();
}

void CListBoxItem::Update(float dt) {
    if (!m_Enabled) return;
    UpdateActions(dt);
    if (m_Label) m_Label->Update(dt);
}

void CListBoxItem::ReceiveMessage(const Message& message) {
    if (message.command == "Hide")
        SetVisible(false);
    else if (message.command == "Show")
        SetVisible(true);
}

// ---------------------------------------------------------------- list

CListBox::CListBox(const std::string& name, XmlNode* xml) : CControl(name, xml) {}

CListBox::~CListBox() = default;

// The slider comes before the rows; with no items yet, SetSlider puts it at 0. Rows without a
// readable name are skipped and take no index.
void CListBox::LoadFromXml(const std::shared_ptr<CListBox>&, XmlNode* xml) {
    SetGeometry(nullptr);
    if (XmlNode* sliderNode = xml ? xml->first_node("Slider") : nullptr) {
        std::string name;
        if (ReadControlName(sliderNode, name)) {
            auto slider = std::make_shared<CSlider>(name, sliderNode);
            slider->LoadFromXml(slider, sliderNode);
            attach_node(slider);
            SetSlider(slider);
        }
    }
    if (XmlNode* items = xml ? xml->first_node("Items") : nullptr) {
        for (XmlNode* item = items->first_node("Item"); item; item = item->next_sibling("Item")) {
            std::string name;
            if (!ReadControlName(item, name)) continue;
            auto row = std::make_shared<CListBoxItem>(name, item);
            row->LoadFromXml(row, item);
            m_Rows.push_back(row);
            attach_node(row);
        }
    }
    FillRows(0);
}

// The slider works and shows only when there are more items than rows: with 5 rows, 5 items turn
// it off and 6 turn it on. The selection is applied after the fill, because a reused row may now
// stand for another item.
void CListBox::Relayout() {
    if (m_Slider) {
        const bool scrolls = GetItemCount() > GetListBoxItemsSize();
        m_Slider->SetEnable(scrolls);
        m_Slider->SetOpacity(scrolls ? 1.0f : 0.0f);
    }
    FillRows(m_FirstVisible);
    UpdateSelection();
}

void CListBox::RelayoutUnlessSuspended() {
    if (!m_Suspended) Relayout();
}

// Rows past the last item are disabled, so they refuse presses, and made transparent. With 3 rows,
// 4 items and first 2, rows 0 and 1 show items 2 and 3 and row 2 is turned off.
void CListBox::FillRows(int first) {
    for (size_t i = 0; i < m_Rows.size(); ++i) {
        const auto& row = m_Rows[i];
        const int item = first + static_cast<int>(i);
        if (IsValid(item)) {
            row->SetText(m_Items[static_cast<size_t>(item)]);
            row->SetOpacity(1.0f);
            row->CControl::SetEnable(true);
        } else {
            row->CControl::SetEnable(false);
            row->SetOpacity(0.0f);
        }
    }
}

// A selected item scrolled out of view matches no row, so all rows are dimmed; so does -1, the
// value for no selection.
void CListBox::UpdateSelection() {
    for (size_t i = 0; i < m_Rows.size(); ++i)
        m_Rows[i]->SetSelected(m_FirstVisible + static_cast<int>(i) == m_Selected);
}

// Scales the slider's value to the number of items that don't fit and rounds to the nearest. With
// 12 items, 4 rows and range 100, the value 30 gives 30 * 8 / 100 = 2.4, so 2, and 32 gives 2.56,
// so 3. The range test prevents a division by zero; the clamp covers fewer items than rows, where
// the factor is negative.
int CListBox::FirstVisibleFromSlider() const {
    if (!m_Slider || !m_Slider->IsVisible() || m_Items.empty() || m_Slider->GetRange() == 0.0f) return 0;
    const float v =
        m_Slider->GetValue() * static_cast<float>(GetItemCount() - GetListBoxItemsSize()) / m_Slider->GetRange();
    return static_cast<int>(std::max(v, 0.0f) + 0.5f);
}

// The inverse of FirstVisibleFromSlider: with 8 items beyond the rows and range 100, first item 2
// gives 25. It is 0 when everything fits.
float CListBox::SliderValueForScroll() const {
    const int hidden = GetItemCount() - GetListBoxItemsSize();
    if (hidden <= 0 || !m_Slider) return 0.0f;
    return m_Slider->GetRange() * static_cast<float>(m_FirstVisible) / static_cast<float>(hidden);
}

void CListBox::SetSlider(const std::shared_ptr<CSlider>& slider) {
    m_Slider = slider;
    if (m_Slider) m_Slider->SetValue(SliderValueForScroll());
}

// A drag too small to reach another item stops at the comparison and refills nothing. While
// suspended the new position is still stored, and the rows follow at the next relayout.
void CListBox::SyncScrollFromSlider() {
    const int first = FirstVisibleFromSlider();
    if (first == m_FirstVisible) return;
    m_FirstVisible = first;
    RelayoutUnlessSuspended();
}

int CListBox::AddItem(const std::wstring& text) {
    m_Items.push_back(text);
    RelayoutUnlessSuspended();
    return GetItemCount() - 1;
}

int CListBox::AddItemTemp(const std::string& utf8) { return AddItem(ListBoxToWide(utf8)); }

// The item goes in before the selection moves, so that the raised index is already valid: with
// item 3 selected, an insert at 1 selects 4.
int CListBox::InsertItem(int n, const std::wstring& text) {
    if (!IsValid(n)) return AddItem(text);
    m_Items.insert(m_Items.begin() + n, text);
    RelayoutUnlessSuspended();
    if (m_Selected >= n) SetSelectedIndex(m_Selected + 1);
    return n;
}

void CListBox::RemoveItem(int n) {
    if (!IsValid(n)) return;
    m_Items.erase(m_Items.begin() + n);
    // Fewer items shorten the scroll reach, so the same slider value is read again: at value 100
    // of 100 with 4 rows, going from 12 items to 11 moves the first item from 8 to 7. Without a
    // slider the list returns to the top. This precedes the selection change, which uses the new
    // position.
    m_FirstVisible = FirstVisibleFromSlider();
    if (m_Selected >= n) SetSelectedIndex(m_Selected - 1);
    RelayoutUnlessSuspended();
}

void CListBox::RemoveSelectedItem() {
    if (IsValid(m_Selected)) RemoveItem(m_Selected);
}

void CListBox::ClearItems() {
    m_Items.clear();
    m_FirstVisible = 0;
    // Set directly because SetSelectedIndex refuses -1.
    m_Selected = -1;
    RelayoutUnlessSuspended();
}

std::wstring CListBox::GetItem(int n) const { return IsValid(n) ? m_Items[static_cast<size_t>(n)] : std::wstring(); }

bool CListBox::ContainsItem(const std::wstring& text) const {
    return std::find(m_Items.begin(), m_Items.end(), text) != m_Items.end();
}

int CListBox::FindItem(const std::wstring& text) const {
    for (size_t i = 0; i < m_Items.size(); ++i) {
        if (EqualsNoCaseWide(m_Items[i], text)) return static_cast<int>(i);
    }
    return -1;
}

// An invalid index is ignored, so SelectItem with an unknown text (FindItem gives -1) keeps the
// old selection. It neither scrolls to the item nor posts a message.
void CListBox::SetSelectedIndex(int n) {
    if (n == m_Selected || !IsValid(n)) return;
    m_Selected = n;
    UpdateSelection();
}

void CListBox::SelectItem(const std::wstring& text) { SetSelectedIndex(FindItem(text)); }

void CListBox::SetSelectedTemp(const std::string& utf8) { SelectItem(ListBoxToWide(utf8)); }

// With relayout false the rows keep their old texts until the next item change or RefreshLayout.
void CListBox::ResumeLayout(bool relayout) {
    if (!m_Suspended) return;
    m_Suspended = false;
    if (relayout) Relayout();
}

void CListBox::RefreshLayout() { RelayoutUnlessSuspended(); }

void CListBox::MouseWheel(float dx, float dy) {
    (void)dx;
    const int steps = static_cast<int>(dy);
    const glm::ivec2 pointer = GetMousePosition();
    // Also the largest first item: with 12 items and 4 rows it is 8, and the last row then shows
    // item 11.
    const int hidden = GetItemCount() - GetListBoxItemsSize();
    if (!HitTest(pointer.x, pointer.y) || !m_Slider || hidden <= 0) return;
    if (steps < 0)
        m_FirstVisible = std::min(m_FirstVisible + 1, hidden);
    else
        m_FirstVisible = std::max(m_FirstVisible - 1, 0);
    // The slider has to follow, or the next drag or RemoveItem would scroll from its old value.
    m_Slider->SetValue(m_Slider->GetRange() * static_cast<float>(m_FirstVisible) / static_cast<float>(hidden));
    RelayoutUnlessSuspended();
}

bool CListBox::MouseDown(const glm::ivec2& position, int) {
    if (!m_Enabled) return false;
    // Kept for the return value, since the rows are offered the press as well.
    const bool sliderTook = m_Slider && m_Slider->MouseDown(position, 1);
    for (size_t i = 0; i < m_Rows.size(); ++i) {
        if (!m_Rows[i]->MouseDown(position, 1)) continue;
        const int item = m_FirstVisible + static_cast<int>(i);
        if (item != m_Selected && IsValid(item)) {
            m_Selected = item;
            UpdateSelection();
        }
        return true;
    }
    return sliderTook;
}

bool CListBox::MouseMove(const glm::ivec2& position) {
    if (!m_Enabled) return false;
    if (m_Slider) {
        // The value is compared around the move to detect a drag, so plain pointer moves don't
        // touch the scroll position.
        const float before = m_Slider->GetValue();
        m_Slider->MouseMove(position);
        if (m_Slider->GetValue() != before) SyncScrollFromSlider();
    }
    for (const auto& row : m_Rows) row->MouseMove(position);
    return false;
}

void CListBox::MouseUp(const glm::ivec2& position, int) {
    if (!m_Enabled) return;
    if (m_Slider) m_Slider->MouseUp(position, 1);
    // The press has selected its row already; the release of that press is the click that
    // announces the choice.
    int selected = -1;
    for (size_t i = 0; i < m_Rows.size(); ++i) {
        // Read before MouseUp, which turns Pressed into Over; IsSelected is read after it, because
        // the release selects the row.
        const bool pressed = m_Rows[i]->GetPointerState() == CListBoxItem::Pressed;
        m_Rows[i]->MouseUp(position, 1);
        if (pressed && m_Rows[i]->IsSelected()) selected = static_cast<int>(i);
    }
    SelectRow(selected);
}

// Takes a row index, not an item index; -1, meaning no click, is ignored. The message carries the
// row's name, not the item's text: prefix "Pick" and row "Row2" post "PickRow2".
void CListBox::SelectRow(int n) {
    if (n < 0 || n >= GetListBoxItemsSize()) return;
    for (size_t i = 0; i < m_Rows.size(); ++i) {
        if (static_cast<int>(i) != n) m_Rows[i]->Deselect();
    }
    post_message(Message(GetName(), m_MessagePrefix + m_Rows[static_cast<size_t>(n)]->GetName()));
}

void CListBox::Update(float dt) {
    if (!m_Enabled) return;
    for (const auto& row : m_Rows) row->Update(dt);
}

// Changes only the list's own flag. The rows' flags belong to FillRows, and the list's own checks
// keep pointer events and updates from them while it is disabled.
void CListBox::SetEnable(bool enable) { m_Enabled = enable; }

void CListBox::ReceiveMessage(const Message& message) {
    if (message.command == "Disable")
        m_Enabled = false;
    else if (message.command == "Enable")
        m_Enabled = true;
    else if (message.command == "SetCustomMessage")
        m_MessagePrefix = message.message;
}

}  // namespace Core
