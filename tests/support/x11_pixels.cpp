/*
 * Asks the X server for one pixel, one property or the windows of one process. The search walks
 * the window tree from the default root and puts each window to the property reader, which answers
 * -1 for a window without a process id. The display comes in as an opaque pointer and is cast to
 * Xlib's type here.
 */
#include "tests/support/x11_pixels.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace testing_support {

bool readX11Pixel(void* display, unsigned long window, int x, int y, std::array<int, 3>& rgb) {
    auto* xDisplay = static_cast<Display*>(display);
    // Waits until the server has handled the requests sent on this connection, so drawing asked
    // for earlier is done.
    XSync(xDisplay, False);
    XImage* image = XGetImage(xDisplay, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return false;
    unsigned long pixel = XGetPixel(image, 0, 0);
    // Red sits in bits 16 to 23: 0xFF8000 gives {255, 128, 0}.
    rgb = {static_cast<int>((pixel >> 16) & 255), static_cast<int>((pixel >> 8) & 255), static_cast<int>(pixel & 255)};
    XDestroyImage(image);
    return true;
}

long readX11Cardinal(void* display, unsigned long window, unsigned long property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    long value = -1;
    // Xlib hands 32-bit items back as C longs, whatever the size of long, hence the cast below.
    if (XGetWindowProperty(static_cast<Display*>(display), window, property, 0, 1, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) == Success &&
        data && format == 32 && count == 1)
        value = *reinterpret_cast<long*>(data);
    if (data)
        XFree(data);
    return value;
}

namespace {

void collectWindowsOf(Display* display, Window window, Atom pidAtom, long pid, std::vector<unsigned long>& found) {
    if (readX11Cardinal(display, window, pidAtom) == pid)
        found.push_back(window);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return;
    for (unsigned i = 0; i < count; ++i)
        collectWindowsOf(display, children[i], pidAtom, pid, found);
    if (children)
        XFree(children);
}

}  // namespace

std::vector<unsigned long> x11WindowsOf(void* display, long pid) {
    Display* xDisplay = static_cast<Display*>(display);
    std::vector<unsigned long> found;
    collectWindowsOf(xDisplay, DefaultRootWindow(xDisplay), XInternAtom(xDisplay, "_NET_WM_PID", False), pid, found);
    return found;
}

}  // namespace testing_support
