// What the test process holds and spends: CPU time, heap in use, threads and open files.
#pragma once

#include <chrono>
#include <cstddef>

double ProcessCpuSeconds();

// CPU time of the whole process over Span, spent while the calling thread sleeps, as a share of Span.
double CpuShareWhileIdle(std::chrono::milliseconds Span);

// Bytes the C heap has handed out and not taken back.
size_t HeapInUse();

size_t ThreadCount();
size_t OpenFileCount();
