// The race the main loop runs: its session built from the set-up, one update and one drawing per
// pass, the pause request of a pulled-out pad, and what the race hands back when it ends.
#pragma once

#include <memory>
#include <vector>

#include "menus/arcade_progress.h"
#include "session/track_session.h"

namespace play {

class RaceRun {
public:
    // Builds the race; the session's errors pass.
    RaceRun(gfx::Device& device, platform::Window& window, const TrackSession::Config& config);

    // One frame of the race; 1 once it is over and its results can be read.
    int update(float dt);
    // `t` is the seconds since the main loop started.
    void draw(float dt, float t);
    // The race opens its pause menu at its next update.
    void requestPause();
    // The player's arcade results, in race order.
    std::vector<game::ArcadeProgress::Result> arcadeResults() const;
    // Every car's finish, in entry order.
    std::vector<TrackSession::CarFinish> carFinishes() const;

    std::unique_ptr<TrackSession> session;
};

}  // namespace play
