// Paying for an obstacle and opening it: the item taken and flown to it, the payment, the
// unlock sound, the cells' cross-fade to their opened pictures, the end of the unlock and the
// animations that play over it.
#include "app/Constants.h"
#include "match3/strategies/BoardObstaclesStrategy.h"

#include "match3/strategies/BoardObstaclesStrategyParts.h"

namespace Match {

using namespace obstacleparts;

// ---- paying and unlocking ------------------------------------------------------------------

void CBoardObstaclesStrategy::TakeItem(int id) {
    // Shares the `unlocking` flag and the lock marker's removal with Pay, which runs later when
    // the item lands. An unknown id, an obstacle without an item or one already paid leaves
    // everything untouched.
    ObstacleUnlockingData* record = FindObstacle(id);
    if (!record || record->item.empty() || m_Paid.count(id)) return;
    // From here OpenPopup and MarkObstaclesInView skip the obstacle, so its card cannot reopen
    // while the item is still on its way.
    record->unlocking = true;
    if (record->lockMarker) {
        FadeOutAndRemoveNode(record->lockMarker);
        // Dropping the reference here is fine because the fade's actions hold their own; Pay then
        // finds no marker and does not fade it a second time.
        record->lockMarker.reset();
    }
    if (auto inventory = GetInventoryPanel()) inventory->UseItem(record->item, id);
}

// Puts the item's icon on the board's top node and sends it to the obstacle. The icon stays there
// after landing, under kItemIconName, because PlayUnlockAnimation looks it up by that name to
// swing it.
void CBoardObstaclesStrategy::FlyItem(CMatchBoard& board, int id, float scale, const glm::vec2& screen) {
    const ObstacleUnlockingData* record = FindObstacle(id);
    if (!record || record->item.empty()) return;
    auto icon = createOBItemIcon(record->item);
    icon->SetName(kItemIconName);
    const float boardScale = board.GetScale().x;
    // The icon lives in the board's scaled space, so screen sizes and positions are divided by the
    // board's scale: a wanted scale of 1 on a board at 0.8 becomes 1.25.
    icon->SetScale({scale / boardScale, scale / boardScale});
    const glm::vec2 zoomed = board.GetZoomedOffset();
    icon->SetPosition({(screen.x - zoomed.x - 1.4f * kHalfCellWidth) / boardScale,
                       (screen.y - zoomed.y - 1.4f * kHalfCellHeight) / boardScale});
    board.GetTopNode()->attach_node(icon);
    const Cell* centre = board.GetCell(record->centreX, record->centreY);
    // A centre that has no cell falls back to the plain grid position, so the flight still has an
    // end point.
    const glm::vec2 target = centre ? centre->GetPixelPosition() : CellPixels(record->centreX, record->centreY);
    m_Worker.AddParallelAction(
        DoMove(icon, kItemFlight, MakeFlyPathStrategy(icon->GetPosition(), target, "KeyCollect"), false));
    // Runs beside the move and lasts just as long, so BVT_UnlockObstacle goes out as the icon
    // arrives. The board is captured by reference and has to outlive this chain.
    m_Worker.AddParallelAction(DoScale(icon, kItemFlight, DoLineVec(icon->GetScale(), {1.0f, 1.0f}), false))
        ->AddNext(DoExecute([&board, id] {
            board.SetBoardValue(BVT_UnlockObstacle, id, 0.0f, {0, 0});
        }));
}

// The insert into m_Paid is both the test and the mark, so whatever happens further down, a second
// call for the same id returns false.
bool CBoardObstaclesStrategy::Pay(CMatchBoard& board, int id) {
    ObstacleUnlockingData* record = FindObstacle(id);
    // Once paid, a repeated unlock (only a script can send one) neither pays nor plays again.
    if (!record || !m_Paid.insert(id).second) return false;
    record->unlocking = true;
    if (record->lockMarker) {
        FadeOutAndRemoveNode(record->lockMarker);
        record->lockMarker.reset();
    }
    if (record->required == "Minigame") {
        const int type = ParseMinigameType(record->minigame);
        if (type != kNoMinigame) {
            UserSetting& user = g_Setting().User();
            const int level = user.ListEntry(IdList::Obstacles, type, 0);
            // The first unlock of a type in this level keeps the level to go back to.
            m_RememberedLevels.emplace(type, level);
            // The level rises by one up to the cap: 7 becomes 8, and 8 stays 8. The earlier value
            // was saved just above, and emplace leaves an existing entry alone, so a second
            // obstacle of the same type does not overwrite it.
            user.SetListEntry(IdList::Obstacles, type, static_cast<int16_t>(std::min(level + 1, kMinigameLevelCap)));
        }
    } else if (record->required == "Resource" || record->required == "Item+Resource") {
        const ResourceInfo* kind = FindResourceInfo(record->resourceType);
        if (!kind) {
            std::cout << "Obstacles: obstacle " << id << " asks for resource type " << record->resourceType
                      << ", which has no kind; nothing is paid\n";
        } else {
            // Each entry sharing the kind's name receives the same negative amount, not only the
            // entry the record names; a count of 50 is sent as -50.
            for (const ResourceInfo& other : g_GameDatabase().ResourceInfos)
                if (other.Name == kind->Name)
                    board.SetBoardValue(BVT_AddResource, other.Type, -float(record->resourceCount), {0, 0});
        }
    }
    g_Setting().SetTutorialShowed("Tutorial_31");
    if (auto tutorials = Core::GetLayer(kTutorialsLayerName)) {
        tutorials->PostMessage(Message(kHideTutorialMsg, "Tutorial_28"));
        tutorials->PostMessage(Message("HideHint", ""));
    }
    // True is returned even when the resource type had no kind: the id is already in m_Paid by
    // then, so the obstacle counts as paid.
    return true;
}

// Two timelines run side by side. The sound comes at 0.8 s; the cells turn after 0.2 s plus the
// animation's length, and the unlock ends 0.5 s later. For a forest that is 0.2 + 1.2 = 1.4 s and
// then 1.9 s; for lianas 2.0 s and 2.5 s. The steps carry the id and look the record up again, so
// one that is gone by then is skipped.
void CBoardObstaclesStrategy::StartUnlock(CMatchBoard& board, int id) {
    m_Worker.AddParallelAction(DoWait(kUnlockSoundDelay))->AddNext(DoExecute([this, id] { PlayUnlockSound(id); }));
    const float length = PlayUnlockAnimation(id, board);
    m_Worker.AddParallelAction(DoWait(kTransitionLead))
        ->AddNext(DoWait(length))
        ->AddNext(DoExecute([this, &board, id] { StartCellTransition(id, board); }))
        ->AddNext(DoWait(kFinishDelay))
        ->AddNext(DoExecute([this, &board, id] { FinishUnlock(id, board); }));
}

void CBoardObstaclesStrategy::PlayUnlockSound(int id) {
    const ObstacleUnlockingData* record = FindObstacle(id);
    if (record && !record->unlockSound.empty()) g_GameSound().PlaySound(record->unlockSound, false);
}

void CBoardObstaclesStrategy::StartCellTransition(int id, CMatchBoard& board) {
    ObstacleUnlockingData* record = FindObstacle(id);
    if (!record) return;
    // Set before the cells change, so OpenPopup and MarkObstaclesInView already treat the obstacle
    // as open during the cross-fade.
    record->opened = true;
    if (record->ambientEffect) {
        auto& effects = board.GetBoardEffects();
        // The board's list holds the effect too, so it must be taken out there; resetting the
        // record's pointer alone would leave it playing.
        effects.erase(std::remove(effects.begin(), effects.end(), record->ambientEffect), effects.end());
        record->ambientEffect.reset();
    }
    // AdvanceTransitions only moves cells of ids in this set; without the insert the cross-fade
    // would never progress.
    m_Transitioning.insert(id);
    auto sheet = m_SheetTable.find(record->type);
    for (Cell* cell : record->cells) {
        // Cells that become playable get their gem now, while still locked; FinishUnlock unlocks
        // them half a second later.
        if (OpensOnRepair(*cell) && board.GetMatchStrategy())
            cell->chipType = board.GetMatchStrategy()->NewGemAt(board, cell->boardPos.x, cell->boardPos.y);
        // A blink ends before the cross-fade takes the cell.
        if (cell->geometryTransition && cell->geometryTransition->looping) EndBlink(*cell);
        // Without a cleared sheet for this type only the picture change is skipped; the gem and
        // the end of the blink above still apply. Geometries made for the cross-fade are kept in
        // m_MadeGeometries, which owns them.
        if (sheet == m_SheetTable.end()) continue;
        // The cleared sheet has the closed one's layout: the tile's window picks the cleared picture.
        if (auto made = StartSheetCrossFade(*cell, sheet->second, kTransitionPhase))
            m_MadeGeometries.push_back(std::move(made));
    }
}

void CBoardObstaclesStrategy::FinishUnlock(int id, CMatchBoard& board) {
    ObstacleUnlockingData* record = FindObstacle(id);
    if (!record) return;
    // The marker was added under the key stored in miniMapKey, so it is removed by that key and
    // not by the obstacle's id.
    if (auto miniMap = GetMiniMap()) miniMap->RemoveMarker(record->miniMapKey, false);
    // First the obstacle's own cells, of which only those that open on repair become playable; the
    // rest stay as they are. The area behind follows in the scan below.
    for (Cell* cell : record->cells) {
        if (!OpensOnRepair(*cell)) continue;
        cell->locked = false;
        cell->enabled = true;
        cell->visible = true;
        if (m_MapRevealed) cell->explored = true;
    }
    const glm::ivec2 size = board.GetMapSize();
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            Cell* cell = board.GetCell(x, y);
            // Cells behind the obstacle are recognised by areaIndex alone, hence the walk over the
            // whole map.
            if (!cell || cell->areaIndex != id) continue;
            if (m_MapRevealed) cell->explored = true;
            cell->locked = false;
            cell->chipAlpha = 1.0f;
            cell->visible = true;
            cell->fadeAlpha = 0.0f;
            cell->fade = std::make_unique<CellFade>(CellFade{0.0f, 1.0f, 0.0f, 0.0f, 0.5f, false});
            // The new area can itself hold obstacle cells. Those keep their own layer opaque
            // during the fade-in.
            cell->fade->keepOwnLayerOpaque = cell->cellType == CT_Obstacle && FindObstacleIdOfCell(cell) >= 0;
            // MarkObstaclesInView ignores cells whose own layer is not shown, so this is also what
            // lets obstacles in the new area get their markers.
            if (cell->ownLayer) cell->ownLayer->shown = true;
            for (auto& layer : cell->borderLayers) layer->shown = true;
            for (auto& layer : cell->borderEmbellishmentLayers) layer->shown = true;
        }
    ActivateArea(board, id);
    // Sent last, so whoever reacts to it finds the area's cells unlocked and visible and its
    // obstacles activated.
    board.SetBoardValue(BVT_AreaOpened, id, 0.0f, {0, 0});
}

void CBoardObstaclesStrategy::FadeOutAndRemoveNode(const std::shared_ptr<Core::CNode>& node) {
    if (!node) return;
    // Starts from the current opacity, so a half-faded node does not jump. The final step holds
    // the node, which lets callers drop theirs at once, and asks for the parent only then, so a
    // node detached meanwhile is left alone.
    m_Worker.AddParallelAction(Fade(node, node->GetOpacity(), 0.0f, 0.3f))->AddNext(DoExecute([node] {
        if (auto parent = node->GetParent()) parent->RemoveChild(node);
    }));
}

// Drives both blinks and cross-fades. An id leaves the set once no cell reports unfinished work,
// or at once if its record is gone; a looping blink is ended by StopBlink or by the unlock.
void CBoardObstaclesStrategy::AdvanceTransitions(float dt) {
    for (auto it = m_Transitioning.begin(); it != m_Transitioning.end();) {
        const ObstacleUnlockingData* record = FindObstacle(*it);
        bool left = false;
        if (record) {
            for (Cell* cell : record->cells) {
                if (!cell->geometryTransition) continue;
                if (!cell->AdvanceGeometryTransition(dt)) left = true;
            }
        }
        it = left ? std::next(it) : m_Transitioning.erase(it);
    }
}
// ---- unlock animations ---------------------------------------------------------------------

void CBoardObstaclesStrategy::SpawnOneShotEffect(CMatchBoard& board, const std::shared_ptr<Core::CNode>& node,
                                                 const std::string& name) {
    // Callers run this from inside their action chains, so the effect appears where the icon is at
    // that moment, including any move made since the animation began. It is removed after
    // kOneShotLife.
    auto effect = CEmitter::Create(name);
    if (!effect || !node) return;
    effect->SetPosition(node->GetPosition());
    effect->SetLooped(false);
    auto top = board.GetTopNode();
    top->attach_node(effect);
    m_Worker.AddParallelAction(DoWait(kOneShotLife))->AddNext(DoExecute([top, effect] { top->RemoveChild(effect); }));
}

// The returned time is when the cells may turn, not when the icon is done: most kinds keep
// swinging over the cross-fade. The zoom starts in every case, even for an obstacle opened without
// an item.
float CBoardObstaclesStrategy::PlayUnlockAnimation(int id, CMatchBoard& board) {
    ZoomOut(board);
    const ObstacleUnlockingData* record = FindObstacle(id);
    const glm::ivec2 centre = record ? glm::ivec2(record->centreX, record->centreY) : glm::ivec2(100, 100);
    board.SetBoardValue(BVT_FlyStartWithoutScale, 0, 0.0f, centre);
    float result = kPlainAnimation;
    auto top = board.GetTopNode();
    auto icon = top->GetChild(kItemIconName);
    // No icon means FlyItem did not run for this unlock; the default of 1.2 s still leaves a pause
    // before the cells turn.
    if (!record || !NeedsItem(*record) || !icon) return result;
    const Cell* centreCell = board.GetCell(centre.x, centre.y);
    const bool mirrored = centreCell && centreCell->ownLayer && centreCell->ownLayer->scale.x < 0.0f;
    const glm::vec2 p0 = icon->GetPivot();
    auto remove = [top, icon] { top->RemoveChild(icon); };
    // Appends the same round several times, passing on the last action so each round waits for the
    // one before. The rounds are built immediately, but the effects inside them run later and
    // therefore copy the icon and board pointer.
    auto cycles = [&](int count, auto addCycle, ActionPtr chain) {
        for (int i = 0; i < count; ++i) chain = addCycle(chain);
        return chain;
    };
    const std::string& type = record->type;
    CMatchBoard* b = &board;
    if (type == "forest") {
        // Swings turn around the pivot, so it is shifted towards the handle first: (50, 50)
        // becomes (90, 100). MovePivot shifts the position equally, which keeps the icon in place.
        MovePivot(*icon, {p0.x * 1.8f, p0.y * 2.0f});
        ActionPtr chain = m_Worker.AddParallelAction(DoWait(0.3f));
        chain = cycles(
            3,
            [&](ActionPtr c) {
                c = c->AddNext(Rotate(icon, 0, 20, 0.3f))
                        ->AddNext(Rotate(icon, 20, -60, 0.25f))
                        ->AddNext(Rotate(icon, -60, 0, 0.1f));
                c = c->AddNext(DoExecute([this, b, icon] { SpawnOneShotEffect(*b, icon, "WoodCuter"); }));
                return c->AddNext(DoWait(0.18f));
            },
            chain);
        // A round takes 0.3 + 0.25 + 0.1 + 0.18 = 0.83 s, so the icon starts to fade at 0.3 + 3 *
        // 0.83 = 2.79 s, well after the cells begin to turn at 1.4 s.
        chain->AddNext(Fade(icon, 1, 0, 0.3f))->AddNext(DoExecute(remove));
        result = 1.2f;
    } else if (type == "lians") {
        MovePivot(*icon, {0.0f, 0.0f});
        if (!mirrored) {
            // Read after MovePivot, which changes the position; an earlier value would make the
            // icon jump when the move starts.
            const glm::vec2 from = icon->GetPosition();
            m_Worker.AddParallelAction(DoMove(icon, 0.2f, DoLineVec(from, from - glm::vec2(150.0f, 0.0f)), false));
        }
        ActionPtr chain = m_Worker.AddParallelAction(Rotate(icon, 0, -90, 0.2f));
        chain = cycles(
            3,
            [&](ActionPtr c) {
                c = c->AddNext(Rotate(icon, -90, -80, 0.25f))
                        ->AddNext(Rotate(icon, -80, -180, 0.2f))
                        ->AddNext(Rotate(icon, -180, -90, 0.25f));
                return c->AddNext(DoExecute([this, b, icon] { SpawnOneShotEffect(*b, icon, "LianaCuter"); }));
            },
            chain);
        // Rounds of 0.7 s after the 0.2 s turn put the cuts at 0.9, 1.6 and 2.3 s; the cells turn
        // at 2.0 s, between the last two.
        chain->AddNext(Fade(icon, 1, 0, 0.3f))->AddNext(DoExecute(remove));
        result = 1.8f;
    } else if (type == "cave") {
        auto torch = CEmitter::Create("TorchFire");
        std::shared_ptr<Core::CNode> torchNode = torch;
        if (torch) {
            torch->SetPosition(icon->GetPosition() - glm::vec2(45.0f, 22.0f));
            torch->SetLooped(false);
            torch->SetOpacity(0.0f);
            top->attach_node(torch);
            // The flame's fade-out runs on its own timeline but meets the icon's: 0.5 + 0.2 + 0.7
            // = 1.4 s in the chain below. Changing one delay means changing the other.
            m_Worker.AddParallelAction(DoWait(1.4f))->AddNext(Fade(torchNode, 1, 0, 0.3f));
        }
        ActionPtr chain = m_Worker.AddParallelAction(DoWait(0.5f));
        if (torch) chain = chain->AddNext(Fade(torchNode, 0, 1, 0.2f));
        chain->AddNext(DoWait(0.7f))->AddNext(Fade(icon, 1, 0, 0.3f))->AddNext(DoExecute(remove));
        result = 1.0f;
    } else if (type == "rockpile") {
        // The pivot goes to the left edge at twice its height, so the tool turns around its lower
        // left corner if the pivot was central.
        MovePivot(*icon, {0.0f, p0.y * 2.0f});
        ActionPtr chain = m_Worker.AddParallelAction(DoWait(0.25f));
        chain = cycles(
            4,
            [&](ActionPtr c) {
                c = c->AddNext(Rotate(icon, 0, 10, 0.15f))
                        ->AddNext(Rotate(icon, 10, -90, 0.22f))
                        ->AddNext(Rotate(icon, -90, 0, 0.21f));
                return c->AddNext(DoExecute([this, b, icon] { SpawnOneShotEffect(*b, icon, "StoneCuter"); }));
            },
            chain);
        // Four rounds of 0.58 s after the 0.25 s wait: the hits fall at 0.83, 1.41, 1.99 and 2.57
        // s, and the fade follows the last.
        chain->AddNext(Fade(icon, 1, 0, 0.3f))->AddNext(DoExecute(remove));
        result = 1.2f;
    } else {
        m_Worker.AddParallelAction(Fade(icon, 1, 0, 0.3f))->AddNext(DoExecute(remove));
    }
    return result;
}

}  // namespace Match
