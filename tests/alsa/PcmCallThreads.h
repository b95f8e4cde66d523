// Records which threads call into ALSA on an open PCM, so that a test can tell whether one thread alone touched it.
#pragma once

#include <thread>
#include <vector>

// From Arm to Disarm, every call of the stream's kind (write, room, wait, drop, prepare, recover) on any PCM is
// recorded with the thread that made it.
void ArmPcmCallLog();
void DisarmPcmCallLog();
// The distinct threads recorded since the last Arm, in the order of their first call.
std::vector<std::thread::id> PcmCallThreads();
