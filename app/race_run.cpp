/*
 * Forwards the main loop's calls to the one TrackSession it owns; the methods dereference
 * `session` unchecked, so it must stay set while they are in use.
 */
#include "app/race_run.h"

namespace play {

RaceRun::RaceRun(gfx::Device& device, platform::Window& window, const TrackSession::Config& config)
    : session(std::make_unique<TrackSession>(device, window, config)) {}

int RaceRun::update(float dt) { return session->update(dt); }

// The session's own cameras choose the view.
void RaceRun::draw(float dt, float t) { session->draw(TrackSession::View{}, dt, t, true); }

// Only sets a flag; nothing is paused within this call.
void RaceRun::requestPause() { session->pauseRequested = true; }

std::vector<game::ArcadeProgress::Result> RaceRun::arcadeResults() const {
    std::vector<game::ArcadeProgress::Result> results;
    // The values are matched by position, so their order must follow the fields of Result.
    for (const TrackSession::Outcome& outcome : session->outcomes)
        results.push_back({outcome.finished, outcome.place, outcome.seriesPlace, outcome.showOffScore,
                           outcome.challengeFailed});
    return results;
}

std::vector<TrackSession::CarFinish> RaceRun::carFinishes() const { return session->carFinishes(); }

}  // namespace play
