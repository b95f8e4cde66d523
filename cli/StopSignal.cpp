// SIGINT and SIGTERM as a request to stop: the handler only raises a flag and writes a byte to a pipe.
#include "StopSignal.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>

namespace {

std::atomic<bool> Raised{false};
int WakeRead = -1;
int WakeWrite = -1;

static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler stores into it");

void OnSignal(int)
{
    // Saves errno because the write below may change it under the interrupted code.
    const int Saved = errno;
    Raised.store(true);
    const char Byte = 1;
    // The pipe is non-blocking, so a full pipe cannot stall the handler; the byte only wakes poll.
    [[maybe_unused]] const ssize_t Ignored = ::write(WakeWrite, &Byte, 1);
    errno = Saved;
}

// Caps the wait so that converting it to a steady_clock duration cannot overflow.
constexpr double LongestWait = 1e9;  // s, about 32 years: "until stopped" in practice

int PollMilliseconds(std::chrono::steady_clock::time_point Deadline)
{
    const auto Left =
        std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - std::chrono::steady_clock::now());
    // Adding 1 rounds up so poll does not wake just before the deadline and spin. For example,
    // 1500.4 ms left truncates to 1500 and becomes 1501. A passed deadline gives 0, and the 60 s
    // cap makes Wait look at the flag again.
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(Left.count() + 1, 0, 60000));
}

}  // namespace

TStopSignal::TStopSignal()
{
    int Ends[2];
    if (::pipe2(Ends, O_CLOEXEC | O_NONBLOCK) == 0) {
        WakeRead = Ends[0];
        WakeWrite = Ends[1];
    }
    // Clears a flag left raised by an earlier instance, since the flag lives at file scope.
    Raised.store(false);
    struct sigaction Action {};
    Action.sa_handler = OnSignal;
    sigemptyset(&Action.sa_mask);
    // SA_RESTART makes other calls that the signal interrupts resume instead of failing with
    // EINTR.
    Action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &Action, &SavedInterrupt);
    ::sigaction(SIGTERM, &Action, &SavedTerminate);
}

TStopSignal::~TStopSignal()
{
    ::sigaction(SIGINT, &SavedInterrupt, nullptr);
    ::sigaction(SIGTERM, &SavedTerminate, nullptr);
    ::close(WakeRead);
    ::close(WakeWrite);
    WakeRead = WakeWrite = -1;
}

bool TStopSignal::Wait(std::optional<double> Seconds) const
{
    using std::chrono::steady_clock;
    const auto Deadline = Seconds ? steady_clock::now()
                                        + std::chrono::duration_cast<steady_clock::duration>(
                                            std::chrono::duration<double>(std::min(*Seconds, LongestWait)))
                                  : steady_clock::time_point::max();
    // Checks the flag again after each wakeup, whether poll returned for the byte, the cap or an
    // interruption.
    while (!Raised.load()) {
        if (Seconds && steady_clock::now() >= Deadline)
            return false;
        pollfd Wake{WakeRead, POLLIN, 0};
        ::poll(&Wake, 1, Seconds ? PollMilliseconds(Deadline) : -1);
    }
    return true;
}

void TStopSignal::Raise() const { OnSignal(0); }

const std::atomic<bool>& TStopSignal::Flag() const { return Raised; }
