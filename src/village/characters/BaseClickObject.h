#pragma once
// CBaseClickObject: a village object drawn as a flip-book animation, with its records in the
// game database (the map of ClickRecords, keyed by the object's name, "_" and a set number).
// Construction reads the atlas "art/village/pers/{name}_1_atlas.xml" and builds one part per
// animation variant of each set 0 to 9 that has a record: part "{n}_{variant}" from the
// images "{name}_{n}_{variant}_{i}.png" at 15 frames per second, or, when the record has a
// split frame, the two parts "{n}_{variant}_start" (frames before it) and "_end" (from it
// on). The walking characters (CPers) derive from it through CSellStuff.

#include <memory>
#include <string>

struct ClickRecord;
namespace Core {
class CFramedAnim;
}

class CBaseClickObject {
public:
    // `number` is kept for the objects that use it; the walking characters pass 3.
    CBaseClickObject(const std::string& name, int number);
    virtual ~CBaseClickObject();
    CBaseClickObject(const CBaseClickObject&) = delete;
    CBaseClickObject& operator=(const CBaseClickObject&) = delete;

    virtual void Render();
    virtual void SetActive(bool active);

    // The record keyed name + "_" + the suffix with every "_" removed ("_1" and "1_" both give
    // "d_1" for "d"); null when the database has none.
    const ClickRecord* FindRecord(const std::string& suffix) const;
    // Makes FindRecord(suffix) the current record unless the current one already has that key.
    void SelectRecord(const std::string& suffix);
    // Plays the part endlessly from its first frame, drawn into the control's own geometry.
    void PlayPartEndless(const std::string& part);
    // Sets the control's visible flag and keeps what it reads back.
    void SetVisible(bool visible);
    void UpdateAnimation(float dt);

    const std::string& GetName() const { return name_; }
    const ClickRecord* GetRecord() const { return record_; }
    const std::shared_ptr<Core::CFramedAnim>& GetAnimation() const { return animation_; }
    bool IsVisible() const { return visible_; }

    static constexpr float kFramesPerSecond = 15.0f;
    static constexpr float kBaseScale = 1.2f;

protected:
    bool visible_ = true;
    std::shared_ptr<Core::CFramedAnim> animation_;
    const ClickRecord* record_ = nullptr;  // owned by the game database
    std::string name_;
    int number_ = 0;
};
