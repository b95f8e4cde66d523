// How often threads of the test process went to sleep, read from /proc/self: a thread that polls in short steps
// shows here, one that sleeps until it has work does not.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <vector>

// The threads of this process now.
std::vector<pid_t> ThreadIds();

// The threads of this process now that are not in Earlier: those started since.
std::vector<pid_t> ThreadsStartedSince(const std::vector<pid_t>& Earlier);

// Voluntary context switches summed over Threads; a thread that has ended counts no more.
uint64_t WakeupsOf(const std::vector<pid_t>& Threads);
