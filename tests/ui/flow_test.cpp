// The screen flow of "frontend.toml": entries, routes and per-target values merged over layers,
// and each fault reported at its place.
#include "ui/flow.h"

#include <gtest/gtest.h>

#include "core/byte_reader.h"
#include "tests/support/parse_error_text.h"

namespace {

using frontend::Flow;
using Move = frontend::Navigator::Move;

// Two layers are added in order, the second over the first. A window's settings are taken as one
// block from the last layer that gives any, while its routes are kept action by action, so the two
// can come from different layers.
TEST(Flow, LayersReplaceEntriesWholeAndMergeRoutesPerAction) {
    Flow flow;
    flow.add(R"(
[window.Main]
title = "MAIN"
music = 3
items = ["a", "b"]
on.SELECT = "goto Garage"
on.back = "quit"

[window.options]
on.select = "open sound"

[message.Quit]
text = "quit?"
on.yes = "QUIT"
)",
             "config/frontend.toml");
    // This layer gives "Main" a new setting and a new "back" route but says nothing of "select",
    // which must still lead to the garage. For "options" it adds a second route beside the first.
    flow.add(R"(
[window.MAIN]
scale = 1.5
on.back = "message Quit"

[window.options]
on.down = "replace video"
)",
             "mod: config/frontend.toml");

    const Flow::Entry* main = flow.window("main");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->name, "MAIN");
    EXPECT_EQ(main->get("Title", "none"), "none");  // the later entry replaced the whole entry
    EXPECT_FLOAT_EQ(main->number("scale", 0), 1.5f);
    EXPECT_TRUE(main->list("items").empty());
    EXPECT_EQ(flow.window("options"), nullptr);  // routes only: no entry
    ASSERT_NE(flow.message("QUIT"), nullptr);
    EXPECT_EQ(flow.message("quit")->get("text", ""), "quit?");

    struct Case {
        const char* entry;
        const char* action;
        std::int32_t kind;
        Move move;
        const char* target;
    };
    // The kind tells where a route leads: 0 to a window, 1 to a message, 2 out of the program,
    // which has no target. Actions match in any case, but the target keeps the spelling of the
    // file. "back" of "Main" was "quit" in the first layer and is a message now.
    const Case routes[] = {
        {"main", "Select", 0, Move::Goto, "Garage"}, {"Main", "back", 1, Move::Goto, "Quit"},
        {"options", "select", 0, Move::Open, "sound"}, {"options", "down", 0, Move::Replace, "video"},
        {"quit", "yes", 2, Move::Goto, ""},
    };
    for (const Case& c : routes) {
        SCOPED_TRACE(std::string(c.entry) + " " + c.action);
        const auto route = flow.route(c.entry, c.action);
        ASSERT_TRUE(route);
        EXPECT_EQ(route->kind, c.kind);
        EXPECT_EQ(route->move, c.move);
        EXPECT_EQ(route->target, c.target);
    }
    EXPECT_FALSE(flow.route("main", "up"));
    EXPECT_FALSE(flow.route("nowhere", "select"));
}

TEST(Flow, SettingsReadAsTextNumbersListsAndPerTargetValues) {
    Flow flow;
    flow.add(R"(
[window.w]
flag = true
ratio = 0.5
count = 12
start = 1979-05-27
word = "12abc"
letters = "abc"
empty = ""
cars = ["a", 2, true]
target.windows.cars = ["win"]
target.windows-x64.speed = "fast"
target.linux.cars = "penguin"
)",
             "frontend.toml");
    const Flow::Entry* w = flow.window("W");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->get("flag", ""), "true");
    EXPECT_EQ(w->get("count", ""), "12");
    // A date is present but has no text form here, so the result is empty and not the default "x".
    EXPECT_EQ(w->get("start", "x"), "");
    EXPECT_FLOAT_EQ(w->number("ratio", 9), 0.5f);
    // The digits at the start count: "12abc" reads as 12, while text without a number at its start
    // gives the default.
    EXPECT_FLOAT_EQ(w->number("word", 9), 12);
    EXPECT_FLOAT_EQ(w->number("letters", 9), 9);
    EXPECT_FLOAT_EQ(w->number("empty", 9), 9);
    EXPECT_FLOAT_EQ(w->number("missing", 9), 9);
    // A single text makes a list of one, but an empty text makes an empty list.
    EXPECT_EQ(w->list("letters"), (std::vector<std::string>{"abc"}));
    EXPECT_TRUE(w->list("empty").empty());
    EXPECT_EQ(w->list("cars"), (std::vector<std::string>{"a", "2", "true"}));
    // The lookup falls back key by key. "windows-x64" has a section of its own, but it holds just
    // "speed", so "cars" comes from "windows". "macos-arm64" below finds no section at all and
    // gets the plain value.
    EXPECT_EQ(w->list("cars", "windows-x64"), (std::vector<std::string>{"win"}));
    EXPECT_EQ(w->list("cars", "linux-x64"), (std::vector<std::string>{"penguin"}));
    EXPECT_EQ(w->list("cars", "macos-arm64"), (std::vector<std::string>{"a", "2", "true"}));
    EXPECT_EQ(w->list("speed", "windows-x64"), (std::vector<std::string>{"fast"}));
    // "speed" is set for "windows-x64" alone, with no plain value to fall back on.
    EXPECT_TRUE(w->list("speed", "windows-arm64").empty());
}

TEST(Flow, EachFaultNamesItsPlaceAndStopsTheLayer) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Section words are matched by case, so "Window" is refused, but moves are not: 'GOTO' is
    // reported as 'goto'. A missing target is found before the move itself is looked up, which is
    // why 'jump' alone and 'jump b' give different messages.
    const Case cases[] = {
        {"[Window.a]\nx = 1\n", "f line 1: expected [window.<name>] or [message.<name>], not Window"},
        {"window = 3\n", "f line 1: expected [window.<name>]"},
        {"message = 'x'\n", "f line 1: expected [message.<name>]"},
        {"[window]\na = 1\n", "f line 2: expected a table of settings"},
        {"[window.a]\non = 'goto b'\n", "f line 2: expected on.<action> = \"<move> [<target>]\""},
        {"[window.a]\non.select = 5\n", "f line 2: expected \"<move> [<target>]\""},
        {"[window.a]\non.select = 'goto b c'\n", "f line 2: too many words"},
        {"[window.a]\non.select = 'close b'\n", "f line 2: too many words"},
        {"[window.a]\non.select = 'QUIT now'\n", "f line 2: too many words"},
        {"[window.a]\non.select = 'GOTO'\n", "f line 2: the move 'goto' needs a target"},
        {"[window.a]\non.select = 'jump'\n", "f line 2: the move 'jump' needs a target"},
        {"[window.a]\non.select = 'jump b'\n", "f line 2: unknown move 'jump'"},
        {"[window.a]\ntarget.windows = 3\n", "f line 2: expected target.<name>.<key> = ..."},
        {"[window.a]\ntarget.windows.Keys = { a = 1 }\n", "f line 2: unexpected table keys.windows"},
        {"[window.a]\nSub = { a = 1 }\n", "f line 2: unexpected table sub"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case gets a new flow, since a failed layer keeps what it read before the fault.
        Flow flow;
        EXPECT_EQ(testing_support::parseErrorText([&] { flow.add(c.text, "f"); }), c.message);
    }

    // What came before the first fault stays.
    Flow flow;
    // The fault is in the route of "b", so "a" is already stored with its route, and "b" leaves no
    // entry.
    EXPECT_THROW(flow.add("[window.a]\nx = 1\non.back = 'close'\n[window.b]\non.select = 'fly'\n", "f"),
                 core::ParseError);
    EXPECT_NE(flow.window("a"), nullptr);
    EXPECT_TRUE(flow.route("a", "back"));
    EXPECT_EQ(flow.window("b"), nullptr);
    // A "target" that is not a table is an ordinary setting.
    flow.add("[window.c]\ntarget = 'x'\n", "f");
    EXPECT_EQ(flow.window("c")->get("target", ""), "x");
}

}  // namespace
