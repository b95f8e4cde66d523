// SIGINT and SIGTERM as a request to stop: the handler only raises a flag and writes a byte to a pipe.
#pragma once

#include <atomic>
#include <csignal>
#include <optional>

// One at a time; the handlers it replaced come back when it goes.
class TStopSignal {
public:
    TStopSignal();
    ~TStopSignal();
    TStopSignal(const TStopSignal&) = delete;
    TStopSignal& operator=(const TStopSignal&) = delete;

    // Sleeps until a signal came or Seconds passed (only a signal ends it without a value); true on a signal.
    bool Wait(std::optional<double> Seconds) const;
    // Ends a Wait from any thread as a signal would: the output failed for good.
    void Raise() const;
    // Set from the signal handler, for loops that look between steps.
    const std::atomic<bool>& Flag() const;

private:
    struct sigaction SavedInterrupt {};
    struct sigaction SavedTerminate {};
};
