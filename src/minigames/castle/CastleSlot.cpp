/*
 * Checks cells against the fixed board, decides which items a slot kind takes, and seats an item
 * by copying the slot's cell and position to it.
 */
#include "minigames/castle/CastleSlot.h"

#include "minigames/castle/CastleItem.h"

bool IsCastleSlotCell(int column, int row) {
    for (const CastleSlotPlace& place : kCastleSlotPlaces)
        if (place.column == column && place.row == row) return true;
    return false;
}

bool CastleSlotTakes(int kind, int number) {
    const bool object = number >= kCastleFirstObject;
    if (kind == CastleCharactersOnly) return !object;
    if (kind == CastleObjectsOnly) return object;
    return true;
}

void CCastleSlot::SetItem(const std::shared_ptr<CCastleItem>& newItem) {
    item = newItem;
    // A null item empties the slot; the previous item keeps its cell and position.
    if (!item) return;
    item->column = column;
    item->row = row;
    item->SetPosition(position);
}
