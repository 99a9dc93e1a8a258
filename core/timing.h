// Timing sections: a process-wide registry of named counters of time and passes for the places
// whose cost is of interest, and the report that collects and resets them.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace core {

struct Section {
    explicit Section(std::string sectionName) : name(std::move(sectionName)) {}

    std::string name;
    std::atomic<std::uint64_t> nanoseconds{0};
    std::atomic<std::uint32_t> count{0};
};

struct SectionTime {
    std::string name;
    double microseconds = 0;
    std::uint32_t count = 0;
};

// The section of that name, made with zero counters on the first request. The reference stays
// valid for the whole run, so callers keep it (typically in a function-local static).
Section& section(const std::string& name);
// Every section with passes since the previous take, largest time first; all counters reset.
std::vector<SectionTime> takeSections();
// The names of every section registered so far, in registration order.
std::vector<std::string> sectionNames();

}  // namespace core
