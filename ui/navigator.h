// The front end's window stack: windows opened over one another, one overlay window drawn over
// them and one message box. Screens request moves; the front end's step carries them out and
// reports every window that opens or closes. Remembers small values per window, such as a menu's
// selected row, across closing and reopening.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace frontend {

class Navigator {
public:
    enum class Move : std::int32_t {
        Goto = 0,           // after one step: close everything and open the target, unless it is the bottom
        GotoAfterExit = 1,  // as Goto, once the step's exit test holds
        Open = 2,           // push the target
        Close = 3,          // pop the top and close the overlay
        Replace = 4,        // Close, then Open
        Overlay = 5,        // the target becomes the overlay
        CloseOverlay = 6,
        Reopen = 7,  // after one step: close everything and open the target
    };

    struct Message {
        std::string text;
        std::int32_t choices = 1;  // 1: one OK choice, 2: yes and no
        bool modal = false;
        std::string name;
    };

    // Queues a move; ignored while another is pending.
    void request(Move move, const std::string& target);
    // Carries out the pending move when it is due; `exitDone` is asked only for GotoAfterExit.
    void step(const std::function<bool()>& exitDone);
    bool pending() const { return pending_.has_value(); }
    std::string top() const;
    const std::vector<std::string>& stack() const { return stack_; }
    const std::string& overlay() const { return overlay_; }
    const std::optional<Message>& message() const { return message_; }
    void showMessage(Message message);
    void closeMessage();
    void remember(const std::string& window, const std::string& key, int value);
    int recall(const std::string& window, const std::string& key, int fallback) const;

    std::function<void(const std::string&)> opened;
    std::function<void(const std::string&)> closed;
    // Asked when a move is carried out, before anything closes, for the window it would open;
    // false drops the move and leaves every window as it was.
    std::function<bool(const std::string&)> canOpen;
    // Set by a step in which a Goto or Reopen started leaving; the front end skips the rest of
    // that step.
    bool leavingStarted = false;

private:
    void open(const std::string& target);
    void closeTop();
    void closeOverlay();
    void closeEverything();
    void report(const std::function<void(const std::string&)>& callback, const std::string& name) const;

    std::optional<std::pair<Move, std::string>> pending_;
    bool leaving_ = false;
    std::vector<std::string> stack_;
    std::string overlay_;
    std::optional<Message> message_;
    std::map<std::string, std::map<std::string, int>> remembered_;
};

}  // namespace frontend
