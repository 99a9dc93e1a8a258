#include "tests/support/display.h"

#include <dlfcn.h>

#include <cstdlib>
#include <string>

namespace testing_support {

bool haveDisplay() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display && *display) || (wayland && *wayland);
}

bool runningInCi() {
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

void keepGpuDriverResident() {
    static const bool once = [] {
        for (const char* library : {"libvulkan.so.1", "libvulkan_lvp.so"})
            dlopen(library, RTLD_NOW | RTLD_NODELETE);
        return true;
    }();
    (void)once;
}

}  // namespace testing_support
