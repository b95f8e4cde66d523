// Pacing for a PCM that takes data faster than real time: when the next frames may be written.
#pragma once

#include <chrono>
#include <cstdint>

// Keeps a PCM that takes data faster than real time (ALSA's null plugin) from running ahead of the clock.
// A device that blocks by itself never waits here: each time it reports itself full, the estimate follows it.
class TPaceClock {
public:
    using TTime = std::chrono::steady_clock::time_point;

    // BufferFrames: what the device holds; SlackFrames: how far beyond that the writes may run ahead of the
    // estimate once the device has shown that it blocks by itself, so that the estimate's error never holds it
    // back. A device that never blocks is paced as one that holds exactly its buffer.
    TPaceClock(uint32_t Rate, int64_t BufferFrames, int64_t SlackFrames);

    // The device is empty at Now, Written frames having been written in all.
    void Restart(TTime Now, int64_t Written);
    // The device just refused more: it holds a full buffer of the Written frames.
    void DeviceFull(TTime Now, int64_t Written);
    // When Frames more frames may go out, Written having been written; Now or earlier means at once.
    TTime NextWrite(TTime Now, int64_t Written, int64_t Frames);

private:
    int64_t PlayedAt(TTime Time) const;
    int64_t Slack() const { return Blocks ? SlackFrames : 0; }

    double Rate;  // frames per second
    int64_t BufferFrames;
    int64_t SlackFrames;
    TTime AnchorTime{};
    int64_t AnchorPlayed = 0;  // frames played by AnchorTime
    bool Blocks = false;       // the device has reported itself full
};
