/*
 * Plays a timed show of cross-fading pictures and a scrolling text, then leaves for another
 * screen. InitFromXml builds the nodes and reads the times; RestartCredits resets the run and
 * queues the scroll, whose last action calls FinishCredits. Update drives the picture fades and
 * the scroll through two separate workers and counts down to the next picture. A mouse release
 * reaches the same FinishCredits, and m_Idle, true until the first restart, lets each run end
 * once.
 */
#include "frontend/CreditsLayerObject.h"

#include <cstdlib>

#include "app/Constants.h"
#include "core/Geometry.h"
#include "core/Interpolation.h"
#include "core/Layer.h"
#include "core/LayerList.h"
#include "core/LayersController.h"
#include "core/Log.h"
#include "core/ResourceXml.h"
#include "core/TextureRegistry.h"
#include "core/Tween.h"
#include "media/GameSound.h"
#include "media/SoundNames.h"
#include "ui/ControlFactory.h"
#include "ui/Image.h"
#include "ui/Text.h"

namespace {

// Just above the 0.01 below which a node is not drawn.
constexpr float kFirstFrameOpacity = 0.0101f;
const glm::vec2 kBackdropScale{30.0f, 17.0f};

// The fallback stands for a missing attribute only; a present one is converted by atof, which
// reads the leading number, so "12s" gives 12.
float CreditsLayerObjectFloatAttr(Core::XmlNode* xml, const char* name, float fallback) {
    if (!Core::XmlHasAttr(xml, name)) return fallback;
    return static_cast<float>(std::atof(Core::XmlAttr(xml, name).c_str()));
}

// A time of the credits, 0 to `longest` seconds: a value that is not a number or is negative
// keeps the fallback, a longer one is held to `longest`; either is reported with its name.
float TimeAttr(Core::XmlNode* xml, const char* name, float fallback, float longest) {
    if (!Core::XmlHasAttr(xml, name)) return fallback;
    const float seconds = CreditsLayerObjectFloatAttr(xml, name, fallback);
    if (seconds >= 0.0f && seconds <= longest) return seconds;  // NaN fails both
    // NaN compares false here as well and so takes the fallback, as a negative value does. With a
    // limit of 600 and a fallback of 12, 700 gives 600 and -2 gives 12.
    const float used = seconds > longest ? longest : fallback;
    Core::LogPrint("Bad %s \"%s\" in the credits, %g s used\n", name, Core::XmlAttr(xml, name).c_str(), double(used));
    return used;
}

}  // namespace

CreditsLayerObject::CreditsLayerObject(const std::string& name, Core::XmlNode* xml) : CControl(name, xml) {}

CreditsLayerObject::~CreditsLayerObject() = default;

void CreditsLayerObject::InitFromXml(const std::shared_ptr<CreditsLayerObject>&, Core::XmlNode* xml) {
    SetGeometry(nullptr);

    m_Backdrop = Core::CreateNode();
    if (!m_Backdrop->GetGeometry()) m_Backdrop->SetGeometry(new Core::Geometry());
    Core::BuildQuadFromTexture(m_Backdrop->GetGeometry(), Core::GetTextureByPath(kBackdropPath, true));
    m_Backdrop->GetGeometry()->SetColor(Core::MakeColor(0, 0, 0, 255));
    m_Backdrop->SetScale(kBackdropScale);
    // Attached ahead of the pictures and the label, which are meant to appear over it.
    attach_node(m_Backdrop);

    // The members' initial values double as the fallbacks for these three times.
    m_ShowTime = TimeAttr(xml, "showtime", m_ShowTime, 600.0f);
    m_ImageTime = TimeAttr(xml, "imageshowtime", m_ImageTime, 60.0f);
    m_TransitionTime = TimeAttr(xml, "transitiontime", m_TransitionTime, 10.0f);
    if (!Core::XmlHasAttr(xml, "textheight")) Core::LogPrint("Credits: no attribute \"textheight\"; the text stays\n");
    // Without the attribute the scroll ends where it starts, but it still lasts the full show time
    // and then ends the credits.
    m_TextHeight = CreditsLayerObjectFloatAttr(xml, "textheight", 0.0f);

    if (Core::XmlNode* images = xml->first_node("ImagesReal")) {
        Core::XmlNode* picture = images->first_node("Sprite");
        // Only the first child has to be a "Sprite"; after it, siblings of any name are tried, and
        // those that yield no image control are skipped.
        for (; picture; picture = picture->next_sibling()) {
            auto image =
                std::dynamic_pointer_cast<Core::CImageFromXml>(Core::CreateWithChildren<Core::CImageFromXml>(picture));
            if (!image) continue;
            image->SetOpacity(kFirstFrameOpacity);
            attach_node(image);
            m_Images.push_back(image);
        }
    }
    if (!HasSlideShow())
        Core::LogPrint("Credits: %zu picture(s) in \"ImagesReal\"; a slide show needs two\n", m_Images.size());

    if (Core::XmlNode* labelXml = xml->first_node("Label")) {
        m_Label = std::dynamic_pointer_cast<Core::CText>(Core::CreateWithChildren<Core::CText>(labelXml));
        if (m_Label) {
            attach_node(m_Label);
            // Kept because the scroll moves the label, and a restart has to put it back.
            m_LabelStart = m_Label->GetPosition();
        }
    } else {
        Core::LogPrint("Credits: no \"Label\"\n");
    }
    m_TextWorker = std::make_shared<CActionWorker>();
    m_FramesSeen = 0;
}

void CreditsLayerObject::ReceiveMessage(const Message& message) {
    if (message.command == "RestartCredits") {
        RestartCredits();
    } else if (message.command == "ToUpgradeScreen") {
        // Stays set until FinishCredits uses it up; RestartCredits does not clear it, so the
        // command may come before or after the restart.
        m_ToVillage = true;
        g_GameSound().ChangeMusic(Sounds::kMenuMusic, 0.5f, 1.0f, true);
    }
}

void CreditsLayerObject::RestartCredits() {
    // Old actions are dropped first; otherwise the previous scroll's closing action could end the
    // new run early.
    m_ImageWorker.ClearActions();
    m_TextWorker->ClearActions();
    m_Idle = false;

    m_Shown = {};
    m_ImageIndex = 0;
    m_FrontSlot = 0;
    m_BackSlot = 1;
    const float others = m_FramesSeen > 0 ? 0.0f : kFirstFrameOpacity;
    for (size_t i = 0; i < m_Images.size(); ++i) m_Images[i]->SetOpacity(i == 0 ? 1.0f : others);
    if (m_FramesSeen == 0 && !m_Images.empty()) {
        m_Images[0]->Update(0.1f);
        m_Images[0]->Render();
    }

    if (HasSlideShow()) {
        m_Shown = {m_Images[0], m_Images[1]};
        m_Countdown = m_ImageTime;
    } else {
        // No pair to cross-fade: the one picture (if any) stays.
        m_Countdown = -1.0f;
    }

    if (m_Label) {
        m_Label->SetPosition(m_LabelStart);
        m_Label->Update(0.1f);
        // Upwards means a smaller y: from 600 with a text height of 1500 the label ends at -900.
        const glm::vec2 end{m_LabelStart.x, m_LabelStart.y - m_TextHeight};
        m_TextWorker->AddParallelAction(DoMove(m_Label, m_ShowTime, DoLineVec(m_LabelStart, end), false))
            ->AddNext(DoExecute([this] { FinishCredits(); }));
    } else {
        // With no label to move, a plain wait of the same length still brings the credits to their
        // end.
        m_TextWorker->AddParallelAction(MakeWaitAction(m_ShowTime))->AddNext(DoExecute([this] { FinishCredits(); }));
    }
}

// Needs at least two pictures; the countdown that leads here is started only then. With three, the
// first call puts picture 1 in slot 1 and fades it in over picture 0 in slot 0. After the swap
// slot 0 is the back one and receives picture 2 next.
void CreditsLayerObject::ShowNextImage() {
    ++m_ImageIndex;
    if (m_ImageIndex >= static_cast<int>(m_Images.size())) m_ImageIndex = 0;
    m_Shown[static_cast<size_t>(m_BackSlot)] = m_Images[static_cast<size_t>(m_ImageIndex)];
    // Counted from the start of the fade, so 3 s with a 1 s transition leaves 2 s at full opacity.
    m_Countdown = m_ImageTime;
    const auto& front = m_Shown[static_cast<size_t>(m_FrontSlot)];
    const auto& back = m_Shown[static_cast<size_t>(m_BackSlot)];
    // Both fades start from the opacity the picture has now, so one caught halfway does not jump.
    m_ImageWorker.AddParallelAction(DoOpacity(front, m_TransitionTime, DoLine(front->GetOpacity(), 0.0f), false));
    m_ImageWorker.AddParallelAction(DoOpacity(back, m_TransitionTime, DoLine(back->GetOpacity(), 1.0f), false));
    std::swap(m_FrontSlot, m_BackSlot);
}

void CreditsLayerObject::FinishCredits() {
    if (m_Idle) return;
    m_Idle = true;
    m_Countdown = -1.0f;
    if (m_ToVillage) {
        m_ToVillage = false;
        // A missing village layer loses only the message; the fade below still starts.
        if (const std::shared_ptr<Core::CLayer> village = Core::GetLayer(kVillageUiLayerName))
            village->PostMessage(Message("AfterOutro", ""));
        make_transition_fade("credits_group", "village", true, kEndFadeTime);
    } else {
        make_transition_fade("credits_group", "options_group", true, kEndFadeTime);
    }
}

void CreditsLayerObject::Update(float dt) {
    if (m_FramesSeen == 0) {
        for (size_t i = 1; i < m_Images.size(); ++i) m_Images[i]->SetOpacity(0.0f);
        ++m_FramesSeen;
    }
    if (!m_Enabled) return;
    m_ImageWorker.UpdateActions(dt);
    // Runs before the countdown is looked at: if the scroll ends here, FinishCredits sets the
    // countdown to -1 and no further picture is started.
    m_TextWorker->UpdateActions(dt);
    // An image time of 0 never gets past this test, so the first picture stays. Time overshot is
    // not carried over: with 0.02 s left and a step of 0.05 s, the next picture still gets its
    // full time.
    if (m_Countdown > 0.0f) {
        m_Countdown -= dt;
        if (m_Countdown <= 0.0f) ShowNextImage();
    }
}

void CreditsLayerObject::MouseUp(const glm::ivec2&, int) {
    // Before the first restart m_Idle is true, so a release then does nothing.
    if (!m_Idle) FinishCredits();
}
