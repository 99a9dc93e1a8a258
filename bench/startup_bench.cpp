// Start-up in process on the playable game (the one the play-throughs play, which carries every
// window of the shipped flow and the names and numbers start-up finds in the game's files): from
// the command line to the end of the first presented front-end frame, with the files in the
// system's cache (a first run fills it) and the archive cache emptied before each start. Every
// file start-up read (its game folder, its user folder and the program's own config/ and data/,
// noted through inotify) is then read whole, the floor start-up is measured against: "read_ms" is
// that reading, "ratio" start-up over it. Goal: start-up under 1 s. A start that logged an error
// stops the benchmark with the log's first line (tests/app's FirstFrame test fails on it too). The
// window, the GPU device and their first frame alone are measured too: the part of start-up the
// platform sets. Needs a display (run under xvfb-run).
#include <benchmark/benchmark.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/startup.h"
#include "bench/bench_display.h"
#include "core/files.h"
#include "core/game_files.h"
#include "platform/window.h"
#include "platform/gfx_device.h"
#include "tests/support/playable_game.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The files read below a set of folders, noted by the kernel as they are read.
class ReadNotes {
public:
    explicit ReadNotes(const std::vector<fs::path>& roots) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        for (const fs::path& root : roots)
            watchTree(root);
    }
    ~ReadNotes() {
        if (fd_ >= 0)
            close(fd_);
    }
    ReadNotes(const ReadNotes&) = delete;
    ReadNotes& operator=(const ReadNotes&) = delete;

    bool ok() const { return fd_ >= 0; }

    // Takes the notes so far into the set of files read.
    void collect() {
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t got = read(fd_, buffer, sizeof buffer);
            if (got <= 0)
                return;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && !(event->mask & IN_ISDIR))
                    if (const auto folder = folders_.find(event->wd); folder != folders_.end())
                        files_.insert(folder->second / event->name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    // The files read that still exist (start-up's own writes replace some of them).
    std::vector<fs::path> files() const {
        std::vector<fs::path> kept;
        for (const fs::path& file : files_)
            if (fs::is_regular_file(file))
                kept.push_back(file);
        return kept;
    }

private:
    void watchTree(const fs::path& root) {
        std::error_code error;
        if (!fs::is_directory(root, error))
            return;
        watch(root);
        for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error))
            if (it->is_directory(error))
                watch(it->path());
    }
    void watch(const fs::path& folder) {
        const int wd = inotify_add_watch(fd_, folder.c_str(), IN_ACCESS | IN_CLOSE_NOWRITE);
        if (wd >= 0)
            folders_[wd] = folder;
    }

    int fd_;
    std::map<int, fs::path> folders_;
    std::set<fs::path> files_;
};

// One start-up to the first presented frame; the loop ends there and the run shuts down.
double startUpSeconds(const std::vector<std::string>& args) {
    std::vector<const char*> argv = {"tarnvale"};
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    Clock::time_point presented{};
    play::RunHooks hooks;
    hooks.framePresented = [&presented] {
        presented = Clock::now();
        return false;
    };
    core::forgetArchives();
    const Clock::time_point start = Clock::now();
    play::run(static_cast<int>(argv.size()), argv.data(), hooks);
    return std::chrono::duration<double>(presented - start).count();
}

void StartUpToFirstFrame(benchmark::State& state) {
    if (!bench_support::haveDisplay(state))
        return;
    const testing_support::TempDir dir;
    const fs::path game = testing_support::writePlayableGame(dir);
    const fs::path user = dir.path() / "user";
    const std::vector<std::string> args = {"--game", game.string(), "--settings", user.string(), "--window",
                                           "1280x720"};
    // The first run makes the user folder's files and brings every file into the system's cache.
    startUpSeconds(args);

    const fs::path program = platform::executableFolder();
    ReadNotes notes({game, user, program / "config", program / "data"});
    if (!notes.ok()) {
        state.SkipWithError("inotify is not available");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        const double once = startUpSeconds(args);
        state.SetIterationTime(once);
        seconds += once;
        notes.collect();
    }
    notes.collect();
    // A start-up that met a problem took another road than a player's.
    if (const auto log = core::readTextFile(user / "tarnvale.log"); log && !log->empty()) {
        state.SkipWithError(("start-up logged a problem: " + log->substr(0, log->find('\n'))).c_str());
        return;
    }

    // The same files read whole, as many times as start-up ran.
    const std::vector<fs::path> files = notes.files();
    std::size_t bytes = 0;
    const Clock::time_point start = Clock::now();
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i)
        for (const fs::path& file : files)
            if (const auto read = core::readFile(file))
                bytes += read->size();
    const double reading = std::chrono::duration<double>(Clock::now() - start).count();

    const auto runs = static_cast<double>(state.iterations());
    state.counters["files"] = static_cast<double>(files.size());
    state.counters["bytes"] = static_cast<double>(bytes) / runs;
    state.counters["read_ms"] = reading / runs * 1000;
    state.counters["ratio"] = reading > 0 ? seconds / reading : 0;
}

BENCHMARK(StartUpToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The platform's share of it: the window, the GPU device and one empty frame presented.
void WindowAndDeviceToFirstFrame(benchmark::State& state) {
    if (!bench_support::haveDisplay(state))
        return;
    for (auto _ : state) {
        const std::unique_ptr<platform::Window> window = platform::createWindow("Tarnvale", 1280, 720, false);
        const std::unique_ptr<gfx::Device> device = gfx::createDevice(*window);
        if (device->beginFrame(gfx::FrameParams{}))
            device->endFrame();
    }
}

BENCHMARK(WindowAndDeviceToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace
