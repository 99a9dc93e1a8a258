/*
 * Carries out queued window moves one at a time. A request only stores the move; a later step
 * checks that it is due, asks whether the target may open, and then changes the stack or the
 * overlay and reports it through the callbacks. The move has left the queue before those callbacks
 * run, so they can already request the next one.
 */
#include "ui/navigator.h"

#include "core/text.h"

namespace frontend {

void Navigator::request(Move move, const std::string& target) {
    if (pending_)
        return;
    pending_.emplace(move, target);
    leaving_ = false;
}

void Navigator::step(const std::function<bool()>& exitDone) {
    leavingStarted = false;
    if (!pending_)
        return;
    // Copied, because the reset below destroys the stored pair while the target is still needed.
    const auto [move, target] = *pending_;
    // leaving_ tells the second step of such a move from the first; request clears it for the next
    // move.
    if ((move == Move::Goto || move == Move::Reopen) && !leaving_) {
        leaving_ = true;
        leavingStarted = true;
        return;
    }
    // Returning before the reset keeps the move pending, so the test is asked again next step. An
    // empty exitDone counts as done.
    if (move == Move::GotoAfterExit && exitDone && !exitDone())
        return;
    pending_.reset();
    const bool opens = move != Move::Close && move != Move::CloseOverlay;
    if (opens && canOpen && !canOpen(target))
        return;
    switch (move) {
    case Move::Open:
        open(target);
        break;
    case Move::Close:
        closeTop();
        break;
    case Move::Replace:
        closeTop();
        open(target);
        break;
    case Move::Overlay: {
        const std::string old = overlay_;
        if (!old.empty())
            report(closed, old);
        overlay_ = target;
        report(opened, target);
        break;
    }
    case Move::CloseOverlay:
        closeOverlay();
        break;
    case Move::Goto:
    case Move::GotoAfterExit:
        if (!stack_.empty() && core::toLower(stack_.front()) == core::toLower(target))
            break;
        [[fallthrough]];
    // Entered directly, Reopen skips the test above and rebuilds the target even when it is
    // already the bottom window.
    case Move::Reopen:
        closeEverything();
        open(target);
        break;
    }
}

std::string Navigator::top() const { return stack_.empty() ? std::string() : stack_.back(); }

void Navigator::showMessage(Message message) { message_ = std::move(message); }

void Navigator::closeMessage() { message_.reset(); }

void Navigator::remember(const std::string& window, const std::string& key, int value) {
    remembered_[core::toLower(window)][core::toLower(key)] = value;
}

int Navigator::recall(const std::string& window, const std::string& key, int fallback) const {
    const auto windowValues = remembered_.find(core::toLower(window));
    if (windowValues == remembered_.end())
        return fallback;
    const auto value = windowValues->second.find(core::toLower(key));
    return value == windowValues->second.end() ? fallback : value->second;
}

void Navigator::open(const std::string& target) {
    stack_.push_back(target);
    report(opened, target);
}

void Navigator::closeTop() {
    if (stack_.empty())
        return;
    // Copied before the pop destroys it.
    const std::string name = stack_.back();
    stack_.pop_back();
    report(closed, name);
    closeOverlay();
}

void Navigator::closeOverlay() {
    if (overlay_.empty())
        return;
    const std::string old = overlay_;
    overlay_.clear();
    report(closed, old);
}

void Navigator::closeEverything() {
    // Emptied before reporting, so the callback sees no open windows; they are reported from
    // bottom to top, then the overlay.
    const std::vector<std::string> former = std::move(stack_);
    stack_.clear();
    for (const std::string& name : former)
        report(closed, name);
    closeOverlay();
}

void Navigator::report(const std::function<void(const std::string&)>& callback, const std::string& name) const {
    if (callback)
        callback(name);
}

}  // namespace frontend
