// Parameter changes and start/stop racing a device that completes buffers as fast as it can.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "SimEngine.h"
#include "VarnelWave.h"
#include "WaitUntil.h"

namespace {

constexpr double Tolerance = 1e-9;  // glided values reach their targets up to the rounding of the steps

class EngineStress : public SimEngineTest {
protected:
    EngineStress() : SimEngineTest(TSimPace::Free) {}

    // False when the device stalls before Count buffers came back.
    bool WaitForCompletions(size_t Count) const
    {
        return SpinUntil([&] { return Sim.Completions() >= Count; });
    }

    void ChangeParameter(int I)
    {
        switch (I % 4) {
        case 0: Engine->SetFrequency(100 + I % 1000); break;
        case 1: Engine->SetLevel(-(I % 100)); break;
        case 2: Engine->SetPhaseDif((I % 7) - 3.0); break;
        default: Engine->SetPhaseOffset(I * 0.001); break;
        }
    }

    void ChangeParameters(int Count)
    {
        for (int I = 0; I < Count; ++I)
            ChangeParameter(I);
    }
};

TEST_F(EngineStress, StressParameterChangesLoseNoBuffer)
{
    Start({8, 11025, 2});
    const size_t UnderrunsOfTheStart = Sim.Underruns();  // the device may run dry while the start still writes
    // At least 100000 changes, and on until 200 buffers came back meanwhile (or a stalled device meets the
    // deadline); the device stops right after the last.
    const auto Deadline = std::chrono::steady_clock::now() + Patience;
    int Changes = 0;
    while (Changes < 100000 || (Sim.Completions() < 200 && std::chrono::steady_clock::now() < Deadline))
        ChangeParameter(Changes++);
    Sim.SetPace(TSimPace::Manual);
    ASSERT_GE(Sim.Completions(), 200u) << "the device stalled";

    std::vector<DWORD_PTR> Indexes;
    for (const WAVEHDR* Header : Sim.Queued())
        Indexes.push_back(Header->dwUser);
    std::sort(Indexes.begin(), Indexes.end());
    const std::vector<DWORD_PTR> Ring{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(Indexes, Ring);
    EXPECT_EQ(Sim.Underruns(), UnderrunsOfTheStart);
    const std::vector<TSimWrite> Writes = Sim.Writes();
    EXPECT_TRUE(std::all_of(Writes.begin(), Writes.end(), [](const TSimWrite& W) { return W.Accepted; }));

    // The last change must not be lost to a race with a re-render: once the next completion is through, every
    // buffer behind the playing one ends on the final parameters.
    ASSERT_EQ(Sim.Complete(1), 1u);
    const TPCMFormat Mode = Engine->Mode();
    const std::vector<WAVEHDR*> Queued = Sim.Queued();
    for (size_t I = 1; I < Queued.size(); ++I) {
        const TRenderState& End = Engine->Buffers()[Queued[I]->dwUser].State;
        EXPECT_NEAR(End.PhaseInc, PhaseIncrement(Mode.Rate, Engine->Frequency()), Tolerance) << "queue place " << I;
        EXPECT_NEAR(End.Amp0, Amplitude(Mode.Bits, Engine->Level0()), Tolerance) << "queue place " << I;
        EXPECT_NEAR(End.Phase1, Engine->PhaseOffset() + Engine->PhaseDif() / 2, Tolerance) << "queue place " << I;
    }

    Engine->SetActive(false);
    EXPECT_FALSE(Engine->Active());
    EXPECT_FALSE(Sim.IsOpen());
}

// Every other stop meets a reset that dawdles while the device goes on completing buffers.
TEST_F(EngineStress, StressStartStopWhileCompleting)
{
    for (int Run = 0; Run < 200; ++Run) {
        Sim.HangReset(std::chrono::milliseconds(Run % 2));
        const size_t Completed = Sim.Completions();
        Start({16, 11025, Run % 2 + 1});
        ChangeParameters(50);
        ASSERT_TRUE(WaitForCompletions(Completed + 3));
        Engine->SetActive(false);
        ASSERT_FALSE(Engine->Active());
        ASSERT_FALSE(Sim.IsOpen());
    }
}

}  // namespace
