#include "platform/key_presses.h"

namespace platform {

void KeyPresses::wentDown() {
    if (presses < 2)
        ++presses;
}

void KeyPresses::wentUp() { letGo = true; }

bool KeyPresses::read(bool downNow) {
    bool reading = false;
    if (held) {
        // The hold read at the last poll goes on while the key is down and has not been let go,
        // unless a press waits: then the key reads up now and held at the next poll.
        reading = downNow && !letGo && !pressWaiting;
        if (!reading && presses > 0)
            pressWaiting = true;
    } else if (pressWaiting || presses > 0 || downNow) {
        // This reading shows one press, the one that waited or else the first since the last
        // poll; one more may wait.
        reading = true;
        pressWaiting = (pressWaiting ? 1 : 0) + presses >= 2;
    }
    held = reading;
    presses = 0;
    letGo = false;
    return reading;
}

}  // namespace platform
