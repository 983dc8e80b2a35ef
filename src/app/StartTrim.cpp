/*
 * Finds the single frame for the trim: Due goes from idle to waiting to done, and falls back to
 * idle whenever PastTheStart's answer turns false.
 */
#include "app/StartTrim.h"

bool StartTrim::PastTheStart(const std::string& currentGroup, bool transitionsPending) {
    return !transitionsPending && currentGroup != "splash_group" && currentGroup != "loading_group";
}

bool StartTrim::Due(bool pastTheStart, std::uint32_t ticks) {
    if (done_) return false;
    if (!pastTheStart) {
        waiting_ = false;
        return false;
    }
    if (!waiting_) {
        waiting_ = true;
        // A wait begun at 2000 comes due from 3500.
        since_ = ticks;
        return false;
    }
    // An unsigned difference: right across the tick counter's wrap.
    if (std::uint32_t(ticks - since_) < kSettleMs) return false;
    done_ = true;
    return true;
}
