// The program's entry: start-up and the run in play::run; a problem that stops it is shown on the
// error screen and ends the process with 1.
#include <exception>

#include "app/problem.h"
#include "app/startup.h"
#include "core/log.h"

int main(int argc, char** argv) {
    try {
        const int result = play::run(argc, argv);
        core::flushLog();
        return result;
    } catch (const play::ProblemError& e) {
        play::showStopped(argc, argv, e.problem);
    } catch (const std::exception& e) {
        play::showStopped(argc, argv, play::problemFrom(e));
    }
    return 1;
}
