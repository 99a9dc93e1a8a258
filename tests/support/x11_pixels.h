// Reads windows and their pixels from the X server, so that tests can find and see what was presented.
#pragma once

#include <array>
#include <vector>

namespace testing_support {

// display: the X display pointer; window: the X window number. False when the read fails.
bool readX11Pixel(void* display, unsigned long window, int x, int y, std::array<int, 3>& rgb);

// A window's 32-bit cardinal property (such as its process id), or -1 when it has none.
long readX11Cardinal(void* display, unsigned long window, unsigned long property);

// The windows whose "_NET_WM_PID" is `pid`, found depth first from the root window.
std::vector<unsigned long> x11WindowsOf(void* display, long pid);

}  // namespace testing_support
