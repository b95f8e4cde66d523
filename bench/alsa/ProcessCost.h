// What a running process costs, read from /proc: CPU time of all its threads and the times they went to sleep.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One reading of a process's counters.
struct TProcessCount {
    std::chrono::steady_clock::time_point Time;
    double CpuSeconds;  // user and system time of every thread, including those that ended
    uint64_t Wakeups;   // voluntary context switches summed over the threads alive now
};

// What a process cost per second of wall time between two readings.
struct TProcessCost {
    double CpuShare;          // CPU seconds per second: 0.01 is 1 % of one core
    double WakeupsPerSecond;  // of the whole process, all threads
};

// Reads the counters of Pid (0: this process); nullopt when the process is gone.
std::optional<TProcessCount> ReadProcessCount(pid_t Pid = 0);
TProcessCost CostBetween(const TProcessCount& Before, const TProcessCount& After);
// What Pid (0: this process) costs over a window of wall time from now; nullopt when a reading failed.
std::optional<TProcessCost> CostOver(pid_t Pid, std::chrono::duration<double> Window);
// What each of Pids costs over one and the same window; nullopt for a process whose readings failed.
std::vector<std::optional<TProcessCost>> CostsOver(const std::vector<pid_t>& Pids,
                                                   std::chrono::duration<double> Window);

// Another program running beside the benchmark, its output discarded; ended and reaped on destruction.
class TPeerProcess {
public:
    // Arguments[0] is looked up in PATH. Environment: NAME=VALUE entries added to this process's own.
    TPeerProcess(const std::vector<std::string>& Arguments, const std::vector<std::string>& Environment);
    ~TPeerProcess();
    TPeerProcess(const TPeerProcess&) = delete;
    TPeerProcess& operator=(const TPeerProcess&) = delete;

    pid_t Pid() const { return Child; }
    // Still running: started, and neither ended nor failed to start.
    bool Running();

private:
    pid_t Child = -1;
    bool Reaped = false;
};
