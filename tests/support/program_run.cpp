/*
 * Runs a program as a child process with an adjusted environment, captures its output and stops it
 * when its time is up. runProgram prepares the argument and environment texts, spawns the child
 * and polls it; the output is read once the child has ended, while the temporary folder still
 * exists. closeWindowsOf takes a process id, which is what the whileRunning callback receives, so
 * a callback can use it to ask the program to close.
 */
#include "tests/support/program_run.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <thread>

#include "tests/support/temp_dir.h"
#include "tests/support/x11_pixels.h"

extern char** environ;

namespace testing_support {

namespace {

// Adds `more` to a list variable of the child's.
void appendTo(std::map<std::string, std::string>& variables, const std::string& name, const std::string& more,
              char separator) {
    std::string& value = variables[name];
    value = value.empty() ? more : value + separator + more;
}

// Builds on this process's own variables, then adds the preloaded libraries, then applies
// run.environment. That last step therefore has the final word: an LD_PRELOAD given there replaces
// the list built here.
std::vector<std::string> childEnvironment(const ProgramRun& run) {
    std::map<std::string, std::string> variables;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string text = *entry;
        // Splits at the first equals sign, so a value may contain others: "A=b=c" is A with "b=c".
        const std::size_t equals = text.find('=');
        if (equals != std::string::npos)
            variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    bool preloaded = false;
    for (const std::string& library : run.residentLibraries) {
        // Loaded here too (and kept) to learn whether the loader finds it.
        if (!dlopen(library.c_str(), RTLD_NOW | RTLD_NODELETE))
            continue;
        appendTo(variables, "LD_PRELOAD", library, ':');
        preloaded = true;
    }
    // The address sanitizer's runtime would refuse to start behind a library loaded before it.
    if (preloaded)
        appendTo(variables, "ASAN_OPTIONS", "verify_asan_link_order=0", ':');
    for (const auto& [name, value] : run.environment) {
        if (value)
            variables[name] = *value;
        else
            variables.erase(name);
    }
    std::vector<std::string> out;
    for (const auto& [name, value] : variables)
        out.push_back(name + "=" + value);
    return out;
}

// The pointers lead into the given strings, so these must outlive the result and stay unchanged;
// the closing null marks the end of the array for posix_spawn.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (std::string& text : texts)
        out.push_back(text.data());
    out.push_back(nullptr);
    return out;
}

// Windows of other programs may go away while the tree is walked; their errors are expected.
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

ProgramResult runProgram(const ProgramRun& run) {
    const TempDir output;
    const std::string outPath = (output.path() / "out.txt").string();
    const std::string errPath = (output.path() / "err.txt").string();

    std::vector<std::string> argTexts = {run.program};
    argTexts.insert(argTexts.end(), run.args.begin(), run.args.end());
    std::vector<std::string> envTexts = childEnvironment(run);
    std::vector<char*> argv = pointers(argTexts);
    std::vector<char*> envp = pointers(envTexts);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A child that reads its input meets the end of file at once instead of waiting on the test's
    // own.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Output goes to files, not pipes: nothing reads while the child runs, and a full pipe would
    // block it.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    // The program is taken as a path, without a search through PATH. Failure comes back as the
    // error number itself, not through errno.
    const int spawned = posix_spawn(&pid, run.program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);

    ProgramResult result;
    if (spawned != 0) {
        result.err = std::string("cannot start ") + run.program + ": " + std::strerror(spawned);
        return result;
    }
    // The time spent in `whileRunning` (a test's script, with bounds of its own) moves the
    // deadline on.
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(run.timeoutSeconds));
    int status = 0;
    for (;;) {
        // WNOHANG makes this return 0 while the child still runs, so the loop can watch the
        // deadline.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (std::chrono::steady_clock::now() > deadline) {
            // SIGKILL cannot be caught, so the blocking wait that follows ends soon; it also reaps
            // the child, which would otherwise stay a zombie.
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            result.timedOut = true;
            break;
        }
        // Called again on each round, with about 50 ms of sleep between rounds, so the callback
        // must keep its own track of what it has done.
        if (run.whileRunning) {
            const auto called = std::chrono::steady_clock::now();
            run.whileRunning(static_cast<int>(pid));
            deadline += std::chrono::steady_clock::now() - called;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // A child ended by a signal has no exit status, so exitCode then keeps its initial value.
    if (!result.timedOut && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    result.out = readFileText(outPath);
    result.err = readFileText(errPath);
    return result;
}

bool closeWindowsOf(int pid) {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    // The handler is shared by the whole process, and Xlib's default one would end the test on an
    // error, so the previous one is put back at the end.
    const auto previousHandler = XSetErrorHandler(ignoreXErrors);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    const std::vector<unsigned long> windows = x11WindowsOf(display, pid);
    for (Window window : windows) {
        // This is the message a window manager sends when a window's close button is pressed; the
        // program decides how to answer it.
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(deleteWindow);
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
    }
    // Waits until the server has handled the requests, so that their errors arrive while the
    // ignoring handler is still set.
    XSync(display, False);
    XCloseDisplay(display);
    XSetErrorHandler(previousHandler);
    // True means that windows were found and asked, not that they have closed.
    return !windows.empty();
}

}  // namespace testing_support
