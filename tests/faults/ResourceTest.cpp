// What many power cycles through the window leave behind, on the simulated device and on ALSA's null plugin:
// heap in use, threads and open files as they were after the first cycle.
#include "FaultFixture.h"
#include "ProcessProbes.h"

namespace {

constexpr int Cycles = 100;
// Heap that may come and go between two measurements without a leak (allocator and toolkit bookkeeping, under
// 1 KiB here); a leak of 80 bytes a cycle passes it, one leaked ring (10 buffers of 9600 bytes) by far.
constexpr size_t HeapSlack = 8 * 1024;  // bytes

struct TResourceUse {
    size_t Heap;
    size_t Threads;
    size_t Files;
};

TResourceUse ResourceUse() { return {HeapInUse(), ThreadCount(), OpenFileCount()}; }

struct TCycleDevice {
    const char* Name;
    bool Alsa;
};

class PowerCycles : public FaultFixture, public testing::WithParamInterface<TCycleDevice> {
protected:
    void SetUp() override
    {
        WriteIni("[Setup]\nmodes=16/48\n");
        if (GetParam().Alsa) {
            UseAlsa({"varnel_null"});
        } else {
            UseDevices({StereoDevice()});
        }
        Open();
    }

    // On the simulated device the ring turns once while output runs; its write log is emptied after each run,
    // so that only the program's own heap is measured.
    void Cycle()
    {
        PowerOn();
        if (Driver) {
            ASSERT_EQ(Driver->Complete(RingBuffers + 1), RingBuffers + 1);
        }
        PowerOff();
        if (Driver)
            Driver->ForgetWrites();
    }
};

TEST_P(PowerCycles, LeaveHeapThreadsAndFilesAsTheyWere)
{
    ASSERT_NO_FATAL_FAILURE(Cycle());  // fills whatever the first run caches
    const TResourceUse Before = ResourceUse();
    for (int Run = 0; Run < Cycles; ++Run)
        ASSERT_NO_FATAL_FAILURE(Cycle());
    const TResourceUse After = ResourceUse();
    EXPECT_LE(After.Heap, Before.Heap + HeapSlack);
    EXPECT_EQ(After.Threads, Before.Threads);
    EXPECT_EQ(After.Files, Before.Files);
    ExpectRingMemory(false);
}

INSTANTIATE_TEST_SUITE_P(Devices, PowerCycles,
                         testing::Values(TCycleDevice{"Simulated", false}, TCycleDevice{"AlsaNull", true}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
