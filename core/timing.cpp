#include "core/timing.h"

#include <algorithm>
#include <deque>
#include <mutex>

namespace core {
namespace {

// A deque never moves its records, so references handed out stay valid. The records and their
// lock are never destroyed: process-wide threads (the audio feeder, joined when its own static
// goes) may still time their work while the program's statics are torn down at exit.
std::deque<Section>& all() {
    static auto* sections = new std::deque<Section>;
    return *sections;
}

std::mutex& lock() {
    static auto* m = new std::mutex;
    return *m;
}

}  // namespace

Section& section(const std::string& name) {
    std::lock_guard guard(lock());
    for (Section& s : all())
        if (s.name == name)
            return s;
    return all().emplace_back(name);
}

std::vector<SectionTime> takeSections() {
    std::lock_guard guard(lock());
    std::vector<SectionTime> rows;
    for (Section& s : all()) {
        const std::uint32_t count = s.count.exchange(0);
        const std::uint64_t nanoseconds = s.nanoseconds.exchange(0);
        if (count != 0)
            rows.push_back({s.name, static_cast<double>(nanoseconds) / 1000.0, count});
    }
    std::sort(rows.begin(), rows.end(),
              [](const SectionTime& a, const SectionTime& b) { return a.microseconds > b.microseconds; });
    return rows;
}

std::vector<std::string> sectionNames() {
    std::lock_guard guard(lock());
    std::vector<std::string> names;
    names.reserve(all().size());
    for (const Section& s : all())
        names.push_back(s.name);
    return names;
}

}  // namespace core
