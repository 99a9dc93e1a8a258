#include "tests/support/x11_pixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace testing_support {

bool readX11Pixel(void* display, unsigned long window, int x, int y, std::array<int, 3>& rgb) {
    auto* xDisplay = static_cast<Display*>(display);
    XSync(xDisplay, False);
    XImage* image = XGetImage(xDisplay, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return false;
    unsigned long pixel = XGetPixel(image, 0, 0);
    rgb = {static_cast<int>((pixel >> 16) & 255), static_cast<int>((pixel >> 8) & 255), static_cast<int>(pixel & 255)};
    XDestroyImage(image);
    return true;
}

}  // namespace testing_support
