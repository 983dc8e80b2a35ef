#include "frontend/SplashLayerObject.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include <rapidxml.hpp>

#include "app/Constants.h"
#include "core/Font.h"
#include "core/FontList.h"
#include "core/Geometry.h"
#include "core/Interpolation.h"
#include "core/LayersController.h"
#include "core/Log.h"
#include "core/MinigameComponent.h"
#include "core/ResourceXml.h"
#include "core/Resources.h"
#include "core/Texture.h"
#include "core/TextureRegistry.h"
#include "core/Tween.h"
#include "core/WideString.h"
#include "media/TextDatabase.h"
#include "ui/Text.h"

namespace {

constexpr float kAppearTime = 0.5f;
constexpr float kHandOverTime = 0.25f;

float SplashLayerObjectFloatAttr(Core::XmlNode* node, const char* name) {
    return static_cast<float>(std::atof(Core::XmlAttr(node, name).c_str()));
}

// A screen is held 0 to 60 seconds: a value that is not a number or is negative holds it 0 s
// (as a missing one does), a longer one 60 s; either is reported with the list's path.
float HoldTime(Core::XmlNode* screen, const std::string& path) {
    constexpr float kLongest = 60.0f;
    const float seconds = SplashLayerObjectFloatAttr(screen, "timeToShow");
    if (seconds >= 0.0f && seconds <= kLongest) return seconds;  // NaN fails both
    const float held = seconds > kLongest ? kLongest : 0.0f;
    Core::LogPrint("Bad timeToShow \"%s\" in %s, %g s used\n", Core::XmlAttr(screen, "timeToShow").c_str(),
                   path.c_str(), double(held));
    return held;
}

std::wstring SplashLayerObjectToWide(const std::string& text) {
    try {
        return Core::Utf8ToWide(text);
    } catch (const std::range_error&) {
        return {};
    }
}

// One label of a screen, on the picture node: laid out once the picture shows (its update now
// finds it transparent; its first draw, or any reader, lays it out).
void AddLabel(CMinigameComponent& picture, Core::XmlNode* xml) {
    auto label = std::make_shared<Core::CText>();
    label->SetText(Core::GetTextById(SplashLayerObjectToWide(Core::XmlAttr(xml, "id"))));
    uint8_t r = 255, g = 255, b = 255;
    if (Core::XmlNode* color = xml->first_node("color")) {
        // Each component is kept as one byte, as the file gives it (300 becomes 44).
        r = static_cast<uint8_t>(Core::ParseLeadingInt(Core::XmlAttr(color, "r")));
        g = static_cast<uint8_t>(Core::ParseLeadingInt(Core::XmlAttr(color, "g")));
        b = static_cast<uint8_t>(Core::ParseLeadingInt(Core::XmlAttr(color, "b")));
    }
    if (Core::Geometry* geometry = label->GetGeometry()) geometry->SetColor(Core::MakeColor(r, g, b, 255));
    int horizontal = Core::AlignCenter;
    int vertical = Core::AlignCenter;
    if (Core::XmlNode* align = xml->first_node("align")) {
        const std::string h = Core::XmlAttr(align, "h");
        const std::string v = Core::XmlAttr(align, "v");
        if (h == "left") horizontal = Core::AlignLeft;
        if (h == "right") horizontal = Core::AlignRight;
        if (v == "top") vertical = Core::AlignTop;
        if (v == "bottom") vertical = Core::AlignBottom;
    }
    label->SetAlign(horizontal, vertical);
    Core::XmlNode* font = xml->first_node("font");
    label->SetFont(get_font(font ? Core::XmlAttr(font, "id") : std::string(kRomanFont40)));
    if (Core::XmlNode* frame = xml->first_node("frame")) {
        label->SetWidth(static_cast<int>(SplashLayerObjectFloatAttr(frame, "width")));
        label->SetHeight(static_cast<int>(SplashLayerObjectFloatAttr(frame, "height")));
    }
    picture.attach_node(label);
    glm::vec2 position{0.0f, 0.0f};
    glm::vec2 scale{1.0f, 1.0f};
    if (Core::XmlNode* p = xml->first_node("position"))
        position = {SplashLayerObjectFloatAttr(p, "x"), SplashLayerObjectFloatAttr(p, "y")};
    if (Core::XmlNode* s = xml->first_node("scale"))
        scale = {SplashLayerObjectFloatAttr(s, "x"), SplashLayerObjectFloatAttr(s, "y")};
    label->SetPosition(position);
    label->SetScale(scale);
    label->Update(0.1f);
}

}  // namespace

SplashLayerObject::SplashLayerObject(const std::string& name, Core::XmlNode* xml) : CControl(name, xml) {}

SplashLayerObject::~SplashLayerObject() = default;

void SplashLayerObject::InitFromXml(const std::shared_ptr<SplashLayerObject>&, Core::XmlNode*) {
    SetGeometry(nullptr);
    LoadSplashList();
}

void SplashLayerObject::LoadSplashList(const std::string& path) {
    m_Ended = false;
    std::vector<char> buffer;
    rapidxml::xml_document<> doc;
    bool parsed = false;
    if (Core::ReadFileToBuffer(buffer, path)) {
        try {
            Core::ParseXml(doc, buffer.data());
            parsed = true;
        } catch (const rapidxml::parse_error& e) {
            Core::LogFault("Error parsing xml : %s \n", e.what());
            Core::LogFault("Could not read %s\n", path.c_str());
        }
    }
    // A list that cannot be read is no list: the sequence hands over at once.
    for (Core::XmlNode* screen = parsed ? doc.first_node() : nullptr; screen; screen = screen->next_sibling()) {
        SplashEntry entry;
        entry.filename = Core::XmlAttr(screen, "filename");
        entry.timeToShow = HoldTime(screen, path);
        entry.skip = Core::XmlAttr(screen, "skip") == "true";
        entry.node = std::make_shared<CMinigameComponent>();
        // A picture named outside the game folder is refused; its screen keeps its time.
        if (Core::CheckContentPath(kSplashFolder, entry.filename, path)) entry.picture = kSplashFolder + entry.filename;
        ShowPicture(entry);
        attach_node(entry.node);
        // Transparent until its turn: its labels lay their texts out when it is first drawn.
        entry.node->SetOpacity(0.0f);
        if (Core::XmlNode* texts = screen->first_node("Texts")) {
            for (Core::XmlNode* text = texts->first_node(); text; text = text->next_sibling())
                AddLabel(*entry.node, text);
        }
        m_Entries.push_back(std::move(entry));
    }
    m_Index = -1;
    m_Elapsed = 0.0f;
    m_Ready = false;
    ShowNextSplash();
}

void SplashLayerObject::ShowPicture(SplashEntry& entry) {
    if (!entry.picture.empty()) entry.node->SetImage(entry.picture);
    if (Core::Geometry* geometry = entry.node->GetGeometry()) geometry->set_htt(Core::HTT::None);
}

void SplashLayerObject::ShowNextSplash() {
    if (m_Ended) return;
    const int n = static_cast<int>(m_Entries.size());
    const int i = m_Index;
    if (i == n) {
        FinishSplash();
        return;
    }
    m_Index = i + 1;
    if (i >= 0 && i < n - 1)
        m_Worker.AddParallelAction(
            DoOpacity(m_Entries[static_cast<size_t>(i)].node, kAppearTime, DoLine(1.0f, 0.0f), false));
    if (i + 1 < n) {
        m_Ready = false;
        const auto& node = m_Entries[static_cast<size_t>(i + 1)].node;
        ActionPtr appear;
        if (i + 1 == 0) {
            node->SetOpacity(1.0f);
            PrefetchFirstScreen();
            appear = MakeWaitAction(kAppearTime);
        } else {
            appear = DoOpacity(node, kAppearTime, DoLine(0.0f, 1.0f), false);
        }
        m_Worker.AddParallelAction(appear)->AddNext(DoExecute([this] { OnSplashShown(); }));
    } else {
        // The last screen stays at full opacity under the transition.
        FinishSplash();
    }
}

void SplashLayerObject::PrefetchFirstScreen() {
    // Shown whole in the layer's first frame: its picture and its labels' font pages decode
    // while the other screens load.
    const SplashEntry& first = m_Entries.front();
    if (const Core::Geometry* geometry = first.picture.empty() ? nullptr : first.node->GetGeometry())
        if (Core::TextureSlot* slot = geometry->texture()) Core::PrefetchTexture(slot->texture);
    for (const auto& child : first.node->GetChildren()) {
        const auto label = std::dynamic_pointer_cast<Core::CText>(child);
        const auto font = label ? label->GetFont() : nullptr;
        if (font && font->GetTexture()) Core::PrefetchTexture(font->GetTexture()->texture);
    }
}

void SplashLayerObject::OnSplashShown() {
    m_Ready = true;
    m_Elapsed = 0.0f;
    ReleaseShownPictures();
}

void SplashLayerObject::ReleaseShownPictures() {
    // The screens before the current one have faded out for good: their pictures (full-screen
    // images, several megabytes each) go, unless a later screen shows the same file.
    const auto current = static_cast<size_t>(m_Index);
    for (size_t i = 0; i < current && i < m_Entries.size(); ++i) {
        SplashEntry& entry = m_Entries[i];
        if (entry.picture.empty()) continue;
        bool shownAgain = false;
        for (size_t j = current; j < m_Entries.size(); ++j)
            shownAgain = shownAgain || m_Entries[j].picture == entry.picture;
        if (!shownAgain) free_texture(entry.picture);
        entry.picture.clear();
    }
}

void SplashLayerObject::OnLayerHidden() {
    for (SplashEntry& entry : m_Entries) {
        if (entry.picture.empty()) continue;
        free_texture(entry.picture);
        entry.hiddenPicture = std::move(entry.picture);
        entry.picture.clear();
    }
}

void SplashLayerObject::OnLayerShown() {
    for (SplashEntry& entry : m_Entries) {
        if (entry.hiddenPicture.empty()) continue;
        entry.picture = std::move(entry.hiddenPicture);
        entry.hiddenPicture.clear();
        ShowPicture(entry);
    }
}

void SplashLayerObject::FinishSplash() {
    if (m_Ended) return;
    make_transition_fade("splash_group", "loading_group", true, kHandOverTime);
    m_Ended = true;
}

void SplashLayerObject::Update(float dt) {
    if (m_Ended) return;
    m_Worker.UpdateActions(dt);
    if (!m_Ready || m_Index < 0 || m_Index >= static_cast<int>(m_Entries.size())) return;
    m_Elapsed += dt;
    if (m_Elapsed >= m_Entries[static_cast<size_t>(m_Index)].timeToShow) ShowNextSplash();
}

bool SplashLayerObject::MouseDown(const glm::ivec2&, int) {
    if (!m_Ended && m_Ready && m_Index >= 0 && m_Index < static_cast<int>(m_Entries.size()) &&
        m_Entries[static_cast<size_t>(m_Index)].skip)
        ShowNextSplash();
    return true;
}
