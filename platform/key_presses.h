// How one key's presses read in the window's polls: every press the player makes is seen as the
// key going down, taps shorter than a frame included, and a stalled frame leaves no backlog.
#pragma once

namespace platform {

// One key, fed its key-down and key-up events as they come and read once a poll with whether the
// keyboard has it down now. A press reads as held at a poll after one that read it up:
// - a tap between two polls reads held for exactly one poll;
// - a key let go and pressed again before the next poll reads up at that poll and held at the
//   one after, so a second tap in the very next poll is not lost;
// - at most one press waits beyond the one being read: ten presses while the main loop stalls
//   are two presses, not ten menu steps;
// - a hold reads held while the key stays down and up from the first poll after it was let go;
// - a press that waits while the key is held breaks the hold: the key reads up at the next poll
//   and held at the one after. It is never kept back until the hold is over, so a tap and then a
//   hold in one poll read as two presses and nothing reads held once the hold has been let go
//   (a key let go before its press could read held reads like a tap between two polls).
struct KeyPresses {
    void wentDown();
    void wentUp();
    // This poll's reading: whether the key reads held.
    bool read(bool downNow);

    // What the last poll read.
    bool held = false;
    // A press that no poll has read yet beyond the one the last poll read.
    bool pressWaiting = false;
    // Key-downs since the last poll, counted up to two: more are no more presses.
    int presses = 0;
    // Whether the key went up since the last poll.
    bool letGo = false;
};

}  // namespace platform
