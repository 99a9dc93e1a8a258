// Loads the library named by its first argument, calls its leak and unloads it; with a second
// argument it leaks in its own code too. Exits 0 unless the leak checker finds a leak it is not
// told to suppress, or the library cannot be used (2).
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

__attribute__((noinline)) void leakInTheProgram() {
    char* lost = static_cast<char*>(std::malloc(96));
    std::memset(lost, 2, 96);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    void* library = dlopen(argv[1], RTLD_NOW);
    if (!library) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    auto leak = reinterpret_cast<void (*)()>(dlsym(library, "tarnvaleLeakInLibrary"));
    if (!leak)
        return 2;
    leak();
    dlclose(library);
    if (argc > 2)
        leakInTheProgram();
    return 0;
}
