// Streams a sound file (music, a speech line of a bank, a movie's sound) through the
// process-wide feeder into a ring that a mixer plays.
#pragma once

#include "platform/audio_stream.h"

#include <memory>
#include <string>

namespace play {

// Hands a decoder of the file's range to the feeder and returns its ring at once. `start` and
// `length` are seconds (a length of 1e11 or more plays to the end); `track` picks a container
// stream id among several audio streams, -1 for the best one.
std::shared_ptr<audio::Stream> streamFile(const std::string& path, double start, double length, int track);

}  // namespace play
