/*
 * Turns termination signals into a flag that ordinary code polls. The handler does nothing but set
 * g_requested; TerminationPending reads it, and TakeTerminationRequest also clears it, so several
 * signals before one take count as one request.
 */
#include "platform/os/Termination.h"

#include <csignal>
#include <initializer_list>

#include <SDL.h>

namespace Os {
namespace {

volatile std::sig_atomic_t g_requested = 0;

extern "C" void OnTerminationSignal(int) { g_requested = 1; }

}  // namespace

void CatchTerminationSignals() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool TerminationPending() { return g_requested != 0; }

bool TakeTerminationRequest() {
    if (!g_requested) return false;
    g_requested = 0;
    return true;
}

}  // namespace Os
