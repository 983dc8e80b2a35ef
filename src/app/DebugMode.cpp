#include "app/DebugMode.h"

#include <memory>

#include "app/Constants.h"
#include "core/Layer.h"
#include "core/LayerList.h"

void DebugMode::OnKey(int key) {
    // Keycodes of letters are their small ASCII letters; other keys keep their low 16 bits
    // and so never match a capital.
    wchar_t c = wchar_t(key & 0xFFFF);
    if (c >= L'a' && c <= L'z') c = wchar_t(c - L'a' + L'A');
    if (m_Matched >= m_Code.size()) return;  // only with an empty code
    if (c != m_Code[m_Matched]) {
        m_Matched = 0;
        return;
    }
    if (++m_Matched < m_Code.size()) return;
    m_Matched = 0;
    m_Enabled = !m_Enabled;
    if (m_Enabled) {
        if (std::shared_ptr<Core::CLayer> layer = Core::GetLayer(kDebugLayerName)) layer->SetVisible(true);
    }
}

DebugMode& GetDebugMode() {
    static DebugMode mode;
    return mode;
}

bool is_cheat_enabled() { return GetDebugMode().IsEnabled(); }
