// The live respect of a career race as the race's presentation sees it: the career's race rules
// implement it, the race session owns one for a career race and the race screen shows it.
#pragma once

#include <string>
#include <vector>

namespace game {

class RaceSession;

class RespectFeed {
public:
    struct Message {
        std::string text;
        bool positive = false;     // good news, shown in green; else red
        bool clearsQueue = false;  // clear the message line and its queue before showing this one
    };

    virtual ~RespectFeed() = default;
    // At the start of a race.
    virtual void start() = 0;
    // Each frame; `seriesPoints` holds the sprint series' points per car, or is null.
    virtual void update(const RaceSession& session, const std::vector<int>* seriesPoints, float dt) = 0;
    // Whether the live respect number is to be shown.
    virtual bool numberShown() const = 0;
    // The respect earned so far; may be negative.
    virtual int estimate() const = 0;
    // The pending messages in the order they were made; the feed's list is left empty.
    virtual std::vector<Message> takeMessages() = 0;
    // Whether respect is shown at the finish.
    virtual bool shownAtFinish() const = 0;
    // The best-car bonus.
    virtual int bestCar() const = 0;
    // The collection bonus.
    virtual int collection() const = 0;
};

}  // namespace game
