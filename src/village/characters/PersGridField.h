#pragma once
// CPersGridField: the village's walking characters and the walk grid they share. Load reads
// the grid from a Tiled map and creates the villagers "d", "p" and "w"; the scene forwards
// "AddPersToVillage", "RemovePersFromVillage" and "ResetPersOnVillage" (ReceiveMessage) and
// calls Update once per frame. Until the village scene draws them among its layers, the
// walk-grid debug view (CWalkGridView) runs one on the shipped grid.
//
// A villager needs its record "{name}_1" (footprint and speed): a name without one is not
// created, and that is reported once per name.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/Message.h"

class CGrid;
class CPers;
class TiledGrid;
namespace Core {
class CNode;
}

class CPersGridField {
public:
    CPersGridField();
    ~CPersGridField();
    CPersGridField(const CPersGridField&) = delete;
    CPersGridField& operator=(const CPersGridField&) = delete;

    // LoadGrid, then AddMissingPers.
    void Load(const std::string& mapPath);
    // Builds the TiledGrid and the CGrid from the map ("data/persGrid/persgrid.tmx").
    void LoadGrid(const std::string& mapPath);
    // Uses a grid built elsewhere (it must outlive the field's villagers' use of it).
    void UseGrid(const std::shared_ptr<CGrid>& grid);

    // Creates the villager (number 3), appends it and places it.
    void AddPers(const std::string& name);
    // Erases the first villager of that exact name; nothing when none has it.
    void RemovePers(const std::string& name);
    // Adds every name of the name list that no villager has, in list order.
    void AddMissingPers();
    // Places a new villager: "d" at level 1 on a free cell of the nearest ring around (9, 23)
    // (nothing else is tried); every other on a free exit cell, else on open ground. Then it
    // starts wandering and takes a first update of 1 s.
    void PlacePers(CPers& pers);
    // dt times the time scale, then every villager in list order.
    void Update(float dt);
    // The three messages above; true when the command was one of them.
    bool ReceiveMessage(const Message& message);

    // New and existing villagers draw under this node (see CPers::AttachTo).
    void SetSceneNode(const std::shared_ptr<Core::CNode>& holder);

    const std::vector<std::shared_ptr<CPers>>& GetCharacters() const { return characters_; }
    std::shared_ptr<CPers> FindPers(const std::string& name) const;
    const std::shared_ptr<CGrid>& GetGrid() const { return grid_; }
    std::vector<std::string>& GetNames() { return names_; }
    void SetTimeScale(float scale) { timeScale_ = scale; }
    float GetTimeScale() const { return timeScale_; }

    static constexpr int kPersNumber = 3;

private:
    std::shared_ptr<TiledGrid> tiled_;
    std::shared_ptr<CGrid> grid_;
    std::vector<std::shared_ptr<CPers>> characters_;
    float timeScale_ = 1.0f;
    std::vector<std::string> names_;
    std::set<std::string> reported_;  // names without a record, reported once
    std::shared_ptr<Core::CNode> holder_;
};
