/*
 * Builds a flip-book animation for a named village object from its atlas and database records,
 * then passes drawing, updating and visibility on to that animation. The constructor does all the
 * building: it selects record "1", fetches the atlas and adds the parts that PlayPartEndless later
 * starts by name. The current record can be switched afterwards without touching the parts already
 * built.
 */
#include "village/characters/BaseClickObject.h"

#include <sstream>

#include "app/GameDatabase.h"
#include "core/Atlas.h"
#include "core/StringUtils.h"
#include "ui/FramedAnim.h"

CBaseClickObject::CBaseClickObject(const std::string& name, int number) : name_(name), number_(number) {
    visible_ = true;
    SelectRecord("_1");
    const std::string atlasPath = FormatString("art/village/pers/{0}_{1}_atlas.xml", name, 1);
    Atlas* atlas = nullptr;
    // The atlas's own load() runs just for the object that brings the atlas in; later objects of
    // the same name reuse it.
    if (!Core::IsAtlasLoaded(atlasPath)) {
        load_atlas(atlasPath);
        atlas = get_atlas(atlasPath);
        if (atlas) atlas->load();
    } else {
        atlas = get_atlas(atlasPath);
    }
    animation_ = std::make_shared<Core::CFramedAnim>();
    animation_->AddAtlas(atlas);
    // Set 0 is the idle look-around; sets 1 to 9 walk and act.
    for (int n = 0; n <= 9; ++n) {
        const ClickRecord* record = FindRecord("_" + std::to_string(n));
        if (!record) continue;
        // Names lists the variants separated by ";". For name "d", set 2 and Names "a;b" the parts
        // are "2_a" and "2_b", with the image prefixes "d_2_a_" and "d_2_b_".
        std::stringstream names(record->Names);
        std::string piece;
        while (std::getline(names, piece, ';')) {
            if (piece.empty()) continue;
            const std::string part = FormatString("{0}_{1}", n, piece);
            const std::string prefix = FormatString("{0}_{1}_", name, part);
            if (record->SplitFrame < 1) {
                animation_->AddPart(part, prefix, kFramesPerSecond, 0, -1);
            } else {
                animation_->AddPart(part + "_start", prefix, kFramesPerSecond, 0, record->SplitFrame);
                animation_->AddPart(part + "_end", prefix, kFramesPerSecond, record->SplitFrame, -1);
            }
        }
    }
    // Reverse is read from record "1" alone, yet it is set on the whole animation.
    if (record_ && record_->Reverse) animation_->SetReverse(true);
    animation_->SetBaseScale(kBaseScale, kBaseScale);
    animation_->SetScale({1.0f, 1.0f});
}

CBaseClickObject::~CBaseClickObject() = default;

void CBaseClickObject::Render() { animation_->Render(); }

// The qualified call picks FrameAnimation's own version, whatever CFramedAnim overrides.
void CBaseClickObject::SetActive(bool active) { animation_->FrameAnimation::SetActive(active); }

const ClickRecord* CBaseClickObject::FindRecord(const std::string& suffix) const {
    std::string key = suffix;
    std::erase(key, '_');
    const auto& records = g_GameDatabase().ClickRecords;
    const auto it = records.find(name_ + "_" + key);
    return it == records.end() ? nullptr : &it->second;
}

void CBaseClickObject::SelectRecord(const std::string& suffix) {
    std::string key = suffix;
    std::erase(key, '_');
    // A key without a record makes the current record null, so callers of GetRecord have to test
    // it.
    if (!record_ || record_->Key != name_ + "_" + key) record_ = FindRecord(suffix);
}

void CBaseClickObject::PlayPartEndless(const std::string& part) {
    animation_->FrameAnimation::SetGeometry(animation_->GetGeometry());
    animation_->PlayPart(part, -1, 0);
}

void CBaseClickObject::SetVisible(bool visible) {
    animation_->SetVisible(visible);
    visible_ = animation_->IsVisible();
}

void CBaseClickObject::UpdateAnimation(float dt) { animation_->FrameAnimation::Update(dt); }
