// The window stack: moves carried out by steps, the callbacks' order, and remembered values.
#include "ui/navigator.h"

#include <gtest/gtest.h>

namespace {

using Move = frontend::Navigator::Move;

// Both callbacks append to one shared list, so a test compares the order of closings and openings
// across windows and not just how many there were.
class NavigatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        navigator.opened = [this](const std::string& name) { events.push_back("opened " + name); };
        navigator.closed = [this](const std::string& name) { events.push_back("closed " + name); };
    }

    // One request followed by one step, with an empty function as the exit test. That completes
    // the moves that take effect at once; Goto and Reopen need two steps, so their tests call
    // request and step themselves.
    void run(Move move, const std::string& target) {
        navigator.request(move, target);
        navigator.step({});
    }
    // Opens the windows bottom first and clears the record.
    void stack(std::initializer_list<const char*> windows, const char* overlay = nullptr) {
        for (const char* window : windows)
            run(Move::Open, window);
        if (overlay)
            run(Move::Overlay, overlay);
        // Without this the "opened" entries from building the stack would show up in the lists the
        // tests compare.
        events.clear();
    }

    frontend::Navigator navigator;
    std::vector<std::string> events;
};

TEST_F(NavigatorTest, GotoLeavesForAStepThenClosesBottomFirstAndOpensOnce) {
    stack({"main", "options", "sound"}, "help");
    navigator.request(Move::Goto, "Garage");
    navigator.request(Move::Open, "lost");  // a second request in the step is dropped
    navigator.step({});
    // The first step only marks the leaving as started and reports nothing. The closings and the
    // opening all come in the second step, which also clears the flag.
    EXPECT_TRUE(navigator.leavingStarted);
    EXPECT_TRUE(events.empty());
    navigator.step({});
    EXPECT_FALSE(navigator.leavingStarted);
    EXPECT_EQ(events, (std::vector<std::string>{"closed main", "closed options", "closed sound", "closed help",
                                                "opened Garage"}));
    EXPECT_EQ(navigator.top(), "Garage");
    EXPECT_TRUE(navigator.overlay().empty());
    // A further step adds nothing. The record stays at four closings plus one opening, so the
    // dropped request for "lost" was not kept for later.
    navigator.step({});
    EXPECT_EQ(events.size(), 5u);
}

TEST_F(NavigatorTest, GotoTheBottomChangesNothingWhileReopenStartsAfresh) {
    stack({"Main", "options"});
    // "MAIN" matches the bottom window "Main" whatever the case, so the move does nothing, and
    // "options" above it stays open as well. Two steps are run because a Goto would act only in
    // the second.
    navigator.request(Move::Goto, "MAIN");
    navigator.step({});
    navigator.step({});
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(navigator.stack(), (std::vector<std::string>{"Main", "options"}));

    // Reopen does not skip the matching bottom window. It closes the whole stack and opens the
    // window under the spelling of the request, "main" and not "Main".
    navigator.request(Move::Reopen, "main");
    navigator.step({});
    navigator.step({});
    EXPECT_EQ(events, (std::vector<std::string>{"closed Main", "closed options", "opened main"}));
}

TEST_F(NavigatorTest, CloseReplaceAndOverlayReportInOrder) {
    struct Case {
        const char* name;
        std::vector<const char*> stacked;
        const char* overlay;
        Move move;
        const char* target;
        std::vector<std::string> events;
        std::vector<std::string> after;
    };
    // Close takes the top window and the overlay together, window first: with a, b and the overlay
    // help it reports b, then help, and leaves a. With no window stacked it reports nothing, even
    // though an overlay is up. CloseOverlay leaves the stack alone.
    const Case cases[] = {
        {"close with only an overlay", {}, "help", Move::Close, "", {}, {}},
        {"close top and overlay", {"a", "b"}, "help", Move::Close, "", {"closed b", "closed help"}, {"a"}},
        {"replace", {"a", "b"}, nullptr, Move::Replace, "c", {"closed b", "opened c"}, {"a", "c"}},
        {"overlay over overlay", {"a"}, "help", Move::Overlay, "help", {"closed help", "opened help"}, {"a"}},
        {"close overlay", {"a"}, "help", Move::CloseOverlay, "", {"closed help"}, {"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning a new navigator drops the callbacks along with the windows, so SetUp has to
        // run again or nothing would be recorded.
        navigator = {};
        SetUp();
        for (const char* window : c.stacked)
            run(Move::Open, window);
        if (c.overlay)
            run(Move::Overlay, c.overlay);
        events.clear();
        run(c.move, c.target);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(navigator.stack(), c.after);
    }
}

TEST_F(NavigatorTest, CallbacksSeeTheNewStack) {
    stack({"a", "b"});
    std::string topWhenClosed;
    // This replaces the recording callback and reads the stack from inside the call. Getting "a"
    // shows that "b" is already off the stack when its closing is reported.
    navigator.closed = [&](const std::string&) { topWhenClosed = navigator.top(); };
    run(Move::Close, "");
    EXPECT_EQ(topWhenClosed, "a");
}

TEST_F(NavigatorTest, GotoAfterExitWaitsForTheExitAndBlocksOtherRequests) {
    stack({"a"});
    navigator.request(Move::GotoAfterExit, "b");
    navigator.step([] { return false; });
    // The move to "b" is still waiting because the exit test answered false, so this request is
    // dropped. "c" is missing from the events once the wait ends.
    navigator.request(Move::Open, "c");
    navigator.step([] { return false; });
    EXPECT_TRUE(events.empty());
    // The exit test captures this by reference, so the same test answers false in one step and
    // true in the next, and the move happens in the step that sees true.
    bool done = false;
    navigator.step([&] { return done; });
    done = true;
    navigator.step([&] { return done; });
    EXPECT_EQ(events, (std::vector<std::string>{"closed a", "opened b"}));

    events.clear();
    navigator.request(Move::GotoAfterExit, "c");
    navigator.step({});  // without a test it goes at once
    EXPECT_EQ(events, (std::vector<std::string>{"closed b", "opened c"}));
}

TEST_F(NavigatorTest, MessagesStayThroughMovesAndValuesAreRemembered) {
    // The second message replaces the first instead of lying on top of it: "Really?" is the one
    // shown, and a single closeMessage leaves none.
    navigator.showMessage({"Quit?", 2, true, "quit"});
    navigator.showMessage({"Really?", 2, false, "quit2"});
    stack({"a"});
    run(Move::Close, "");
    ASSERT_TRUE(navigator.message());
    EXPECT_EQ(navigator.message()->text, "Really?");
    navigator.closeMessage();
    EXPECT_FALSE(navigator.message());

    navigator.remember("Main", "Menu_1", 3);
    // Window and value names are both matched without regard to case. The last argument comes back
    // when nothing was remembered under that pair, as 7 does for "options".
    EXPECT_EQ(navigator.recall("MAIN", "menu_1", -1), 3);
    EXPECT_EQ(navigator.recall("main", "other", -1), -1);
    EXPECT_EQ(navigator.recall("options", "menu_1", 7), 7);
}

}  // namespace
