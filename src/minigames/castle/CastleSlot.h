#pragma once
// CCastleSlot: one place of the castle puzzle's board, a niche in the castle front where one
// item stands. The board is fixed: twelve places in three columns and five rows, the same in
// every level (kCastleSlotPlaces); the puzzle and its editor build their slot grid from it,
// and the level reader checks a level's items against it.

#include <iterator>
#include <memory>

#include <glm/vec2.hpp>

class CCastleItem;

// One place of the board: its cell and where an item in it stands, in the core's space
// (before ScalePointI). Cells (0, 0), (2, 0) and (0, 4) have no place.
struct CastleSlotPlace {
    int column, row;
    int x, y;
};
inline constexpr CastleSlotPlace kCastleSlotPlaces[] = {
    {1, 0, 600, 66},                                       //
    {0, 1, 350, 200}, {1, 1, 600, 200}, {2, 1, 825, 200},  //
    {0, 2, 350, 336}, {1, 2, 600, 336}, {2, 2, 825, 336},  //
    {0, 3, 350, 470}, {1, 3, 600, 470}, {2, 3, 825, 470},  //
    {1, 4, 600, 604}, {2, 4, 825, 604},
};
inline constexpr int kCastleSlotCount = int(std::size(kCastleSlotPlaces));
// The smallest grid that holds every place.
inline constexpr int kCastleMinWidth = 3;
inline constexpr int kCastleMinHeight = 5;

// Whether the board has a place at that cell.
bool IsCastleSlotCell(int column, int row);

// Slot kinds: which items may enter (the type of the item that the level puts there).
enum CastleSlotKind : int { CastleObjectsOnly = 0, CastleCharactersOnly = 1 };

// Whether an item of that number may stand in a slot of that kind (characters are the
// numbers below 8, objects the others; any other kind takes both).
bool CastleSlotTakes(int kind, int number);

class CCastleSlot {
public:
    // Position (0, 0), no item, kind 0 (objects only).
    CCastleSlot(int column, int row) : column(column), row(row) {}

    // Stores the item, gives it the slot's cell and moves it at once to the slot's position.
    void SetItem(const std::shared_ptr<CCastleItem>& newItem);
    const std::shared_ptr<CCastleItem>& GetItem() const { return item; }

    int column;
    int row;
    glm::vec2 position{0.0f, 0.0f};
    std::shared_ptr<CCastleItem> item;
    int kind = CastleObjectsOnly;
};

using CastleSlotPtr = std::shared_ptr<CCastleSlot>;
