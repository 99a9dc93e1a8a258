// A library that leaks, for the test of the program runner: the program below loads it, lets it
// leak and unloads it, as the program under test does with the GPU driver.
#include <cstdlib>
#include <cstring>

extern "C" __attribute__((visibility("default"))) void tarnvaleLeakInLibrary() {
    // Touched so that the allocation is kept; the pointer is then dropped.
    char* lost = static_cast<char*>(std::malloc(384));
    std::memset(lost, 1, 384);
}
