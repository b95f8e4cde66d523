// Process probes from the C library and /proc/self.
#include "ProcessProbes.h"

#include <malloc.h>
#include <time.h>

#include <filesystem>
#include <iterator>
#include <thread>

namespace {

size_t EntriesIn(const char* Folder)
{
    const std::filesystem::directory_iterator Entries(Folder);
    return static_cast<size_t>(std::distance(begin(Entries), end(Entries)));
}

}  // namespace

double ProcessCpuSeconds()
{
    timespec Time{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Time);
    return static_cast<double>(Time.tv_sec) + static_cast<double>(Time.tv_nsec) * 1e-9;
}

double CpuShareWhileIdle(std::chrono::milliseconds Span)
{
    const double Before = ProcessCpuSeconds();
    const auto Start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(Span);
    const std::chrono::duration<double> Wall = std::chrono::steady_clock::now() - Start;
    return (ProcessCpuSeconds() - Before) / Wall.count();
}

size_t HeapInUse() { return mallinfo2().uordblks; }

// The iterator's own descriptor is counted too, the same on every call.
size_t OpenFileCount() { return EntriesIn("/proc/self/fd"); }

size_t ThreadCount() { return EntriesIn("/proc/self/task"); }
