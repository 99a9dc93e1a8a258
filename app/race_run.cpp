#include "app/race_run.h"

#include "core/log.h"

namespace play {

RaceRun::RaceRun(gfx::Device& device, platform::Window& window, const TrackSession::Config& config)
    : session(std::make_unique<TrackSession>(device, window, config)) {}

// The session's own frame update, drawing and results are not part of this build yet: the race
// is built, then handed back at once with no results, so the menus go on rather than wait.
int RaceRun::update(float /*dt*/) {
    core::log(2, "race: the race was built, but running it is not part of this build");
    return 1;
}

void RaceRun::draw(float /*dt*/, float /*t*/) {}

void RaceRun::requestPause() { session->pauseRequested = true; }

std::vector<game::ArcadeProgress::Result> RaceRun::arcadeResults() const { return {}; }

}  // namespace play

namespace play {

std::vector<TrackSession::CarFinish> RaceRun::carFinishes() const { return {}; }

}  // namespace play
