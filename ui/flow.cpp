/*
 * Reads the flow configuration into three tables (routes, windows and messages) and answers
 * lookups in them. add() is called once per layer, lowest first, since what a later call stores
 * replaces what was there. Entry names, actions and keys are lower-cased when stored, and route(),
 * window() and message() lower-case what they are asked for. Routes are kept apart from the
 * entries and merge more finely than they do.
 */
#include "ui/flow.h"

#include <cstdlib>
#include <sstream>

#include "core/config.h"
#include "core/text.h"

namespace frontend {
namespace {

const char* const kRouteForm = "\"<move> [<target>]\"";

// One word a route may start with, and the kind and navigator move it stands for.
struct MoveWord {
    const char* word;
    std::int32_t kind;
    Navigator::Move move;
};

// For "message" and "quit" the kind carries the meaning; their Goto only fills the field with the
// default of Route.
constexpr MoveWord kMoves[] = {
    {"goto", 0, Navigator::Move::Goto},       {"goto_after_exit", 0, Navigator::Move::GotoAfterExit},
    {"open", 0, Navigator::Move::Open},       {"close", 0, Navigator::Move::Close},
    {"replace", 0, Navigator::Move::Replace}, {"overlay", 0, Navigator::Move::Overlay},
    {"reopen", 0, Navigator::Move::Reopen},   {"message", 1, Navigator::Move::Goto},
    {"quit", 2, Navigator::Move::Goto},
};

// Turns text such as "Goto Options" into a route of kind 0 with the move Goto and the target
// "Options", which keeps its case. Each fault ends in configError, which does not return.
Flow::Route readRoute(const toml::node& node, const std::string& source) {
    // Takes real strings only; a number or boolean is an error and is not converted.
    const auto text = node.value_exact<std::string>();
    if (!text)
        core::configError(node, source, std::string("expected ") + kRouteForm);
    std::istringstream words(*text);
    std::string move, target, extra;
    // A word that is not there leaves its string empty, which is how the checks below count words.
    // A third word is enough to know that there are too many.
    words >> move >> target >> extra;
    move = core::toLower(move);
    if (move == "close" || move == "quit") {
        if (!target.empty())
            core::configError(node, source, "too many words");
    } else if (target.empty()) {
        core::configError(node, source, "the move '" + move + "' needs a target");
    } else if (!extra.empty()) {
        core::configError(node, source, "too many words");
    }
    for (const MoveWord& known : kMoves)
        if (move == known.word)
            return Flow::Route{known.kind, known.move, target};
    core::configError(node, source, "unknown move '" + move + "'");
}

// Returns null for an unknown name. The pointer leads into the map, so a later add() that replaces
// this entry also changes what it points to.
const Flow::Entry* findEntry(const std::map<std::string, Flow::Entry>& entries, const std::string& name) {
    const auto found = entries.find(core::toLower(name));
    return found == entries.end() ? nullptr : &found->second;
}

}  // namespace

void Flow::add(const std::string& text, const std::string& source) {
    const toml::table root = core::parseConfig(text, source);
    // The file has two levels of tables, the family and then the name, and a family other than
    // these two stops the merge.
    for (const auto& [familyKey, familyNode] : root) {
        const std::string family(familyKey.str());
        if (family != "window" && family != "message")
            core::configError(familyNode, source, "expected [window.<name>] or [message.<name>], not " + family);
        const toml::table* entries = familyNode.as_table();
        if (!entries)
            core::configError(familyNode, source, "expected [" + family + ".<name>]");
        for (const auto& [nameKey, entryNode] : *entries) {
            const toml::table* values = entryNode.as_table();
            if (!values)
                core::configError(entryNode, source, "expected a table of settings");
            Entry entry;
            entry.name = std::string(nameKey.str());
            const std::string lowerName = core::toLower(entry.name);
            for (const auto& [key, value] : *values) {
                const std::string lowerKey = core::toLower(std::string(key.str()));
                // Tested before the general table case, since "on" is one of the two tables an
                // entry may hold.
                if (lowerKey == "on") {
                    const toml::table* actions = value.as_table();
                    if (!actions)
                        core::configError(value, source, std::string("expected on.<action> = ") + kRouteForm);
                    // Written straight to the shared table, so a later layer replaces just the
                    // actions it names. A window and a message of the same name share one set of
                    // routes.
                    for (const auto& [action, routeNode] : *actions)
                        routes[lowerName][core::toLower(std::string(action.str()))] = readRoute(routeNode, source);
                } else if (value.is_array()) {
                    entry.lists[lowerKey] = core::configList(value);
                } else if (lowerKey == "target" && value.is_table()) {
                    for (const auto& [targetName, targetNode] : *value.as_table()) {
                        const toml::table* perTarget = targetNode.as_table();
                        if (!perTarget)
                            core::configError(targetNode, source, "expected target.<name>.<key> = ...");
                        for (const auto& [key2, value2] : *perTarget) {
                            // The key goes before the target: options under target.windows-x64 is
                            // stored as "options.windows-x64", the form in which list() with a
                            // target looks for it.
                            const std::string composed =
                                core::toLower(std::string(key2.str())) + "." + core::toLower(std::string(targetName.str()));
                            if (value2.is_array())
                                entry.lists[composed] = core::configList(value2);
                            else if (value2.is_table())
                                core::configError(value2, source, "unexpected table " + composed);
                            else
                                entry.settings[composed] = core::configText(value2);
                        }
                    }
                } else if (value.is_table()) {
                    core::configError(value, source, "unexpected table " + lowerKey);
                } else {
                    entry.settings[lowerKey] = core::configText(value);
                }
            }
            // An entry with nothing but routes is not stored, so a layer can reroute a window
            // without wiping its settings. One with any setting or list replaces the earlier entry
            // whole: if the base gives two settings and a later layer gives one, only that one
            // remains.
            if (!entry.settings.empty() || !entry.lists.empty())
                (family == "window" ? windows : messages)[lowerName] = std::move(entry);
        }
    }
}

std::optional<Flow::Route> Flow::route(const std::string& entry, const std::string& action) const {
    const auto table = routes.find(core::toLower(entry));
    if (table == routes.end())
        return std::nullopt;
    const auto found = table->second.find(core::toLower(action));
    if (found == table->second.end())
        return std::nullopt;
    return found->second;
}

const Flow::Entry* Flow::window(const std::string& name) const { return findEntry(windows, name); }
const Flow::Entry* Flow::message(const std::string& name) const { return findEntry(messages, name); }

std::string Flow::Entry::get(const std::string& key, const std::string& fallback) const {
    const auto found = settings.find(core::toLower(key));
    return found == settings.end() ? fallback : found->second;
}

// Text after the number is ignored, so "12px" gives 12, while "px" gives the fallback because
// strtof then consumes nothing.
float Flow::Entry::number(const std::string& key, float fallback) const {
    const auto found = settings.find(core::toLower(key));
    if (found == settings.end() || found->second.empty())
        return fallback;
    const char* start = found->second.c_str();
    char* end = nullptr;
    const float value = std::strtof(start, &end);
    return end == start ? fallback : value;
}

std::vector<std::string> Flow::Entry::list(const std::string& key) const {
    const std::string lower = core::toLower(key);
    // A list that is present but empty is returned as it is, without looking at the settings.
    if (const auto found = lists.find(lower); found != lists.end())
        return found->second;
    if (const auto found = settings.find(lower); found != settings.end() && !found->second.empty())
        return {found->second};
    return {};
}

// For the target "windows-x64" this tries "<key>.windows-x64", then "<key>.windows", then the key
// alone. A target without '-' makes the first two the same.
std::vector<std::string> Flow::Entry::list(const std::string& key, const std::string& target) const {
    const std::string lowerTarget = core::toLower(target);
    const std::string full = key + "." + lowerTarget;
    const std::string family = key + "." + lowerTarget.substr(0, lowerTarget.find('-'));
    // Being present is enough to end the search, so an empty value for a target gives an empty
    // list and hides the plain key.
    for (const std::string& candidate : {full, family})
        if (lists.count(candidate) || settings.count(candidate))
            return list(candidate);
    return list(key);
}

}  // namespace frontend
