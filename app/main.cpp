// The program's entry point.
#include "core/log.h"

int main() {
    core::flushLog();
    return 0;
}
