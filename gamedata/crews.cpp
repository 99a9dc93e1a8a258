/*
 * Walks the crew text line by line, opening a crew at its begin mark and adding driver lines to
 * the newest crew until the end mark. The leader lookup then searches that result in file order.
 */
#include "gamedata/crews.h"

#include "core/text.h"
#include "gamedata/keyword_text.h"

#include <sstream>

namespace assets {

std::vector<Crew> parseCrews(std::string_view text) {
    std::vector<Crew> crews;
    bool open = false;
    core::forEachLine(text, [&](std::string_view raw, int) {
        const std::string_view line = withoutComment(raw);
        const auto words = core::splitWords(line);
        if (words.empty())
            return;
        const std::string_view key = words[0];
        const auto rest = [&](std::size_t from) { return std::istringstream(std::string(line.substr(from))); };
        if (key == "[BeginCrew]") {
            Crew crew;
            // The number is read as formatted stream input reads it: 0 when it is not one.
            rest(static_cast<std::size_t>(key.data() + key.size() - line.data())) >> crew.number;
            crews.push_back(std::move(crew));
            // Set only together with a push, so crews.back() below has a crew whenever open is
            // true.
            open = true;
        } else if (key == "[EndCrew]") {
            open = false;
        } else if (key == "DriverName" && open) {
            // The name is what stands between the quotes, so it may hold spaces; a line lacking
            // either quote adds no driver.
            const auto first = line.find('"');
            if (first == std::string_view::npos)
                return;
            const auto second = line.find('"', first + 1);
            if (second == std::string_view::npos)
                return;
            CrewDriver driver;
            driver.name = line.substr(first + 1, second - first - 1);
            auto values = rest(second + 1);
            // An unreadable skill becomes 0 and stops the stream, so rating keeps its 0 too.
            values >> driver.skill >> driver.rating;
            crews.back().drivers.push_back(std::move(driver));
        }
    });
    return crews;
}

const CrewDriver* crewLeader(const std::vector<Crew>& crews, std::int32_t number) {
    for (const Crew& crew : crews)
        if (crew.number == number && !crew.drivers.empty())
            return &crew.drivers.front();
    return nullptr;
}

}  // namespace assets
