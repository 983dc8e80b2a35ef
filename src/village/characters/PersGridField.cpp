/*
 * Owns the walk grid and the list of villagers standing on it, and turns message commands into
 * changes of that list. A grid has to come from LoadGrid or UseGrid before a villager can be
 * added, and both empty the list first, so the list never mixes villagers of two grids. AddPers
 * checks the record, links the scene node and then places the newcomer; Update advances them all
 * in list order.
 */
#include "village/characters/PersGridField.h"

#include <algorithm>

#include "app/GameDatabase.h"
#include "app/Setting.h"
#include "core/Log.h"
#include "media/TiledGrid.h"
#include "village/characters/Grid.h"
#include "village/characters/Pers.h"
#include "village/characters/PersStates.h"

CPersGridField::CPersGridField() = default;

CPersGridField::~CPersGridField() {
    // The villagers release their cells on the grid before it goes.
    characters_.clear();
}

void CPersGridField::Load(const std::string& mapPath) {
    LoadGrid(mapPath);
    AddMissingPers();
}

void CPersGridField::LoadGrid(const std::string& mapPath) {
    characters_.clear();
    tiled_ = std::make_shared<TiledGrid>(mapPath);
    // The grid keeps references into the TiledGrid's tables: its deleter keeps the map alive.
    std::shared_ptr<TiledGrid> map = tiled_;
    grid_ = std::shared_ptr<CGrid>(new CGrid(*map), [map](CGrid* grid) { delete grid; });
    names_ = {"d", "p", "w"};
}

void CPersGridField::UseGrid(const std::shared_ptr<CGrid>& grid) {
    characters_.clear();
    tiled_.reset();
    grid_ = grid;
    names_ = {"d", "p", "w"};
}

void CPersGridField::AddPers(const std::string& name) {
    // Without a grid there is nothing to stand on, so the request is dropped without a report.
    if (!grid_) return;
    if (!g_GameDatabase().ClickRecords.contains(name + "_1")) {
        if (reported_.insert(name).second)
            Core::LogPrint("Villager %s has no record %s_1: not created\n", name.c_str(), name.c_str());
        return;
    }
    auto pers = std::make_shared<CPers>(name, kPersNumber, grid_);
    // With no scene node yet the villager stays unattached; SetSceneNode attaches it later.
    if (holder_) pers->AttachTo(holder_);
    characters_.push_back(pers);
    PlacePers(*pers);
}

void CPersGridField::RemovePers(const std::string& name) {
    const auto it = std::find_if(characters_.begin(), characters_.end(),
                                 [&](const std::shared_ptr<CPers>& p) { return p->GetName() == name; });
    if (it != characters_.end()) characters_.erase(it);
}

void CPersGridField::AddMissingPers() {
    // AddPers does not look for a namesake, so the check is made here. Villagers already present
    // keep their cell and state.
    for (const std::string& name : names_)
        if (!FindPers(name)) AddPers(name);
}

void CPersGridField::PlacePers(CPers& pers) {
    if (g_Setting().User().CurrentLevel == 1 && pers.GetName() == "d") {
        pers.PlaceAtFirstFree(grid_->FindFreeCellsAround({9, 23}, 0, kGridBlocked, 2, 2));
    } else if (!pers.PlaceOnValue(kGridExit)) {
        pers.PlaceOnValue(kGridOpen);
    }
    pers.SetState(new CPersBroneMoveState());
    // This goes straight to the villager, so the time scale does not apply to it.
    pers.Update(1.0f);
}

void CPersGridField::Update(float dt) {
    // At a scale of 2, a frame of 0.5 s advances each villager by 1 s.
    dt *= timeScale_;
    // By index, holding each villager: nothing here may add or remove one, but stay safe.
    for (size_t i = 0; i < characters_.size(); ++i) {
        const std::shared_ptr<CPers> pers = characters_[i];
        pers->Update(dt);
    }
}

bool CPersGridField::ReceiveMessage(const Message& message) {
    if (message.command == "AddPersToVillage")
        AddPers(message.message);
    else if (message.command == "RemovePersFromVillage")
        RemovePers(message.message);
    else if (message.command == "ResetPersOnVillage")
        AddMissingPers();
    else
        return false;
    return true;
}

void CPersGridField::SetSceneNode(const std::shared_ptr<Core::CNode>& holder) {
    holder_ = holder;
    for (const auto& pers : characters_) pers->AttachTo(holder);
}

std::shared_ptr<CPers> CPersGridField::FindPers(const std::string& name) const {
    for (const auto& pers : characters_)
        if (pers->GetName() == name) return pers;
    return nullptr;
}
