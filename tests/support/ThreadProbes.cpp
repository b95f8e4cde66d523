// Thread probes from /proc/self/task.
#include "ThreadProbes.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

std::vector<pid_t> ThreadIds()
{
    std::vector<pid_t> Ids;
    // Each entry of /proc/self/task is named by the id of one thread.
    for (const auto& Task : std::filesystem::directory_iterator("/proc/self/task"))
        Ids.push_back(static_cast<pid_t>(std::stol(Task.path().filename().string())));
    return Ids;
}

std::vector<pid_t> ThreadsStartedSince(const std::vector<pid_t>& Earlier)
{
    std::vector<pid_t> Started = ThreadIds();
    std::erase_if(Started, [&](pid_t Id) { return std::find(Earlier.begin(), Earlier.end(), Id) != Earlier.end(); });
    return Started;
}

uint64_t WakeupsOf(const std::vector<pid_t>& Threads)
{
    static const std::string Key = "voluntary_ctxt_switches:";
    uint64_t Sum = 0;
    for (const pid_t Id : Threads) {
        // A thread that has ended has no status file; the stream does not open, getline reads
        // nothing and the thread adds zero.
        std::ifstream Status("/proc/self/task/" + std::to_string(Id) + "/status");
        for (std::string Line; std::getline(Status, Line);)
            if (Line.compare(0, Key.size(), Key) == 0)
                Sum += std::stoull(Line.substr(Key.size()));
    }
    return Sum;
}
