// Process and thread probes from the C library and /proc/self.
#include "ProcessProbes.h"

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

// Counts the folder's entries; directory_iterator leaves out "." and "..", and its constructor
// throws filesystem_error when the folder cannot be opened.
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
    // Seconds and nanoseconds combined: 2 s and 500000000 ns give 2.5.
    return static_cast<double>(Time.tv_sec) + static_cast<double>(Time.tv_nsec) * 1e-9;
}

double CpuShareWhileIdle(std::chrono::milliseconds Span)
{
    const double Before = ProcessCpuSeconds();
    const auto Start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(Span);
    const std::chrono::duration<double> Wall = std::chrono::steady_clock::now() - Start;
    // Divided by the measured wall time, not Span, since a sleep can overrun. A thread spinning
    // through 100 ms adds about 0.1 s of CPU, a share near 1.0.
    return (ProcessCpuSeconds() - Before) / Wall.count();
}

// mallinfo2's uordblks: bytes in chunks currently allocated from the C heap.
size_t HeapInUse() { return mallinfo2().uordblks; }

// The kernel's sum over the process's mappings, in KiB.
size_t ResidentAnonymousBytes()
{
    std::ifstream Rollup("/proc/self/smaps_rollup");
    std::string Key;
    size_t KiB = 0;
    // Reads word by word until "Anonymous:" and takes the number after it, in KiB; a missing file
    // or key gives 0.
    while (Rollup >> Key)
        if (Key == "Anonymous:" && Rollup >> KiB)
            return KiB * 1024;
    return 0;
}

// The iterator's own descriptor is counted too, the same on every call.
size_t OpenFileCount() { return EntriesIn("/proc/self/fd"); }

// Each entry of /proc/self/task is one thread.
size_t ThreadCount() { return EntriesIn("/proc/self/task"); }

std::vector<pid_t> ThreadIds()
{
    std::vector<pid_t> Ids;
    for (const auto& Task : std::filesystem::directory_iterator("/proc/self/task"))
        Ids.push_back(static_cast<pid_t>(std::stol(Task.path().filename().string())));
    return Ids;
}

std::vector<pid_t> ThreadsStartedSince(const std::vector<pid_t>& Earlier)
{
    std::vector<pid_t> Started = ThreadIds();
    // Keeps the current ids not found in Earlier, in directory order.
    std::erase_if(Started, [&](pid_t Id) { return std::find(Earlier.begin(), Earlier.end(), Id) != Earlier.end(); });
    return Started;
}

uint64_t WakeupsOf(const std::vector<pid_t>& Threads)
{
    static const std::string Key = "voluntary_ctxt_switches:";
    uint64_t Sum = 0;
    for (const pid_t Id : Threads) {
        // An ended thread's status file does not open, so its loop reads nothing and it adds 0.
        std::ifstream Status("/proc/self/task/" + std::to_string(Id) + "/status");
        for (std::string Line; std::getline(Status, Line);)
            if (Line.compare(0, Key.size(), Key) == 0)
                Sum += std::stoull(Line.substr(Key.size()));
    }
    return Sum;
}

bool AllAsleep(const std::vector<pid_t>& Threads)
{
    static const std::string Key = "State:";
    return std::all_of(Threads.begin(), Threads.end(), [](pid_t Id) {
        std::ifstream Status("/proc/self/task/" + std::to_string(Id) + "/status");
        for (std::string Line; std::getline(Status, Line);)
            if (Line.compare(0, Key.size(), Key) == 0)
                return Line.find('S', Key.size()) == Line.find_first_not_of(" \t", Key.size());
        // No readable State line, as for an ended thread, counts as not asleep.
        return false;
    });
}
