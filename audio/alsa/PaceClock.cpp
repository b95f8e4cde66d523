// Pacing for a PCM that takes data faster than real time: an estimate of the frames played, anchored to the clock.
#include "PaceClock.h"

TPaceClock::TPaceClock(uint32_t Rate, int64_t BufferFrames, int64_t SlackFrames)
    : Rate(Rate), BufferFrames(BufferFrames), SlackFrames(SlackFrames)
{
}

void TPaceClock::Restart(TTime Now, int64_t Written)
{
    AnchorTime = Now;
    AnchorPlayed = Written;
}

void TPaceClock::DeviceFull(TTime Now, int64_t Written)
{
    AnchorTime = Now;
    AnchorPlayed = Written - BufferFrames;
    Blocks = true;
}

TPaceClock::TTime TPaceClock::NextWrite(TTime Now, int64_t Written, int64_t Frames)
{
    // A device cannot have played more than it was given: it ran dry and starts again from now.
    if (PlayedAt(Now) > Written)
        Restart(Now, Written);
    const int64_t MustHavePlayed = Written + Frames - BufferFrames - Slack();
    if (MustHavePlayed <= PlayedAt(Now))
        return Now;
    const std::chrono::duration<double> Wait((MustHavePlayed - AnchorPlayed) / Rate);
    return AnchorTime + std::chrono::ceil<std::chrono::steady_clock::duration>(Wait);  // never before it is due
}

int64_t TPaceClock::PlayedAt(TTime Time) const
{
    return AnchorPlayed + static_cast<int64_t>(std::chrono::duration<double>(Time - AnchorTime).count() * Rate);
}
