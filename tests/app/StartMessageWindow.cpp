/*
 * Polls the X window tree for a window with the start message's title and asks it to close. One
 * display connection, opened in CloseStartMessageWindow, serves the search through Find and
 * TitleIs as well as the message, and is closed before returning. Without a display the answer is
 * false at once.
 */
#include "StartMessageWindow.h"

// The title comes first: the X11 headers below define macros that SDL's would meet.
#include "platform/os/StartMessage.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace startmessage {
namespace {

// The name must match the whole title byte for byte; a window without a name counts as no match.
// Xlib allocates the name's bytes, so they are released here after the comparison.
bool TitleIs(Display* display, Window window, const char* title) {
    XTextProperty name{};
    if (!XGetWMName(display, window, &name) || !name.value) return false;
    const bool same = std::strcmp(reinterpret_cast<const char*>(name.value), title) == 0;
    XFree(name.value);
    return same;
}

// Depth first, the window itself before its children; 0 means no match below it. The first match
// ends the loop, so a later sibling cannot overwrite it, and each level frees its own child list.
Window Find(Display* display, Window under, const char* title) {
    if (TitleIs(display, under, title)) return under;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, under, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) found = Find(display, children[i], title);
    if (children) XFree(children);
    return found;
}

}  // namespace

bool CloseStartMessageWindow(double seconds) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    Window window = 0;
    // The search comes before the clock check, so even a wait of 0 seconds looks once.
    while (!(window = Find(display, DefaultRootWindow(display), Os::kStartMessageTitle)) &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (window) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        // With an empty event mask the X server delivers the event to the client that created the
        // window.
        XSendEvent(display, window, False, NoEventMask, &event);
        XFlush(display);
    }
    XCloseDisplay(display);
    // Tells that the window was found and the request sent, not that the window has closed.
    return window != 0;
}

}  // namespace startmessage
