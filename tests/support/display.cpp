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

std::vector<std::pair<std::string, std::optional<std::string>>> gpuDriverResidentEnvironment() {
    constexpr const char* kDriver = "libvulkan_lvp.so";
    void* driver = dlopen(kDriver, RTLD_NOW | RTLD_NODELETE);
    if (!driver)
        return {};
    const auto joined = [](const char* name, const std::string& more, const char* separator) {
        const char* value = std::getenv(name);
        return value && *value ? std::string(value) + separator + more : more;
    };
    return {{"LD_PRELOAD", joined("LD_PRELOAD", kDriver, ":")},
            {"ASAN_OPTIONS", joined("ASAN_OPTIONS", "verify_asan_link_order=0", ":")}};
}

}  // namespace testing_support
