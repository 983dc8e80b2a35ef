#pragma once
// CSetNumberAction: counts a number shown in a text label from a start to an end value over a
// duration, the label showing the format with "{0}" replaced by the number. Each new number
// ticks "level_summary_counting" (not over itself); finishing early shows the end value. The
// level summary (CBoardStatisticStrategy) queues one per line it counts.

#include <memory>
#include <string>

#include "core/Action.h"
#include "core/StringUtils.h"
#include "media/GameSound.h"
#include "media/SoundNames.h"

template <typename LabelPtr>
class CSetNumberAction : public CActionBase {
public:
    static constexpr const char* kSound = Sounds::kLevelSummaryCounting;

    CSetNumberAction(LabelPtr label, int start, int end, float duration, std::wstring format)
        : m_Label(std::move(label)), m_Format(std::move(format)), m_Start(start), m_End(end), m_Duration(duration) {}

    void Update(const float& dt) override {
        m_Elapsed += dt;
        if (m_Elapsed >= m_Duration) {
            m_Elapsed = m_Duration;
            SetFinished();
        }
        const float share = m_Duration > 0.0f ? m_Elapsed / m_Duration : 1.0f;
        const int value = static_cast<int>(static_cast<float>(m_End - m_Start) * share + static_cast<float>(m_Start));
        if (value != m_Shown) {
            if (!g_GameSound().IsSoundPlaying(kSound)) g_GameSound().PlaySound(kSound, false);
            m_Shown = value;
        }
        if (m_Label) m_Label->SetText(FormatWString(m_Format, value));
    }
    void Finish() override {
        if (m_Label) m_Label->SetText(FormatWString(m_Format, m_End));
    }

private:
    LabelPtr m_Label;
    std::wstring m_Format;
    int m_Start;
    int m_End;
    float m_Duration;
    float m_Elapsed = 0.0f;
    int m_Shown = 0;
};

template <typename LabelPtr>
std::shared_ptr<CSetNumberAction<LabelPtr>> MakeSetNumberAction(LabelPtr label, int start, int end, float duration,
                                                                const std::wstring& format) {
    return std::make_shared<CSetNumberAction<LabelPtr>>(std::move(label), start, end, duration, format);
}
