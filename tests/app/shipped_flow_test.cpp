// The program's own screen flow, "config/frontend.toml" as the program reads it over its layers:
// it parses, every move leads to a window or message of the file, every window is reachable from
// the first one and has a way on or back, every kind is one the front end steps and every word
// it reports is routed, every loading window is reached only where its race is made, and every
// message the front end shows by name has its entry and its text.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/config.h"
#include "core/game_files.h"
#include "core/layers.h"
#include "core/text.h"
#include "tests/support/temp_dir.h"
#include "ui/flow.h"

namespace {

std::string sourceText(const std::string& relative) {
    return testing_support::readFileText(std::string(TARNVALE_SOURCE_TREE) + "/" + relative);
}

// Every layer's copy, as the shell reads them.
frontend::Flow shippedFlow() {
    core::setLayers({TARNVALE_SOURCE_TREE, {}});
    frontend::Flow flow;
    for (const core::GameFiles::ConfigText& text : core::GameFiles::readConfigLayers("frontend.toml"))
        flow.add(text.text, text.source);
    core::setLayers({});
    return flow;
}

// The kinds the front end gives a window, in the order it tests them.
const std::set<std::string> kKnownKinds = {
    "pass", "timed", "movie", "pressstart", "arcadeseries", "arcaderaces", "arcadeloading", "arcaderesults",
    "customgroups", "customcar", "customtype", "customsetup", "customloading", "tutorial", "saving", "profiles",
    "saveprofile", "keyboard", "chooselogo", "choosephone", "hiscores", "credits", "cheats", "menu", "optionsmenu",
    "optionsgame", "optionsaudio", "optionsgraphics", "optionsdisplay", "optionswheel", "optionsvoice",
    "optionscontrols", "optionssongs", "careerhub", "careermeeting", "careerflyby", "careercalendar", "careeradvice",
    "careercrew", "careerstats", "careerstatsmenu", "careerrespecthelp", "careerrespectoverview", "careerstatscars",
    "careercitymap", "careerphone", "careerphonecontacts", "careerphonemenu", "careercars", "careerdrivers",
    "careerslip", "careergridwalk", "careerbet", "careerloading", "careerresults", "careerbetafter", "careerdealer",
    "careerworkshop", "careercarbuy", "careercarmenu", "careerhostsetup", "careerhostrace", "careerhostsummary",
    "careertestdrivescene", "careerdyno", "careerscheme", "careergears", "careerride", "careerexhaust", "careerchip",
    "careerpaint", "careerrimcolour", "careerpaintchart", "careerpaintshine", "careerstyling", "careerneon",
    "careerwheels", "careersuppliers", "careerbodykit", "careerdecals", "careerdials", "careerice", "careerhorns",
    "careertints", "careersponsor", "careerpartcategories", "careerpartlevels", "careerpartmakers",
    "careertuningshop", "careercarspec", "careercarspeclogos", "careersummary", "careerrespect", "careerrespectmsg",
    "careerkey",
};

// Windows the front end moves to by their own names, whatever the flow's routes say.
const std::set<std::string> kFrontEndMoves = {
    "keyboard", "driver", "cmschooselogo", "cmsmobilechoose", "saveprofile", "vid_tutorial", "cmsatmeeting",
    "cmsadvice", "cmsmobilephone", "cmsmobilephonecontacts", "cmsmobilephonemenu", "cmsrespectmsg",
    "car_statslogos", "performance", "tuningmenu", "carsel",
};

// Every message the front end shows by its name.
const std::set<std::string> kShownMessages = {
    "controller_lost", "not_yet", "save_failed", "display_keep", "profile_exists", "profile_delete",
    "profile_deleted", "profile_delete_failed", "profile_loaded", "profile_load_failed", "profile_saved",
    "profile_save_failed", "profile_too_many", "profile_illegal_name", "showoff_tutorial", "custom_automod",
    "cheat_applied", "cheat_invalid", "cheat_no_career", "cheat_arcade_only", "career_notice", "career_complete", "career_new_game", "career_leave",
    "career_go_to_event", "career_special_ahead", "career_enter_fee", "career_leave_event", "career_leave_special",
    "career_repair", "career_repair_nocash", "career_grid_leave", "career_slip_ask", "career_bet_ask",
    "career_bet_note", "career_intro_bill", "career_buy_ask", "career_buy_done", "career_buy_nocash",
    "career_buy_full", "career_workshop_repair", "career_carmenu_repair", "career_carmenu_sell", "career_shop_buy",
    "career_shop_none", "career_now_prototype", "career_part_box", "career_part_buy", "career_gears_ask",
    "career_part_remove", "career_paint_ask", "career_style_buy", "career_scheme_ask", "career_scheme_box",
    "career_phone_buy", "career_phone_nocash", "career_phone_host_rights", "career_host_refused",
    "career_host_cancel", "career_host_create", "window_missing", "movie_missing", "race_failed", "career_damaged",
};

// The words each kind routes by whatever its page does (the menus' own item words come from the
// game's layouts and are not known here); the workshop pages' further words are their shops'.
const std::map<std::string, std::vector<std::string>> kKindWords = {
    {"arcadeseries", {"back", "select"}},
    {"arcaderaces", {"back", "select"}},
    {"arcadeloading", {"done", "news"}},
    {"arcaderesults", {"ok", "complete"}},
    {"customgroups", {"back", "select"}},
    {"customcar", {"back", "select"}},
    {"customtype", {"back", "select"}},
    {"customsetup", {"back", "go"}},
    {"customloading", {"done", "news"}},
    {"profiles", {"back"}},
    {"hiscores", {"back"}},
    {"credits", {"back"}},
    {"cheats", {"back"}},
    {"menu", {"back"}},
    {"optionsmenu", {"back"}},
    {"optionsgame", {"done", "back"}},
    {"optionsaudio", {"done", "back", "songs"}},
    {"optionsgraphics", {"done", "back"}},
    {"optionsdisplay", {"done", "back"}},
    {"optionswheel", {"done", "back"}},
    {"optionsvoice", {"done", "back"}},
    {"optionscontrols", {"done", "back"}},
    {"optionssongs", {"done", "back"}},
    {"careerflyby", {"done"}},
    {"careerhub", {"back", "Dealership", "GoRace"}},
    {"careermeeting", {"drivers", "cars", "watch"}},
    {"careercalendar", {"back", "key", "host"}},
    {"careercrew", {"back"}},
    {"careerstats", {"back"}},
    {"careercitymap", {"back"}},
    {"careerstatsmenu", {"graph", "cars", "map", "back"}},
    {"careerrespecthelp", {"back"}},
    {"careerrespectoverview", {"back", "help"}},
    {"careerstatscars", {"modcar", "back"}},
    {"careercars", {"grid", "go", "spec"}},
    {"careerdrivers", {"cars"}},
    {"careerslip", {"back"}},
    {"careergridwalk", {"bet", "slip", "go"}},
    {"careerbet", {"popup", "car", "grid", "closed", "quit", "go"}},
    {"careerloading", {"done", "left", "garage"}},
    {"careerresults", {"bet", "car", "summary", "respect", "continue", "dealer", "garage"}},
    {"careerbetafter", {"dealer", "summary", "respect", "continue", "garage"}},
    {"careersummary", {"summary", "respect", "continue", "dealer", "garage"}},
    {"careerrespect", {"summary", "continue", "dealer", "garage"}},
    {"careerdealer", {"back", "buy", "open", "spec"}},
    {"careerworkshop", {"back", "buy", "open", "spec"}},
    {"careercarbuy", {"back", "leave"}},
    {"careercarmenu", {"back", "hub", "stats", "spec", "shop", "customise", "scheme", "testdrive", "dyno", "sold"}},
    {"careerhostsetup", {"next"}},
    {"careerhostrace", {"next"}},
    {"careerhostsummary", {"next", "created"}},
    {"careertestdrivescene", {"back", "go"}},
    {"careerdyno", {"back"}},
    {"careerscheme", {"back"}},
    {"careerpartcategories", {"back", "next", "spec"}},
    {"careerpartlevels", {"back", "next", "spec"}},
    {"careerpartmakers", {"back", "next", "spec"}},
    {"careergears", {"back"}},
    {"careerride", {"back"}},
    {"careerexhaust", {"back"}},
    {"careerchip", {"back"}},
    {"careerpaint", {"back"}},
    {"careerrimcolour", {"back"}},
    {"careerpaintchart", {"back"}},
    {"careerpaintshine", {"back"}},
    // The styling menu routes by its items' actions.
    {"careerstyling", {"back", "done", "fbump", "rbump", "bonnet", "spoil", "skirt", "headlight", "wmirrors", "decal",
                       "neon", "wheels", "hud", "ice", "horn", "tints", "sponsor"}},
    {"careerneon", {"back", "done"}},
    {"careerwheels", {"back", "done"}},
    {"careersuppliers", {"back", "done"}},
    {"careerbodykit", {"back", "done"}},
    {"careerdecals", {"back", "done"}},
    {"careerdials", {"back", "done"}},
    {"careerice", {"back", "done"}},
    {"careerhorns", {"back", "done"}},
    {"careertints", {"back", "done"}},
    {"careersponsor", {"back", "done"}},
};

// Kinds whose page goes on or back without a route of its own: it closes itself, moves on by its
// "next", or goes to a window the front end names.
const std::set<std::string> kKindsLeavingByThemselves = {
    "pass", "timed", "movie", "pressstart", "tutorial", "saving", "saveprofile", "keyboard", "chooselogo",
    "choosephone", "careerphone", "careerphonecontacts", "careerphonemenu", "careertuningshop", "careercarspec",
    "careercarspeclogos", "careerrespectmsg", "careeradvice", "careerkey",
};

// The loading windows, and the words of the kinds that make the race before routing them.
const std::set<std::string> kLoadingKinds = {"arcadeloading", "customloading", "careerloading"};
const std::set<std::pair<std::string, std::string>> kRaceMadeOn = {
    {"arcaderaces", "select"}, {"customsetup", "go"},    {"careercars", "go"},
    {"careergridwalk", "go"},  {"careerbet", "go"},      {"careertestdrivescene", "go"},
};

std::string kindOf(const frontend::Flow& flow, const std::string& window) {
    const frontend::Flow::Entry* entry = flow.window(window);
    return entry ? core::toLower(entry->get("kind", "")) : std::string();
}

TEST(ShippedFlow, EveryMoveLeadsToAnEntryOfTheFile) {
    const frontend::Flow flow = shippedFlow();
    ASSERT_TRUE(flow.window("disclaimer"));
    for (const auto& [entry, routes] : flow.routes) {
        EXPECT_TRUE(flow.window(entry) || flow.message(entry)) << entry << " has routes but no entry";
        for (const auto& [word, route] : routes) {
            SCOPED_TRACE(entry + " on " + word);
            if (route.kind == 1) {
                EXPECT_TRUE(flow.message(route.target)) << route.target;
            } else if (route.kind == 0 && !route.target.empty()) {
                EXPECT_TRUE(flow.window(route.target)) << route.target;
            }
        }
    }
    for (const auto& [name, entry] : flow.windows)
        for (const char* key : {"next", "open", "overlay"})
            if (const std::string target = entry.get(key, ""); !target.empty()) {
                EXPECT_TRUE(flow.window(target)) << name << " " << key << " " << target;
            }
    for (const std::string& name : kFrontEndMoves)
        EXPECT_TRUE(flow.window(name)) << name;
}

TEST(ShippedFlow, EveryKindIsSteppedAndEveryWindowIsReachable) {
    const frontend::Flow flow = shippedFlow();
    for (const auto& [name, entry] : flow.windows) {
        const std::string kind = core::toLower(entry.get("kind", ""));
        if (!kind.empty()) {
            EXPECT_TRUE(kKnownKinds.count(kind)) << name << ": " << kind;
        }
    }

    std::set<std::string> reached = {"disclaimer"};
    std::deque<std::string> open = {"disclaimer"};
    std::set<std::string> messagesReached;
    for (const std::string& name : kFrontEndMoves)
        if (reached.insert(name).second)
            open.push_back(name);
    const auto reach = [&](const std::string& target) {
        if (!target.empty() && reached.insert(core::toLower(target)).second)
            open.push_back(core::toLower(target));
    };
    const auto follow = [&](const std::string& entry) {
        if (const auto routes = flow.routes.find(entry); routes != flow.routes.end())
            for (const auto& [word, route] : routes->second) {
                if (route.kind == 0)
                    reach(route.target);
                else if (route.kind == 1 && messagesReached.insert(core::toLower(route.target)).second)
                    open.push_back("message:" + core::toLower(route.target));
            }
    };
    while (!open.empty()) {
        const std::string name = open.front();
        open.pop_front();
        if (name.rfind("message:", 0) == 0) {
            follow(name.substr(8));
            continue;
        }
        if (const frontend::Flow::Entry* entry = flow.window(name))
            for (const char* key : {"next", "open", "overlay"})
                reach(entry->get(key, ""));
        follow(name);
    }
    // The messages the front end shows itself lead on too.
    for (const std::string& message : kShownMessages)
        follow(message);
    for (const auto& [name, entry] : flow.windows)
        EXPECT_TRUE(reached.count(name)) << name << " cannot be reached from disclaimer";
}

// The workshop pages that hand a choice on to another shop's page: each word leads to a window of
// the kind that takes the choice over.
TEST(ShippedFlow, TheWorkshopsHandOffsLeadToThePagesThatTakeThemOver) {
    const frontend::Flow flow = shippedFlow();
    struct Case {
        const char* window;
        const char* word;
        const char* kind;
    };
    const Case cases[] = {
        // The sponsor's colour is picked on the colour chart, which comes back to the sponsor.
        {"cmssponsor", "colour", "careerpaintchart"},
        {"cmspaintchart", "sponsor", "careersponsor"},
        // An exhaust's level goes to its suppliers, and the chosen supplier to the exhaust page.
        {"cmspartlevels", "suppliers", "careersuppliers"},
        {"cmssuppliers", "exhaust", "careerexhaust"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " on " + c.word);
        const auto route = flow.route(c.window, c.word);
        ASSERT_TRUE(route);
        EXPECT_EQ(route->kind, 0);
        const frontend::Flow::Entry* target = flow.window(route->target);
        ASSERT_TRUE(target) << route->target;
        EXPECT_EQ(core::toLower(target->get("kind", "")), c.kind);
    }
}

TEST(ShippedFlow, EveryMessageShownByNameHasAnEntryAndEveryTextExists) {
    const frontend::Flow flow = shippedFlow();
    for (const std::string& name : kShownMessages)
        EXPECT_TRUE(flow.message(name)) << name;
    // The main menu's quit is a question whose yes ends the program.
    const frontend::Flow::Entry* quit = flow.message("quit");
    ASSERT_TRUE(quit);
    EXPECT_EQ(quit->get("choices", ""), "yesno");
    const auto yes = flow.route("quit", "yes");
    ASSERT_TRUE(yes);
    EXPECT_EQ(yes->kind, 2);

    const toml::table strings = core::parseConfig(sourceText("config/strings.toml"), "strings.toml");
    const toml::table* english = strings["english"].as_table();
    ASSERT_TRUE(english);
    for (const auto* entries : {&flow.windows, &flow.messages})
        for (const auto& [name, entry] : *entries)
            if (const std::string key = entry.get("port_line", ""); !key.empty()) {
                const toml::node* text = english->get(key);
                EXPECT_TRUE(text && !core::configText(*text).empty()) << name << ": " << key;
            }
    // The stake slip, placed while watching a meeting, asks about the stake, not about a race.
    const toml::node* slip = english->get("message.career_slip_ask");
    ASSERT_TRUE(slip);
    EXPECT_NE(core::configText(*slip).find("stake"), std::string::npos);
}

TEST(ShippedFlow, EveryWordAKindReportsIsRoutedAndEveryWindowHasAWayOnOrBack) {
    const frontend::Flow flow = shippedFlow();
    // Pages shown as the overlay go with the page under them.
    std::set<std::string> overlays = {"car_statslogos", "performance"};
    for (const auto& [name, entry] : flow.windows)
        if (const std::string overlay = entry.get("overlay", ""); !overlay.empty())
            overlays.insert(core::toLower(overlay));
    for (const auto& [name, entry] : flow.windows) {
        SCOPED_TRACE(name);
        const std::string kind = core::toLower(entry.get("kind", ""));
        if (const auto words = kKindWords.find(kind); words != kKindWords.end())
            for (const std::string& word : words->second) {
                EXPECT_TRUE(flow.route(name, word)) << kind << " reports " << word;
            }
        const auto routes = flow.routes.find(name);
        const bool routed = routes != flow.routes.end() && !routes->second.empty();
        EXPECT_TRUE(routed || kKindsLeavingByThemselves.count(kind) || overlays.count(name))
            << name << " (" << kind << ") has no way on or back";
    }
}

TEST(ShippedFlow, EveryLoadingWindowIsReachedOnlyWhereItsRaceIsMade) {
    const frontend::Flow flow = shippedFlow();
    std::map<std::string, int> sources;
    for (const auto& [name, entry] : flow.windows)
        if (kLoadingKinds.count(core::toLower(entry.get("kind", ""))))
            sources[name] = 0;
    ASSERT_EQ(sources.size(), 3u);
    for (const auto& [entry, routes] : flow.routes)
        for (const auto& [word, route] : routes) {
            const std::string target = core::toLower(route.target);
            if (route.kind != 0 || !sources.count(target))
                continue;
            const std::string kind = kindOf(flow, entry);
            EXPECT_TRUE(kRaceMadeOn.count({kind, word}))
                << entry << " (" << kind << ") on " << word << " reaches " << target << ", where no race is made";
            ++sources[target];
        }
    for (const auto& [name, count] : sources)
        EXPECT_GT(count, 0) << name << " has no race source";
}

}  // namespace
