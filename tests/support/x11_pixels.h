// Reads pixels of a window from the X server, so that tests can see what was presented.
#pragma once

#include <array>

namespace testing_support {

// display: the X display pointer; window: the X window number. False when the read fails.
bool readX11Pixel(void* display, unsigned long window, int x, int y, std::array<int, 3>& rgb);

// A window's 32-bit cardinal property (such as its process id), or -1 when it has none.
long readX11Cardinal(void* display, unsigned long window, unsigned long property);

}  // namespace testing_support
