#include "core/MinigameComponent.h"

#include "core/Atlas.h"
#include "core/FontList.h"
#include "core/TextureRegistry.h"
#include "ui/Text.h"

namespace {

constexpr double kPi = 3.141592653589793;

}  // namespace

CMinigameComponent::CMinigameComponent() : Core::CNode() {
    // The node comes with an empty geometry; a component has none until it gets a picture.
    SetGeometry(nullptr);
}

CMinigameComponent::~CMinigameComponent() { m_text.reset(); }

Core::Geometry* CMinigameComponent::EnsureGeometry() {
    if (!GetGeometry()) SetGeometry(new Core::Geometry());
    return GetGeometry();
}

void CMinigameComponent::FinishPicture(const glm::vec2& pivot, Core::HTT hitTest) {
    SetPivot(pivot);
    // Place the new picture at once, before the next frame transforms it.
    Core::Geometry* geometry = GetGeometry();
    geometry->Transform(GetWorldMatrix(), Core::CNode::GetOpacity());
    geometry->set_htt(hitTest);
}

void CMinigameComponent::SetImage(const std::string& path) {
    Core::Geometry* geometry = EnsureGeometry();
    Core::BuildQuadFromTexture(geometry, Core::GetTextureByPath(path, true));
    FinishPicture(glm::vec2(0.0f, 0.0f), Core::HTT::Texture);
}

void CMinigameComponent::SetImageWithPivot(const std::string& path, const glm::vec2& pivot) {
    Core::Geometry* geometry = EnsureGeometry();
    Core::BuildQuadFromTexture(geometry, Core::GetTextureByPath(path, true));
    FinishPicture(pivot, Core::HTT::Texture);
}

void CMinigameComponent::SetSurface(const std::string& id, const glm::vec2& pivot) {
    Core::Geometry* geometry = EnsureGeometry();
    // A missing id prints the lookup's message and yields no slot: no quad is built.
    const Core::Surface surface = Core::GetSurface(id);
    Core::BuildQuadFromTexture(geometry, surface.texture);
    FinishPicture(pivot, Core::HTT::Texture);
}

void CMinigameComponent::SetAtlasImage(const std::string& atlasPath, const std::string& frame, Core::HTT hitTest) {
    const TexturePart* part = BuildAtlasQuad(atlasPath, frame);
    if (!part) return;
    // Centre of the packed frame, halves taken as unsigned integers (an odd size drops the
    // half); a frame stored rotated exchanges them.
    const float halfW = static_cast<float>(static_cast<unsigned>(part->w) / 2u);
    const float halfH = static_cast<float>(static_cast<unsigned>(part->h) / 2u);
    const glm::vec2 pivot = part->rotated ? glm::vec2(halfH, halfW) : glm::vec2(halfW, halfH);
    FinishPicture(pivot, hitTest);
}

void CMinigameComponent::SetAtlasImageWithPivot(const std::string& atlasPath, const std::string& frame,
                                                const glm::vec2& pivot, Core::HTT hitTest) {
    if (BuildAtlasQuad(atlasPath, frame)) FinishPicture(pivot, hitTest);
}

const TexturePart* CMinigameComponent::BuildAtlasQuad(const std::string& atlasPath, const std::string& frame) {
    // The atlas lookup prints its own message on a miss; the component is left as it was.
    Atlas* atlas = get_atlas(atlasPath);
    if (!atlas) return nullptr;
    const TexturePart* part = Core::NeedPart(atlas, atlasPath, frame);
    if (!part) return nullptr;
    Core::BuildQuadFromTexturePart(EnsureGeometry(), *part);
    return part;
}

void CMinigameComponent::SetMinigameAtlasImageWithPivot(const std::string& frame, const glm::vec2& pivot,
                                                        Core::HTT hitTest) {
    SetAtlasImageWithPivot(kMinigamesAtlasPath, frame, pivot, hitTest);
}

bool CMinigameComponent::HitTestPoint(const glm::vec2& point) {
    return HitTest(static_cast<int>(point.x), static_cast<int>(point.y));
}

void CMinigameComponent::SetVisible(bool visible) { Core::CNode::SetVisible(visible); }

void CMinigameComponent::SetPosition(const glm::vec2& position) { Core::CNode::SetPosition(position); }

void CMinigameComponent::SetX(float x) { SetPosition(glm::vec2(x, Core::CNode::GetPosition().y)); }

void CMinigameComponent::SetY(float y) { SetPosition(glm::vec2(Core::CNode::GetPosition().x, y)); }

float CMinigameComponent::GetRotationRadians() const {
    // degrees / 180 in single precision, times pi in double precision.
    return static_cast<float>(static_cast<double>(Core::CNode::GetRotation() / 180.0f) * kPi);
}

float CMinigameComponent::GetRotationDegrees() const { return Core::CNode::GetRotation(); }

void CMinigameComponent::SetRotationRadians(float radians) {
    // radians x 180 in single precision, divided by pi in double precision.
    Core::CNode::SetRotation(static_cast<float>(static_cast<double>(radians * 180.0f) / kPi));
}

void CMinigameComponent::SetRotationDegrees(float degrees) { Core::CNode::SetRotation(degrees); }

void CMinigameComponent::SetOpacity(float opacity) { Core::CNode::SetOpacity(opacity); }

float CMinigameComponent::GetOpacity() const { return Core::CNode::GetOpacity(); }

void CMinigameComponent::SetScale(const glm::vec2& scale) { Core::CNode::SetScale(scale); }

glm::vec2 CMinigameComponent::GetScale() const { return Core::CNode::GetScale(); }

void CMinigameComponent::DrawIfVisible() {
    if (IsVisible()) Render();
}

void CMinigameComponent::SetText(const std::wstring& text, const std::string& fontId) {
    auto label = std::make_shared<Core::CText>();
    label->SetText(text);
    label->SetFont(get_font(fontId));
    label->Update(0.1f);  // lays itself out
    m_text = label;
    attach_node(label);
}

void CMinigameComponent::Update(float dt) {
    // The component runs no animation of its own; only its label needs the time.
    if (m_text) m_text->Update(dt);
}
