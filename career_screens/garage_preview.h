// The pending rebuild of the car shown in the garage's showroom view. The workshop pages change
// the garage car's record at once and ask for a rebuild; the showroom car is rebuilt from the
// record at most once every 0.1 s, and a rebuild asked for in between waits for a later call.
#pragma once

namespace game::career {
class Career;
}

namespace play {
class ShowroomView;
}

namespace tarnvale {

struct GaragePreview {
    // The least time between two rebuilds of the showroom car.
    static constexpr float kRebuildGap = 0.1f;

    game::career::Career* career = nullptr;
    int slot = -1;  // the garage index of the car shown, -1 none
    play::ShowroomView* view = nullptr;
    bool pending = false;
    float sinceBuild = kRebuildGap;  // seconds since the last rebuild

    // Rebuilds the showroom car from its record when a rebuild is pending, the last one is at
    // least 0.1 s old and a view, a career and a car are set; otherwise does nothing.
    void build();
};

}  // namespace tarnvale
