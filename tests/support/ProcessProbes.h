// What the test process holds and spends: CPU time, heap in use, threads, open files, and how often its threads
// went to sleep (a thread that polls in short steps shows there, one that sleeps until it has work does not).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

// Far more CPU, as a share of one core, than a process that waits spends: a thread that spins takes the whole
// wall time.
inline constexpr double IdleCpuShareBound = 0.3;

double ProcessCpuSeconds();

// CPU time of the whole process over Span, spent while the calling thread sleeps, as a share of Span.
double CpuShareWhileIdle(std::chrono::milliseconds Span);

// Bytes the C heap has handed out and not taken back.
size_t HeapInUse();

// Bytes of private anonymous memory the process holds in RAM: every heap (the main one and the arenas of other
// threads, freed blocks the allocator kept included) and the threads' stacks, as the kernel counts them.
size_t ResidentAnonymousBytes();

size_t ThreadCount();
size_t OpenFileCount();

// The threads of this process now.
std::vector<pid_t> ThreadIds();

// The threads of this process now that are not in Earlier: those started since.
std::vector<pid_t> ThreadsStartedSince(const std::vector<pid_t>& Earlier);

// Voluntary context switches summed over Threads; a thread that has ended counts no more.
uint64_t WakeupsOf(const std::vector<pid_t>& Threads);

// Every one of Threads is asleep now, waiting for something (the kernel's state S); false for one that has ended.
bool AllAsleep(const std::vector<pid_t>& Threads);
