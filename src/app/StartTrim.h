#pragma once
// The start's screens (the splash pictures, the loading screen) go as the first screen that
// waits for the player opens (the title, or the new player's dialog over it), and with them
// their pictures, what was decoded for them and the layers' objects. The heap keeps up to its
// trim threshold of such freed blocks at its top, written and so resident, and some more in
// holes; they are handed back once, when that first screen has settled: no transition pending
// for kSettleMs. Never again after: later screens' frees stay with the heap, where the next
// screen's blocks come from, and a trim in play costs a frame its madvise calls (35 to 55 ms
// of the main thread over a level's board in the measured runs). So a player who starts a
// level before the title or the village has settled gets the trim at the first settled
// screen without a board (the application asks one StartTrim for each).

#include <cstdint>
#include <string>

class StartTrim {
public:
    static constexpr std::uint32_t kSettleMs = 1500;

    // Whether the screen shown is past the start's: no transition pending and the current
    // group (the one the last transition went to) neither the splash's nor the loading
    // screen's.
    static bool PastTheStart(const std::string& currentGroup, bool transitionsPending);

    // Called once a frame with PastTheStart and the frame's time in ms: true in the one frame
    // whose caller hands the freed memory back, the first at least kSettleMs after the screen
    // settled (a frame that is not past the start begins the wait again).
    bool Due(bool pastTheStart, std::uint32_t ticks);

private:
    bool done_ = false;
    bool waiting_ = false;
    std::uint32_t since_ = 0;
};
