#include "story/dialogs/DialogsOnScreen.h"

#include <algorithm>

#include "app/GameDatabase.h"
#include "app/Globals.h"
#include "core/FontList.h"
#include "core/Geometry.h"
#include "core/TextureRegistry.h"
#include "core/WideString.h"
#include "media/TextDatabase.h"
#include "story/dialogs/Character.h"
#include "story/dialogs/DialogScrollBase.h"
#include "ui/Text.h"

namespace {

// Speaker slots: the point of a portrait that stands on the stage's floor.
const glm::vec2 kLeftSlot{330.0f, 1040.0f};
const glm::vec2 kRightSlot{1590.0f, 1040.0f};
const glm::vec2 kScrollPlace{260.0f, 800.0f};

std::shared_ptr<Core::CNode> Shade() {
  auto node = Core::CreateNode();
  Core::Geometry* g = node->GetGeometry();
  g->set_texture(Core::GetSurface("white_hole").texture);
  const glm::vec2 size = GetLayoutSize();
  g->va() = {{{0, 0}, {0.5f, 0.5f}}, {{size.x, 0}, {0.5f, 0.5f}}, {{size.x, size.y}, {0.5f, 0.5f}}, {{0, size.y}, {0.5f, 0.5f}}};
  g->ia() = {0, 1, 2, 0, 2, 3};
  g->SetColor(Core::MakeColor(20, 24, 40));
  g->set_htt(Core::HTT::None);
  g->SetDirty(true);
  node->SetOpacity(0.94f);
  return node;
}

}  // namespace

CDialogsOnScreen::CDialogsOnScreen(const std::string& name, Core::XmlNode* xml) : Core::CControl(name, xml) {
  SetVisible(false);
}

CDialogsOnScreen::~CDialogsOnScreen() = default;

void CDialogsOnScreen::ReceiveMessage(const Message& message) {
  if (message.command == "ToggleDialogs") {
    if (IsVisible()) Hide();
    else Show();
  } else if (message.command == "HideDialogs") {
    Hide();
  } else {
    Core::CControl::ReceiveMessage(message);
  }
}

bool CDialogsOnScreen::MouseDown(const glm::ivec2& position, int button) {
  if (!IsVisible()) return false;
  Next();
  return true;
}

void CDialogsOnScreen::Show() {
  if (!cursor_) Build();
  SetVisible(true);
}

void CDialogsOnScreen::Hide() { SetVisible(false); }

void CDialogsOnScreen::Build() {
  for (const auto& [id, entry] : g_GameDatabase().Dialogs) ids_.push_back(id);
  std::sort(ids_.begin(), ids_.end(), [](const std::wstring& a, const std::wstring& b) {
    const bool introA = a == L"IntroDialogue", introB = b == L"IntroDialogue";
    return introA != introB ? introA : a < b;
  });
  attach_node(Shade());
  // Portraits stand behind the scroll and the labels.
  portraits_ = Core::CreateNode();
  attach_node(portraits_);

  scroll_ = std::make_shared<CDialogScrollBase>();
  scroll_->SetSurface("DLG_scroll", {0.0f, 0.0f});
  scroll_->Build();
  scroll_->SetPosition(kScrollPlace);
  // The label centres its box on its place; the parchment's text area starts 60 units in.
  if (auto label = std::dynamic_pointer_cast<Core::CText>(scroll_->GetComponentSecondContent())) {
    label->SetPosition({700.0f, 40.0f});
    label->SetAlign(Core::AlignCenter, Core::AlignTop);
    label->SetWidth(1240);
    label->SetHeight(190);
  }
  if (auto dots = std::dynamic_pointer_cast<CMinigameComponent>(scroll_->GetComponentContent()))
    dots->SetPosition({700.0f, 125.0f});
  attach_node(scroll_);

  speakerLabel_ = std::make_shared<Core::CText>();
  speakerLabel_->SetFont(get_font("sans_bold_36"));
  speakerLabel_->SetAlign(Core::AlignCenter, Core::AlignCenter);
  attach_node(speakerLabel_);

  headerLabel_ = std::make_shared<Core::CText>();
  headerLabel_->SetFont(get_font("sans_20"));
  headerLabel_->SetAlign(Core::AlignLeft, Core::AlignCenter);
  headerLabel_->SetPosition({40.0f, 40.0f});
  attach_node(headerLabel_);
  OpenDialog(0);
}

void CDialogsOnScreen::OpenDialog(size_t index) {
  current_ = ids_.empty() ? 0 : index % ids_.size();
  cursor_ = std::make_unique<PhraseCursor>();
  for (auto* slot : {&left_, &right_}) {
    if (*slot) portraits_->RemoveChild(*slot);
    slot->reset();
  }
  if (!ids_.empty()) cursor_->Main().OpenDialog(ids_[current_]);
  Next();
}

void CDialogsOnScreen::Next() {
  if (!cursor_) return;
  PhrasePosition& p = cursor_->Advance(true);
  if (p.IsFinished() && !cursor_->IsInsertedActive()) {
    if (ids_.empty()) {
      header_ = L"Dialogs on screen: none";
      if (headerLabel_) headerLabel_->SetText(header_);
      return;
    }
    OpenDialog(current_ + 1);
    return;
  }
  Stage();
}

void CDialogsOnScreen::Stage() {
  PhrasePosition& p = cursor_->Active();
  const std::wstring key = p.GetSpeaker();
  const std::string keyUtf8 = Core::WideToUtf8(key);
  const bool right = Core::ToUpperWide(Core::SplitWideString(p.GetTagValue(L"show"), L":").front()) == L"RIGHT";
  std::shared_ptr<CCharacter>* slot = nullptr;
  if (left_ && left_->GetName() == keyUtf8) slot = &left_;
  else if (right_ && right_->GetName() == keyUtf8) slot = &right_;

  if (p.HasFlag(L"hide")) {
    if (slot) {
      portraits_->RemoveChild(*slot);
      slot->reset();
    }
  } else if (!key.empty()) {
    if (!slot) {
      slot = right ? &right_ : &left_;
      if (*slot) portraits_->RemoveChild(*slot);
      *slot = std::make_shared<CCharacter>();
      (*slot)->Init(keyUtf8);
      (*slot)->SetPosition(right ? kRightSlot : kLeftSlot);
      if (!right) (*slot)->Mirror();
      portraits_->attach_node(*slot);
    }
    const std::wstring pose = Core::SplitWideString(p.GetTagValue(L"switch"), L":").front();
    if (!pose.empty()) {
      std::shared_ptr<CMinigameComponent> next = (*slot)->FindPose(pose);
      if (!next) {
        (*slot)->AddPose(Core::WideToUtf8(pose));
        next = (*slot)->FindPose(pose);
        if (slot == &left_) next->SetScale({-1.0f, 1.0f});
      }
      (*slot)->GetVisiblePose()->SetOpacity(0.0f);
      next->SetOpacity(1.0f);
    }
  }
  // The speaker who talks stands in full light, the other one is dimmed.
  for (const auto& portrait : {left_, right_})
    if (portrait) portrait->SetOpacity(portrait->GetName() == keyUtf8 ? 1.0f : 0.45f);

  const std::wstring page = p.GetCurrentPage();
  const bool wordless = page == L"...";
  const std::wstring name = key.empty() ? std::wstring() : Core::GetTextById(L"Characters." + key);
  scroll_->SetSpeakerName(name);
  auto label = std::dynamic_pointer_cast<Core::CText>(scroll_->GetComponentSecondContent());
  auto dots = std::dynamic_pointer_cast<CMinigameComponent>(scroll_->GetComponentContent());
  if (label) {
    label->SetText(wordless ? std::wstring() : page);
    label->SetVisible(!wordless && !page.empty());
  }
  if (dots) dots->SetOpacity(wordless ? 1.0f : 0.0f);
  speakerLabel_->SetText(name);
  // The name stands above the scroll on the side of the speaker's portrait.
  const bool onRight = right_ && right_->GetName() == keyUtf8;
  speakerLabel_->SetPosition({onRight ? kRightSlot.x : kLeftSlot.x, kScrollPlace.y - 30.0f});

  std::wstring tags;
  for (const std::wstring& tag : p.GetTags()) tags += (tags.empty() ? L"" : L"; ") + tag;
  const size_t phrases = p.GetDialog() ? p.GetDialog()->Lines.size() : 0;
  header_ = L"Dialogs on screen: " + ids_[current_];
  if (cursor_->IsInsertedActive()) header_ += L" > " + p.GetDialogId();
  header_ += L", phrase " + std::to_wstring(p.GetPhraseIndex() + 1) + L" of " + std::to_wstring(phrases);
  if (p.GetPageCount() > 1)
    header_ += L", page " + std::to_wstring(p.GetPageIndex() + 1) + L" of " + std::to_wstring(p.GetPageCount());
  header_ += L"   tags: " + (tags.empty() ? std::wstring(L"none") : tags) + L"   (click: next, F10: close)";
  headerLabel_->SetText(header_);
}
