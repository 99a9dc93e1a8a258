// The runner that starts the program in the tests keeps the libraries it names resident: a leak
// inside a library the program unloads is then named, and suppressed by name, whatever the
// machine, while the program's own leaks still fail it.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(ProgramRunner, ALibraryKeptResidentHasItsLeaksNamedAndSuppressed) {
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the leak checker runs in the sanitized build";
#else
    const testing_support::TempDir dir;
    const std::string suppressions = dir.write("leaks.supp", std::string("leak:libtarnvale_unloaded_leaks\n")).string();
    struct Case {
        const char* what;
        bool resident;
        bool ownLeak;
        bool fails;
        const char* reportHolds;
    };
    const Case cases[] = {
        {"unloaded: no name to suppress it by", false, false, true, "<unknown module>"},
        {"resident: named and suppressed", true, false, false, "libtarnvale_unloaded_leaks"},
        {"the program's own leak still fails", true, true, true, "unloading_program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::ProgramRun run;
        run.program = TARNVALE_UNLOADING_PROGRAM;
        run.args = {TARNVALE_UNLOADED_LEAKS_LIBRARY};
        if (c.ownLeak)
            run.args.push_back("own");
        run.residentLibraries.clear();
        if (c.resident)
            run.residentLibraries.push_back(TARNVALE_UNLOADED_LEAKS_LIBRARY);
        run.environment = {{"LSAN_OPTIONS", "suppressions=" + suppressions + ":print_suppressions=1"}};
        const testing_support::ProgramResult result = testing_support::runProgram(run);
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode != 0, c.fails) << result.err;
        EXPECT_NE(result.exitCode, 2) << result.err;
        EXPECT_NE(result.err.find(c.reportHolds), std::string::npos) << result.err;
    }
#endif
}

}  // namespace
