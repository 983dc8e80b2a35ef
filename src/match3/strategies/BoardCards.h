#pragma once
// The cards the board opens over itself when the pointer rests on something (an obstacle's
// card, a chest's popup) open only while the board's screen is the one the player works
// with: no other screen is on its way over it (a puzzle opening from a card, a question),
// the board's layer takes the pointer and the board itself takes it (not held for "No more
// moves" and its new deal, nor for a flight of the view). A card that comes due otherwise is
// dropped, not kept for later: the player rests the pointer on its thing again to see it.

namespace Match {

class CMatchBoard;

bool BoardCardMayOpen(const CMatchBoard& board);
// A card (an obstacle's, a chest's) stands over the board.
bool BoardCardShown();

}  // namespace Match
