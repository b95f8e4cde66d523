// Test fixture: an engine on a simulated device that plays every usual mode, completing buffers on request.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "SimWaveOut.h"
#include "VarnelWave.h"

inline std::vector<TPCMFormat> UsualModes()
{
    std::vector<TPCMFormat> Modes;
    for (int32_t Bits : {8, 16, 24, 32})
        for (int32_t Rate : {11025, 22050, 44100, 48000, 96000})
            for (int32_t Channels : {1, 2})
                Modes.push_back({Bits, Rate, Channels});
    return Modes;
}

// The device's queue by buffer index, next to play first.
inline std::vector<DWORD_PTR> QueuedIndexes(const TSimWaveOut& Sim)
{
    std::vector<DWORD_PTR> Indexes;
    for (const WAVEHDR* Header : Sim.Queued())
        Indexes.push_back(Header->dwUser);
    return Indexes;
}

// The chain from the buffer at the head of the device's queue, by index; stops after twice the ring, so a
// cycle shows as a too-long list.
inline std::vector<DWORD_PTR> ChainIndexes(const TVarnel& Engine, const TSimWaveOut& Sim)
{
    std::vector<DWORD_PTR> Indexes;
    const std::vector<WAVEHDR*> Queued = Sim.Queued();
    if (Queued.empty())
        return Indexes;
    const TWaveBuffer* Buffer = &Engine.Buffers()[Queued.front()->dwUser];
    for (; Buffer && Indexes.size() <= 2 * Engine.Buffers().size(); Buffer = Buffer->Next)
        Indexes.push_back(Buffer->Header.dwUser);
    return Indexes;
}

class SimEngineTest : public testing::Test {
protected:
    explicit SimEngineTest(TSimPace Pace = TSimPace::Manual)
        : Sim({{"Sim Out", 0, UsualModes()}, {"Sim Mute", 0, {}}}, Pace)
    {
    }

    // Starts device 0 in Mode; the test fails unless output runs.
    void Start(const TPCMFormat& Mode)
    {
        Engine->SelectDevice(0);
        Engine->SetMode(Mode);
        Engine->SetActive(true);
        ASSERT_TRUE(Engine->Active());
    }

    // The engine's stop glides out over buffers that the device hands back; a device left in Manual pace would
    // hold every test's last stop until the engine gives up waiting.
    void TearDown() override { Sim.SetPace(TSimPace::Free); }

    TSimWaveOut Sim;
    TUseDriver Use{Sim};
    std::unique_ptr<TVarnel> Engine = std::make_unique<TVarnel>();  // destroyed first, while the driver is in
};
