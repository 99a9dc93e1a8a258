/*
 * Tells whether a test can draw, and runs a private Xvfb for a test that needs a screen to itself.
 * The constructor spawns the server and waits on a pipe for the display number, which becomes
 * name_; the destructor ends the process recorded in pid_. When the pipe, the spawn or the wait
 * fails, name_ stays empty and nothing is thrown.
 */
#include "tests/support/display.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern char** environ;

namespace testing_support {

// A variable set to the empty string counts as unset.
bool haveDisplay() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display && *display) || (wayland && *wayland);
}

bool runningInCi() {
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

PrivateDisplay::PrivateDisplay() {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return;
    // Xvfb picks a free display number and writes it to the descriptor it is given.
    const std::string fd = std::to_string(pipeEnds[1]);
    // argv holds pointers into these strings, so the vector must stay unchanged until the spawn.
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd,     "-screen", "0",
                                     "1280x1024x24", "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's copy of the write end left open, read() would not see end of file if the
    // server died, and the loop below would sit out its timeout.
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return;
    }
    // Recorded before the wait, so the destructor also stops a server that never reports its
    // number.
    pid_ = pid;
    // The number and a line feed; a busy machine may take a while to start the server.
    std::string number;
    pollfd wait{pipeEnds[0], POLLIN, 0};
    // The number may arrive in pieces. The 60000 ms limit holds for each wait, not for the whole
    // loop.
    while (number.find('\n') == std::string::npos && poll(&wait, 1, 60000) > 0) {
        char chunk[16];
        const ssize_t got = read(pipeEnds[0], chunk, sizeof chunk);
        if (got <= 0)
            break;
        number.append(chunk, static_cast<std::size_t>(got));
    }
    close(pipeEnds[0]);
    // "5\n" gives ":5"; text without a line feed, or a line feed alone, leaves the name empty.
    const std::size_t end = number.find('\n');
    if (end != std::string::npos && end > 0)
        name_ = ":" + number.substr(0, end);
}

PrivateDisplay::~PrivateDisplay() {
    // kill() with pid 0 would signal the test's own process group.
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    int status = 0;
    // Reaps the child, which would otherwise stay a zombie until the test program exits.
    waitpid(pid_, &status, 0);
}

void keepGpuDriverResident() {
    // The static's initialiser runs once however many tests call this. The handles are dropped
    // because RTLD_NODELETE keeps the libraries mapped, and a library that fails to load is passed
    // over.
    static const bool once = [] {
        for (const char* library : {"libvulkan.so.1", kGpuDriverLibrary})
            dlopen(library, RTLD_NOW | RTLD_NODELETE);
        return true;
    }();
    (void)once;
}

}  // namespace testing_support
